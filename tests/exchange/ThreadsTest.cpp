// The thread count rule and the runner that the reader and the output pass share.
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace JwwGaibu;

// Drives the runners with callbacks that count, wait and throw, then compares what was seen with
// the expected order, thread, window and exception. RunOrdered puts RunInOrder and
// RunCheckedInOrder behind one call, so one test body can make the same demands on both. Callbacks
// may run on several threads at once, so what they share is atomic, locked, or meant for the
// calling thread alone. The thread count settings outlive a test, so ThreadCountTest clears them
// after each one. MachineCount is the fallback those tests expect: hardware_concurrency may return
// 0, which the clamp raises to 1.
std::int32_t MachineCount() {
  return std::clamp(static_cast<std::int32_t>(std::thread::hardware_concurrency()), 1, kMaxThreads);
}

class ThreadCountTest : public ::testing::Test {
protected:
  // Both settings hold for the whole process, so a value left behind would change the counts later
  // tests see. A fixed count of 0 means none is set.
  void TearDown() override {
    unsetenv("PIMORO_THREADS");
    SetThreadCount(0);
  }
};

TEST_F(ThreadCountTest, EnvironmentWithinOneToSixteenElseTheMachine) {
  struct Case {
    std::string_view text;
    std::int32_t want; // 0: the machine's count
  };
  // Numbers above 16 are capped, even one too large for 32 bits, while 0 and text that is not
  // digits throughout fall back to the machine. A blank or a sign in front counts as such text,
  // though strtol would accept it.
  constexpr Case kCases[] = {{"1", 1},  {"4", 4}, {"16", 16}, {"17", 16}, {"99999999999", 16},
                             {"0", 0},  {"", 0},  {"-3", 0},  {"4x", 0},  {" 4", 0},
                             {"+4", 0}, {"x", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // A string_view need not end in a zero byte, hence the std::string. It lives until setenv has
    // copied the text, and the final 1 lets each case replace the one before.
    setenv("PIMORO_THREADS", std::string(c.text).c_str(), 1);
    EXPECT_EQ(ThreadCount(), c.want == 0 ? MachineCount() : c.want);
  }
  // A variable that is not set is a case of its own, apart from the empty text in the table.
  unsetenv("PIMORO_THREADS");
  EXPECT_EQ(ThreadCount(), MachineCount());
}

TEST_F(ThreadCountTest, FixedCountWinsOverTheEnvironmentAndIsCapped) {
  setenv("PIMORO_THREADS", "3", 1);
  SetThreadCount(5);
  EXPECT_EQ(ThreadCount(), 5);
  SetThreadCount(40);
  EXPECT_EQ(ThreadCount(), kMaxThreads);
  // Taking the fixed count away must bring back the 3 that is still in the environment.
  SetThreadCount(0);
  EXPECT_EQ(ThreadCount(), 3);
}

TEST(RunParallel, EveryItemOnceWhateverTheThreads) {
  for (const std::int32_t threads : {1, 2, 4, 16}) {
    for (const std::int32_t count : {0, 1, 3, 100}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " items");
      // The counters start at zero. For a count of 0 the vector is empty, so that case checks only
      // that the runner returns without calling the work.
      std::vector<std::atomic<int>> seen(static_cast<std::size_t>(count));
      RunParallel(threads, count, [&](std::int32_t k) { ++seen[static_cast<std::size_t>(k)]; });
      for (const auto& s : seen)
        EXPECT_EQ(s.load(), 1);
    }
  }
}

