/*
 * Spreads numbered pieces of work over threads, with the calling thread always taking a share.
 * RunParallel runs them in whatever order threads become free; RunInOrder also hands each finished
 * piece to a callback in number order, on the calling thread. Exceptions are caught where they
 * occur, and the first one kept is rethrown after all helpers have been joined. The thread count
 * comes from SetThreadCount, then the environment, then the number of cores.
 */
#include "Threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace JwwGaibu {

namespace {

// 0 means no fixed count. Relaxed order is enough, as no other data is published through it.
std::atomic<std::int32_t> FixedCount{0};

// Calls f(); what it throws is returned instead.
template <class F> std::exception_ptr Capture(F&& f) {
  try {
    f();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Starts up to extra threads running f; fewer when the system refuses more.
template <class F> std::vector<std::thread> StartHelpers(std::int32_t extra, const F& f) {
  // An extra of 0 or less starts none. The callers' lambdas refer to their locals, so the helpers
  // must be joined before those go out of scope.
  std::vector<std::thread> helpers;
  for (std::int32_t i = 0; i < extra; ++i) {
    try {
      helpers.emplace_back(f);
    } catch (const std::system_error&) { // no more threads to be had: go on with those there are
      break;
    }
  }
  return helpers;
}

// A positive decimal number, saturated far above kMaxThreads; 0 for anything else.
std::int32_t ParseCount(std::string_view text) {
  std::int32_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return 0;
    // Capping at each digit keeps n * 10 + 9 at 10009 or less, so a long number cannot overflow;
    // "5000" ends as 1000.
    n = std::min(n * 10 + (c - '0'), 1000);
  }
  return n;
}

} // namespace

std::int32_t ThreadCount() {
  if (const std::int32_t fixed = FixedCount.load(std::memory_order_relaxed); fixed > 0)
    return std::min(fixed, kMaxThreads);
  if (const char* env = std::getenv("PIMORO_THREADS"); env != nullptr)
    if (const std::int32_t n = ParseCount(env); n > 0)
      return std::min(n, kMaxThreads);
  const auto cores = static_cast<std::int32_t>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
  return std::clamp(cores, 1, kMaxThreads);
}

void SetThreadCount(std::int32_t count) {
  // Zero or a negative count removes the fixed value, and ThreadCount goes back to the environment
  // or the cores.
  FixedCount.store(std::max(count, 0), std::memory_order_relaxed);
}

bool ThreadCountFixed() {
  const char* env = std::getenv("PIMORO_THREADS");
  return FixedCount.load(std::memory_order_relaxed) > 0 || (env != nullptr && ParseCount(env) > 0);
}

void RunParallel(std::int32_t threads, std::int32_t count,
                 const std::function<void(std::int32_t)>& work) {
  std::atomic<std::int32_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto drain = [&] {
    // fetch_add gives each number to one thread only. A failure does not stop the loop: the
    // remaining pieces still run.
    for (std::int32_t k; (k = next.fetch_add(1)) < count;) {
      if (std::exception_ptr thrown = Capture([&] { work(k); })) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (!failure)
          failure = std::move(thrown);
      }
    }
  };
  // The caller is the missing one: 8 threads and 3 pieces start 2 helpers. If none can be started,
  // the caller does everything.
  std::vector<std::thread> helpers = StartHelpers(std::min(threads, count) - 1, drain);
  drain();
  for (std::thread& t : helpers)
    t.join();
  if (failure)
    std::rethrow_exception(failure);
}

void RunInOrder(std::int32_t threads, std::int32_t count, std::int32_t ahead,
                const std::function<void(std::int32_t)>& work,
                const std::function<bool(std::int32_t)>& done) {
  // Guards all the state below; work and done run with it released.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<char> finished(static_cast<std::size_t>(std::max(count, 0)), 0);
  std::int32_t next = 0, consumed = 0;
  bool stop = false;
  std::exception_ptr failure;
  const auto fail = [&](std::exception_ptr e) { // called with the lock held
    if (!failure)
      failure = std::move(e);
    stop = true;
    changed.notify_all();
  };
  // Limits how far work runs ahead of done: with ahead 3 and consumed 2, pieces up to 4 may start.
  // ahead must be at least 1, or piece 0 could never start.
  const auto canTake = [&] { return !stop && next < count && next < consumed + ahead; };
  // Runs the next work with the lock released around it.
  const auto runNext = [&](std::unique_lock<std::mutex>& held) {
    const std::int32_t k = next++;
    held.unlock();
    const std::exception_ptr thrown = Capture([&] { work(k); });
    held.lock();
    // Set even after a throw; fail sets stop under the same lock, so the caller does not pass that
    // piece to done.
    finished[static_cast<std::size_t>(k)] = 1;
    if (thrown)
      fail(thrown);
    changed.notify_all();
  };
  std::vector<std::thread> helpers = StartHelpers(std::min(threads, count) - 1, [&] {
    std::unique_lock held(lock);
    for (;;) {
      // Waking without being able to take means stop, or that every piece is claimed, so the
      // helper leaves.
      changed.wait(held, [&] { return stop || next >= count || canTake(); });
      if (!canTake())
        return;
      runNext(held);
    }
  });
  {
    std::unique_lock held(lock);
    for (std::int32_t k = 0; k < count && !stop; ++k) {
      // While work(k) is not done, this thread takes a share of the work itself.
      while (!finished[static_cast<std::size_t>(k)] && !stop) {
        if (canTake())
          runNext(held);
        else
          changed.wait(held);
      }
      // A failure in a later piece also ends the loop, so finished pieces before it may never
      // reach done.
      if (stop)
        break;
      held.unlock();
      bool goOn = false;
      const std::exception_ptr thrown = Capture([&] { goOn = done(k); });
      held.lock();
      // Moves the window on only once done has returned, letting waiting helpers start another
      // piece.
      consumed = k + 1;
      if (thrown)
        fail(thrown);
      // Keeps a stop that a helper set while done was running.
      stop = stop || !goOn;
      changed.notify_all();
    }
    stop = true;
    changed.notify_all();
  }
  // The lock is released by now; helpers need it to wake and leave, so joining while holding it
  // would deadlock.
  for (std::thread& t : helpers)
    t.join();
  if (failure)
    std::rethrow_exception(failure);
}

} // namespace JwwGaibu
