// Reading the exchange file in chunks of whole lines: chunk k holds the lines that start in bytes
// [kC, (k+1)C) of the file, read with reads at its offset. On one thread the chunks are read in
// turn and every line goes straight to its sink; on several, workers read chunks and put their
// lines into records of their own, which the calling thread mends from the state the lines before
// left and moves into the model, in file order.
#pragma once

#include "FileOutcome.h"
#include "io/ReadMemory.h"
#include "read/ChunkLines.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace JwwGaibu {

struct TModel;

// Hands every line of the file, in file order, to sink on the calling thread. Fills outcome:
// Complete at the file's end or at a 0x1A line; Incomplete with the kind, line and offset where a
// read failed or the file changed size. What sink throws is thrown on, outcome's Line and
// ByteOffset at its line.
void ReadInTurn(const TLineSource& file, void (*sink)(std::string_view line),
                std::size_t chunkBytes, TReadOutcome& outcome);
// The same with every line going to ParseLine on m, whose arrays get room ahead for the rest.
void ReadInTurn(TModel& m, const TLineSource& file, std::size_t chunkBytes, TReadOutcome& outcome);

// The model m from the file on threads threads, exactly as ReadInTurn with ParseLine leaves it,
// with the same outcome and the same exception; the first failure in file order wins.
void ReadChunked(TModel& m, const TLineSource& file, std::int32_t threads, std::size_t chunkBytes,
                 TReadOutcome& outcome);

// The threads a read of a file of this many bytes is worth: the thread count when it is fixed,
// else about one per 30,000 entities, at most the thread count; never more than eight, but while
// a chunk size is set (tests), when it is the thread count.
std::int32_t ReadThreads(std::uint64_t bytes);

// Bytes of a chunk on several threads, or on one: the defaults, or what SetReadChunkBytes set.
std::size_t ReadChunkBytes(bool inTurn);

// Chunks of this many bytes for any file, however small, read on the thread count even when that
// is one (tests); 0 goes back to the defaults.
void SetReadChunkBytes(std::size_t bytes);

// True while a chunk size is set with SetReadChunkBytes.
bool ReadChunkBytesFixed();

} // namespace JwwGaibu
