#include "Threads.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace JwwGaibu {

namespace {

std::atomic<std::int32_t> FixedCount{0};

// A positive decimal number, saturated far above kMaxThreads; 0 for anything else.
std::int32_t ParseCount(std::string_view text) {
  std::int32_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return 0;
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
  return std::clamp(cores, 1, kMaxThreads);
}

void SetThreadCount(std::int32_t count) {
  FixedCount.store(std::max(count, 0), std::memory_order_relaxed);
}

void RunParallel(std::int32_t threads, std::int32_t count,
                 const std::function<void(std::int32_t)>& work) {
  std::atomic<std::int32_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto drain = [&] {
    for (std::int32_t k; (k = next.fetch_add(1)) < count;) {
      try {
        work(k);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (!failure)
          failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  const std::int32_t extra = std::min(threads, count) - 1;
  for (std::int32_t i = 0; i < extra; ++i) {
    try {
      helpers.emplace_back(drain);
    } catch (const std::system_error&) { // no more threads to be had: go on with those there are
      break;
    }
  }
  drain();
  for (std::thread& t : helpers)
    t.join();
  if (failure)
    std::rethrow_exception(failure);
}

} // namespace JwwGaibu
