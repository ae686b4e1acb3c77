#include "ChunkedRead.h"

#include "Model.h"
#include "ModelDetail.h"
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

// The offset in bytes of the line with this index.
std::size_t OffsetOfLine(std::string_view bytes, std::size_t index) {
  std::size_t at = 0;
  for (; index > 0; --index)
    at = bytes.find('\n', at) + 1;
  return at;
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
      char* const clean = room.Reserve(r.Bytes.size(), false);
      std::size_t lineAt = 0;
      std::int64_t index = 0;
      bool endMark = false;
      try {
        ForEachLine(r.Bytes, endMark, [&](std::string_view raw, std::size_t at) {
          lineAt = at;
          ++index;
          char* w = clean;
          sink(LineText(raw, w));
        });
      } catch (...) {
        outcome.Line = lines + index;
        outcome.ByteOffset = static_cast<std::int64_t>(r.Start + lineAt);
        throw;
      }
      lines += index;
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

// One line that a rule takes, as the worker left it for the ordered pass.
struct TLineRec {
  std::uint32_t Line;     // its index among the chunk's lines
  std::uint32_t TokenAt;  // its first token in TChunk::Tokens
  std::uint32_t RealAt;   // its first value in TChunk::Reals
  std::uint32_t RealMask; // TTokens::RealMask
  std::uint32_t IntMask;  // TTokens::IntMask
  std::uint8_t Row;
  std::uint8_t Count;
  bool NoTokens; // its rule needs only what was read ahead, so its tokens are not kept
  bool HasText;  // its text stands in TChunk::Texts, after those of the lines before
};

// A chunk's lines and what the worker made of them.
struct TChunk {
  TBuffer Bytes;
  TChunkRead Read;
  std::size_t LineCount = 0;
  // Lines cleaned of CR bytes and token bytes that differ from the line's: at most twice the
  // chunk's bytes, so views into it never move.
  TBuffer Room;
  std::vector<TLineRec> Lines;
  std::vector<std::string_view> Tokens;
  std::vector<double> Reals;
  std::vector<std::string> Texts; // the texts of the text lines, as their records keep them
  std::array<std::uint32_t, kRuleRows + 1> RowCounts{};
  bool EndMark = false; // a line beginning with 0x1A ends the file after Lines
  std::exception_ptr Failure;
  // Bytes of the model's arrays that the next work in this slot backs with memory before its
  // chunk, so that the calling thread does not fault them in as it appends.
  std::vector<std::pair<void*, std::size_t>> Prefaults;

  void Clear() {
    Read = {};
    LineCount = 0;
    Lines.clear();
    Tokens.clear();
    Reals.clear();
    Texts.clear();
    RowCounts = {};
    EndMark = false;
    Failure = nullptr;
  }
};

// Tokenizes the chunk's lines, keeps those a rule takes and reads their reals; an overflowing
// real is left to the rule, which raises it in order.
void ParseChunk(TChunk& c, TTokens& tk) {
  char* room = c.Room.Reserve(2 * c.Read.Bytes.size(), false);
  std::uint32_t index = 0;
  c.LineCount = ForEachLine(c.Read.Bytes, c.EndMark, [&](std::string_view raw, std::size_t) {
    ++index;
    const std::string_view line = LineText(raw, room);
    if (TokenizeInto(line, room, tk))
      room += line.size(); // the tokens live in the room: keep them
    const std::int32_t row = DispatchRow(tk);
    if (row < 1 || row > kRuleRows)
      return;
    ++c.RowCounts[static_cast<std::size_t>(row)];
    const std::uint32_t inLine =
        tk.Count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << tk.Count) - 1;
    const std::uint32_t wanted = RowRealTokens(row) & inLine;
    TLineRec rec{.Line = index - 1,
                 .TokenAt = static_cast<std::uint32_t>(c.Tokens.size()),
                 .RealAt = static_cast<std::uint32_t>(c.Reals.size()),
                 .RealMask = 0,
                 .IntMask = RowIntTokens(row) & inLine,
                 .Row = static_cast<std::uint8_t>(row),
                 .Count = static_cast<std::uint8_t>(tk.Count),
                 .NoTokens = false,
                 .HasText = RowStoresText(row)};
    const THead head = RowHead(row);
    if (head != nullptr)
      rec.IntMask |= 1;
    // A slot for every token up to the last one read, so that token i's value is at slot i.
    c.Reals.resize(c.Reals.size() + static_cast<std::size_t>(std::bit_width(wanted | rec.IntMask)));
    for (std::uint32_t mask = rec.IntMask; mask != 0; mask &= mask - 1) {
      const int i = std::countr_zero(mask);
      // an integer is exact in a double
      c.Reals[rec.RealAt + static_cast<std::size_t>(i)] = i == 0 ? tk.Head(head) : tk.Int(i);
    }
    for (std::uint32_t mask = wanted; mask != 0; mask &= mask - 1) {
      const int i = std::countr_zero(mask);
      try {
        c.Reals[rec.RealAt + static_cast<std::size_t>(i)] = MyFunc::StrToFloatSafe(tk[i]);
        rec.RealMask |= std::uint32_t{1} << i;
      } catch (const MyFunc::EFloatOverflow&) {
      }
    }
    if (rec.HasText)
      StoreField(c.Texts.emplace_back(), tk[5]);
    rec.NoTokens = RowNeedsNoTokens(row) && rec.RealMask == wanted;
    if (!rec.NoTokens)
      c.Tokens.insert(c.Tokens.end(), tk.T.begin(), tk.T.begin() + tk.Count);
    c.Lines.push_back(rec);
  });
}

