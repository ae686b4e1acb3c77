// The held drawing: a model of its own that leaves the unit-level one alone, read from a file
// or from memory alike, written as the tool writes, on several threads at once.
#include "Drawing.h"
#include "Library.h"
#include "ModelText.h"
#include "ReaderFixture.h"
#include "TempDir.h"
#include "read/ChunkedRead.h"
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace JwwGaibu;

// Sets nearly every variable of the model away from its default: header values, layer tables,
// numbered points, first attributes, texts, a dimension and a polyline left open.
const std::string kBusy = "hk 2\r\nhs 1 2 3 4\r\nhzs 420 297\r\nhcw 1 2\r\nbz\r\nhn 1 2 3 4\r\n"
                          "file=x.drw\r\nhp1 5 6\r\nhp2ln 7 8\r\nlg3\r\nlgn A\r\nly4\r\nlyn B\r\n"
                          "lc5\r\nlt6\r\nlw7\r\ncn0 1 2 3 4\r\ncc2\r\ncn$\"font\r\npn3\r\n"
                          "lc10 255\r\nhhp 9\r\nz1\r\nch 1 2 1 0 \"abc\r\nmsg\r\n0 0 5 0\r\n"
                          "cs 1 1 1 0 \"5\r\nsl 0 0 1 0 1 1\r\npl\r\n0 0 1 1\r\n";
// Another drawing, different in every part kBusy sets.
const std::string kOther = "hk 9\r\nlg1\r\nly2\r\nlc3\r\nci 1 2 5\r\npt 1 1\r\nch 0 0 1 0 \"x\r\n";

std::string UnitDump() {
  return ModelText::Dump() + "\nout " + std::to_string(OutCount) + " " +
         std::to_string(OutLines.Count());
}

// What the tool writes for bytes: read, "hd", the output pass, the file.
std::string PassThrough(const std::string& bytes, const TOverrides& overrides = {}) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  WriteBytes(path, bytes);
  InitDrawing();
  ReadExchangeFile(path);
  ResetOutputState();
  OutLine("hd");
  WriteAll(overrides, nullptr);
  WriteExchangeFile(path);
  FreeDrawing();
  return ReadBytes(path);
}

TEST(Drawing, LeavesTheUnitLevelModelAsItWas) {
  // every variable left out of the swap would carry the drawing's value into the unit-level one
  InitDrawing();
  ReadMore(kBusy);
  const std::string busy = UnitDump();
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "read from a file" : "read from memory");
    InitDrawing();
    ReadMore(kOther);
    OutLine("unit");
    const std::string before = UnitDump();
    ASSERT_NE(before, busy);

    TTempDir dir;
    const std::string path = dir.File("JWC_TEMP.TXT");
    WriteBytes(path, kBusy);
    TDrawing drawing;
    const TReadOutcome outcome = fromFile ? drawing.Read(path) : drawing.ReadBytes(kBusy);
    EXPECT_EQ(outcome.Kind, TReadErrorKind::None);
    EXPECT_EQ(drawing.Use(UnitDump), busy);
    drawing.Lines()[0].X2 = 4;
    EXPECT_FALSE(drawing.WriteBytes().empty());
    EXPECT_TRUE(drawing.Write(dir.File("out.TXT")));
    EXPECT_EQ(UnitDump(), before);
    FreeDrawing();
  }
}

TEST(Drawing, ReadsMemoryAsTheFileReaderReadsTheFile) {
  const std::string cases[] = {
      kBusy,
      kOther,
      "",
      "ci 0 0 1",             // no line end at the end
      "ci 0 0 1\nci 0 0 2\n", // LF alone
      "ci 0 0\r1\r\n",        // a lone CR is dropped
      "ci 0 0 1\r\n\x1A"
      "ci 0 0 2\r\n",                       // Ctrl-Z at the start of a line ends the file
      "ci 0 0 1\r\nci 0 \x1A 2\r\n",        // elsewhere it does not
      "\r\n\r\n\nci 0 0 1\r\n",             // empty lines
      std::string(3000, 'a') + "\r\npt 1 2" // a long line
  };
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 60)));
    WriteBytes(path, bytes);
    InitDrawing();
    ASSERT_TRUE(ReadExchangeFile(path));
    const std::string fromFile = UnitDump();
    TDrawing drawing;
    EXPECT_EQ(drawing.ReadBytes(bytes).Result, TReadResult::Complete);
    EXPECT_EQ(drawing.Use(UnitDump), fromFile);
    FreeDrawing();
  }
}

struct TStopCase {
  std::string_view Bytes;
  TReadErrorKind Kind;
  std::int64_t Line, ByteOffset;
};

