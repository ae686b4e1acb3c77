#include "ExchangeFileDetail.h"
#include "JwwGaibu.h"
#include "PassRecorder.h"
#include "TempDir.h"
#include "io/FileIo.h"
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <grp.h>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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

// The user the permission cases run as when the tests run as root.
constexpr uid_t kNobody = 65534;

// Runs work in a child process, as kNobody when this process is root, with the umask 022 and,
// when given, a file-size limit: 1 when work returned true, 0 when false, -1 when the child could
// not drop its privileges, 128 plus the number of a signal that ended it.
int InChild(const std::function<bool()>& work, bool unprivileged, rlim_t fileSizeLimit = 0) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (unprivileged && ::getuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(2);
    ::umask(022);
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = fileSizeLimit != 0 ? fileSizeLimit : lim.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::_exit(work() ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child)
    return -1;
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return WEXITSTATUS(status) == 2 ? -1 : WEXITSTATUS(status);
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// The names in the folders that end in ".new".
std::vector<std::string> NewFiles(std::initializer_list<std::filesystem::path> folders) {
  std::vector<std::string> found;
  for (const auto& folder : folders)
    for (const auto& name : Names(folder))
      if (name.ends_with(".new"))
        found.push_back(name);
  return found;
}

constexpr const char* kOld = "pt 1 2\r\n";

// Buffers lines enough to run past a small file-size limit; returns the file they make.
std::string BufferManyLines() {
  DiscardOutput();
  std::string file;
  for (int i = 0; i < 2000; ++i) {
    OutLine("0 0 100 " + std::to_string(i));
    file += "0 0 100 " + std::to_string(i) + "\r\n";
  }
  return file;
}

enum class TLink { None, Hard, Symbolic };
enum class TLeft {
  Untouched, // the old bytes
  Replaced,  // the buffered lines, in a new file that took the old one's place
  InPlace,   // the buffered lines, in the old file rewritten
  Nothing,   // no file at the path
  Emptied,   // an empty file: its folder let it be neither replaced nor removed
};

struct WriteFailureCase {
  const char* Name;
  mode_t FileMode;   // 0: no file before
  mode_t FolderMode; // of the folder that holds the file (a link's target's for a symlink)
  TLink Link;
  bool FullDisk;  // a file-size limit below the output
  bool RootsFile; // the file is root's, not the writing user's
  bool Written;
  TLeft Left;
};

// clang-format off
constexpr WriteFailureCase kWriteFailures[] = {
    {"no file before",                   0,     0777,  TLink::None,      false,  false,  true,  TLeft::Replaced},
    {"no file, the folder refuses",      0,     0555,  TLink::None,      false,  false,  false, TLeft::Nothing},
    {"a writable file",                  0666,  0777,  TLink::None,      false,  false,  true,  TLeft::Replaced},
    {"a read-only file",                 0444,  0777,  TLink::None,      false,  false,  false, TLeft::Untouched},
    {"read-only, the folder refuses",    0444,  0555,  TLink::None,      false,  false,  false, TLeft::Untouched},
    {"the folder refuses a new file",    0666,  0555,  TLink::None,      false,  false,  true,  TLeft::InPlace},
    {"a full disk",                      0666,  0777,  TLink::None,      true,   false,  false, TLeft::Nothing},
    {"a full disk, no file before",      0,     0777,  TLink::None,      true,   false,  false, TLeft::Nothing},
    {"a full disk, the folder refuses",  0666,  0555,  TLink::None,      true,   false,  false, TLeft::Emptied},
    {"a hard link",                      0666,  0777,  TLink::Hard,      false,  false,  true,  TLeft::InPlace},
    {"a hard link, read-only",           0444,  0777,  TLink::Hard,      false,  false,  false, TLeft::Untouched},
    {"a hard link, a full disk",         0666,  0777,  TLink::Hard,      true,   false,  false, TLeft::Nothing},
    {"a symlink",                        0666,  0777,  TLink::Symbolic,  false,  false,  true,  TLeft::Replaced},
    {"a symlink, read-only",             0444,  0777,  TLink::Symbolic,  false,  false,  false, TLeft::Untouched},
    {"a symlink, a full disk",           0666,  0777,  TLink::Symbolic,  true,   false,  false, TLeft::Nothing},
    {"a symlink, the folder refuses",    0666,  0555,  TLink::Symbolic,  false,  false,  true,  TLeft::InPlace},
    {"root's file",                      0666,  0777,  TLink::None,      false,  true,   true,  TLeft::InPlace},
    {"root's file, a full disk",         0666,  0777,  TLink::None,      true,   true,   false, TLeft::Nothing},
};
// clang-format on

// Each way a write can fail, as a user without root's rights meets it: what the path holds after.
TEST(WriteExchangeFile, WhatEachFailureLeaves) {
  const std::string result = BufferManyLines();
  for (const auto& c : kWriteFailures) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::filesystem::path real = dir.Path() / "real";
    std::filesystem::create_directory(real);
    const std::string path = dir.File("JWC_TEMP.TXT");
    // The file the write lands in: a symlink's target lies in a folder of its own.
    const std::string file = c.Link == TLink::Symbolic ? (real / "drawing.txt").string() : path;
    const std::string other = dir.File("other name");
    if (c.FileMode != 0) {
      WriteBytes(file, kOld);
      ASSERT_EQ(::chmod(file.c_str(), c.FileMode), 0);
      if (::getuid() == 0 && !c.RootsFile) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
      }
    }
    if (c.RootsFile && ::getuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.Name << ": the file of another user needs root\n";
      continue;
    }
    const struct stat before = StatOf(file);
    if (c.Link == TLink::Hard) {
      ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    }
    if (c.Link == TLink::Symbolic) {
      ASSERT_EQ(::symlink("real/drawing.txt", path.c_str()), 0);
    }
    ASSERT_EQ(::chmod(dir.Path().c_str(), c.Link == TLink::Symbolic ? 0755 : c.FolderMode), 0);
    ASSERT_EQ(::chmod(real.c_str(), c.FolderMode), 0);

    const int written =
        InChild([&] { return WriteExchangeFile(path); }, true, c.FullDisk ? 4096 : 0);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(real.c_str(), 0755);
    if (written < 0)
      GTEST_SKIP() << "cannot drop root's rights to user " << kNobody << " here";
    ASSERT_LT(written, 128) << "ended by signal " << written - 128;
    EXPECT_EQ(written == 1, c.Written);

    EXPECT_EQ(NewFiles({dir.Path(), real}), std::vector<std::string>{});
    const bool there = std::filesystem::exists(file);
    switch (c.Left) {
    case TLeft::Untouched:
      EXPECT_EQ(ReadBytes(file), kOld);
      EXPECT_EQ(StatOf(file).st_mode & 07777, c.FileMode);
      break;
    case TLeft::Replaced:
    case TLeft::InPlace: {
      EXPECT_EQ(ReadBytes(path), result);
      const struct stat after = StatOf(file);
      EXPECT_EQ(after.st_mode & 07777, c.FileMode != 0 ? c.FileMode : 0644);
      if (c.FileMode != 0) {
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_ino == before.st_ino, c.Left == TLeft::InPlace);
      }
      break;
    }
    case TLeft::Nothing:
      EXPECT_FALSE(there);
      break;
    case TLeft::Emptied:
      EXPECT_TRUE(there);
      EXPECT_EQ(ReadBytes(file), "");
      break;
    }
    if (c.Link == TLink::Symbolic) {
      EXPECT_TRUE(S_ISLNK(StatOf(path).st_mode)) << "the link was replaced";
    }
    if (c.Link == TLink::Hard) {
      // Rewritten in place: every name holds what the file holds, or nothing half written.
      const std::string want = c.Left == TLeft::InPlace     ? result
                               : c.Left == TLeft::Untouched ? std::string(kOld)
                                                            : std::string();
      EXPECT_EQ(ReadBytes(other), want);
      if (c.Left == TLeft::InPlace) {
        EXPECT_EQ(StatOf(other).st_ino, StatOf(path).st_ino);
      }
    }
  }
  DiscardOutput();
}

