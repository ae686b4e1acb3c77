// What a write leaves when the file is rewritten in place, when another file took the place of the
// one read, and what the replace keeps of the old file.
#include "ExchangeFile.h"
#include "JwwGaibu.h"
#include "PassRecorder.h"
#include "TempDir.h"
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace JwwGaibu;

namespace {

constexpr uid_t kNobody = 65534;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Buffers "hd" and count lines; returns the file they make.
std::string BufferResult(int count) {
  DiscardOutput();
  OutLine("hd");
  std::string file = "hd\r\n";
  for (int i = 0; i < count; ++i) {
    OutLine("ci 0 0 " + std::to_string(i + 1));
    file += "ci 0 0 " + std::to_string(i + 1) + "\r\n";
  }
  return file;
}

using PassRecorder::TAtCaption;

// Reads count circles from the file at path, as the program does before OK; the identity found.
TFileIdentity ReadCircles(const std::string& path, int count) {
  std::string drawing;
  for (int i = 0; i < count; ++i)
    drawing += "ci 0 0 " + std::to_string(i + 1) + "\r\n";
  WriteBytes(path, drawing);
  InitDrawing();
  const TReadOutcome read = ReadExchangeFileOutcome(path);
  ResetOutputState();
  OutLine("hd");
  return read.File;
}

// The first bytes of the file at path, as many as it has up to n.
std::string HeadOf(const std::string& path, std::size_t n) {
  std::string head(n, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), static_cast<std::streamsize>(n));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

// A result shorter than the old file leaves nothing of the old one's tail, under either name;
// one longer grows it. Every name holds the result byte for byte.
TEST(RewriteInPlace, EveryNameHoldsTheResultByteForByte) {
  struct Case {
    const char* Name;
    std::size_t OldBytes;
    int Lines; // -1: an empty buffer, "hq"
  };
  const Case cases[] = {{"far shorter", 3'000'000, 10},
                        {"\"hq\" over a drawing", 100'000, -1},
                        {"one byte shorter", 0, 50},
                        {"longer", 1000, 200'000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string path = dir.File("JWC_TEMP.TXT"), other = dir.File("other");
    const std::string result =
        c.Lines < 0 ? (DiscardOutput(), std::string("hq\r\n")) : BufferResult(c.Lines);
    const std::size_t oldBytes = c.OldBytes != 0 ? c.OldBytes : result.size() + 1;
    WriteBytes(path, std::string(oldBytes, 'x'));
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    const ino_t inode = StatOf(path).st_ino;
    ASSERT_TRUE(WriteExchangeFile(path));
    EXPECT_EQ(ReadBytes(path), result);
    EXPECT_EQ(ReadBytes(other), result);
    EXPECT_EQ(StatOf(path).st_ino, inode);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"JWC_TEMP.TXT", "other"}));
  }
  DiscardOutput();
}

// In place, the file begins with "hq" until the rest of the result is written: cut off at any
// moment before, it never passes for a result. A new file beside the old one streams its "hd".
TEST(RewriteInPlace, HeadIsHqUntilTheRestIsWritten) {
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "a new file beside it");
    TTempDir dir;
    const std::string path = dir.File("JWC_TEMP.TXT"), other = dir.File("other");
    ReadCircles(path, 100'000); // past the first block of text, which goes to the file
    if (inPlace) {
      ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    }
    std::vector<std::string> heads;
    TAtCaption watch([&] {
      for (const auto& name : Names(dir.Path()))
        if (const std::string head = HeadOf(dir.File(name), 4);
            head.size() == 4 && (inPlace || name.ends_with(".new")))
          heads.push_back(head);
    });
    SetThreadCount(1);
    EXPECT_TRUE(WriteAllToExchangeFile(path, TOverrides{}, &watch));
    SetThreadCount(0);
    ASSERT_FALSE(heads.empty());
    const std::string during = inPlace ? "hq\r\n" : "hd\r\n";
    EXPECT_EQ(heads, std::vector<std::string>(heads.size(), during));
    EXPECT_EQ(HeadOf(path, 4), "hd\r\n");
    FreeDrawing();
  }
}

// What happens to the file between the read and the write.
enum class TMeanwhile { Nothing, ReplacedByRename, MadeWhereNoneWas, FolderSwapped, LinkReplaced };

