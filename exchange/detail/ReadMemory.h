// How the memory behind the model's arrays is backed while the reader fills them; one
// implementation per platform.
#pragma once

#include <cstddef>

namespace JwwGaibu::ReadMemory {

// Asks for large pages behind the bytes: a read that fills them then faults far less often.
void AdviseLargePages(void* data, std::size_t bytes);

// Backs the pages the bytes lie on with memory now, leaving their values as they are, so that
// writing them later does not fault; harmless on bytes another thread writes meanwhile.
void Prefault(void* data, std::size_t bytes);

// Whether Prefault backs anything on this platform; where it does not, handing the bytes to a
// worker only costs the hand-off (under Wine every wait and wake is a round trip to its server).
bool CanPrefault();

} // namespace JwwGaibu::ReadMemory