// The kinds of record each entity rule can add: a solid of more corners becomes one of fewer when
// corners coincide. A text becomes a dimension's only after a "msg" line, counted apart.
struct TRuleAdds {
  TRule Rule;
  std::array<std::int32_t, 3> Kinds; // kKindNone where a rule adds fewer kinds
};
constexpr TRuleAdds kRuleAdds[] = {
    {RuleCircle, {kKindCircle}},
    {RuleArc, {kKindArc}},
    {RuleText, {kKindText}},
    {RulePoint, {kKindPoint}},
    {RuleMarker, {kKindMarker}},
    {RuleBlock, {kKindBlk}},
    {RuleSolid2, {kKindSolid2}},
    {RuleSolid3, {kKindSolid2, kKindSolid3}},
    {RuleSolid4, {kKindSolid2, kKindSolid3, kKindSolid4}},
    {RuleSc, {kKindSc}},
    {RuleSe, {kKindSe}},
    {RuleSo, {kKindSo}},
    {RuleSg, {kKindSg}},
    {RuleCoordLine, {kKindLine}},
};

// The most records of each kind (the order list at 0) that the rows can add; rows are found by
// their rule, so the table's numbering can change.
std::array<std::int64_t, 16> KindBounds(const std::array<std::uint32_t, kRuleRows + 1>& rows) {
  std::array<std::int64_t, 16> k{};
  std::int64_t msgs = 0;
  const std::span<const TRow> table = CommandRows();
  for (std::size_t row = 1; row <= table.size(); ++row) {
    if (table[row - 1].Rule == RuleMsg)
      msgs += rows[row];
    for (const TRuleAdds& adds : kRuleAdds)
      if (table[row - 1].Rule == adds.Rule) {
        k[0] += rows[row];
        for (const std::int32_t kind : adds.Kinds)
          if (kind != kKindNone)
            k[static_cast<std::size_t>(kind)] += rows[row];
      }
  }
  // Each dimension ends the "msg" it follows; one may still be open from an earlier chunk.
  k[kKindDim] = std::min(k[kKindText], msgs + 1);
  return k;
}

