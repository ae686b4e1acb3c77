// Every way the exchange file can fail a run, on the dialog and on the command line in both
// languages: the message names the cause and what to do, and the file holds what it says.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <iostream>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CommandLine.h"
#include "Scripted.h"
#include "TempDir.h"
#include "Unit1.h"

namespace {

namespace Scripted = Forms::Scripted;
namespace fs = std::filesystem;

constexpr std::string_view kOnePoint = "lg0\r\nly1\r\npt 10 20\r\n";

// The unprivileged user, whom permissions stop as they stop a user of the CAD program.
constexpr uid_t kNobody = 65534;
bool CanDropPrivileges() {
  return ::geteuid() == 0 || ::geteuid() == kNobody;
}
bool DropPrivileges() {
  if (::geteuid() != 0)
    return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Runs body in a child process, ended by an alarm when it takes more than 20 s; its exit status,
// 128 + the signal when one ended it.
int InChild(const std::function<int()>& body) {
  std::cout.flush();
  std::cerr.flush();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(20);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

constexpr int kCannotMount = 77;

// What the exchange file holds once the run has ended, and the words that say so.
enum class THeld { Selection, Nothing, Folder, Hq, Other };
struct TSays {
  std::string_view Japanese, English;
};
TSays SaysOf(THeld held) {
  switch (held) {
  case THeld::Selection:
    return {"そのまま残っています", "still holds the selection"};
  case THeld::Nothing:
    return {"ファイルは残っていません", "no file is left"};
  case THeld::Folder:
    return {"何も書き込んでいません", "nothing was written there"};
  case THeld::Hq:
    return {"ファイルは hq になり", "now holds \"hq\""};
  case THeld::Other:
    break;
  }
  return {};
}

THeld HeldAt(const fs::path& file) {
  std::error_code error;
  if (fs::is_directory(file, error))
    return THeld::Folder;
  if (!fs::exists(file, error) || fs::file_size(file, error) == 0)
    return THeld::Nothing;
  if (::access(file.c_str(), R_OK) != 0) // the user's own way to it is shut: its size tells
    return fs::file_size(file, error) == kOnePoint.size() ? THeld::Selection : THeld::Other;
  const std::string held = ReadBytes(file.string());
  return held == "hq\r\n" ? THeld::Hq : held == kOnePoint ? THeld::Selection : THeld::Other;
}

struct TFailureCase {
  const char* Name;
  // As root, in the program's folder: the exchange file and the folder's permissions.
  void (*Prepare)(const fs::path& folder);
  bool Unprivileged; // run as the unprivileged user
  bool OnTmpfs;      // the folder is a small tmpfs of its own, filled by the file
  TSays Cause, WhatToDo;
  THeld Held;
  // The command line makes no file: it says there is none.
  bool CommandLineFindsNoFile = false;
};

void OwnedFile(const fs::path& folder, mode_t mode, uid_t owner) {
  const fs::path file = folder / "JWC_TEMP.TXT";
  WriteBytes(file.string(), std::string(kOnePoint));
  ::chmod(file.c_str(), mode);
  [[maybe_unused]] const int owned = ::chown(file.c_str(), owner, owner);
}

const TFailureCase kFailures[] = {
    {"a read-only mode",
     [](const fs::path& f) {
       OwnedFile(f, 0444, kNobody);
       ::chmod(f.c_str(), 0777);
     },
     true,
     false,
     {"読み取り専用", "read-only"},
     {"読み取り専用を外して", "clear its read-only"},
     THeld::Selection},
    {"another user's file",
     [](const fs::path& f) {
       OwnedFile(f, 0644, 0);
       ::chmod(f.c_str(), 0777);
     },
     true,
     false,
     {"許可されていない", "no permission"},
     {"管理者に許可", "ask the file's owner"},
     THeld::Selection},
    {"a file the user may not read",
     [](const fs::path& f) {
       OwnedFile(f, 0600, 0);
       ::chmod(f.c_str(), 0777);
     },
     true,
     false,
     {"読み込めませんでした", "could not be read"},
     {"管理者に許可", "ask the file's owner"},
     THeld::Selection},
    {"a folder the user may not write",
     [](const fs::path& f) { ::chmod(f.c_str(), 0755); },
     true,
     false,
     {"フォルダに書き込みが許可されていない", "the folder may not be written"},
     {"C:\\Program Files の下ではない", "not under C:\\Program Files"},
     THeld::Nothing,
     true},
    {"a folder at the path",
     [](const fs::path& f) { fs::create_directory(f / "JWC_TEMP.TXT"); },
     false,
     false,
     {"フォルダの", "a folder stands at that path"},
     {"フォルダを移すか名前を変えて", "move or rename that folder"},
     THeld::Folder},
    {"a full disk",
     [](const fs::path&) {},
     false,
     true,
     {"ディスクがいっぱい", "disk is full"},
     {"ディスクの空きを増やして", "make room on the disk"},
     THeld::Nothing},
};

class FailureTest : public ::testing::Test {
protected:
  void SetUp() override { ::chmod(Dir.Path().c_str(), 0755); }

  // A fresh folder of the program, prepared as the case has it, on a tmpfs where it asks.
  fs::path Folder(const TFailureCase& c, std::string_view run) {
    const fs::path folder = Dir.Path() / (std::string(c.Name) + ", " + std::string(run));
    fs::create_directory(folder);
    return folder;
  }

  TTempDir Dir;
};

// In the child: the folder as the case has it, then the unprivileged user where it asks.
bool Enter(const TFailureCase& c, const fs::path& folder) {
  if (c.OnTmpfs) {
    // The input fills the disk but for one page: the result cannot be written beside it.
    std::string input;
    for (int i = 0; input.size() < 60'000; ++i)
      input += "pt " + std::to_string(i) + " 1\r\n";
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        ::mount("pimoro", folder.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
      ::_exit(kCannotMount);
    WriteBytes((folder / "JWC_TEMP.TXT").string(), input);
  }
  c.Prepare(folder);
  return !c.Unprivileged || DropPrivileges();
}

TEST_F(FailureTest, TheDialogNamesTheCauseWhatTheFileHoldsAndWhatToDo) {
  for (const auto& c : kFailures) {
    SCOPED_TRACE(c.Name);
    if (c.Unprivileged && !CanDropPrivileges()) {
      std::cout << "skipped (" << c.Name << "): cannot take the identity of uid 65534\n";
      continue;
    }
    const fs::path folder = Folder(c, "dialog");
    const int status = InChild([&] {
      if (!Enter(c, folder))
        return 3;
      Scripted::Reset();
      Scripted::SetExeName((folder / "pimoro").string());
      TForm1 form;
      form.Show();
      form.Edit1.SetText("2");
      Scripted::PressEnter(form);
      const auto& shown = Scripted::Messages();
      const THeld held = HeldAt(folder / "JWC_TEMP.TXT");
      // the status line says no more that work goes on
      const bool right =
          shown.size() == 1 && !Scripted::Visible(form) && form.Label1.Caption().empty() &&
          shown[0].find(c.Cause.Japanese) != std::string::npos &&
          shown[0].find(c.WhatToDo.Japanese) != std::string::npos && held == c.Held &&
          shown[0].find(SaysOf(held).Japanese) != std::string::npos;
      if (!right)
        std::cerr << shown.size() << " messages: " << (shown.empty() ? "" : shown[0]) << "\n";
      return right ? 0 : 1;
    });
    if (status == kCannotMount) {
      std::cout << "skipped (" << c.Name << "): cannot mount a tmpfs here\n";
      continue;
    }
    EXPECT_EQ(status, 0);
  }
}

TEST_F(FailureTest, TheCommandLineSaysTheSameInBothLanguagesAndEndsAtOnce) {
  for (const auto& c : kFailures) {
    for (const auto language : {Messages::TLanguage::English, Messages::TLanguage::Japanese}) {
      const bool english = language == Messages::TLanguage::English;
      SCOPED_TRACE(std::string(c.Name) + (english ? ", English" : ", Japanese"));
      if (c.Unprivileged && !CanDropPrivileges())
        continue;
      const fs::path folder = Folder(c, english ? "English" : "Japanese");
      const int status = InChild([&] {
        if (!Enter(c, folder))
          return 3;
        const std::string path = (folder / "JWC_TEMP.TXT").string();
        const auto outcome = CommandLine::Run(
            std::vector<std::string>{"--shape", "3", "--scale", "2"}, path, language);
        const auto say = [&](const TSays& says) { return english ? says.English : says.Japanese; };
        const THeld held = HeldAt(path);
        const std::string_view noFile = english ? "there is no exchange file" : "がありません";
        const bool right =
            outcome.ExitCode == CommandLine::kExitFileFailed && outcome.Out.empty() &&
            outcome.Err.starts_with("pimoro: ") && outcome.Err.ends_with("\n") &&
            outcome.Err.find('\n') == outcome.Err.size() - 1 &&
            (c.CommandLineFindsNoFile
                 ? outcome.Err.find(noFile) != std::string::npos && held == THeld::Nothing
                 : outcome.Err.find(say(c.Cause)) != std::string::npos &&
                       outcome.Err.find(say(c.WhatToDo)) != std::string::npos && held == c.Held &&
                       outcome.Err.find(say(SaysOf(held))) != std::string::npos);
        if (!right)
          std::cerr << outcome.ExitCode << ": " << outcome.Err;
        return right ? 0 : 1;
      });
      if (status == kCannotMount)
        continue;
      EXPECT_EQ(status, 0);
    }
  }
}

// A file that a running program holds: Linux refuses to write a program's file while it runs.
class THeldFile {
public:
  explicit THeldFile(const fs::path& file) {
    fs::copy_file("/bin/sleep", file, fs::copy_options::overwrite_existing);
    ::chmod(file.c_str(), 0755);
    Pid_ = ::fork();
    if (Pid_ == 0) {
      ::execl(file.c_str(), "sleep", "20", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Held once the program runs from it.
    for (int i = 0; i < 200 && !Held(file); ++i)
      ::usleep(10'000);
  }
  ~THeldFile() { Release(); }
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;

  static bool Held(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY);
    if (fd >= 0)
      ::close(fd);
    return fd < 0 && errno == ETXTBSY;
  }
  void Release() {
    if (Pid_ <= 0)
      return;
    ::kill(Pid_, SIGKILL);
    ::waitpid(Pid_, nullptr, 0);
    Pid_ = 0;
  }

private:
  pid_t Pid_ = 0;
};

// The file another program holds at OK: Retry while it still holds it brings the box back; once
// it lets go, Retry writes the result. Cancel leaves the selection. The command line never waits.
TEST_F(FailureTest, RetryWritesTheResultOnceTheOtherProgramLetsGo) {
  for (const int cancelAt : {0, 1, 2}) { // the box that is cancelled; 2: none, released at 1
    SCOPED_TRACE(cancelAt);
    const fs::path folder = Dir.Path() / ("retry " + std::to_string(cancelAt));
    fs::create_directory(folder);
    const fs::path file = folder / "JWC_TEMP.TXT";
    THeldFile holder(file);
    ASSERT_TRUE(THeldFile::Held(file));
    const std::string selection = ReadBytes(file.string());
    Scripted::Reset();
    Scripted::SetExeName((folder / "pimoro").string());
    int asked = 0;
    Scripted::SetRetryAnswer([&](std::string_view text) {
      EXPECT_NE(text.find("ほかのプログラムがファイルを開いている"), std::string::npos) << text;
      EXPECT_NE(text.find("［再試行］"), std::string::npos) << text;
      if (asked++ == cancelAt)
        return false;
      if (asked == 2)
        holder.Release();
      return true;
    });
    TForm1 form;
    form.Show();
    Scripted::PressEnter(form);
    EXPECT_FALSE(Scripted::Visible(form));
    EXPECT_EQ(asked, std::min(cancelAt, 1) + 1);
    EXPECT_EQ(Scripted::Messages().size(), static_cast<std::size_t>(asked)); // nothing after
    const std::string held = ReadBytes(file.string());
    if (cancelAt < 2)
      EXPECT_EQ(held, selection);
    else
      EXPECT_TRUE(held.starts_with("hd\r\n")) << held.substr(0, 40);
  }
}

TEST_F(FailureTest, TheCommandLineTellsOfAHeldFileAndEndsAtOnce) {
  const fs::path file = Dir.Path() / "JWC_TEMP.TXT";
  THeldFile holder(file);
  ASSERT_TRUE(THeldFile::Held(file));
  const std::string selection = ReadBytes(file.string());
  for (const auto& [language, cause, what] :
       {std::tuple{Messages::TLanguage::English, "another program has the file open",
                   "wait until that program closes the file"},
        std::tuple{Messages::TLanguage::Japanese, "ほかのプログラムがファイルを開いている",
                   "閉じるのを待って"}}) {
    const auto outcome = CommandLine::Run(std::vector<std::string>{"--shape", "3", "--scale", "2"},
                                          file.string(), language);
    EXPECT_EQ(outcome.ExitCode, CommandLine::kExitFileFailed);
    EXPECT_NE(outcome.Err.find(cause), std::string::npos) << outcome.Err;
    EXPECT_NE(outcome.Err.find(what), std::string::npos) << outcome.Err;
    EXPECT_EQ(ReadBytes(file.string()), selection);
  }
}

// A cancel says no more than what is true: the answer "hq" not written, never a result.
TEST_F(FailureTest, ACancelThatCannotWriteHqSaysSoOnce) {
  if (!CanDropPrivileges())
    GTEST_SKIP() << "cannot take the identity of uid 65534";
  const fs::path folder = Dir.Path() / "cancel";
  fs::create_directory(folder);
  OwnedFile(folder, 0444, kNobody);
  EXPECT_EQ(InChild([&] {
              if (!DropPrivileges())
                return 3;
              Scripted::Reset();
              Scripted::SetExeName((folder / "pimoro").string());
              TForm1 form;
              form.Show();
              Scripted::PressEscape(form);
              const auto& shown = Scripted::Messages();
              const bool right =
                  shown.size() == 1 &&
                  shown[0].starts_with("ファイルが読み取り専用のため、キャンセルの hq") &&
                  shown[0].find("結果") == std::string::npos &&
                  HeldAt(folder / "JWC_TEMP.TXT") == THeld::Selection;
              if (!right)
                std::cerr << (shown.empty() ? "no message" : shown[0]) << "\n";
              return right ? 0 : 1;
            }),
            0);
}

} // namespace
