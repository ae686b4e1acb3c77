// Reads that go wrong on the way: a refused read, short and interrupted reads, a file that
// shrinks or grows while it is read, a file the user may not read. However many threads read, a
// read that lost bytes is never complete, and the outcome says where it stopped.
#include "ExchangeFile.h"
#include "ExchangeFileDetail.h"
#include "Model.h"
#include "ModelText.h"
#include "Reader.h"
#include "TempDir.h"
#include "io/ReadMemory.h"
#include "read/ChunkedRead.h"
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace JwwGaibu {
namespace {

// How a read is run: on one thread in turn (chunk 0, the default), or in chunks of the given
// bytes on the given threads.
struct TWay {
  std::int32_t Threads;
  std::size_t ChunkBytes;
};
constexpr TWay kWays[] = {{1, 0}, {1, 4096}, {4, 4096}, {16, 4096}, {4, 1000}};

class ReadFailure : public ::testing::Test {
protected:
  void SetUp() override {
    for (std::int32_t i = 0; i < kLines; ++i) {
      Starts_.push_back(Bytes_.size());
      Bytes_ += i % 7 == 3 ? "ci 1 2 " + std::to_string(i) + "\r\n"
                           : "pt " + std::to_string(i) + " 0.25\r\n";
    }
    WriteBytes(Path_, Bytes_);
  }
  void TearDown() override {
    ReadMemory::SetReadHook(nullptr);
    SetThreadCount(0);
    SetReadChunkBytes(0);
  }

  TReadOutcome Read(const TWay& way, ReadMemory::TReadHook hook) {
    SetThreadCount(way.Threads);
    SetReadChunkBytes(way.ChunkBytes);
    ReadMemory::SetReadHook(std::move(hook));
    InitDrawing();
    const TReadOutcome outcome = ReadExchangeFileOutcome(Path_);
    ReadMemory::SetReadHook(nullptr);
    return outcome;
  }

  // The model after reading the first bytes of the file, one line after the other.
  std::string ModelOfFirst(std::size_t bytes) {
    const std::string part = Dir_.File("part");
    WriteBytes(part, Bytes_.substr(0, bytes));
    InitDrawing();
    EXPECT_EQ(ReadExchangeLinesResult(part, ParseLine), TReadResult::Complete);
    return ModelText::Dump();
  }

  // The index of the line that holds byte at.
  std::size_t LineOf(std::uint64_t at) const {
    std::size_t line = 0;
    while (line + 1 < Starts_.size() && Starts_[line + 1] <= at)
      ++line;
    return line;
  }

  static constexpr std::int32_t kLines = 20000;
  TTempDir Dir_;
  std::string Path_ = Dir_.File("JWC_TEMP.TXT");
  std::string Bytes_;
  std::vector<std::size_t> Starts_;
};

// The system refuses the read of byte at; the bytes before it are read as they would be.
ReadMemory::TReadHook FailAtByte(std::uint64_t at) {
  return [at](std::uint64_t offset, std::size_t& n) {
    if (offset <= at && at < offset + n) {
      if (offset == at)
        return EIO;
      n = static_cast<std::size_t>(at - offset);
    }
    return 0;
  };
}

TEST_F(ReadFailure, ARefusedReadStopsAtTheLineItFallsInAndKeepsTheLinesBefore) {
  const std::uint64_t at[] = {
      0, 1, Starts_[1], Starts_[4321] + 3, Starts_[kLines - 1], Bytes_.size() - 1};
  for (const std::uint64_t byte : at) {
    const std::size_t line = LineOf(byte);
    const std::string want = ModelOfFirst(Starts_[line]);
    for (const TWay& way : kWays) {
      SCOPED_TRACE(testing::Message() << "byte " << byte << ", " << way.Threads
                                      << " threads, chunks of " << way.ChunkBytes);
      const TReadOutcome got = Read(way, FailAtByte(byte));
      EXPECT_EQ(got.Result, TReadResult::Incomplete);
      EXPECT_EQ(got.Kind, TReadErrorKind::ReadError);
      EXPECT_EQ(got.SystemError, EIO);
      EXPECT_EQ(got.Line, static_cast<std::int64_t>(line) + 1);
      EXPECT_EQ(got.ByteOffset, static_cast<std::int64_t>(Starts_[line]));
      ASSERT_EQ(ModelText::Dump(), want);
    }
  }
}

// A number too large and a refused read in one file: whichever comes first in the file is the one
// reported, however far the other threads had read ahead.
TEST_F(ReadFailure, TheFirstFailureInFileOrderIsTheOneReported) {
  const std::size_t overflowLine = 9000;
  std::string bytes = Bytes_;
  bytes.replace(Starts_[overflowLine], 3, "pt ");
  bytes.insert(Starts_[overflowLine] + 3, "1e999 ");
  WriteBytes(Path_, bytes);
  struct TCase {
    std::size_t RefusedLine;
    TReadErrorKind Kind;
    std::int64_t Line;
  };
  const TCase cases[] = {
      {overflowLine + 5000, TReadErrorKind::NumberTooLarge, overflowLine + 1},
      {overflowLine - 3000, TReadErrorKind::ReadError, overflowLine - 3000 + 1},
  };
  for (const TCase& c : cases) {
    // the line starts after the overflow's line are 6 bytes later
    const std::uint64_t at = Starts_[c.RefusedLine] + (c.RefusedLine > overflowLine ? 6 : 0);
    for (const TWay& way : kWays) {
      SCOPED_TRACE(testing::Message() << "refused at line " << c.RefusedLine << ", " << way.Threads
                                      << " threads, chunks of " << way.ChunkBytes);
      const TReadOutcome got = Read(way, FailAtByte(at));
      EXPECT_EQ(got.Result, TReadResult::Incomplete);
      EXPECT_EQ(got.Kind, c.Kind);
      EXPECT_EQ(got.Line, c.Line);
      EXPECT_EQ(PointCount + CircleCount, c.Line - 1);
    }
  }
}

// Reads that deliver fewer bytes than asked, or are interrupted before they deliver any, lose
// nothing: the read goes on where they stopped.
TEST_F(ReadFailure, ShortAndInterruptedReadsReadTheWholeFile) {
  const std::string want = ModelOfFirst(Bytes_.size());
  struct TCase {
    const char* Name;
    ReadMemory::TReadHook Hook;
  };
  auto calls = std::make_shared<std::atomic<std::int64_t>>(0);
  const TCase cases[] = {
      {"reads of at most 5 bytes",
       [](std::uint64_t, std::size_t& n) {
         n = std::min<std::size_t>(n, 5);
         return 0;
       }},
      {"every other read interrupted",
       [calls](std::uint64_t, std::size_t&) { return calls->fetch_add(1) % 2 == 0 ? EINTR : 0; }},
  };
  for (const TCase& c : cases) {
    for (const TWay& way : kWays) {
      SCOPED_TRACE(testing::Message()
                   << c.Name << ", " << way.Threads << " threads, chunks of " << way.ChunkBytes);
      const TReadOutcome got = Read(way, c.Hook);
      EXPECT_EQ(got.Result, TReadResult::Complete);
      EXPECT_EQ(got.Kind, TReadErrorKind::None);
      ASSERT_EQ(ModelText::Dump(), want);
    }
  }
}

// Another program cuts the file short or appends to it as soon as the read begins: the bytes
// read are not the file's size at the open, so the read did not see the file as it was.
TEST_F(ReadFailure, AFileThatShrinksOrGrowsWhileItIsReadIsIncomplete) {
  const std::uint64_t half = Starts_[kLines / 2] + 2;
  for (const bool grows : {false, true}) {
    for (const TWay& way : kWays) {
      SCOPED_TRACE(testing::Message() << (grows ? "grows" : "shrinks") << ", " << way.Threads
                                      << " threads, chunks of " << way.ChunkBytes);
      WriteBytes(Path_, Bytes_);
      auto once = std::make_shared<std::atomic<bool>>(false);
      const std::string path = Path_;
      const TReadOutcome got = Read(way, [once, grows, half, path](std::uint64_t, std::size_t&) {
        if (!once->exchange(true)) {
          if (grows)
            std::ofstream(path, std::ios::binary | std::ios::app) << "pt 1 1\r\n";
          else
            std::filesystem::resize_file(path, half);
        }
        return 0;
      });
      EXPECT_EQ(got.Result, TReadResult::Incomplete);
      EXPECT_EQ(got.Kind, TReadErrorKind::ReadError);
      EXPECT_EQ(got.SystemError, 0);
      if (grows) { // every line of the file as it was is read; the read stops at its old end
        EXPECT_EQ(got.Line, kLines + 1);
        EXPECT_EQ(got.ByteOffset, static_cast<std::int64_t>(Bytes_.size()));
        EXPECT_EQ(ModelText::Dump(), ModelOfFirst(Bytes_.size()));
      } else { // lines that end after the cut are lost, and no line after them is read
        EXPECT_LE(got.ByteOffset, static_cast<std::int64_t>(half));
        const std::size_t line = static_cast<std::size_t>(got.Line - 1);
        EXPECT_EQ(static_cast<std::size_t>(got.ByteOffset), Starts_[line]);
        EXPECT_EQ(ModelText::Dump(), ModelOfFirst(Starts_[line]));
      }
    }
  }
}

// Another program renames a file over the path once the read has begun: the outcome names the file
// that was read, which a later write then refuses to take for the one now at the path.
TEST_F(ReadFailure, TheFileNamedIsTheOneReadWhatTheOthersPutThere) {
  const std::string other = Dir_.File("other");
  for (const TWay& way : kWays) {
    SCOPED_TRACE(testing::Message() << way.Threads << " threads, chunks of " << way.ChunkBytes);
    WriteBytes(Path_, Bytes_);
    struct stat read {};
    ASSERT_EQ(::stat(Path_.c_str(), &read), 0);
    WriteBytes(other, "ci 9 9 9\r\n");
    auto once = std::make_shared<std::atomic<bool>>(false);
    const TReadOutcome got = Read(way, [once, other, path = Path_](std::uint64_t, std::size_t&) {
      if (!once->exchange(true))
        std::filesystem::rename(other, path);
      return 0;
    });
    EXPECT_EQ(got.Result, TReadResult::Complete);
    EXPECT_EQ(ModelText::Dump(), ModelOfFirst(Bytes_.size()));
    EXPECT_TRUE(got.File.Exists);
    EXPECT_EQ(got.File.Inode, static_cast<std::uint64_t>(read.st_ino));
    EXPECT_EQ(got.File.Device, static_cast<std::uint64_t>(read.st_dev));
    EXPECT_EQ(WriteExchangeFileOver(Path_, got.File), TWriteResult::NotTheRead);
  }
}

// What stands at the path and whether it could be opened, each with its kind; the unreadable
// file is tried by a child that has dropped root's privileges, which would read it regardless.
TEST_F(ReadFailure, KindsOfWhatStandsAtThePath) {
  const std::string fifo = Dir_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct TCase {
    std::string Path;
    TReadResult Result;
    TReadErrorKind Kind;
  };
  const TCase cases[] = {
      {Path_, TReadResult::Complete, TReadErrorKind::None},
      {Dir_.File("missing"), TReadResult::Missing, TReadErrorKind::Missing},
      {Dir_.Path().string(), TReadResult::Missing, TReadErrorKind::Folder},
      {fifo, TReadResult::Incomplete, TReadErrorKind::NotRegular},
      {"/dev/null", TReadResult::Incomplete, TReadErrorKind::NotRegular},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    InitDrawing();
    const TReadOutcome got = ReadExchangeFileOutcome(c.Path);
    EXPECT_EQ(got.Result, c.Result);
    EXPECT_EQ(got.Kind, c.Kind);
    EXPECT_EQ(got.Line, 0);
  }
}

TEST_F(ReadFailure, AFileTheUserMayNotReadIsAReadErrorWithTheSystemsNumber) {
  std::filesystem::permissions(Dir_.Path(), std::filesystem::perms::all);
  const std::string closed = Dir_.File("closed");
  WriteBytes(closed, "pt 1 2\r\n");
  ASSERT_EQ(::chmod(closed.c_str(), 0200), 0);
  ASSERT_EQ(::chmod(Path_.c_str(), 0644), 0);
  // 0: as expected; 1: not; 2: privileges could not be dropped.
  const auto inChild = [&](const std::string& path, bool readable) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(2);
      const TReadOutcome got = ReadExchangeFileOutcome(path);
      const bool ok = readable
                          ? got.Result == TReadResult::Complete
                          : got.Result == TReadResult::Incomplete &&
                                got.Kind == TReadErrorKind::ReadError && got.SystemError == EACCES;
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  };
  const int readable = inChild(Path_, true);
  if (readable == 2)
    GTEST_SKIP() << "cannot drop root's privileges here";
  EXPECT_EQ(readable, 0) << "the readable file, as the unprivileged user";
  EXPECT_EQ(inChild(closed, false), 0) << "the file of mode 0200, as the unprivileged user";
}

// A file whose first chunk is all points and whose rest no command takes: the room reserved ahead
// for points at that rate is far more than an address space of a few hundred megabytes holds, as
// in a 32-bit program, yet what the file holds fits. The read must not fail for room it only
// hoped to use.
TEST_F(ReadFailure, RoomThatCannotBeReservedAheadDoesNotFailTheRead) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own reservations leave no address space to limit";
#else
  std::string bytes;
  while (bytes.size() < 70'000)
    bytes += "pt 0 0\n";
  const std::string ignored = std::string(999, 'x') + "\n";
  while (bytes.size() < 60'000'000)
    bytes += ignored;
  WriteBytes(Path_, bytes);
  for (const TWay& way : {TWay{1, 0}, TWay{4, 65536}}) {
    SCOPED_TRACE(way.Threads);
    const pid_t child = ::fork();
    if (child == 0) {
      // Room for what the file holds and far less than the points at the first chunk's rate.
      const rlimit limit{300u << 20, 300u << 20};
      ::setrlimit(RLIMIT_AS, &limit);
      SetThreadCount(way.Threads);
      SetReadChunkBytes(way.ChunkBytes);
      InitDrawing();
      const TReadOutcome got = ReadExchangeFileOutcome(Path_);
      ::_exit(got.Result == TReadResult::Complete && PointCount == 10'000 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
#endif
}

} // namespace
} // namespace JwwGaibu
