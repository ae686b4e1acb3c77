#include "ReadMemory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace JwwGaibu::ReadMemory {

namespace {

// The pages of [data, data + bytes) that lie wholly inside it, for pages of the given size.
bool Inside(void* data, std::size_t bytes, std::uintptr_t page, std::uintptr_t& from,
            std::size_t& length) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  from = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t to = (begin + bytes) & ~(page - 1);
  if (to <= from)
    return false;
  length = static_cast<std::size_t>(to - from);
  return true;
}

} // namespace

void AdviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  std::uintptr_t from = 0;
  std::size_t length = 0;
  if (Inside(data, bytes, kLargePage, from, length))
    ::madvise(reinterpret_cast<void*>(from), length, MADV_HUGEPAGE); // only advice: may be refused
#endif
}

void Prefault([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const auto kPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::uintptr_t from = 0;
  std::size_t length = 0;
  if (Inside(data, bytes, kPage, from, length))
    ::madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE); // older systems refuse
#endif
}

} // namespace JwwGaibu::ReadMemory
