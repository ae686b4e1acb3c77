// How many threads the reader and the output pass use, and running work on them.
#pragma once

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

// Calls work(k) for k = 0 .. count - 1 on up to threads threads, the calling one among them, and
// returns when every call has; the first exception thrown by a call is rethrown here.
void RunParallel(std::int32_t threads, std::int32_t count,
                 const std::function<void(std::int32_t)>& work);

// Calls work(k) for k = 0 .. count - 1 on up to threads threads and, on the calling thread alone,
// done(k) in the order of k once work(k) has returned; work runs at most ahead calls beyond the
// earliest done still to come. A done that returns false ends it: no work starts after it. The
// first exception of either is rethrown here once all stopped.
void RunInOrder(std::int32_t threads, std::int32_t count, std::int32_t ahead,
                const std::function<void(std::int32_t)>& work,
                const std::function<bool(std::int32_t)>& done);

} // namespace JwwGaibu