TEST(RunParallel, AFailingItemIsRethrownAfterTheOthersRan) {
  std::atomic<int> ran{0};
  EXPECT_THROW(RunParallel(4, 50,
                           [&](std::int32_t k) {
                             // Counted before the throw, so the total of 50 includes item 7 itself
                             // and shows that its failure cancels none of the others.
                             ++ran;
                             if (k == 7)
                               throw std::runtime_error("item 7");
                           }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 50);
}

// Several items fail: the exception rethrown is that of the earliest item, as on one thread, though
// the later ones fail first.
TEST(RunParallel, OfSeveralFailuresTheEarliestItemsIsRethrown) {
  for (const std::int32_t threads : {1, 4, 16}) {
    SCOPED_TRACE(threads);
    try {
      RunParallel(threads, 50, [&](std::int32_t k) {
        // The sleep gives item 40 time to fail first when there are several threads. A runner that
        // kept the first exception it caught would then report item 40 instead of item 3.
        if (k == 3 || k == 5) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          throw std::runtime_error("item " + std::to_string(k));
        }
        if (k == 40)
          throw std::runtime_error("item 40");
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "item 3");
    }
  }
}

// The two ordered runners side by side: RunInOrder's done is the check, RunCheckedInOrder also
// puts; each reports what ran where, in what order.
enum class TRunner { InOrder, Checked };

// What one run showed. Put stays empty for RunInOrder, which has no such step.
struct TOrderedSeen {
  std::vector<std::int32_t> Checked, Put;
  std::int32_t FurthestLead = 0; // most pieces worked beyond the last one through
  bool CheckOffCaller = false, PutEarly = false;
};

// Runs count pieces through the chosen runner, with extraWork and extraCheck called inside its
// steps, and returns what was seen. An exception from the runner passes on to the caller, and then
// there is no result. For RunInOrder the check closure serves as done and put is not used.
TOrderedSeen RunOrdered(TRunner runner, std::int32_t threads, std::int32_t count,
                        std::int32_t ahead, const std::function<void(std::int32_t)>& extraWork,
                        const std::function<bool(std::int32_t)>& extraCheck) {
  const std::thread::id caller = std::this_thread::get_id();
  TOrderedSeen seen;
  std::vector<std::atomic<int>> finished(static_cast<std::size_t>(count)),
      checked(static_cast<std::size_t>(count));
  // through is the number of pieces that have passed their last step, lead the largest distance
  // seen so far.
  std::atomic<std::int32_t> through{0}, lead{0};
  std::mutex putLock;
  const auto work = [&](std::int32_t k) {
    // Raises lead to the maximum: with 5 pieces through, work on piece 6 gives 6 - 5 + 1 = 2. A
    // failed exchange loads the current value into f, so the loop ends once lead is at least l;
    // after a successful one, the next round fails and ends it. Since through only grows, reading
    // it late can make the distance smaller but not larger, so a slow thread raises no false
    // alarm.
    for (std::int32_t f = lead.load(), l = k - through.load() + 1; l > f;)
      lead.compare_exchange_weak(f, l);
    extraWork(k);
    // Comes after extraWork, so a piece whose work threw does not count as finished.
    ++finished[static_cast<std::size_t>(k)];
  };
  const auto check = [&](std::int32_t k) {
    seen.CheckOffCaller |= std::this_thread::get_id() != caller;
    // Done must follow the piece's work. For RunCheckedInOrder the check is not held to that here;
    // put is what must wait for both.
    if (runner == TRunner::InOrder)
      seen.PutEarly |= finished[static_cast<std::size_t>(k)].load() != 1;
    seen.Checked.push_back(k);
    // Atomic because put may read it on another thread.
    ++checked[static_cast<std::size_t>(k)];
    const bool goOn = extraCheck(k);
    // In RunInOrder this is the last step, so the window moves here; in RunCheckedInOrder it moves
    // in put. Setting through inside the callback means it is up to date before the runner can
    // learn that the step is over.
    if (runner == TRunner::InOrder)
      through = k + 1;
    return goOn;
  };
  const auto put = [&](std::int32_t k) {
    // Put is not tied to the calling thread, so the lock guards the list and the flag. In this
    // mode check leaves PutEarly alone.
    const std::lock_guard<std::mutex> hold(putLock);
    seen.PutEarly |= finished[static_cast<std::size_t>(k)].load() != 1 ||
                     checked[static_cast<std::size_t>(k)].load() != 1;
    seen.Put.push_back(k);
    through = k + 1;
  };
  const auto keep = [&] { seen.FurthestLead = lead.load(); };
  try {
    if (runner == TRunner::InOrder)
      RunInOrder(threads, count, ahead, work, check);
    else
      RunCheckedInOrder(threads, count, ahead, work, check, put);
  } catch (...) {
    keep();
    throw;
  }
  keep();
  return seen;
}

TEST(OrderedRuns, EachStepInOrderOnItsThreadWithinTheWindow) {
  for (const TRunner runner : {TRunner::InOrder, TRunner::Checked}) {
    for (const std::int32_t threads : {1, 2, 4, 16}) {
      for (const std::int32_t ahead : {1, 2, 8}) {
        for (const std::int32_t count : {0, 1, 3, 100}) {
          SCOPED_TRACE(testing::Message()
                       << (runner == TRunner::InOrder ? "done" : "checked") << ", " << threads
                       << " threads, " << ahead << " ahead, " << count << " items");
          const TOrderedSeen seen = RunOrdered(
              runner, threads, count, ahead, [](std::int32_t) {},
              [](std::int32_t) { return true; });
          std::vector<std::int32_t> all(static_cast<std::size_t>(count));
          for (std::int32_t k = 0; k < count; ++k)
            all[static_cast<std::size_t>(k)] = k;
          // Comparing with the full list catches a piece that is missing, repeated or out of
          // order.
          EXPECT_EQ(seen.Checked, all);
          if (runner == TRunner::Checked) {
            EXPECT_EQ(seen.Put, all);
          }
          EXPECT_FALSE(seen.CheckOffCaller);
          EXPECT_FALSE(seen.PutEarly);
          // The lead counts the piece itself, so with ahead 1 a piece may be worked only when all
          // those before it are through.
          EXPECT_LE(seen.FurthestLead, ahead);
        }
      }
    }
  }
}

// Works 5, 6 and 7 fail, the later ones first: the exception of work 5 is rethrown. Work 6 and 7
// are taken only after 5, so 5 runs whatever stops the run.
TEST(OrderedRuns, OfSeveralFailingWorksTheEarliestIsRethrown) {
  for (const TRunner runner : {TRunner::InOrder, TRunner::Checked}) {
    for (const std::int32_t threads : {1, 4, 16}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(runner) << ", " << threads);
      try {
        RunOrdered(
            runner, threads, 100, 8,
            [](std::int32_t k) {
              if (k >= 5 && k <= 7) {
                // Work 5 sleeps 30 ms, work 6 20 ms and work 7 10 ms, so with enough threads they
                // fail in reverse order.
                std::this_thread::sleep_for(std::chrono::milliseconds(10 * (8 - k)));
                throw std::runtime_error("work " + std::to_string(k));
              }
            },
            [](std::int32_t) { return true; });
        ADD_FAILURE() << "nothing thrown";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "work 5");
      }
    }
  }
}

