#include "read/ChunkLines.h"

#include <algorithm>
#include <cstring>

namespace JwwGaibu {

namespace {

// n bytes from offset into to, fewer when a read fails or the file ends early, which r notes.
std::size_t ReadFully(const TLineSource& file, char* to, std::size_t n, std::uint64_t offset,
                      TChunkRead& r) {
  std::size_t total = 0;
  while (total < n) {
    int error = 0;
    const std::ptrdiff_t got = file.ReadAt(to + total, n - total, offset + total, error);
    if (got <= 0) { // every read stays within the size at the open: an end here is early
      r.Failed = true;
      r.Error = got < 0 ? error : 0;
      break;
    }
    total += static_cast<std::size_t>(got);
  }
  return total;
}

} // namespace

void ReadChunk(const TLineSource& file, std::uint64_t from, std::uint64_t to, TBuffer& buf,
               TChunkRead& r) {
  r = {};
  const std::uint64_t size = file.Size();
  // From the byte before the range: a line starts at from + i where byte from + i - 1 is a LF.
  const std::uint64_t at = from > 0 ? from - 1 : 0;
  const auto want = static_cast<std::size_t>(to - at);
  char* p = buf.Reserve(want, false);
  std::size_t have = ReadFully(file, p, want, at, r);
  std::size_t skip = 0;
  if (from > 0) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', std::min(have, want - 1)));
    if (lf == nullptr) // no line starts in the range, or a failure hides whether one does
      return;
    skip = static_cast<std::size_t>(lf - p) + 1;
  }
  r.HasLines = true;
  r.Start = at + skip;
  // The last line runs on to its LF or to the file's end, read in steps twice as long each time.
  std::size_t step = 4096;
  while (!r.Failed && have > 0 && p[have - 1] != '\n' && at + have < size) {
    const auto more = static_cast<std::size_t>(std::min<std::uint64_t>(step, size - (at + have)));
    p = buf.Reserve(have + more, true);
    const std::size_t got = ReadFully(file, p + have, more, at + have, r);
    if (const auto* lf = static_cast<const char*>(std::memchr(p + have, '\n', got))) {
      have = static_cast<std::size_t>(lf - p) + 1;
      r.Failed = false; // a failure beyond the LF is the next chunk's
      r.Error = 0;
      break;
    }
    have += got;
    step *= 2;
  }
  std::string_view bytes(p + skip, have - std::min(have, skip));
  if (r.Failed) // the lines that ended before the failure
    bytes = bytes.substr(0, bytes.rfind('\n') + 1);
  r.Bytes = bytes;
}

std::string_view LineText(std::string_view raw, char*& room) {
  if (!raw.empty() && raw.back() == '\r')
    raw.remove_suffix(1);
  if (std::memchr(raw.data(), '\r', raw.size()) == nullptr)
    return raw;
  char* const from = room;
  for (const char ch : raw)
    if (ch != '\r')
      *room++ = ch;
  return {from, static_cast<std::size_t>(room - from)};
}

void StopAt(TReadOutcome& outcome, std::int64_t lines, std::uint64_t offset, int error) {
  outcome.Result = TReadResult::Incomplete;
  outcome.Kind = TReadErrorKind::ReadError;
  outcome.Line = lines + 1;
  outcome.ByteOffset = static_cast<std::int64_t>(offset);
  outcome.SystemError = error;
}

void CheckEnd(const TLineSource& file, TReadOutcome& outcome, std::int64_t lines) {
  char byte = 0;
  int error = 0;
  const std::ptrdiff_t got = file.ReadAt(&byte, 1, file.Size(), error);
  if (got != 0)
    StopAt(outcome, lines, file.Size(), got < 0 ? error : 0);
}

} // namespace JwwGaibu
