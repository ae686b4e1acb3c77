#include "ChunkedRead.h"

#include "Model.h"
#include "ModelDetail.h"
#include "ReadTarget.h"
#include "ReaderDetail.h"
#include "Threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace JwwGaibu {

namespace {

// Chunks on several threads: small enough that the window of chunks in flight stays a small part
// of the model. In turn on one thread: large enough that the lines read twice at the chunks'
// edges do not count.
constexpr std::size_t kDefaultChunkBytes = 128 * 1024;
constexpr std::size_t kInTurnChunkBytes = 1 << 20;

std::atomic<std::size_t> FixedChunkBytes{0};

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

// n bytes from offset into to, fewer when a read fails or the file ends early, which r notes.
std::size_t ReadFully(const ReadMemory::TReadFile& file, char* to, std::size_t n,
                      std::uint64_t offset, TChunkRead& r) {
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

// Reads into buf the lines that start in bytes [from, to) of the file, to < its size.
void ReadChunk(const ReadMemory::TReadFile& file, std::uint64_t from, std::uint64_t to,
               TBuffer& buf, TChunkRead& r) {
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

// A read that ended early: where it stopped and why.
void StopAt(TReadOutcome& outcome, std::int64_t lines, std::uint64_t offset, int error) {
  outcome.Result = TReadResult::Incomplete;
  outcome.Kind = TReadErrorKind::ReadError;
  outcome.Line = lines + 1;
  outcome.ByteOffset = static_cast<std::int64_t>(offset);
  outcome.SystemError = error;
}

// After the last chunk: a file that grew while it was read did not end where the read did.
void CheckEnd(const ReadMemory::TReadFile& file, TReadOutcome& outcome, std::int64_t lines) {
  char byte = 0;
  int error = 0;
  const std::ptrdiff_t got = file.ReadAt(&byte, 1, file.Size(), error);
  if (got != 0)
    StopAt(outcome, lines, file.Size(), got < 0 ? error : 0);
}

// The fewest bytes of the file that add a record of each kind (index the kind code; the order
// list at 0), LF included: "pt 0 0", "0 0 0 0", "ci 0 0 0", "ci" with seven numbers and a blank
// (the blank makes the eighth token, empty), "ch 0 0 0 0 ", "pt 0 0 0 0 ", "msg" and a text line
// for a dimension, "BL 0 0 ", "sl" with four, six and eight numbers, the other solids with eight.
// No file holds more records than its bytes allow at this rate.
constexpr std::array<std::int64_t, 16> kDensestBytes = {7, 8,  9,  16, 12, 7,  12, 16,
                                                        8, 11, 15, 18, 18, 18, 18, 18};

// Room in the array for need records, reserved once for the whole file as far as the share read
// so far tells (scale), and never for more than the rest bytes of the file can add to count:
// growing by copies would cost time and, while both copies live, memory. Beyond that the array
// grows by the block rule, geometrically.
template <class T>
void ReserveFor(std::vector<T>& array, std::int32_t count, std::int64_t need, double scale,
                std::uint64_t rest, std::int64_t densest) {
  if (need <= static_cast<std::int64_t>(array.capacity()))
    return;
  const std::int64_t most = count + static_cast<std::int64_t>(rest) / densest + 1;
  const auto whole = static_cast<std::int64_t>(static_cast<double>(need) * scale);
  // Whole blocks, as the block rule sizes the array, and the block the next record opens.
  const std::int64_t blocks = (std::max(need, std::min(whole, most)) + 999) / 1000 + 1;
  try {
    array.reserve(static_cast<std::size_t>(blocks * 1000));
  } catch (const std::bad_alloc&) { // no room that large: the block rule grows it as it fills
  } catch (const std::length_error&) {
  }
}

double RestScale(std::uint64_t through, std::uint64_t total) {
  return through > 0 && total > through
             ? 1.05 * static_cast<double>(total) / static_cast<double>(through)
             : 1.0;
}

// Room for what the bytes from from add (add, by kind, the order list at 0) and, when it is not
// there, for the whole file at the rate of the through bytes read so far; never for more than the
// bytes from from on can hold.
void ReserveAhead(const std::array<std::int64_t, 16>& add, std::uint64_t from,
                  std::uint64_t through, std::uint64_t total) {
  const double scale = RestScale(through, total);
  const std::uint64_t rest = total > from ? total - from : 0;
  ReserveFor(EntList, EntCount, EntCount + add[0], scale, rest, kDensestBytes[0]);
  ForEachKind([&](auto kind, auto& array, std::int32_t count) {
    ReserveFor(array, count, count + add[static_cast<std::size_t>(kind())], scale, rest,
               kDensestBytes[static_cast<std::size_t>(kind())]);
  });
}

// Room for as many records as the next bytes hold at the rate of those read so far.
void ReserveForRest(std::uint64_t through, std::uint64_t total, std::uint64_t next) {
  const double share = static_cast<double>(next) / static_cast<double>(through);
  std::array<std::int64_t, 16> add{};
  const auto more = [share](std::int32_t count) -> std::int64_t {
    return count > 0 ? static_cast<std::int64_t>(static_cast<double>(count) * share) + 1 : 0;
  };
  add[0] = more(EntCount);
  ForEachKind([&](auto kind, auto&, std::int32_t count) {
    add[static_cast<std::size_t>(kind())] = more(count);
  });
  ReserveAhead(add, through, through, total);
}

} // namespace

namespace {

// Hands every line of bytes, which start at start in the file, to sink up to a 0x1A line; before
// lines were handed on before them. Returns the lines handed on, endMark telling whether the mark
// stopped them. What sink throws goes on, outcome's Line and ByteOffset at its line.
std::size_t SinkLines(std::string_view bytes, std::uint64_t start, std::int64_t before,
                      TBuffer& room, void (*sink)(std::string_view line), TReadOutcome& outcome,
                      bool& endMark) {
  char* const clean = room.Reserve(bytes.size(), false);
  std::size_t lineAt = 0;
  std::int64_t index = 0;
  try {
    return ForEachLine(bytes, endMark, [&](std::string_view raw, std::size_t at) {
      lineAt = at;
      ++index;
      char* w = clean;
      sink(LineText(raw, w));
    });
  } catch (...) {
    outcome.Line = before + index;
    outcome.ByteOffset = static_cast<std::int64_t>(start + lineAt);
    throw;
  }
}

} // namespace

void ReadInTurn(const ReadMemory::TReadFile& file, void (*sink)(std::string_view line),
                bool reserve, std::size_t chunkBytes, TReadOutcome& outcome) {
  const std::uint64_t size = file.Size();
  TBuffer bytes;
  TBuffer room;
  std::int64_t lines = 0; // lines handed on
  std::uint64_t next = 0; // where the next line starts
  for (std::uint64_t from = 0; from < size; from += chunkBytes) {
    TChunkRead r;
    ReadChunk(file, from, std::min<std::uint64_t>(from + chunkBytes, size), bytes, r);
    if (r.HasLines) {
      bool endMark = false;
      lines += static_cast<std::int64_t>(
          SinkLines(r.Bytes, r.Start, lines, room, sink, outcome, endMark));
      next = r.Start + r.Bytes.size();
      if (endMark)
        return;
      if (reserve && next > 0 && next < size)
        ReserveForRest(next, size, std::min<std::uint64_t>(chunkBytes, size - next));
    }
    if (r.Failed)
      return StopAt(outcome, lines, next, r.Error);
  }
  CheckEnd(file, outcome, lines);
}

namespace {

// A chunk: its lines, and what its worker made of them before their turn.
struct TChunk {
  TBuffer Bytes;
  TChunkRead Read;
  std::size_t LineCount = 0;
  TBuffer Room; // lines cleaned of CR bytes, and token bytes that differ from the line's
  TChunkModel Model;
  TChunkStart Guess; // the state the model was in when done left the slot to this chunk's work
  // A line's rule must wait for the chunk's turn, or failed: the turn applies every line itself.
  bool InTurn = false;
  bool EndMark = false; // a line beginning with 0x1A ends the file after LineCount lines
  std::exception_ptr Failure;
  // Bytes of the model's arrays that the next work in this slot backs with memory before its
  // chunk, so that the calling thread does not fault them in as it appends.
  std::vector<std::pair<void*, std::size_t>> Prefaults;
};

// Puts the chunk's lines into its records, or leaves them for its turn at the first that has to
// wait for it or that fails: the turn then meets that failure itself, in order.
void ApplyAhead(TChunk& c) {
  c.Model.Clear(c.Guess);
  char* const room = c.Room.Reserve(2 * c.Read.Bytes.size(), false);
  TTokens tk;
  c.InTurn = false;
  try {
    c.LineCount = ForEachLine(c.Read.Bytes, c.EndMark, [&](std::string_view raw, std::size_t) {
      if (c.InTurn)
        return;
      char* w = room;
      const std::string_view line = LineText(raw, w);
      TokenizeInto(line, w, tk);
      const std::int32_t row = DispatchRow(tk);
      if (row < 1 || row > kRuleRows)
        return;
      if (const TAheadRule rule = AheadRule(row))
        rule(c.Model, tk);
      else
        c.InTurn = true;
    });
  } catch (...) {
    c.InTurn = true;
    c.LineCount = 0;
  }
}

// The calling thread's turn for a chunk whose lines wait for it: each goes to the rules in order.
std::size_t ApplyInTurn(TChunk& c, std::int64_t before, TReadOutcome& outcome) {
  bool endMark = false;
  const std::size_t count =
      SinkLines(c.Read.Bytes, c.Read.Start, before, c.Room, ParseLine, outcome, endMark);
  c.EndMark = endMark;
  return count;
}

} // namespace

// How far the workers back an array with memory ahead of the calling thread: the records of a few
// chunks at the rate of the last, and at least one large page, in pieces large enough to be worth
// a worker's call.
constexpr std::int64_t kPrefaultChunks = 8;
constexpr std::size_t kPrefaultLeadBytes = 2 << 20;
constexpr std::size_t kPrefaultMinBytes = 64 * 1024;

// How far one array is backed: from its start up to Done records, while its storage is at Base.
struct TPrefaultMark {
  const void* Base = nullptr;
  std::size_t Done = 0;
};

template <class T>
void PrefaultAhead(std::vector<std::pair<void*, std::size_t>>& requests, std::vector<T>& array,
                   std::int32_t count, std::int64_t added, TPrefaultMark& mark) {
  if (mark.Base != array.data()) // moved: what it holds up to its length has been written
    mark = {array.data(), array.size()};
  mark.Done = std::max(mark.Done, array.size());
  if (added <= 0)
    return;
  const std::size_t lead =
      std::max(static_cast<std::size_t>(kPrefaultChunks * added), kPrefaultLeadBytes / sizeof(T));
  const std::size_t want = std::min(array.capacity(), static_cast<std::size_t>(count) + lead);
  if (want <= mark.Done || (want - mark.Done) * sizeof(T) < kPrefaultMinBytes)
    return;
  requests.emplace_back(array.data() + mark.Done, (want - mark.Done) * sizeof(T));
  mark.Done = want;
}

// How the threads of a read share its chunks. RunInOrder calls work(k) on any thread, at most
// `window` chunks beyond the earliest done(k) still to come, and done(k) on the calling thread
// alone, in the order of k, once work(k) has returned. Chunk k lives in slot k % window: its
// work is the slot's only user until it returns, then done(k) is, and the slot is not taken again
// before done(k) has returned, since work(k + window) starts only then. A work reads its range of
// the file at its own offsets and puts its lines into the slot's own records with the rules; it
// touches nothing else but the read-only command table. The model, the outcome and the count of
// lines before each chunk belong to done alone, which mends the chunk's records from the state
// the lines before left, moves them into the model, or applies the lines itself where they could
// not run ahead. done(k) leaves in its slot the bytes of the arrays that work(k + window) is to
// back with memory before it reads: that work only advises the system on them and reads nothing
// there, so the calling thread may write or even move the arrays meanwhile. A work never throws:
// what goes wrong in it stays in its slot until done(k) reaches it, so the first failure in file
// order is the one reported, with every line before it applied and none after.
void ReadChunked(const ReadMemory::TReadFile& file, std::int32_t threads, std::size_t chunkBytes,
                 TReadOutcome& outcome) {
  const std::uint64_t size = file.Size();
  // Chunks few enough to count in the thread code's numbers.
  const std::uint64_t bytes =
      std::max<std::uint64_t>(chunkBytes, size / (std::uint64_t{1} << 30) + 1);
  const auto count = static_cast<std::int32_t>((size + bytes - 1) / bytes);
  const std::int32_t window = 2 * std::max(threads, 1);
  std::vector<TChunk> slots(static_cast<std::size_t>(std::min(window, std::max(count, 1))));
  for (TChunk& c : slots)
    c.Guess = TChunkStart::OfModel();
  const auto slot = [&](std::int32_t k) -> TChunk& {
    return slots[static_cast<std::size_t>(k) % slots.size()];
  };
  std::int64_t lines = 0; // lines applied
  std::uint64_t next = 0; // where the next line starts
  bool stopped = false;
  // The workers back the model's arrays with memory ahead of the calling thread, whose moves into
  // them are what the read waits for once there are threads enough: a page fault costs more than
  // the bytes it brings take to move.
  const bool prefault = ReadMemory::CanPrefault();
  std::array<TPrefaultMark, 16> marks{}; // the order list at 0, then the arrays by kind
  const auto work = [&](std::int32_t k) {
    TChunk& c = slot(k);
    for (const auto& [data, length] : c.Prefaults)
      ReadMemory::Prefault(data, length);
    c.Prefaults.clear();
    c.Read = {};
    c.Failure = nullptr;
    c.EndMark = false;
    try {
      const std::uint64_t from = static_cast<std::uint64_t>(k) * bytes;
      ReadChunk(file, from, std::min(from + bytes, size), c.Bytes, c.Read);
    } catch (...) { // no memory: reported when its turn comes
      c.Failure = std::current_exception();
      return;
    }
    ApplyAhead(c);
  };
  const auto done = [&](std::int32_t k) {
    TChunk& c = slot(k);
    if (c.Failure) {
      outcome.Line = lines + 1;
      outcome.ByteOffset = static_cast<std::int64_t>(c.Read.HasLines ? c.Read.Start : next);
      std::rethrow_exception(c.Failure);
    }
    if (c.Read.HasLines) {
      const std::uint64_t end = c.Read.Start + c.Read.Bytes.size();
      std::array<std::int64_t, 16> add{};
      if (!c.InTurn) {
        std::copy(c.Model.Count.begin(), c.Model.Count.end(), add.begin());
        ReserveAhead(add, c.Read.Start, end, size);
      }
      if (c.InTurn || !MergeChunk(c.Model)) {
        KeepBlockRule();
        c.LineCount = ApplyInTurn(c, lines, outcome);
        if (end > 0 && end < size)
          ReserveForRest(end, size, std::min<std::uint64_t>(bytes, size - end));
      }
      lines += static_cast<std::int64_t>(c.LineCount);
      next = end;
      if (prefault) {
        PrefaultAhead(c.Prefaults, EntList, EntCount, add[0], marks[0]);
        ForEachKind([&](auto kind, auto& array, std::int32_t n) {
          PrefaultAhead(c.Prefaults, array, n, add[kind()], marks[kind()]);
        });
      }
    }
    if (c.Read.Failed && !c.EndMark)
      StopAt(outcome, lines, next, c.Read.Error);
    stopped = c.EndMark || c.Read.Failed;
    if (!stopped)
      c.Guess = TChunkStart::OfModel();
    return !stopped;
  };
  try {
    RunInOrder(threads, count, static_cast<std::int32_t>(slots.size()), work, done);
  } catch (...) {
    KeepBlockRule();
    throw;
  }
  KeepBlockRule();
  if (!stopped)
    CheckEnd(file, outcome, lines);
}

// Beyond eight threads the read gets no faster: at 1,000,000 entities eight read in 0.057 s and
// fifteen in 0.057 to 0.078, their copies out of the file's cache and their page faults waiting
// on each other in the system.
constexpr std::int32_t kMostReadThreads = 8;

std::int32_t ReadThreads(std::uint64_t bytes) {
  // About 48 bytes make an entity of a usual file; a read of 100,000 entities took 0.025 s on one
  // thread, 0.016 on two, 0.012 on four and 0.018 on eight.
  constexpr std::uint64_t kBytesPerThread = 30'000 * 48;
  if (ReadChunkBytesFixed()) // tests: every thread count they ask for
    return ThreadCount();
  const std::int32_t most = std::min(ThreadCount(), kMostReadThreads);
  if (ThreadCountFixed())
    return most;
  return static_cast<std::int32_t>(
      std::clamp<std::uint64_t>(bytes / kBytesPerThread + 1, 1, static_cast<std::uint64_t>(most)));
}

std::size_t ReadChunkBytes(bool inTurn) {
  const std::size_t fixed = FixedChunkBytes.load(std::memory_order_relaxed);
  return fixed > 0 ? fixed : inTurn ? kInTurnChunkBytes : kDefaultChunkBytes;
}

void SetReadChunkBytes(std::size_t bytes) {
  FixedChunkBytes.store(bytes, std::memory_order_relaxed);
}

bool ReadChunkBytesFixed() {
  return FixedChunkBytes.load(std::memory_order_relaxed) > 0;
}

} // namespace JwwGaibu
