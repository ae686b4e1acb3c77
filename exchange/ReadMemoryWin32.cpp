#include "ReadMemory.h"

namespace JwwGaibu::ReadMemory {

// Large pages are given only to a process that holds a privilege users lack.
void AdviseLargePages(void*, std::size_t) {}

void Prefault(void*, std::size_t) {}

bool CanPrefault() {
  return false;
}

} // namespace JwwGaibu::ReadMemory
