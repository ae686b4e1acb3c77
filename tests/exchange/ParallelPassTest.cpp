// The output pass in pieces on several threads against the pass on one: the same lines, the same
// captions and Escape probes, the same writer state afterwards, with Escape held at any check.
#include "ExchangeFile.h"
#include "Model.h"
#include "ModelText.h"
#include "OutputBuffer.h"
#include "PassRecorder.h"
#include "TempDir.h"
#include "Writer.h"
#include "threads/Threads.h"
#include "write/Emitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>

namespace JwwGaibu {
namespace {

struct TPassSeen {
  std::string Lines;
  std::int32_t Count;
  std::string Events;
  std::string State;
};

class ParallelPass : public ::testing::Test {
protected:
  void TearDown() override {
    SetThreadCount(0);
    SetPassPieceEntries(0);
  }

  // Reads the bytes, queues "hd" and runs the pass with the overrides.
  TPassSeen Run(const std::string& bytes, std::int32_t threads, std::int32_t pieceEntries,
                std::int32_t newColor, std::int32_t newTextColor, std::int32_t escapeAt = 0) {
    WriteBytes(Path_, bytes);
    InitDrawing();
    ReadExchangeFile(Path_);
    ResetOutputState();
    OutLine("hd");
    SetThreadCount(threads);
    SetPassPieceEntries(pieceEntries);
    PassRecorder::TRecorder recorder(escapeAt);
    WriteAll(-1, -1, newColor, -1, -1, newTextColor, -1, 65280, &recorder);
    TPassSeen seen{{}, OutCount, std::move(recorder.Events), ModelText::Dump()};
    OutLines.ForEach([&](std::string_view line) {
      seen.Lines.append(line);
      seen.Lines += '\n';
    });
    return seen;
  }

