#include "ExchangeFileDetail.h"
#include "JwwGaibu.h"
#include "TempDir.h"
#include "Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace JwwGaibu;

namespace {

std::vector<std::string> gLines;
void Collect(std::string_view line) {
  gLines.emplace_back(line);
}

struct SplitCase {
  std::string Bytes;
  std::vector<std::string> Lines;
};

TEST(ReadExchangeLines, LineRules) {
  using namespace std::string_literals;
  const SplitCase cases[] = {
      {"", {}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\rb\r\n", {"ab"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"x\r", {"x"}},
      {"a\n\x1A"
       "b\nc\n",
       {"a"}},
      {"\x1A", {}},
      {"a\x1A"
       "b\nc",
       {"a\x1A"
        "b",
        "c"}}, // only at the start of a line does it end the file
      {"\0a\n"s, {"\0a"s}},
      {"\x82\n\xFE\xFF\n", {"\x82", "\xFE\xFF"}},
  };
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    WriteBytes(path, c.Bytes);
    gLines.clear();
    EXPECT_TRUE(ReadExchangeLines(path, Collect));
    EXPECT_EQ(gLines, c.Lines);
  }
}

TEST(ReadExchangeLines, LongLinesAcrossReadBlocks) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  const std::string a(1000, 'a'), b(3'000'000, 'b'), c(5, 'c');
  WriteBytes(path, a + "\r\n" + b + "\r\n" + c);
  gLines.clear();
  ASSERT_TRUE(ReadExchangeLines(path, Collect));
  ASSERT_EQ(gLines.size(), 3u);
  EXPECT_EQ(gLines[0], a);
  EXPECT_EQ(gLines[1], b);
  EXPECT_EQ(gLines[2], c);
}

TEST(ReadExchangeLines, CrLfSplitByABlockBoundary) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  const std::string first((1 << 20) - 1, 'x'); // its CR is the last byte of the first block
  WriteBytes(path, first + "\r\nnext\r\n");
  gLines.clear();
  ASSERT_TRUE(ReadExchangeLines(path, Collect));
  ASSERT_EQ(gLines.size(), 2u);
  EXPECT_EQ(gLines[0], first);
  EXPECT_EQ(gLines[1], "next");
}

TEST(ReadExchangeLines, MissingFolderOrUnreadableGivesFalse) {
  TTempDir dir;
  gLines.clear();
  EXPECT_FALSE(ReadExchangeLines(dir.File("missing.txt"), Collect));
  EXPECT_FALSE(ReadExchangeLines(dir.Path().string(), Collect));
  EXPECT_FALSE(ReadExchangeLines("/proc/self/mem", Collect)); // a file whose read fails
  EXPECT_TRUE(gLines.empty());
}

// What stands in a folder: its names, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

// Not a regular file: reading never waits on it and never counts it as missing.
TEST(ReadExchangeFileResult, TellsMissingFromIncomplete) {
  TTempDir dir;
  const std::string fifo = dir.File("fifo"), socket = dir.File("socket"), file = dir.File("f");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  MakeSocket(socket);
  WriteBytes(file, "a\nb\n");
  struct Case {
    std::string Path;
    TReadResult Want;
  };
  const Case cases[] = {
      {file, TReadResult::Complete},
      {dir.File("missing"), TReadResult::Missing},
      {dir.Path().string(), TReadResult::Missing},
      {fifo, TReadResult::Incomplete},
      {socket, TReadResult::Incomplete},
      {"/dev/zero", TReadResult::Incomplete},
      {"/proc/self/mem", TReadResult::Incomplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    gLines.clear();
    EXPECT_EQ(ReadExchangeLinesResult(c.Path, Collect), c.Want);
    EXPECT_EQ(ReadExchangeLines(c.Path, Collect), c.Want == TReadResult::Complete);
    if (c.Want != TReadResult::Complete) {
      EXPECT_TRUE(gLines.empty());
    }
  }
}

void ThrowOnSecond(std::string_view line) {
  gLines.emplace_back(line);
  if (gLines.size() == 2)
    throw std::runtime_error("stop");
}

TEST(ReadExchangeLines, ErrorInALineStopsReading) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  WriteBytes(path, "a\nb\nc\n");
  gLines.clear();
  EXPECT_FALSE(ReadExchangeLines(path, ThrowOnSecond));
  EXPECT_EQ(gLines, (std::vector<std::string>{"a", "b"}));
  gLines.clear();
  EXPECT_EQ(ReadExchangeLinesResult(path, ThrowOnSecond), TReadResult::Incomplete);
}

struct WriteCase {
  std::vector<std::string> Buffered;
  std::string File;
};

TEST(WriteExchangeFile, Bytes) {
  const WriteCase cases[] = {
      {{}, "hq\r\n"},
      {{"A", "B"}, "A\r\nB\r\n"},
      {{"ch 1 2 1 0 \"", "abc"}, "ch 1 2 1 0 \"abc\r\n"},
      {{"A", "ch 1 2 1 0 \""}, "A\r\nch 1 2 1 0 \""},
      {{"x\"", "y\"", "z"}, "x\"y\"\r\nz\r\n"},
      {{""}, "\r\n"},
      {{"", "\"", ""}, "\r\n\"\r\n"},
  };
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Buffered));
    DiscardOutput();
    for (const auto& line : c.Buffered)
      OutLine(line);
    ASSERT_TRUE(WriteExchangeFile(path));
    EXPECT_EQ(ReadBytes(path), c.File);
    EXPECT_EQ(OutCount, static_cast<std::int32_t>(c.Buffered.size()));      // the buffer stays
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"JWC_TEMP.TXT"}); // nothing beside it
  }
  DiscardOutput();
}