struct OverCase {
  const char* Name;
  bool FileBefore; // a file at the path when it is read
  TMeanwhile Meanwhile;
  bool DuringTheWrite; // it happens while the result is being written, not before
  TWriteResult Want;
};

// clang-format off
constexpr OverCase kOverCases[] = {
    {"the file read",                       true,  TMeanwhile::Nothing,          false, TWriteResult::Written},
    {"nothing read, nothing there",         false, TMeanwhile::Nothing,          false, TWriteResult::Written},
    {"replaced by a rename",                true,  TMeanwhile::ReplacedByRename, false, TWriteResult::NotTheRead},
    {"replaced by a rename, during",        true,  TMeanwhile::ReplacedByRename, true,  TWriteResult::NotTheRead},
    {"made where none was read",            false, TMeanwhile::MadeWhereNoneWas, false, TWriteResult::NotTheRead},
    {"made where none was read, during",    false, TMeanwhile::MadeWhereNoneWas, true,  TWriteResult::NotTheRead},
    {"its folder swapped for another",      true,  TMeanwhile::FolderSwapped,    false, TWriteResult::NotTheRead},
    {"its folder swapped, during",          true,  TMeanwhile::FolderSwapped,    true,  TWriteResult::NotTheRead},
    {"a hard link's name replaced",         true,  TMeanwhile::LinkReplaced,     false, TWriteResult::NotTheRead},
    {"a hard link's name replaced, during", true,  TMeanwhile::LinkReplaced,     true,  TWriteResult::NotTheRead},
};
// clang-format on

// A run replaces, and after a failure removes, only the file it read; another file put at the
// path is left as it stands, and no new file stays beside it.
TEST(WriteAllToExchangeFileOver, OnlyTheFileRead) {
  constexpr const char* kOther = "another file\r\n";
  for (const auto& c : kOverCases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::filesystem::path folder = dir.Path() / "d", moved = dir.Path() / "d.old";
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "JWC_TEMP.TXT").string();
    const std::string link = (folder / "other").string();
    TFileIdentity read = ReadCircles(path, 100'000);
    const std::string old = ReadBytes(path);
    if (c.Meanwhile == TMeanwhile::LinkReplaced) {
      ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    }
    if (!c.FileBefore) {
      std::filesystem::remove(path);
      read = ReadExchangeFileOutcome(path).File;
      EXPECT_FALSE(read.Exists);
    }
    bool done = false;
    const auto meanwhile = [&] {
      if (done)
        return;
      done = true;
      switch (c.Meanwhile) {
      case TMeanwhile::Nothing:
        break;
      case TMeanwhile::ReplacedByRename:
      case TMeanwhile::MadeWhereNoneWas:
      case TMeanwhile::LinkReplaced:
        WriteBytes(path + ".tmp", kOther);
        std::filesystem::rename(path + ".tmp", path);
        break;
      case TMeanwhile::FolderSwapped:
        std::filesystem::rename(folder, moved);
        std::filesystem::create_directory(folder);
        WriteBytes(path, kOther);
        break;
      }
    };
    if (!c.DuringTheWrite)
      meanwhile();
    TAtCaption during([&] { meanwhile(); });
    SetThreadCount(1);
    EXPECT_EQ(WriteAllToExchangeFileOver(path, read, TOverrides{}, &during), c.Want);
    SetThreadCount(0);
    if (c.Want == TWriteResult::Written) {
      EXPECT_EQ(HeadOf(path, 4), "hd\r\n");
    } else {
      EXPECT_EQ(HeadOf(path, 100), kOther);
    }
    // In place, the file read holds the whole result when its name was taken during the write.
    if (c.Meanwhile == TMeanwhile::LinkReplaced && c.DuringTheWrite) {
      EXPECT_EQ(HeadOf(link, 4), "hd\r\n");
    } else if (c.Meanwhile == TMeanwhile::LinkReplaced) {
      EXPECT_TRUE(ReadBytes(link) == old) << "the file read, under its other name";
    }
    if (c.Meanwhile == TMeanwhile::FolderSwapped) {
      EXPECT_TRUE(ReadBytes((moved / "JWC_TEMP.TXT").string()) == old);
      EXPECT_EQ(Names(moved), std::vector<std::string>{"JWC_TEMP.TXT"});
    }
    std::vector<std::string> want{"JWC_TEMP.TXT"};
    if (c.Meanwhile == TMeanwhile::LinkReplaced)
      want.push_back("other");
    EXPECT_EQ(Names(folder), want);
    FreeDrawing();
  }
}