// A link to what holds no drawing is never written through, and never replaced itself; a link
// to nothing is a missing file, which the write creates in the link's place.
TEST(WriteExchangeFile, LinksToWhatIsNotAFile) {
  TTempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string Target;
    bool Written;
  };
  const Case cases[] = {
      {fifo, false},
      {"/proc/self/status", false},
      {"/proc/self/comm", false}, // which the process may write
      {"/dev/null", false},
      {dir.File("missing"), true},
  };
  DiscardOutput();
  OutLine("hd");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Target);
    const std::string path = dir.File("JWC_TEMP.TXT");
    std::filesystem::remove(path);
    ASSERT_EQ(::symlink(c.Target.c_str(), path.c_str()), 0);
    EXPECT_EQ(WriteExchangeFile(path), c.Written);
    if (c.Written) {
      EXPECT_TRUE(S_ISREG(StatOf(path).st_mode));
      EXPECT_EQ(ReadBytes(path), "hd\r\n");
      EXPECT_FALSE(std::filesystem::exists(c.Target));
    } else {
      EXPECT_TRUE(S_ISLNK(StatOf(path).st_mode));
      EXPECT_EQ(std::filesystem::read_symlink(path), c.Target);
    }
    EXPECT_EQ(NewFiles({dir.Path()}), std::vector<std::string>{});
  }
  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
  EXPECT_FALSE(WriteExchangeFile("/proc/self/status")); // nor at the path itself
  DiscardOutput();
  // Files of the kernel's file systems look regular, and root may write some: never a target.
  for (const char* kernel : {"/proc/self/comm", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    SCOPED_TRACE(kernel);
    if (std::filesystem::exists(kernel)) {
      EXPECT_EQ(FileIo::FindWriteTarget(kernel).Kind, FileIo::TPathKind::Other);
    }
  }
}