// Applies the lines of a chunk; filled is how many of tk's tokens may not be empty, from line to
// line: a line whose rule needs no tokens leaves those of an earlier line there, unread. When a
// rule throws, failedLine is the index of its line.
void ApplyChunk(TChunk& c, TTokens& tk, std::int32_t& filled, std::uint32_t& failedLine) {
  std::size_t text = 0;
  const TLineRec* at = nullptr;
  try {
    for (const TLineRec& r : c.Lines) {
      at = &r;
      tk.StoredText = r.HasText ? &c.Texts[text++] : nullptr;
      if (!r.NoTokens) {
        for (std::int32_t i = r.Count; i < filled; ++i)
          tk.T[static_cast<std::size_t>(i)] = {};
        std::copy_n(c.Tokens.begin() + static_cast<std::ptrdiff_t>(r.TokenAt), r.Count,
                    tk.T.begin());
        filled = r.Count;
      }
      tk.Count = r.Count;
      tk.RealMask = r.RealMask;
      tk.IntMask = r.IntMask;
      tk.Reals = c.Reals.data() + r.RealAt;
      ApplyRow(r.Row, tk);
    }
  } catch (...) {
    failedLine = at->Line;
    throw;
  }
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
// before done(k) has returned, since work(k + window) starts only then. Workers touch nothing
// else but the file, which they read at their own offsets, and the read-only command table; the
// model, the outcome and the count of lines before each chunk belong to done alone. done(k)
// leaves in its slot the bytes of the arrays that work(k + window) is to back with memory before
// it reads: that work only advises the system on them and reads nothing there, so the calling
// thread may write or even move the arrays meanwhile. A work never throws: what goes wrong in it
// stays in its slot until done(k) reaches it, so the first failure in file order is the one
// reported, with every line before it applied and none after.
void ReadChunked(const ReadMemory::TReadFile& file, std::int32_t threads, std::size_t chunkBytes,
                 TReadOutcome& outcome) {
  const std::uint64_t size = file.Size();
  // Chunks few enough to count in the thread code's numbers.
  const std::uint64_t bytes =
      std::max<std::uint64_t>(chunkBytes, size / (std::uint64_t{1} << 30) + 1);
  const auto count = static_cast<std::int32_t>((size + bytes - 1) / bytes);
  const std::int32_t window = 2 * std::max(threads, 1);
  std::vector<TChunk> slots(static_cast<std::size_t>(std::min(window, std::max(count, 1))));
  const auto slot = [&](std::int32_t k) -> TChunk& {
    return slots[static_cast<std::size_t>(k) % slots.size()];
  };
  TTokens tk;
  std::int32_t filled = 0;
  std::int64_t lines = 0; // lines applied
  std::uint64_t next = 0; // where the next line starts
  bool stopped = false;
  // With few threads parsing is what the calling thread waits for: they have no time to spare.
  const bool prefault = ReadMemory::CanPrefault() && threads >= 5;
  std::array<TPrefaultMark, 16> marks{}; // the order list at 0, then the arrays by kind
  const auto work = [&](std::int32_t k) {
    TChunk& c = slot(k);
    for (const auto& [data, length] : c.Prefaults)
      ReadMemory::Prefault(data, length);
    c.Prefaults.clear();
    c.Clear();
    try {
      const std::uint64_t from = static_cast<std::uint64_t>(k) * bytes;
      ReadChunk(file, from, std::min(from + bytes, size), c.Bytes, c.Read);
      TTokens scratch;
      ParseChunk(c, scratch);
    } catch (...) { // no memory: reported when its turn comes
      c.Failure = std::current_exception();
    }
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
      std::array<std::int64_t, 16> add = KindBounds(c.RowCounts);
      ReserveAhead(add, c.Read.Start, end, size);
      std::uint32_t failedLine = 0;
      try {
        ApplyChunk(c, tk, filled, failedLine);
      } catch (...) {
        outcome.Line = lines + failedLine + 1;
        outcome.ByteOffset =
            static_cast<std::int64_t>(c.Read.Start + OffsetOfLine(c.Read.Bytes, failedLine));
        throw;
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
    return !stopped;
  };
  RunInOrder(threads, count, static_cast<std::int32_t>(slots.size()), work, done);
  if (!stopped)
    CheckEnd(file, outcome, lines);
}

// The calling thread applies every line: threads enough to parse and to back the arrays with
// memory ahead of it; at 1,000,000 entities eight read in 0.045 s, four in 0.06 and fifteen, woken
// for nothing, in 0.08 or more.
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