// Work 3 fails while done 0 still runs: the stop it sets holds when done returns, and no done
// comes after it, least of all for the failed work.
TEST(OrderedRuns, AFailureWhileTheCallingThreadsStepRunsStopsTheRun) {
  for (const TRunner runner : {TRunner::InOrder, TRunner::Checked}) {
    SCOPED_TRACE(static_cast<int>(runner));
    std::atomic<bool> failing{false};
    std::atomic<std::int32_t> lastChecked{-1};
    const auto run = [&] {
      RunOrdered(
          runner, 4, 100, 4,
          [&](std::int32_t k) {
            if (k == 3) {
              failing = true;
              throw std::runtime_error("work 3");
            }
          },
          [&](std::int32_t k) {
            lastChecked = k;
            // The runner takes the failure within microseconds of the throw.
            for (int i = 0; k == 0 && !failing && i < 2000; ++i)
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // failing is set just before the throw, so this pause leaves the runner time to catch
            // the exception before the step returns.
            if (k == 0)
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return true;
          });
    };
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_TRUE(failing.load());
    EXPECT_LT(lastChecked.load(), 3);
  }
}

// A wake-up lost between a piece's work and the calling thread's wait stops a run for good, or
// leaves its last pieces unput. Many short runs go on a thread of their own while this one
// watches them: a run that makes no progress for two seconds is reported with the piece it never
// applied, and left behind, so that the test ends in seconds rather than at ctest's time-out.
TEST(OrderedRuns, NoWakeUpIsLost) {
  constexpr std::int32_t kRuns = 300, kPieces = 32;
  // Shared by the running thread and the watcher. Run and Applied together show progress; Missing
  // is -1 until a run returns with a piece not applied.
  struct TProgress {
    std::atomic<std::int32_t> Run{0}, Applied{0}, Missing{-1};
    std::atomic<bool> Ended{false};
  };
  for (const TRunner runner : {TRunner::InOrder, TRunner::Checked}) {
    for (const std::int32_t threads : {2, 4}) {
      const char* name = runner == TRunner::InOrder ? "done" : "put";
      SCOPED_TRACE(testing::Message() << name << ", " << threads << " threads");
      // The detached thread may outlive this test when a run stalls, so it shares ownership of the
      // progress and copies the rest, with no reference into this frame.
      const auto p = std::make_shared<TProgress>();
      std::thread([p, runner, threads] {
        // Works of a few microseconds, so that the caller often waits on one still running.
        const auto work = [](std::int32_t k) {
          // Spins for 0 to 4 microseconds; a sleep would usually last far longer and blur the
          // timing the test is after.
          const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(k % 5);
          while (std::chrono::steady_clock::now() < until) {
          }
        };
        const auto apply = [p](std::int32_t k) { p->Applied.store(k + 1); };
        // Stops at the first run that lost a piece, so Run and Missing still describe it when the
        // message is written.
        for (std::int32_t run = 0; run < kRuns && p->Missing < 0; ++run) {
          p->Applied = 0;
          p->Run = run;
          if (runner == TRunner::InOrder)
            RunInOrder(threads, kPieces, 2, work, [&](std::int32_t k) {
              apply(k);
              return true;
            });
          else
            RunCheckedInOrder(
                threads, kPieces, 2, work, [](std::int32_t) { return true; }, apply);
          // Applied is the last applied index plus one, which is also the index of the next piece:
          // if it ends at 31 of 32, piece 31 is missing.
          if (p->Applied < kPieces)
            p->Missing = p->Applied.load();
        }
        p->Ended = true;
      }).detach();
      std::int32_t run = -1, applied = -1;
      auto since = std::chrono::steady_clock::now();
      while (!p->Ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Any change in either value restarts the two seconds, so a slow machine is not taken for
        // a stalled run.
        if (p->Run != run || p->Applied != applied) {
          run = p->Run;
          applied = p->Applied;
          since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(2)) {
          break;
        }
      }
      // Ended is still false after the break above. ASSERT leaves the test, so no further
      // combination starts beside the stalled thread.
      ASSERT_TRUE(p->Ended) << "run " << run << " of " << kRuns << " stopped: piece " << applied
                            << " of " << kPieces << " was never " << name << " (" << name
                            << " waits on it for 2 s)";
      // The other kind of loss: the run returned, but without applying its last pieces.
      EXPECT_LT(p->Missing.load(), 0) << "run " << p->Run << " of " << kRuns << " ended with piece "
                                      << p->Missing << " of " << kPieces << " never " << name;
    }
  }
}

