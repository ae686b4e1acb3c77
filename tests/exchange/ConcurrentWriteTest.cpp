// Writes of many drawings at once, each on a thread of its own, ended by a signal: nothing new is
// left beside the files, and each file holds one of its drawings whole.
#include "Drawing.h"
#include "ExchangeFile.h"
#include "PassRecorder.h"
#include "TempDir.h"
#include "io/FileIo.h"
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace JwwGaibu;
using TClock = std::chrono::steady_clock;

std::string CircleDrawing(int count, int seed) {
  std::string s;
  for (int i = 0; i < count; ++i)
    s += "ci " + std::to_string(seed) + " " + std::to_string(i) + " " +
         std::to_string(1 + (i + seed) % 50) + "\r\n";
  return s;
}

// One writer's file, with its old bytes and the two drawings the writer puts there in turn.
struct TTarget {
  std::string Path;
  std::string Other; // a second name of the file, which makes the write rewrite it in place
  std::string Old;
  TDrawing Drawing[2];
  std::string Bytes[2];
};

// Reads the file at target.Path into both drawings, scales the circles of each its own way and
// keeps what each writes.
void PrepareDrawings(TTarget& target) {
  for (int d = 0; d < 2; ++d) {
    ASSERT_EQ(target.Drawing[d].Read(target.Path).Result, TReadResult::Complete);
    for (TJwwEntCircle& c : target.Drawing[d].Circles())
      c.R *= 2 + d;
    target.Bytes[d] = target.Drawing[d].WriteBytes();
  }
}

using PassRecorder::TAtCaption;

// In a child: every target written over and over, each from a thread of its own, alternating its
// two drawings; the pipe gets 'x' for each first write that went through and 'F' for a failed
// write. With park, once every writer has written once, each stops for good in the middle of its
// third write, its new file made, and says 'p'; those left without a slot wait for one. Ends only
// by a signal.
[[noreturn]] void WriteForever(std::vector<std::unique_ptr<TTarget>>& targets, int pipe,
                               bool park) {
  SetThreadCount(1);
  std::vector<std::thread> writers;
  writers.reserve(targets.size());
  std::atomic<std::size_t> firstWritten{0};
  for (auto& target : targets)
    writers.emplace_back([&target, &firstWritten, &targets, pipe, park] {
      for (int i = 0;; ++i) {
        TDrawing& drawing = target->Drawing[i % 2];
        bool written = false;
        if (park && i == 2) {
          // the slots go to those who stop only once every writer has had one
          while (firstWritten.load() < targets.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          TAtCaption stop([pipe] {
            (void)::write(pipe, "p", 1);
            for (;;)
              ::pause();
          });
          written = drawing.Use([&] {
            ResetOutputState();
            DiscardOutput();
            OutLine("hd");
            return WriteAllToExchangeFile(target->Path, TOverrides{}, &stop);
          });
        } else {
          written = drawing.Write(target->Path);
        }
        if (i == 0 && written)
          firstWritten.fetch_add(1);
        if (i == 0 || !written)
          (void)::write(pipe, written ? "x" : "F", 1);
        if (!written)
          return;
      }
    });
  for (auto& w : writers)
    w.join();
  ::_exit(3);
}

// Reads count bytes from fd, waiting up to the deadline; what came.
std::string ReadUntil(int fd, std::size_t count, TClock::time_point deadline) {
  std::string got;
  while (got.size() < count && TClock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0)
      continue;
    char buf[64];
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - got.size()));
    if (n <= 0)
      break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// The status of the child once it has ended, killing it at the deadline; -1 when it had to be.
int WaitUntil(pid_t child, TClock::time_point deadline) {
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (TClock::now() >= deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

// More writers than the handler has slots for, so that some wait for one, and two of them with
// files that are rewritten in place. The signal comes after every writer has written once: at a
// few moments while they go on, or once every slot holds a writer stopped in the middle.
TEST(WriteOnManyThreads, EndingSignalLeavesNoNewFileAndEveryFileWhole) {
  constexpr int kWriters = FileIo::kEndingSlots + 4, kInPlace = 2;
  struct Case {
    int Signal;
    int DelayMs;
    bool Park = false;
  };
  const Case cases[] = {
      {SIGTERM, 0}, {SIGINT, 4}, {SIGHUP, 20}, {SIGTERM, 0, true}, {SIGUSR1, 0, true}};
  SetThreadCount(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << strsignal(c.Signal) << " after " << c.DelayMs << " ms"
                                    << (c.Park ? ", every slot's writer stopped" : ""));
    TTempDir dir;
    std::vector<std::unique_ptr<TTarget>> targets;
    for (int k = 0; k < kWriters; ++k) {
      auto& t = *targets.emplace_back(std::make_unique<TTarget>());
      t.Path = dir.File(std::to_string(k) + ".txt");
      t.Old = CircleDrawing(1500, k + 1);
      WriteBytes(t.Path, t.Old);
      PrepareDrawings(t);
      if (k < kInPlace) {
        t.Other = dir.File(std::to_string(k) + ".other");
        ASSERT_EQ(::link(t.Path.c_str(), t.Other.c_str()), 0);
      }
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      WriteForever(targets, fds[1], c.Park);
    }
    ::close(fds[1]);
    const auto deadline = TClock::now() + std::chrono::seconds(15);
    std::string ready = ReadUntil(fds[0], kWriters + (c.Park ? FileIo::kEndingSlots : 0), deadline);
    std::sort(ready.begin(), ready.end());
    EXPECT_EQ(ready,
              std::string(c.Park ? FileIo::kEndingSlots : 0, 'p') + std::string(kWriters, 'x'))
        << "the writers' first writes, and those stopped";
    std::this_thread::sleep_for(std::chrono::milliseconds(c.DelayMs));
    ::kill(child, c.Signal);
    const int status = WaitUntil(child, TClock::now() + std::chrono::seconds(5));
    ::close(fds[0]);
    ASSERT_NE(status, -1) << "the child did not end within the time-out";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << status;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_NE(e.path().extension(), ".new") << e.path().filename();
    for (int k = 0; k < kWriters; ++k) {
      SCOPED_TRACE(k);
      const TTarget& t = *targets[static_cast<std::size_t>(k)];
      const bool there = std::filesystem::exists(t.Path);
      const std::string now = there ? ReadBytes(t.Path) : std::string();
      if (!t.Other.empty() && (!there || now.empty())) { // caught in the rewrite: emptied
        EXPECT_EQ(ReadBytes(t.Other), "");
        continue;
      }
      EXPECT_TRUE(now == t.Old || now == t.Bytes[0] || now == t.Bytes[1])
          << now.size() << " bytes, of " << t.Old.size() << ", " << t.Bytes[0].size() << " and "
          << t.Bytes[1].size();
      if (!t.Other.empty()) {
        EXPECT_EQ(ReadBytes(t.Other), now);
      }
    }
  }
  SetThreadCount(0);
}

} // namespace
