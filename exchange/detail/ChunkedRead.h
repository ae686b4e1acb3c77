// Reading the exchange file in chunks of whole lines: worker threads split, tokenize and read the
// reals of each chunk, and the calling thread applies the rules in file order.
#pragma once

#include "FileIo.h"

#include <cstddef>
#include <cstdint>

namespace JwwGaibu {

// Reads the open file from its start into the model on at most threads threads (no more than the
// parsing can use), exactly as ParseLine of every line in file order would; sizeHint (the file's
// size, or 0) sizes the model's arrays. Returns true at the end of the file or at a 0x1A line,
// false at a read error (the lines ended before it applied); throws what a rule throws, with every
// line before it applied and none after.
bool ReadChunked(FileIo::TFile& file, std::uint64_t sizeHint, std::int32_t threads,
                 std::size_t chunkBytes);

// Room in the model's arrays for the records of the next bytes of the file, and when they would
// not fit, for the whole file (total bytes) at the rate of the through bytes read so far.
void ReserveForRest(std::uint64_t through, std::uint64_t total, std::uint64_t next);

// Bytes of a chunk: the default below, or what SetReadChunkBytes set.
std::size_t ReadChunkBytes();

// Chunks of this many bytes for any file, however small (tests); 0 goes back to the default,
// under which small files are read on one thread.
void SetReadChunkBytes(std::size_t bytes);

// True while a chunk size is set with SetReadChunkBytes.
bool ReadChunkBytesFixed();

} // namespace JwwGaibu