// Without a read to check against, the library writes the path it is given, as it always did.
TEST(WriteExchangeFile, WritesAPathItNeverRead) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  WriteBytes(path, "made by another program\r\n");
  DiscardOutput();
  OutLine("hd");
  EXPECT_TRUE(WriteExchangeFile(path));
  EXPECT_EQ(ReadBytes(path), "hd\r\n");
  const TFileIdentity none;
  EXPECT_EQ(WriteExchangeFileOver(path, none), TWriteResult::NotTheRead);
  EXPECT_EQ(ReadBytes(path), "hd\r\n");
  DiscardOutput();
}

// A full disk while a hard-linked file is rewritten in place: no file at the path, and nothing
// under the other name that could pass for a result.
TEST(RewriteInPlace, FullDiskLeavesNothingUnderAnyName) {
  TTempDir dir;
  const std::filesystem::path disk = dir.Path() / "disk";
  std::filesystem::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs mount here (it needs root); the file-size limit cases cover it";
  const std::string path = (disk / "JWC_TEMP.TXT").string(), other = (disk / "other").string();
  WriteBytes(path, "pt 1 2\r\n");
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  BufferResult(20000);
  EXPECT_FALSE(WriteExchangeFile(path));
  EXPECT_EQ(Names(disk), std::vector<std::string>{"other"});
  EXPECT_EQ(ReadBytes(other), "");
  DiscardOutput();
  ::umount(disk.c_str());
}

// Runs work in a child process, as kNobody when this process is root: 1 when work returned true,
// 0 when false, -1 when the child could not drop its privileges.
int AsUser(const std::function<bool()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::getuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(2);
    ::_exit(work() ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status) == 2 ? -1 : WEXITSTATUS(status);
}

// An access list as the kernel keeps it in its attribute: a version, then tag, permissions, id.
std::string AccessList(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i)
      bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return bytes;
}

std::string Attribute(const std::string& path, const char* name) {
  char buf[4096];
  const ssize_t n = ::getxattr(path.c_str(), name, buf, sizeof buf);
  return n < 0 ? std::string("(none)") : std::string(buf, static_cast<std::size_t>(n));
}

// The replace keeps the old file's extended attributes and access list, and its group bits stay
// the mask they are: the group gains nothing, the named user loses nothing.
TEST(WriteExchangeFile, KeepsAttributesAndAccessList) {
  constexpr std::uint32_t kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20;
  constexpr std::uint32_t kAnyone = 0xFFFFFFFF;
  const std::string acl = AccessList({{kUserObj, 6, kAnyone},
                                      {kUser, 6, 0},
                                      {kGroupObj, 0, kAnyone},
                                      {kMask, 6, kAnyone},
                                      {kOther, 0, kAnyone}});
  struct Case {
    const char* Name;
    const char* Attribute;
    std::string Value;
  };
  const Case cases[] = {{"a user attribute", "user.pimoro.note", "kept"},
                        {"an access list", "system.posix_acl_access", acl}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string path = dir.File("JWC_TEMP.TXT");
    WriteBytes(path, "pt 1 2\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    if (::getuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    if (::setxattr(path.c_str(), c.Attribute, c.Value.data(), c.Value.size(), 0) != 0)
      GTEST_SKIP() << c.Attribute << " cannot be set on this file system";
    const struct stat before = StatOf(path);
    const int written = AsUser([&] {
      DiscardOutput();
      OutLine("hd");
      return WriteExchangeFile(path);
    });
    if (written < 0)
      GTEST_SKIP() << "cannot drop root's rights to user " << kNobody << " here";
    EXPECT_EQ(written, 1);
    EXPECT_EQ(ReadBytes(path), "hd\r\n");
    EXPECT_NE(StatOf(path).st_ino, before.st_ino) << "replaced, not rewritten in place";
    EXPECT_EQ(Attribute(path, c.Attribute), c.Value);
    EXPECT_EQ(StatOf(path).st_mode & 07777, before.st_mode & 07777);
  }
}

} // namespace
