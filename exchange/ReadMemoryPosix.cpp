#include "ReadMemory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace JwwGaibu::ReadMemory {

void AdviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only the large pages that lie wholly inside the bytes.
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t to = (begin + bytes) & ~(kLargePage - 1);
  if (from < to) // only advice: the system may refuse it
    ::madvise(reinterpret_cast<void*>(from), static_cast<std::size_t>(to - from), MADV_HUGEPAGE);
#endif
}

void Prefault([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const auto kPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Every page the bytes touch, so that pieces end to end leave no page out between them.
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = begin & ~(kPage - 1);
  const std::uintptr_t to = (begin + bytes + kPage - 1) & ~(kPage - 1);
  if (from < to) // older systems refuse the advice, which changes nothing then
    ::madvise(reinterpret_cast<void*>(from), static_cast<std::size_t>(to - from),
              MADV_POPULATE_WRITE);
#endif
}

bool CanPrefault() {
#ifdef MADV_POPULATE_WRITE
  return true;
#else
  return false;
#endif
}

} // namespace JwwGaibu::ReadMemory
