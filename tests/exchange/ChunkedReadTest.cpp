// The chunked reader against the line-by-line reader: the same model and result at every thread
// count and chunk size, wherever a chunk boundary falls.
#include "read/ChunkedRead.h"
#include "ExchangeFile.h"
#include "ExchangeFileDetail.h"
#include "Model.h"
#include "ModelText.h"
#include "TempDir.h"
#include "read/ReaderDetail.h"
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace JwwGaibu {
namespace {

struct TOutcome {
  TReadResult Result;
  std::string Model;
  TReadOutcome Detail;
};

class ChunkedRead : public ::testing::Test {
protected:
  void TearDown() override {
    SetThreadCount(0);
    SetReadChunkBytes(0);
  }

  TOutcome LineByLine(const std::string& bytes) {
    WriteBytes(Path_, bytes);
    InitDrawing();
    const TReadResult r = ReadExchangeLinesResult(Path_, ParseLine);
    return {r, ModelText::Dump(), {}};
  }

  TOutcome Chunked(const std::string& bytes, std::int32_t threads, std::size_t chunkBytes) {
    WriteBytes(Path_, bytes);
    SetThreadCount(threads);
    SetReadChunkBytes(chunkBytes);
    InitDrawing();
    const TReadOutcome r = ReadExchangeFileOutcome(Path_);
    return {r.Result, ModelText::Dump(), r};
  }

  // Every thread count and chunk size gives what the line-by-line reader gives, and the lines
  // left unread that one thread in turn counts.
  void ExpectSameEverywhere(const std::string& bytes) {
    const TOutcome want = LineByLine(bytes);
    const TUnreadLines unread = Chunked(bytes, 1, 0).Detail.Unread;
    for (const std::int32_t threads : {1, 2, 4, 7}) {
      for (const std::size_t chunk :
           {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{4096}}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, chunks of " << chunk);
        const TOutcome got = Chunked(bytes, threads, chunk);
        EXPECT_EQ(got.Result, want.Result);
        ASSERT_EQ(got.Model, want.Model);
        EXPECT_TRUE(got.Detail.Unread == unread)
            << got.Detail.Unread.Count << " unread from line " << got.Detail.Unread.Line
            << ", want " << unread.Count << " from line " << unread.Line;
      }
    }
  }

  TTempDir Dir_;
  std::string Path_ = Dir_.File("JWC_TEMP.TXT");
};

// Lines of every family, with the byte-level oddities of the file: CR LF and lone LF, a CR
// inside a line, tabs, quotes, double-byte characters whose second byte is a quote or a blank.
constexpr std::string_view kMixed =
    "hq\r\nfile=C:\\a b\\c.drw\r\nhk 1.5\nhs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n"
    "hzs 420 297\r\nhcw 1 2 3 4 5 6 7 8 9 10\r\nbz\r\nhn 1 2 3 4\r\nlgn 2 \x82\x22grp\r\n"
    "lg2\r\nly3\r\nlc4\r\nlt5\r\nlw6\r\ncn\"$\x82\x6c\x82\x72 \x83\x53\r\ncn3\r\ncc2\r\nz1\r\n"
    "pn7\r\n0 0 1.25 3.5\r\npl\r\n1 2 3 4\r\n5 6 7 8\r\n#\r\nmsg\r\n0 0 10 0\r\n"
    "cs 5 1 1 0 \"10\r\nhp12 3 4\r\nhhp5\r\nci 1 2 3\r\nci 1 2 3 0 90 1 0\r\n"
    "ch 1 2 1 0 \"a \x81\x40 text \"quoted\"\r\npt 1\t2\r\npt 1 2 1 0 -3\r\nBL 1 2 name\r\n"
    "sl 0 0 1 1\r\nsl 0 0 1 1 2 0\r\nsl 0 0 1 0 1 1 0 1\r\nlc10 255\r\n"
    "sc 1 2 3 4 5 6 7 8\r\nse 1 2 3 4 5 6 7 8\r\nso 1 2 3 4 5 6 7 8\r\nsg 1 2 3 4 5 6 7 8\r\n"
    "a\rb\r\n\r\n   \r\n12345678901234567890.5 -0.000123456789012345678 1e-320 7\r\n"
    "pt 1 2 \r\nhs 1 2 3\r\nPT 1 2\r\n\xE0\r\nci\x82\x0a 1 2 3\r\npt 9007199254740993 .5\r\n"
    // numbers of token 0 that differ by how a rule reads them: a hex digit, the rest as a number
    "lgA 5\r\nlyF 6\r\nlg12\r\nlc\r\nlt$1F\r\npt 3 4\r\ncv 1 2 1 0 \"up\r\n";

TEST_F(ChunkedRead, MixedFileAtEveryThreadCountAndChunkSize) {
  ExpectSameEverywhere(std::string(kMixed));
}

// Chunks after the first are read before the lines ahead of them are applied: whatever those
// lines set (attributes, text styles, z flags, the polyline and dimension modes, layer tables,
// presets) reaches the records of the later chunk as it would on one thread. Each file here has
// no header lines, so that every chunk but one holding a preset line is read ahead, and sets each
// thing once early and again later, with records of every kind before, between and after.
TEST_F(ChunkedRead, RecordsReadAheadTakeWhatTheLinesBeforeThemSet) {
  const std::string entities = "0 0 1 1\r\nci 1 2 3\r\nci 1 2 3 0 90 1 0\r\nch 1 2 1 0 \"t\r\n"
                               "pt 1 2\r\npt 1 2 1 0 -3\r\nBL 1 2 b\r\nsl 0 0 1 1\r\n"
                               "sl 0 0 1 1 2 0\r\nsl 0 0 1 0 1 1 0 1\r\nsc 1 2 3 4 5 6 7 8\r\n"
                               "se 1 2 3 4 5 6 7 8\r\nso 1 2 3 4 5 6 7 8\r\nsg 1 2 3 4 5 6 7 8\r\n";
  const std::string_view kFiles[] = {
      // stamp attributes, point and solid colours
      "lg3\r\nly5\r\nlc4\r\nlt2\r\nlw3\r\npn6\r\nhhp7\r\nlc10 4660\r\n@\r\nlg4\r\n"
      "ly6\r\nlc5\r\nlt3\r\nlw4\r\npn7\r\nhhp8\r\nlc10 22136\r\n@",
      // z flags that add up before an entity, and a coordinate line that clears them
      "z1\r\nz3\r\n@\r\nz2\r\nz5\r\n0 0 1 1\r\n@\r\nz4\r\n@",
      // polylines, a bare line between them, and one that runs on to the end
      "pl\r\n1 1 2 2\r\n3 3 4 4\r\n5 5 6 6\r\n#\r\n7 7 8 8\r\n@\r\npl\r\n1 2 3 4\r\n"
      "5 6 7 8\r\n9 9 9 9\r\n",
      // dimensions: "msg", its measured lines and its text apart from each other, and one with
      // no measured line of its own
      "lc3\r\nmsg\r\n0 0 10 0\r\nlc5\r\n0 1 10 1\r\ncs 5 1 1 0 \"10\r\n@\r\nmsg\r\n"
      "cs 1 1 1 0 \"20\r\nmsg\r\nz2\r\n0 0 5 5\r\ncs 2 2 1 0 \"30\r\n@",
      // text kinds, custom sizes, a kind without a size, colour codes and fonts
      "cn0 2 3 0.5 4\r\n@\r\ncn3\r\n@\r\ncn0\r\n@\r\ncn11\r\ncc2\r\n@\r\n"
      "cn\"$\x82\x6c\x82\x72 A\r\n@\r\ncn0 5 6 1 7\r\ncn$B\r\ncc9\r\n@",
      // layer tables named and numbered under a layer group and a layer set before
      "lg2\r\nly4\r\n@\r\nlyn four\r\nly5 7\r\nlgn two\r\nlg6 9\r\nlyn six\r\nlgn g\r\n@",
      // presets changed in the middle of the file, for texts of a preset kind
      "cn2\r\n@\r\nhcw 9 8 7 6 5 4 3 2 1 0\r\n@\r\nhcc 1 2 3 4 5 6 7 8 9 10\r\n@",
  };
  for (const std::string_view file : kFiles) {
    std::string bytes;
    for (std::size_t at = 0; at < file.size();) {
      const std::size_t mark = file.find('@', at);
      bytes += file.substr(at, mark - at);
      if (mark == std::string_view::npos)
        break;
      bytes += entities;
      at = mark + 1;
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    ExpectSameEverywhere(entities + bytes + entities);
  }
}

TEST_F(ChunkedRead, FileEndsInsideALine) {
  for (const std::string_view tail : {"pt 1 2", "pt 1 2\r", "pt 1", "\r", "\x82"}) {
    SCOPED_TRACE(tail);
    ExpectSameEverywhere(std::string(kMixed) + std::string(tail));
  }
}

TEST_F(ChunkedRead, EndMarkStopsAtItsLineWhereverAChunkBegins) {
  for (const std::string_view end : {"\x1A", "\x1A\r\n", "\x1Apt 1 2\r\n", "\r\x1A\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    ExpectSameEverywhere("pt 1 2\r\n" + std::string(kMixed) + std::string(end) + "pt 3 4\r\n" +
                         std::string(kMixed));
  }
}

TEST_F(ChunkedRead, EmptyFileAndLineEndsOnly) {
  for (const std::string_view bytes : {"", "\n", "\r\n", "\r\n\r\n\n", "\r", "\r\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    ExpectSameEverywhere(std::string(bytes));
  }
}

// A line far longer than any chunk: a text of ten million bytes, kept to 255 of them.
TEST_F(ChunkedRead, LineOfTenMegabytesAcrossManyChunks) {
  const std::string text(10'000'000, 'x');
  const std::string bytes = "pt 1 2\r\nch 1 2 1 0 \"" + text + "\r\npt 3 4\r\n" + text + "\r\n";
  const TOutcome want = LineByLine(bytes);
  for (const std::size_t chunk : {std::size_t{0}, std::size_t{4096}}) {
    SCOPED_TRACE(chunk);
    const TOutcome got = Chunked(bytes, 4, chunk);
    EXPECT_EQ(got.Result, want.Result);
    EXPECT_EQ(got.Model, want.Model);
  }
}

// An overflow in any chunk stops the read at its own line: everything before it is kept, nothing
// after it, whichever thread read its chunk and however far the others had read ahead; the
// outcome names the line and where it starts.
TEST_F(ChunkedRead, OverflowInChunkKStopsAtItsLine) {
  constexpr std::int32_t kLines = 3000;
  for (const std::int32_t at : {0, 1, 999, 2998, 2999}) {
    std::string bytes;
    std::size_t start = 0;
    for (std::int32_t i = 0; i < kLines; ++i) {
      if (i == at)
        start = bytes.size();
      bytes += i == at ? "pt 1 1e400\r\n" : "pt " + std::to_string(i) + " 0.5\r\n";
    }
    const TOutcome want = LineByLine(bytes);
    ASSERT_EQ(want.Result, TReadResult::Incomplete);
    for (const std::int32_t threads : {1, 4, 16}) {
      for (const std::size_t chunk : {std::size_t{0}, std::size_t{13}, std::size_t{1000}}) {
        SCOPED_TRACE(testing::Message()
                     << "line " << at << ", " << threads << " threads, chunks of " << chunk);
        const TOutcome got = Chunked(bytes, threads, chunk);
        EXPECT_EQ(got.Result, TReadResult::Incomplete);
        EXPECT_EQ(got.Detail.Kind, TReadErrorKind::NumberTooLarge);
        EXPECT_EQ(got.Detail.Line, at + 1);
        EXPECT_EQ(got.Detail.ByteOffset, static_cast<std::int64_t>(start));
        EXPECT_EQ(PointCount, at);
        ASSERT_EQ(got.Model, want.Model);
      }
    }
  }
}

// A file above the size that starts threads, read with the default chunks.
TEST_F(ChunkedRead, LargeFileOnAllThreadsAsOnOne) {
  std::string bytes;
  while (bytes.size() < 3 * kParallelMinBytes)
    bytes += kMixed;
  const TOutcome want = LineByLine(bytes);
  for (const std::int32_t threads : {1, 4, kMaxThreads}) {
    SCOPED_TRACE(threads);
    SetThreadCount(threads);
    WriteBytes(Path_, bytes);
    InitDrawing();
    EXPECT_EQ(ReadExchangeFileResult(Path_), want.Result);
    ASSERT_EQ(ModelText::Dump(), want.Model);
  }
}

// The first chunk of a file of points tells that the whole file holds as many again at the same
// rate; the room reserved ahead stays within what the rest of the file can hold, the densest
// record being a point of seven bytes.
TEST_F(ChunkedRead, RoomReservedAheadStaysWithinWhatTheRestCanHold) {
  std::string bytes;
  while (bytes.size() < 2'800'000)
    bytes += "pt 0 0\n";
  const auto most = static_cast<std::size_t>(bytes.size() / 7 + 2000); // and two blocks of 1000
  for (const std::int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const TOutcome got = Chunked(bytes, threads, 65536);
    EXPECT_EQ(got.Result, TReadResult::Complete);
    EXPECT_EQ(PointCount, static_cast<std::int32_t>(bytes.size() / 7));
    EXPECT_LE(Points.capacity(), most);
    EXPECT_LE(EntList.capacity(), most);
  }
}

} // namespace
} // namespace JwwGaibu