TEST(Drawing, MemoryReadStopsAtTheLineOfANumberTooLarge) {
  const TStopCase cases[] = {
      {"pt 1 2\r\npt 1e400 2\r\npt 3 4\r\n", TReadErrorKind::NumberTooLarge, 2, 8},
      {"pt 5 5\npt 1e400 2", TReadErrorKind::NumberTooLarge, 2, 7},
      {"\n\r\npt 1 2\nci 0 0 1e999\n", TReadErrorKind::NumberTooLarge, 4, 10},
      {"pt 1 2\r\n\x1Apt 1e400 2\r\n", TReadErrorKind::None, 0, 0},
  };
  for (const TStopCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    TDrawing drawing;
    const TReadOutcome outcome = drawing.ReadBytes(c.Bytes);
    EXPECT_EQ(outcome.Kind, c.Kind);
    EXPECT_EQ(outcome.Result,
              c.Kind == TReadErrorKind::None ? TReadResult::Complete : TReadResult::Incomplete);
    EXPECT_EQ(outcome.Line, c.Line);
    EXPECT_EQ(outcome.ByteOffset, c.ByteOffset);
    EXPECT_EQ(drawing.Points().size(), 1u); // what came before stays
  }
}

TEST(Drawing, SpansHoldExactlyTheCountedRecords) {
  TDrawing drawing;
  drawing.ReadBytes("ci 0 0 1\r\nci 0 0 2\r\n0 0 1 1\r\n");
  EXPECT_EQ(drawing.Model().Circles.size(), 1000u); // the array grows in blocks
  ASSERT_EQ(drawing.Circles().size(), 2u);
  EXPECT_EQ(drawing.Circles()[1].R, 2.0);
  EXPECT_EQ(drawing.Lines().size(), 1u);
  EXPECT_TRUE(drawing.Texts().empty());
  EXPECT_EQ(drawing.Order().size(), 3u);
}

TEST(Drawing, AppendedAndRemovedEntitiesAreWrittenAsTheToolWrites) {
  const std::string input = "lc2\r\nci 1 2 5\r\npt 3 4\r\n";
  TDrawing drawing;
  drawing.ReadBytes(input);
  TJwwEntCircle circle = drawing.Circles()[0];
  circle.R = 7;
  circle.Color = 4;
  EXPECT_EQ(drawing.Append<kKindCircle>(circle), 1);
  EXPECT_TRUE(drawing.Remove(kKindPoint, 0));
  EXPECT_FALSE(drawing.Remove(kKindPoint, 0)); // taken out already
  EXPECT_FALSE(drawing.Remove(kKindLine, 0));
  EXPECT_EQ(drawing.WriteBytes(),
            "hd\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\nlw0\r\nci 1 2 5\r\nlc4\r\nci 1 2 7\r\n");
  // the same as the unit-level model changed the same way
  EXPECT_EQ(drawing.WriteBytes(), drawing.WriteBytes()); // a write changes nothing it reads
  TTempDir dir;
  ASSERT_TRUE(drawing.Write(dir.File("out.TXT")));
  EXPECT_EQ(ReadBytes(dir.File("out.TXT")), drawing.WriteBytes());
}

TEST(Drawing, WritesWhatTheToolWrites) {
  TOverrides layer;
  layer.Layer = 9;
  for (const TOverrides& overrides : {TOverrides{}, layer}) {
    for (const std::string& bytes : {kBusy, kOther, std::string()}) {
      SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 40)));
      TDrawing drawing;
      drawing.ReadBytes(bytes);
      EXPECT_EQ(drawing.WriteBytes(overrides), PassThrough(bytes, overrides));
    }
  }
}

// Circles and texts enough for the chunked read and the pass on workers.
std::string LargeDrawing(int seed) {
  std::string s;
  for (int i = 0; i < 12000; ++i)
    s += "lc" + std::to_string(1 + (i + seed) % 9) + "\r\nci " + std::to_string(i) + " " +
         std::to_string(seed) + " " + std::to_string(1 + i % 50) + "\r\nch 0 0 1 0 \"t" +
         std::to_string(i) + "\r\n";
  return s;
}

TEST(Drawing, TwoDrawingsOnTwoThreadsWriteWhatEachWritesAlone) {
  TTempDir dir;
  const std::string in[2] = {LargeDrawing(1), LargeDrawing(2)};
  ASSERT_GT(in[0].size(), kParallelMinBytes);
  std::string want[2];
  for (int k = 0; k < 2; ++k) {
    WriteBytes(dir.File("in" + std::to_string(k)), in[k]);
    TDrawing drawing;
    drawing.Read(dir.File("in" + std::to_string(k)));
    for (TJwwEntCircle& c : drawing.Circles())
      c.R *= 2;
    want[k] = drawing.WriteBytes();
  }
  SetThreads(4);
  std::string got[2];
  auto run = [&](int k) {
    TDrawing drawing;
    drawing.Read(dir.File("in" + std::to_string(k)));
    for (TJwwEntCircle& c : drawing.Circles())
      c.R *= 2;
    drawing.Write(dir.File("out" + std::to_string(k)));
    got[k] = drawing.WriteBytes();
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  SetThreads(0);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(got[k], want[k]) << k;
    EXPECT_EQ(ReadBytes(dir.File("out" + std::to_string(k))), want[k]) << k;
  }
}

