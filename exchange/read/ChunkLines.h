// The lines of a chunk of the exchange file: chunk k holds the lines that start in bytes
// [kC, (k+1)C), read with reads at its own offset, and the walk over them.
#pragma once

#include "FileOutcome.h"
#include "io/ReadMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace JwwGaibu {

// Room that a chunk keeps from one use to the next, so that the read allocates and faults in its
// memory once rather than per chunk.
struct TBuffer {
  std::unique_ptr<char[]> Data;
  std::size_t Capacity = 0;
  // At least n bytes; what it held is kept only when keep is true.
  char* Reserve(std::size_t n, bool keep) {
    if (n > Capacity) {
      const std::size_t wider = std::max(n, keep ? 2 * Capacity : n);
      auto bytes = std::make_unique_for_overwrite<char[]>(wider);
      if (keep && Capacity > 0)
        std::memcpy(bytes.get(), Data.get(), Capacity);
      Data = std::move(bytes);
      Capacity = wider;
    }
    return Data.get();
  }
};

// The whole lines of one chunk as read from the file.
struct TChunkRead {
  // From its first line to the end of its last, which ends in a LF or with the file.
  std::string_view Bytes;
  // Where Bytes start in the file.
  std::uint64_t Start = 0;
  // A line starts in the chunk's range; Bytes may still be empty after a failure.
  bool HasLines = false;
  // A read failed, or the file ended before its size: Bytes hold the lines that ended before.
  bool Failed = false;
  // The system's error number of the failed read, 0 for an early end.
  int Error = 0;
};

// Where the lines of a read come from: a file read at any offset, or bytes in memory, read the
// same way.
class TLineSource {
public:
  explicit TLineSource(const ReadMemory::TReadFile& file) : File_(&file), Size_(file.Size()) {}
  explicit TLineSource(std::string_view bytes) : Bytes_(bytes), Size_(bytes.size()) {}
  // The size at the start: the read never reads beyond it.
  std::uint64_t Size() const { return Size_; }
  // As TReadFile::ReadAt.
  std::ptrdiff_t ReadAt(char* buf, std::size_t n, std::uint64_t offset, int& error) const {
    if (File_ != nullptr)
      return File_->ReadAt(buf, n, offset, error);
    if (offset >= Size_)
      return 0;
    const auto got = static_cast<std::size_t>(std::min<std::uint64_t>(n, Size_ - offset));
    std::memcpy(buf, Bytes_.data() + offset, got);
    return static_cast<std::ptrdiff_t>(got);
  }

private:
  const ReadMemory::TReadFile* File_ = nullptr;
  std::string_view Bytes_;
  std::uint64_t Size_ = 0;
};

// Reads into buf the lines that start in bytes [from, to) of the file, to < its size.
void ReadChunk(const TLineSource& file, std::uint64_t from, std::uint64_t to, TBuffer& buf,
               TChunkRead& r);

// Calls f(line, at) for every line of bytes, as the file holds it without its LF and at its
// offset in them, up to a line that starts with 0x1A, which marks the end of the file; returns
// the number of lines handed on, endMark telling whether the mark stopped them.
template <class F> std::size_t ForEachLine(std::string_view bytes, bool& endMark, F&& f) {
  std::size_t count = 0;
  std::size_t at = 0;
  endMark = false;
  while (at < bytes.size()) {
    const auto* lf =
        static_cast<const char*>(std::memchr(bytes.data() + at, '\n', bytes.size() - at));
    const std::size_t end =
        lf != nullptr ? static_cast<std::size_t>(lf - bytes.data()) : bytes.size();
    if (bytes[at] == '\x1A' && end > at) {
      endMark = true;
      break;
    }
    f(bytes.substr(at, end - at), at);
    ++count;
    at = end + 1;
  }
  return count;
}

// The line as the rules take it: without the CR of a CR LF line end, and with any other CR
// dropped, the bytes kept then going to room (room for the line), which moves past them.
std::string_view LineText(std::string_view raw, char*& room);

// A read that ended early: where it stopped and why.
void StopAt(TReadOutcome& outcome, std::int64_t lines, std::uint64_t offset, int error);

// After the last chunk: a file that grew while it was read did not end where the read did.
void CheckEnd(const TLineSource& file, TReadOutcome& outcome, std::int64_t lines);

} // namespace JwwGaibu
