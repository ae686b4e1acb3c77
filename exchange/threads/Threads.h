// How many threads the reader and the output pass use, and running work on them.
#pragma once

#include "Parallel.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace JwwGaibu {

// Most threads ever used, whatever the machine or PIMORO_THREADS says.
inline constexpr std::int32_t kMaxThreads = 16;

// Files smaller than this are read on one thread: starting threads would cost more than it saves.
inline constexpr std::size_t kParallelMinBytes = 256 * 1024;

// PIMORO_THREADS when it is a number from 1 up (capped at kMaxThreads), else the machine's
// hardware threads, at most kMaxThreads; a count set with SetThreadCount wins over both.
std::int32_t ThreadCount();

// Fixes the thread count (tests); 0 goes back to the rule of ThreadCount.
void SetThreadCount(std::int32_t count);

// True when SetThreadCount or PIMORO_THREADS fixes the count, rather than the machine.
bool ThreadCountFixed();

// Calls work(k) for k = 0 .. count - 1 on up to threads threads and, on the calling thread alone,
// done(k) in the order of k once work(k) has returned; work runs at most ahead calls beyond the
// earliest done still to come. A done that returns false ends it: no work starts after it. The
// first exception of either is rethrown here once all stopped.
void RunInOrder(std::int32_t threads, std::int32_t count, std::int32_t ahead,
                const std::function<void(std::int32_t)>& work,
                const std::function<bool(std::int32_t)>& done);

// Calls work(k) for k = 0 .. count - 1 on up to threads threads; check(k) on the calling thread
// alone, in the order of k, once work(k) is taken by some thread (before it starts, when that is
// the calling one); and put(k), in the order of k, on whichever
// thread comes last to it once work(k) has returned, check(k) has passed and put(k - 1) has
// returned. Work runs at most ahead calls beyond the earliest put still to come. A check that
// returns false ends it: nothing starts after it. Of the exceptions of all three, the one that
// one thread would have met first is rethrown here once all stopped.
void RunCheckedInOrder(std::int32_t threads, std::int32_t count, std::int32_t ahead,
                       const std::function<void(std::int32_t)>& work,
                       const std::function<bool(std::int32_t)>& check,
                       const std::function<void(std::int32_t)>& put);

} // namespace JwwGaibu