// Waits, up to ten seconds, until every one of count threads has arrived; false on time-out.
class TMeeting {
public:
  explicit TMeeting(int count) : Left_(count) {}
  bool ArriveAndWait() {
    std::unique_lock<std::mutex> hold(Lock_);
    if (--Left_ == 0)
      Met_.notify_all();
    return Met_.wait_for(hold, std::chrono::seconds(10), [&] { return Left_ <= 0; });
  }

private:
  std::mutex Lock_;
  std::condition_variable Met_;
  int Left_;
};

TEST(Drawing, UseOnTwoThreadsAtOnceShowsEachItsOwnDrawing) {
  // both inside Use at the same time: a model shared between threads would show one the other's
  const std::string in[2] = {kBusy, kOther};
  std::string want[2];
  for (int k = 0; k < 2; ++k) {
    TDrawing drawing;
    drawing.ReadBytes(in[k]);
    want[k] = drawing.Use(UnitDump);
  }
  ASSERT_NE(want[0], want[1]);
  InitDrawing();
  ReadMore("ci 7 7 7\r\n");
  const std::string unit = UnitDump();
  TMeeting inside(2), changed(2);
  std::string seen[2], after[2];
  bool met[2] = {};
  auto run = [&](int k) {
    TDrawing drawing;
    drawing.ReadBytes(in[k]);
    drawing.Use([&] {
      met[k] = inside.ArriveAndWait();
      seen[k] = UnitDump();
      CurLayer = 10 + k; // each changes its own through the unit-level names
      met[k] = changed.ArriveAndWait() && met[k];
      after[k] = std::to_string(CurLayer) + " " + std::to_string(drawing.Use([] {
                   return CurLayer; // a Use inside a Use of the same drawing changes nothing
                 }));
    });
    EXPECT_EQ(drawing.Model().CurLayer, 10 + k);
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(met[k]);
    EXPECT_EQ(seen[k], want[k]);
    EXPECT_EQ(after[k], std::to_string(10 + k) + " " + std::to_string(10 + k));
  }
  EXPECT_EQ(UnitDump(), unit); // the calling thread's own model stays as it was
  FreeDrawing();
}

TEST(Drawing, LargeBufferReadsAsTheFileAtEveryThreadCount) {
  // more than a chunk on each thread, a polyline and a dimension across chunks' edges
  const std::string bytes =
      kBusy + LargeDrawing(1) + "pl\r\n0 0 1 1\r\n1 1 2 2\r\nmsg\r\n0 0 5 0\r\ncs 1 1 1 0 \"5\r\n";
  ASSERT_GT(bytes.size(), kParallelMinBytes);
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  WriteBytes(path, bytes);
  for (const std::int32_t threads : {1, 2, 4, 8}) {
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{65536}}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, chunks of " << chunk);
      SetThreadCount(threads);
      SetReadChunkBytes(chunk);
      TDrawing fromFile, fromMemory;
      const TReadOutcome file = fromFile.Read(path);
      const TReadOutcome memory = fromMemory.ReadBytes(bytes);
      EXPECT_EQ(memory.Result, file.Result);
      EXPECT_EQ(memory.Kind, TReadErrorKind::None);
      ASSERT_EQ(fromMemory.Use(UnitDump), fromFile.Use(UnitDump));
    }
  }
  SetThreadCount(0);
  SetReadChunkBytes(0);
}

TEST(Drawing, MovedDrawingKeepsItsRecords) {
  TDrawing first;
  first.ReadBytes("ci 0 0 3\r\n");
  TDrawing second = std::move(first);
  ASSERT_EQ(second.Circles().size(), 1u);
  EXPECT_EQ(second.Circles()[0].R, 3.0);
}

TEST(Library, SjisAndUtf8BothWays) {
  struct TCase {
    std::string_view Sjis, Utf8;
  };
  constexpr TCase cases[] = {
      {"abc", "abc"},
      {"", ""},
      {kDefaultFontName, "<ＭＳ ゴシック>"},
      {"\x82\xa0\x88\x9f", "あ亜"},
      {"\x87\x40", "①"}, // a character of the Windows code page that plain Shift_JIS lacks
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Utf8);
    EXPECT_EQ(SjisToUtf8(c.Sjis), std::string(c.Utf8));
    EXPECT_EQ(Utf8ToSjis(c.Utf8), std::string(c.Sjis));
  }
  EXPECT_FALSE(SjisToUtf8("\x82")); // a lead byte with nothing after it
  EXPECT_FALSE(Utf8ToSjis("\xff"));
  EXPECT_FALSE(Utf8ToSjis("😀")); // not in code page 932
}

TEST(Library, ExchangeFileLiesBesideTheProgram) {
  const std::string path = ExchangeFileBesideProgram();
  EXPECT_TRUE(path.ends_with("/JWC_TEMP.TXT")) << path;
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path).parent_path())) << path;
}

TEST(Library, SetThreadsIsTheCountReadsAndWritesUse) {
  SetThreads(3);
  EXPECT_EQ(ThreadCount(), 3);
  SetThreads(100);
  EXPECT_EQ(ThreadCount(), kMaxThreads);
  SetThreads(0);
  SetThreadCount(0);
}

} // namespace