using PassRecorder::TAtCaption;

// Reads a drawing of many circles from the file at path, as the program does before OK.
void ReadCircles(const std::string& path, int count = 1000) {
  std::string drawing;
  for (int i = 0; i < count; ++i)
    drawing += "ci 0 0 " + std::to_string(i + 1) + "\r\n";
  WriteBytes(path, drawing);
  InitDrawing();
  ASSERT_TRUE(ReadExchangeFile(path));
  ResetOutputState();
  OutLine("hd");
}

// No other user may read the new file at any moment: it is made with the target's mode, or the
// owner's alone when there is none, which becomes the mode of any new file once it is whole.
TEST(WriteAllToExchangeFile, NewFileIsPrivateFromItsFirstByte) {
  struct Case {
    mode_t Target; // 0: no file before
    mode_t During, After;
  };
  const Case cases[] = {
      {0600, 0600, 0600}, {0640, 0640, 0640}, {0604, 0604, 0604}, {0, 0600, 0644}};
  const mode_t oldMask = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.Target);
    TTempDir dir;
    const std::string path = dir.File("JWC_TEMP.TXT");
    ReadCircles(path);
    if (c.Target == 0)
      std::filesystem::remove(path);
    else
      ASSERT_EQ(::chmod(path.c_str(), c.Target), 0);
    std::vector<mode_t> seen;
    TAtCaption watch([&] {
      for (const auto& name : NewFiles({dir.Path()}))
        seen.push_back(StatOf(dir.File(name)).st_mode & 07777);
    });
    SetThreadCount(1);
    EXPECT_TRUE(WriteAllToExchangeFile(path, TOverrides{}, &watch));
    SetThreadCount(0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen, std::vector<mode_t>(seen.size(), c.During));
    EXPECT_EQ(StatOf(path).st_mode & 07777, c.After);
    FreeDrawing();
  }
  ::umask(oldMask);
}

std::atomic<int> gHandled{0};
void CountSignal(int) {
  gHandled.fetch_add(1);
}

