/*
 * Limits the requested thread count to 0..kMaxThreads before storing it, so -3 becomes 0.
 */
#include "Library.h"

#include "Threads.h"

#include <algorithm>

namespace JwwGaibu {

void SetThreads(std::int32_t count) {
  SetThreadCount(std::clamp(count, 0, kMaxThreads));
}

} // namespace JwwGaibu
