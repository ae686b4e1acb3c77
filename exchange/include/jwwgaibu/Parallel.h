// Work of a caller's own on the library's threads, as many as its reads and writes use: for a
// program that transforms a large drawing between the read and the write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace JwwGaibu {

// The threads for items of work worth perThread items a thread: one per perThread items, from 1 up
// to the library's thread count, or that count itself when SetThreads or PIMORO_THREADS fixes it.
std::int32_t ThreadCountFor(std::int64_t items, std::int64_t perThread);
// Calls work(k) for k = 0 .. count - 1 on up to threads threads, the calling one among them, and
// returns when every call has; of the exceptions thrown, that of the lowest k is rethrown here.
void RunParallel(std::int32_t threads, std::int32_t count,
                 const std::function<void(std::int32_t)>& work);

namespace ReadMemory {

// Backs the pages the bytes lie on with memory now, leaving their values as they are, so that
// writing them later does not fault; harmless on bytes another thread writes meanwhile, and on
// bytes freed meanwhile.
void Prefault(void* data, std::size_t bytes);

// Whether Prefault backs anything on this platform.
bool CanPrefault();

} // namespace ReadMemory

} // namespace JwwGaibu