  TTempDir Dir_;
  std::string Path_ = Dir_.File("JWC_TEMP.TXT");
};

// Entities of every kind with attributes that change now and then, polylines that run across
// piece boundaries, texts with fonts ending in a quote, dimensions: 1,000 entities and more.
std::string Drawing() {
  std::string s = "bz\r\n";
  for (int i = 0; i < 120; ++i) {
    const std::string n = std::to_string(i);
    s += "lg" + std::string(1, "0123456789ABCDEF"[i % 16]) + "\r\nly" + std::to_string(i % 3) +
         "\r\n";
    s += i % 7 == 0 ? "lc10 " + n + "\r\n" : "lc" + std::to_string(i % 5) + "\r\n";
    s += "lw" + std::to_string(i % 4) + "\r\nz" + std::to_string(1 + i % 5) + "\r\n";
    s += "pl\r\n0 0 " + n + " 1\r\n" + n + " 1 2 3\r\n2 3 4 " + n + ".5\r\n#\r\n";
    s += "ci 1 2 " + n + ".25\r\nci 1 2 3 0 90 1 " + n + "\r\npt " + n + " 2\r\n";
    s += "cn" + std::to_string(i % 11) + "\r\ncn\"$font" + (i % 9 == 0 ? "\"" : n) + "\r\n";
    s += "ch 1 2 1 0 \"text " + n + "\r\npt 1 " + n + " 2 0 -" + std::to_string(1 + i % 7) + "\r\n";
    s += "msg\r\n0 0 " + n + " 0\r\ncs 5 1 1 0 \"\r\nsl 0 0 " + n + " 1\r\n";
    s += "sl 0 0 1 1 " + n + " 0\r\nsc 1 2 3 4 5 6 7 100\r\nso 1 2 3 4 5 6 7 1\r\n";
  }
  return s;
}

TEST_F(ParallelPass, PiecesOnManyThreadsWriteWhatOneThreadWrites) {
  const std::string bytes = Drawing();
  struct Case {
    std::int32_t NewColor, NewTextColor;
  };
  constexpr Case kOverrides[] = {{-1, -1}, {10, 5}, {3, -1}};
  for (const Case& o : kOverrides) {
    const TPassSeen want = Run(bytes, 1, 0, o.NewColor, o.NewTextColor);
    ASSERT_GT(want.Count, 2000);
    for (const std::int32_t threads : {2, 4, 16}) {
      for (const std::int32_t piece : {1, 2, 3, 99, 100, 101, 777}) {
        SCOPED_TRACE(testing::Message() << o.NewColor << "/" << o.NewTextColor << ", " << threads
                                        << " threads, pieces of " << piece);
        const TPassSeen got = Run(bytes, threads, piece, o.NewColor, o.NewTextColor);
        EXPECT_EQ(got.Count, want.Count);
        EXPECT_EQ(got.Events, want.Events);
        EXPECT_EQ(got.State, want.State);
        ASSERT_EQ(got.Lines, want.Lines);
      }
    }
  }
}

// Pieces of 1,500 entries, longer than the 1,000 entries a piece's start is guessed from: texts
// in one font at entities 0, 2,000 and 5,000 and points between them. The guesses of pieces 1
// and 3 see only points and miss the font, cc and text kind the texts before have set.
std::string GuessMissesTheTexts() {
  std::string s;
  for (int i = 0; i < 6000; ++i)
    s += i == 0 || i == 2000 || i == 5000
             ? "cn3\r\ncn\"$font\r\nch 1 2 1 0 \"t" + std::to_string(i) + "\r\n"
             : "pt " + std::to_string(i) + " 1\r\n";
  return s;
}

TEST_F(ParallelPass, AWrongGuessForPieceOneOrALaterPieceIsWrittenAgain) {
  const std::string bytes = GuessMissesTheTexts();
  const TPassSeen want = Run(bytes, 1, 0, -1, -1);
  // One thread writes each font line once: the texts at 2,000 and 5,000 keep the font in force.
  EXPECT_EQ(std::count(want.Lines.begin(), want.Lines.end(), '$'), 1);
  for (const std::int32_t threads : {2, 4, 16}) {
    for (const std::int32_t piece : {1500, 2500}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, pieces of " << piece);
      const TPassSeen got = Run(bytes, threads, piece, -1, -1);
      EXPECT_EQ(got.Events, want.Events);
      EXPECT_EQ(got.State, want.State);
      ASSERT_EQ(got.Lines, want.Lines);
    }
  }
}

// The buffer after a pass on several threads, which takes each piece's lines over whole, read
// back line by line across many blocks of 1,000 lines as one thread's is.
TEST_F(ParallelPass, EveryLineOfTheBufferReadsBackByItsNumber) {
  const std::string bytes = Drawing();
  for (const std::int32_t piece : {1, 777, 1000, 1001}) {
    SCOPED_TRACE(piece);
    const TPassSeen got = Run(bytes, 4, piece, -1, -1);
    ASSERT_GT(OutCount, 3000);
    std::string byNumber;
    for (std::int32_t i = 0; i < OutCount; ++i) {
      byNumber.append(OutLines[i]);
      byNumber += '\n';
    }
    ASSERT_EQ(byNumber, got.Lines);
  }
}

TEST_F(ParallelPass, EscapeAtAnyCheckGivesTheBytesOfOneThread) {
  const std::string bytes = Drawing();
  for (const std::int32_t at : {1, 2, 7, 15, 16}) {
    const TPassSeen want = Run(bytes, 1, 0, -1, -1, at);
    for (const std::int32_t piece : {1, 50, 100}) {
      SCOPED_TRACE(testing::Message() << "Escape at check " << at << ", pieces of " << piece);
      const TPassSeen got = Run(bytes, 4, piece, -1, -1, at);
      EXPECT_EQ(got.Events, want.Events);
      EXPECT_EQ(got.State, want.State);
      ASSERT_EQ(got.Lines, want.Lines);
    }
  }
}

// Another value of a field of the writer's state: different, for a real even in its bits only.
std::int32_t Other(std::int32_t v) {
  return v + 1;
}
double Other(double v) {
  return -v;
}
std::string Other(const std::string& v) {
  return v + "f";
}
bool Other(bool v) {
  return !v;
}

// A piece's guessed start is taken only when it is the same state: a field left out of the
// comparison would let a wrong guess through; one left out of the snapshot or the restore would
// lose the model's state between calls.
TEST(EmitterState, EveryFieldCountsInTheComparisonTheSnapshotAndTheRestore) {
  const TEmitter base;
  EXPECT_TRUE(base.SameStateAs(base));
  int fields = 0;
  ForEachStateField([&](auto field) {
    SCOPED_TRACE(fields++);
    TEmitter changed = base;
    changed.*field = Other(base.*field);
    EXPECT_FALSE(base.SameStateAs(changed));
    ResetOutputState();
    EXPECT_TRUE(ModelEmitter().SameStateAs(base));
    TUnitModel().Get().*field = changed.*field;
    EXPECT_TRUE(ModelEmitter().SameStateAs(changed));
    KeepEmitter(base);
    EXPECT_TRUE(ModelEmitter().SameStateAs(base));
  });
  EXPECT_EQ(fields, 24);
}

// The pass written into the file as it goes against the pass into the buffer, then the buffer into
// the file: the same bytes, captions and Escape probes, at any thread count and piece size, with
// lines already in the buffer that leave the last one open for the pass's first line.
// Parameters: which input (of FileInputs) and which lines before the pass (of kStarts); one test
// each, so that each stays far inside its time-out under the sanitizers.
class FileAsItGoes : public ParallelPass,
                     public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {
protected:
  struct TWritten {
    std::string File;
    std::string Events;
    bool Ok;
  };

  // settled: the attributes of a text of kind 3 in layer 0 of group 0 are written before the
  // pass, so that the pass begins with that text's font line.
  TWritten Write(const std::string& bytes, std::string_view firstLines, bool settled, bool asItGoes,
                 std::int32_t threads, std::int32_t pieceEntries, std::int32_t escapeAt) {
    WriteBytes(Path_, bytes);
    InitDrawing();
    ReadExchangeFile(Path_);
    ResetOutputState();
    if (settled) {
      PutLayerGroup(0);
      PutLayer(0);
      PutTextKind(3, 0, 0, 0, 0, 0);
      PutTextCc(0);
    }
    for (std::string_view rest = firstLines; !rest.empty();) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      OutLine(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    SetThreadCount(threads);
    SetPassPieceEntries(pieceEntries);
    PassRecorder::TRecorder recorder(escapeAt);
    TWritten w{{}, {}, false};
    if (asItGoes) {
      w.Ok = WriteAllToExchangeFile(Out_, -1, -1, -1, -1, -1, -1, -1, 65280, &recorder);
      EXPECT_EQ(OutCount, 0);
    } else {
      WriteAll(-1, -1, -1, -1, -1, -1, -1, 65280, &recorder);
      w.Ok = WriteExchangeFile(Out_);
    }
    w.File = ReadBytes(Out_);
    w.Events = std::move(recorder.Events);
    FreeDrawing();
    return w;
  }

  std::string Out_ = Dir_.File("out.txt");
};

// An empty drawing, a short one that stays on one thread, one of many pieces, and one without "bz"
// that begins with a text whose font name ends in a quote.
std::string FileInput(std::size_t n) {
  switch (n) {
  case 0:
    return "";
  case 1:
    return "pt 1 2\r\nci 0 0 5\r\n";
  case 2:
    return Drawing();
  default:
    return "cn3\r\ncn\"$f\"\r\nch 1 2 1 0 \"abc\r\n" + Drawing().substr(4);
  }
}

struct TStart {
  std::string_view Lines;
  bool Settled;
};
// "q\"" leaves its line open: the pass's first line goes behind it; when that first line is a font
// line ending in a quote, what follows changes too.
constexpr TStart kStarts[] = {{"", false}, {"hd", false}, {"hd\nq\"", false}, {"q\"", true}};

TEST_P(FileAsItGoes, WritesTheBytesOfThePassThroughTheBuffer) {
  const std::string input = FileInput(std::get<0>(GetParam()));
  const TStart& start = kStarts[std::get<1>(GetParam())];
  for (const std::int32_t at : {0, 1, 2, 15}) {
    const TWritten want = Write(input, start.Lines, start.Settled, false, 1, 0, at);
    for (const std::int32_t threads : {1, 2, 4, 16}) {
      for (const std::int32_t piece : {0, 1, 3, 101}) {
        SCOPED_TRACE(testing::Message()
                     << input.size() << " bytes, first lines \"" << start.Lines << "\""
                     << (start.Settled ? " after the text's attributes" : "") << ", Escape at "
                     << at << ", " << threads << " threads, pieces of " << piece);
        const TWritten got = Write(input, start.Lines, start.Settled, true, threads, piece, at);
        EXPECT_TRUE(got.Ok);
        EXPECT_EQ(got.Events, want.Events);
        ASSERT_EQ(got.File, want.File);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryInputAndStart, FileAsItGoes,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 4),
                                            ::testing::Range<std::size_t>(0, std::size(kStarts))));

} // namespace
} // namespace JwwGaibu