// A signal that ends the program during the write takes the new file with it: the old file stays
// and nothing is left beside it; a file being rewritten in place is emptied, never left half
// written. A signal the program ignores or handles itself changes nothing.
TEST(WriteAllToExchangeFile, EndingSignalRemovesTheNewFile) {
  enum class TBefore { Default, Ignored, Handled };
  struct Case {
    int Signal;
    TBefore Before;
    bool InPlace = false; // a file with a second name, rewritten in place: emptied, then removed
  };
  const Case cases[] = {{SIGTERM, TBefore::Default},      {SIGINT, TBefore::Default},
                        {SIGHUP, TBefore::Default},       {SIGQUIT, TBefore::Default},
                        {SIGUSR1, TBefore::Default},      {SIGUSR2, TBefore::Default},
                        {SIGALRM, TBefore::Default},      {SIGVTALRM, TBefore::Default},
                        {SIGPROF, TBefore::Default},      {SIGXCPU, TBefore::Default},
                        {SIGPIPE, TBefore::Default},      {SIGTERM, TBefore::Ignored},
                        {SIGINT, TBefore::Handled},       {SIGTERM, TBefore::Default, true},
                        {SIGHUP, TBefore::Default, true}, {SIGUSR1, TBefore::Default, true}};
  for (const auto& c : cases) {
    constexpr const char* kBefore[] = {"by default", "ignored", "handled by the program"};
    SCOPED_TRACE(testing::Message()
                 << strsignal(c.Signal) << ", " << kBefore[static_cast<int>(c.Before)]
                 << (c.InPlace ? ", in place" : ""));
    TTempDir dir;
    const std::string path = dir.File("JWC_TEMP.TXT");
    // In place, past the first block of text, which goes to the file.
    ReadCircles(path, c.InPlace ? 100000 : 1000);
    const std::string old = ReadBytes(path);
    if (c.InPlace) {
      ASSERT_EQ(::link(path.c_str(), dir.File("other").c_str()), 0);
    }
    const int ended = InChild(
        [&] {
          if (c.Before != TBefore::Default)
            std::signal(c.Signal, c.Before == TBefore::Ignored ? SIG_IGN : CountSignal);
          int captions = 0;
          TAtCaption raise([&] {
            if (++captions == (c.InPlace ? 900 : 3))
              std::raise(c.Signal);
          });
          SetThreadCount(1);
          return WriteAllToExchangeFile(path, TOverrides{}, &raise) &&
                 gHandled.load() == (c.Before == TBefore::Handled ? 1 : 0);
        },
        false);
    if (c.Before == TBefore::Default) {
      EXPECT_EQ(ended, 128 + c.Signal);
      if (!c.InPlace) {
        EXPECT_EQ(ReadBytes(path), old);
      }
    } else {
      EXPECT_EQ(ended, 1);
      EXPECT_NE(ReadBytes(path), old);
    }
    if (c.InPlace) {
      // As a failed write: emptied, so the other name holds nothing, and gone from the path.
      EXPECT_EQ(ReadBytes(dir.File("other")), "");
      EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"other"});
    } else {
      EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"JWC_TEMP.TXT"});
    }
    FreeDrawing();
  }
  // Once a write is over, the signals are as they were before it.
  TTempDir dir;
  DiscardOutput();
  ASSERT_TRUE(WriteExchangeFile(dir.File("JWC_TEMP.TXT")));
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(strsignal(signal));
    struct sigaction now {};
    ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

// No memory for the text: the caller gets std::bad_alloc and the old file (emptied where it was
// being rewritten in place), into which it can still write "hq".
TEST(WriteAllToExchangeFile, NoMemoryReachesTheCaller) {
  for (const bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "rewritten in place" : "replaced");
    TTempDir dir;
    const std::string path = dir.File("JWC_TEMP.TXT");
    ReadCircles(path, 100000); // past the first block of text, which goes to the file
    const std::string old = ReadBytes(path);
    if (hardLinked) {
      ASSERT_EQ(::link(path.c_str(), dir.File("other").c_str()), 0);
    }
    int captions = 0;
    TAtCaption fail([&] {
      if (++captions == 900)
        throw std::bad_alloc();
    });
    SetThreadCount(1);
    EXPECT_THROW(WriteAllToExchangeFile(path, TOverrides{}, &fail), std::bad_alloc);
    SetThreadCount(0);
    EXPECT_EQ(NewFiles({dir.Path()}), std::vector<std::string>{});
    EXPECT_EQ(ReadBytes(path), hardLinked ? std::string() : old);
    DiscardOutput();
    FreeDrawing();
    EXPECT_TRUE(WriteExchangeFile(path));
    EXPECT_EQ(ReadBytes(path), "hq\r\n");
  }
}