TEST(RunInOrder, DoneInOrderOnTheCallingThreadNeverTooFarBehind) {
  const std::thread::id caller = std::this_thread::get_id();
  for (const std::int32_t threads : {1, 2, 4, 16}) {
    for (const std::int32_t ahead : {1, 2, 8}) {
      for (const std::int32_t count : {0, 1, 3, 100}) {
        SCOPED_TRACE(testing::Message()
                     << threads << " threads, " << ahead << " ahead, " << count << " items");
        std::vector<std::atomic<int>> worked(static_cast<std::size_t>(count));
        std::atomic<std::int32_t> doneUpTo{0}, furthestAhead{0};
        std::vector<std::int32_t> order;
        RunInOrder(
            threads, count, ahead,
            [&](std::int32_t k) {
              ++worked[static_cast<std::size_t>(k)];
              // Without the + 1 used in RunOrdered, hence the strict bound below: with ahead 2 and
              // 5 pieces done, works 5 and 6 give leads of 0 and 1.
              const std::int32_t lead = k - doneUpTo.load();
              for (std::int32_t f = furthestAhead.load(); lead > f;)
                furthestAhead.compare_exchange_weak(f, lead);
            },
            [&](std::int32_t k) {
              EXPECT_EQ(std::this_thread::get_id(), caller);
              EXPECT_EQ(worked[static_cast<std::size_t>(k)].load(), 1);
              order.push_back(k);
              // Set before done returns, so work that this step makes room for already sees the
              // new value.
              doneUpTo = k + 1;
              return true;
            });
        // ASSERT, because the loop below indexes order up to count.
        ASSERT_EQ(order.size(), static_cast<std::size_t>(count));
        for (std::int32_t k = 0; k < count; ++k)
          EXPECT_EQ(order[static_cast<std::size_t>(k)], k);
        EXPECT_LT(furthestAhead.load(), ahead);
      }
    }
  }
}

TEST(RunInOrder, AFailureOrAStopEndsTheRest) {
  enum class TEnd { WorkThrows, DoneThrows, DoneStops };
  for (const TEnd end : {TEnd::WorkThrows, TEnd::DoneThrows, TEnd::DoneStops}) {
    SCOPED_TRACE(static_cast<int>(end));
    std::atomic<std::int32_t> lastDone{-1}, furthestWork{-1};
    const auto run = [&] {
      RunInOrder(
          4, 1000, 4,
          [&](std::int32_t k) {
            for (std::int32_t f = furthestWork.load(); k > f;)
              furthestWork.compare_exchange_weak(f, k);
            if (end == TEnd::WorkThrows && k == 7)
              throw std::runtime_error("work 7");
          },
          [&](std::int32_t k) {
            if (end == TEnd::DoneThrows && k == 7)
              throw std::runtime_error("done 7");
            lastDone = k;
            return !(end == TEnd::DoneStops && k == 7);
          });
    };
    // Returning false ends the run early but is no error, so nothing may be thrown.
    if (end == TEnd::DoneStops)
      EXPECT_NO_THROW(run());
    else
      EXPECT_THROW(run(), std::runtime_error);
    if (end == TEnd::WorkThrows) { // work 7 may fail as soon as done 3 has made room for it
      EXPECT_GE(lastDone.load(), 3);
      EXPECT_LE(lastDone.load(), 6);
    } else {
      // When done stops the run it has already stored 7; when it throws it has not, so 6 remains.
      EXPECT_EQ(lastDone.load(), end == TEnd::DoneStops ? 7 : 6);
    }
    // Piece 7 never gets through in a way that lets the run go on, so the window stays at pieces 7
    // to 10 and work 11 must not start.
    EXPECT_LT(furthestWork.load(), 7 + 4);
  }
}

} // namespace
