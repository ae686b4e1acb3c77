#include "read/ChunkedRead.h"

#include "Model.h"
#include "model/ModelDetail.h"
#include "read/ChunkLines.h"
#include "read/ReadRoom.h"
#include "read/ReadTarget.h"
#include "read/ReaderDetail.h"
#include "threads/Threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <new>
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

// Hands every line of bytes, which start at start in the file, to sink up to a 0x1A line; before
// lines were handed on before them. Returns the lines handed on, endMark telling whether the mark
// stopped them. A line the sink answers false for, left unread, is noted in outcome.Unread.
// What sink throws goes on, outcome's Line and ByteOffset at its line.
template <class TSink>
std::size_t SinkLines(std::string_view bytes, std::uint64_t start, std::int64_t before,
                      TBuffer& room, const TSink& sink, TReadOutcome& outcome, bool& endMark) {
  char* const clean = room.Reserve(bytes.size(), false);
  std::size_t lineAt = 0;
  std::int64_t index = 0;
  try {
    return ForEachLine(bytes, endMark, [&](std::string_view raw, std::size_t at) {
      lineAt = at;
      ++index;
      char* w = clean;
      if (!sink(LineText(raw, w)))
        outcome.Unread.Note(before + index, static_cast<std::int64_t>(start + at));
    });
  } catch (...) {
    outcome.Line = before + index;
    outcome.ByteOffset = static_cast<std::int64_t>(start + lineAt);
    throw;
  }
}

// ReadInTurn into sink, with room ahead in m's arrays when m is given.
template <class TSink>
void ReadInTurnInto(TModel* m, const TLineSource& file, const TSink& sink, std::size_t chunkBytes,
                    TReadOutcome& outcome) {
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
      if (m != nullptr && next > 0 && next < size)
        ReserveForRest(*m, next, size, std::min<std::uint64_t>(chunkBytes, size - next));
    }
    if (r.Failed)
      return StopAt(outcome, lines, next, r.Error);
  }
  CheckEnd(file, outcome, lines);
}

} // namespace

void ReadInTurn(const TLineSource& file, void (*sink)(std::string_view line),
                std::size_t chunkBytes, TReadOutcome& outcome) {
  // Lines handed to a caller's sink count as taken.
  const auto taken = [sink](std::string_view line) {
    sink(line);
    return true;
  };
  ReadInTurnInto(nullptr, file, taken, chunkBytes, outcome);
}

void ReadInTurn(TModel& m, const TLineSource& file, std::size_t chunkBytes, TReadOutcome& outcome) {
  ReadInTurnInto(
      &m, file, [&m](std::string_view line) { return ParseLine(m, line); }, chunkBytes, outcome);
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
  // The lines left unread ahead, numbered and placed within the chunk; a chunk applied in its
  // turn counts its lines anew instead.
  TUnreadLines Unread;
  std::exception_ptr Failure;
  // Bytes of the model's arrays that the next work in this slot backs with memory before its
  // chunk, so that the calling thread does not fault them in as it appends.
  std::vector<std::pair<void*, std::size_t>> Prefaults;
};

// Puts the chunk's lines into its records, or leaves them for its turn at the first that has to
// wait for it or that fails: the turn then meets that failure itself, in order.
void ApplyAhead(TChunk& c) {
  TTokens tk;
  c.InTurn = false;
  c.Unread = {};
  try {
    c.Model.Clear(c.Guess);
    char* const room = c.Room.Reserve(2 * c.Read.Bytes.size(), false);
    std::int64_t index = 0;
    c.LineCount = ForEachLine(c.Read.Bytes, c.EndMark, [&](std::string_view raw, std::size_t at) {
      ++index;
      if (c.InTurn)
        return;
      char* w = room;
      const std::string_view line = LineText(raw, w);
      TokenizeInto(line, w, tk);
      const std::int32_t row = DispatchRow(tk);
      if (row < 1 || row > kRuleRows) {
        if (LeftUnread(row, tk))
          c.Unread.Note(index, static_cast<std::int64_t>(at));
        return;
      }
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
std::size_t ApplyInTurn(TModel& m, TChunk& c, std::int64_t before, TReadOutcome& outcome) {
  bool endMark = false;
  const std::size_t count = SinkLines(
      c.Read.Bytes, c.Read.Start, before, c.Room,
      [&m](std::string_view line) { return ParseLine(m, line); }, outcome, endMark);
  c.EndMark = endMark;
  return count;
}

} // namespace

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
void ReadChunked(TModel& m, const TLineSource& file, std::int32_t threads, std::size_t chunkBytes,
                 TReadOutcome& outcome) {
  const std::uint64_t size = file.Size();
  // Chunks few enough to count in the thread code's numbers.
  const std::uint64_t bytes =
      std::max<std::uint64_t>(chunkBytes, size / (std::uint64_t{1} << 30) + 1);
  const auto count = static_cast<std::int32_t>((size + bytes - 1) / bytes);
  const std::int32_t window = 2 * std::max(threads, 1);
  std::vector<TChunk> slots(static_cast<std::size_t>(std::min(window, std::max(count, 1))));
  for (TChunk& c : slots)
    c.Guess = TChunkStart::OfModel(m);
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
  TPrefaults prefaults;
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
  // What fails in the turn of a chunk, and had no line of its own, stops at its first line.
  const auto doneAt = [&](std::int32_t k) {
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
        ReserveAhead(m, add, c.Read.Start, end, size);
      }
      bool merged = false;
      try {
        merged = !c.InTurn && MergeChunk(m, c.Model);
      } catch (const std::bad_alloc&) { // the lines in turn meet it again, at their own line
      }
      if (merged) {
        outcome.Unread.Add(c.Unread, lines, static_cast<std::int64_t>(c.Read.Start));
      } else {
        KeepBlockRule(m);
        c.LineCount = ApplyInTurn(m, c, lines, outcome);
        if (end > 0 && end < size)
          ReserveForRest(m, end, size, std::min<std::uint64_t>(bytes, size - end));
      }
      lines += static_cast<std::int64_t>(c.LineCount);
      next = end;
      if (prefault)
        prefaults.Plan(m, c.Prefaults, add);
    }
    if (c.Read.Failed && !c.EndMark)
      StopAt(outcome, lines, next, c.Read.Error);
    stopped = c.EndMark || c.Read.Failed;
    if (!stopped)
      c.Guess = TChunkStart::OfModel(m);
    return !stopped;
  };
  const auto done = [&](std::int32_t k) {
    try {
      return doneAt(k);
    } catch (...) {
      if (outcome.Line == 0) {
        const TChunk& c = slot(k);
        outcome.Line = lines + 1;
        outcome.ByteOffset = static_cast<std::int64_t>(c.Read.HasLines ? c.Read.Start : next);
      }
      throw;
    }
  };
  try {
    RunInOrder(threads, count, static_cast<std::int32_t>(slots.size()), work, done);
  } catch (...) {
    if (outcome.Line == 0) { // before any chunk's turn: at the first line not applied
      outcome.Line = lines + 1;
      outcome.ByteOffset = static_cast<std::int64_t>(next);
    }
    KeepBlockRule(m);
    throw;
  }
  KeepBlockRule(m);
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