// A process that has ended: a child that exits at once, reaped.
std::uint32_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return static_cast<std::uint32_t>(child);
}

// Only the new files of runs that ended go: never one of a running process, never another name.
TEST(RemoveLeftovers, OnlyNewFilesOfEndedRuns) {
  const std::string dead = std::to_string(EndedProcess());
  const std::string live = std::to_string(::getppid()), self = std::to_string(::getpid());
  const std::string base = "JWC_TEMP.TXT";
  struct Case {
    std::string Name;
    bool Removed;
  };
  const Case cases[] = {
      {base + "." + dead + ".0.new", true},      {base + "." + dead + ".99.new", true},
      {base + "." + live + ".0.new", false},     {base + "." + self + ".0.new", false},
      {base + "." + dead + ".100.new", false},   {base + "." + dead + ".01.new", false},
      {base + ".0" + dead + ".0.new", false},    {base + ".+" + dead + ".0.new", false},
      {base + ".-" + dead + ".0.new", false},    {base + "." + dead + ".new", false},
      {base + ".." + dead + ".0.new", false},    {base + "." + dead + ".0.new.bak", false},
      {base + "." + dead + ".0.NEW", false},     {base + "." + dead + ".0.new ", false},
      {base + ".99999999999." + "0.new", false}, {"jwc_temp.txt." + dead + ".0.new", false},
      {"OTHER.TXT." + dead + ".0.new", false},   {"x" + base + "." + dead + ".0.new", false},
  };
  struct Scene {
    const char* Name;
    bool FileThere;
    bool Unprivileged; // the live processes are root's: the system will not say more than that
  };
  const Scene scenes[] = {
      {"beside the file", true, false},
      {"with no file", false, false},
      {"as another user", true, true},
  };
  for (const auto& scene : scenes) {
    SCOPED_TRACE(scene.Name);
    TTempDir dir;
    if (scene.FileThere)
      WriteBytes(dir.File(base), kOld);
    std::vector<std::string> kept;
    for (const auto& c : cases) {
      WriteBytes(dir.File(c.Name), "left over");
      if (!c.Removed)
        kept.push_back(c.Name);
    }
    // Right names that are not files of a run: a folder and a link.
    const std::string folder = base + "." + dead + ".1.new", link = base + "." + dead + ".2.new";
    std::filesystem::create_directory(dir.File(folder));
    ASSERT_EQ(::symlink(base.c_str(), dir.File(link).c_str()), 0);
    kept.insert(kept.end(), {folder, link});
    if (scene.FileThere)
      kept.push_back(base);
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const int removedTwo =
        InChild([&] { return RemoveLeftovers(dir.File(base)) == 2; }, scene.Unprivileged);
    if (removedTwo < 0)
      GTEST_SKIP() << "cannot drop root's rights to user " << kNobody << " here";
    EXPECT_EQ(removedTwo, 1);
    EXPECT_EQ(Names(dir.Path()), kept);
  }
}

// The new files of a write through a link lie beside the link's target.
TEST(RemoveLeftovers, BesideALinksTarget) {
  TTempDir dir;
  std::filesystem::create_directory(dir.Path() / "real");
  WriteBytes(dir.File("real/drawing.txt"), kOld);
  ASSERT_EQ(::symlink("real/drawing.txt", dir.File("JWC_TEMP.TXT").c_str()), 0);
  const std::string left = "drawing.txt." + std::to_string(EndedProcess()) + ".0.new";
  WriteBytes(dir.File("real/" + left), "left over");
  EXPECT_EQ(RemoveLeftovers(dir.File("JWC_TEMP.TXT")), 1);
  EXPECT_EQ(Names(dir.Path() / "real"), std::vector<std::string>{"drawing.txt"});
}

} // namespace