TEST(WriteExchangeFile, KeepsTheReplacedFilesPermissions) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  WriteBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  DiscardOutput();
  ASSERT_TRUE(WriteExchangeFile(path));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadBytes(path), "hq\r\n");
}

TEST(WriteExchangeFile, SkipsANameLeftByACrashedRun) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  const std::string left = path + "." + std::to_string(::getpid()) + ".0.new";
  WriteBytes(left, "left over");
  DiscardOutput();
  ASSERT_TRUE(WriteExchangeFile(path));
  EXPECT_EQ(ReadBytes(path), "hq\r\n");
  EXPECT_EQ(ReadBytes(left), "left over");
  EXPECT_EQ(Names(dir.Path()).size(), 2u);
}

TEST(WriteExchangeFile, NeverReplacesAFifoOrASocket) {
  TTempDir dir;
  const std::string fifo = dir.File("fifo"), socket = dir.File("socket");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  MakeSocket(socket);
  DiscardOutput();
  OutLine("hd");
  for (const auto& path : {fifo, socket}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(WriteExchangeFile(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
  }
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"fifo", "socket"}));
  DiscardOutput();
}

TEST(WriteExchangeFile, ReplacesAnOlderLongerFile) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  WriteBytes(path, std::string(5000, 'o'));
  DiscardOutput();
  ASSERT_TRUE(WriteExchangeFile(path));
  EXPECT_EQ(ReadBytes(path), "hq\r\n");
}

TEST(WriteExchangeFile, CannotCreate) {
  TTempDir dir;
  DiscardOutput();
  EXPECT_FALSE(WriteExchangeFile(dir.File("no-such-folder/JWC_TEMP.TXT")));
  EXPECT_FALSE(WriteExchangeFile(dir.Path().string()));   // a folder is not replaced...
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path())); // ...nor deleted
}

// Fails every write past a few bytes, as a full disk would, even for root.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &Old_);
    OldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = Old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Old_);
    std::signal(SIGXFSZ, OldHandler_);
  }

private:
  rlimit Old_{};
  void (*OldHandler_)(int) = nullptr;
};

TEST(WriteExchangeFile, FailedWriteLeavesNoFile) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed);
    if (existed)
      WriteBytes(path, "pt 1 2\r\n");
    DiscardOutput();
    for (int i = 0; i < 5000; ++i)
      OutLine("0 0 100 50");
    {
      TFileSizeLimit limit(16);
      EXPECT_FALSE(WriteExchangeFile(path));
    }
    EXPECT_TRUE(Names(dir.Path()).empty()); // neither the file nor the new one beside it
    EXPECT_EQ(OutCount, 5000);              // the buffer is not emptied
  }
  DiscardOutput();
}

TEST(WriteAllToExchangeFile, FailedWriteLeavesNoFile) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  std::string drawing;
  for (int i = 0; i < 5000; ++i)
    drawing += "ci 0 0 " + std::to_string(i + 1) + "\r\n";
  for (const std::int32_t threads : {1, 4}) {
    for (const bool existed : {false, true}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, a file there before: " << existed);
      WriteBytes(path, drawing);
      InitDrawing();
      ReadExchangeFile(path);
      if (!existed)
        std::filesystem::remove(path);
      SetThreadCount(threads);
      OutLine("hd");
      {
        TFileSizeLimit limit(16);
        EXPECT_FALSE(WriteAllToExchangeFile(path, -1, -1, -1, -1, -1, -1, -1, 0, nullptr));
      }
      SetThreadCount(0);
      EXPECT_TRUE(Names(dir.Path()).empty()); // neither the file nor the new one beside it
      FreeDrawing();
    }
  }
}

// A full disk, as a small file system of its own where this process may mount one.
TEST(WriteExchangeFile, FullDiskLeavesNoFile) {
  TTempDir dir;
  const std::filesystem::path disk = dir.Path() / "disk";
  std::filesystem::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs mount here; the file-size limit test covers the failing write";
  const std::string path = (disk / "JWC_TEMP.TXT").string();
  WriteBytes(path, "pt 1 2\r\n");
  DiscardOutput();
  for (int i = 0; i < 20000; ++i)
    OutLine("0 0 100 50");
  EXPECT_FALSE(WriteExchangeFile(path));
  EXPECT_TRUE(Names(disk).empty());
  DiscardOutput();
  ::umount(disk.c_str());
}

TEST(OutLine, LinesOfEveryLengthAcrossManyChunks) {
  DiscardOutput();
  std::string want;
  for (int i = 0; i < 5000; ++i) {
    const std::string line(static_cast<std::size_t>(i % 256), static_cast<char>('a' + i % 26));
    OutLine(line);
    want += line.substr(0, 255) + "\r\n";
  }
  ASSERT_EQ(OutCount, 5000);
  for (std::int32_t i = 0; i < OutCount; ++i)
    ASSERT_EQ(OutLines[i].size(), std::min<std::size_t>(static_cast<std::size_t>(i % 256), 255));
  EXPECT_EQ(OutLines[4999], OutLines.Last());
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  ASSERT_TRUE(WriteExchangeFile(path));
  EXPECT_EQ(ReadBytes(path), want);
  DiscardOutput();
}

} // namespace
