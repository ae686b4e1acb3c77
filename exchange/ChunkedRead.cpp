#include "ChunkedRead.h"

#include "Model.h"
#include "ModelDetail.h"
#include "ReadMemory.h"
#include "ReaderDetail.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace JwwGaibu {

namespace {

constexpr std::size_t kDefaultChunkBytes = 128 * 1024;

std::atomic<std::size_t> FixedChunkBytes{0};

// One line that a rule takes, as the worker left it for the ordered pass.
struct TLineRec {
  std::uint32_t TokenAt;  // its first token in TChunk::Tokens
  std::uint32_t RealAt;   // its first value in TChunk::Reals
  std::uint32_t RealMask; // TTokens::RealMask
  std::uint32_t IntMask;  // TTokens::IntMask
  std::uint8_t Row;
  std::uint8_t Count;
  bool NoTokens; // its rule needs only what was read ahead, so its tokens are not kept
  bool HasText;  // its text stands in TChunk::Texts, after those of the lines before
};

enum class TState : std::uint8_t { Free, Parsing, Ready };

// Room that a slot keeps from chunk to chunk, so that the read allocates and faults in its
// memory once rather than per chunk.
struct TBuffer {
  std::unique_ptr<char[]> Data;
  std::size_t Capacity = 0;
  // At least n bytes; what it held is kept only when keep is true.
  char* Reserve(std::size_t n, bool keep) {
    if (n > Capacity) {
      auto wider = std::make_unique_for_overwrite<char[]>(n);
      if (keep && Capacity > 0)
        std::memcpy(wider.get(), Data.get(), Capacity);
      Data = std::move(wider);
      Capacity = n;
    }
    return Data.get();
  }
};

// Whole lines of the file and what the worker made of them.
struct TChunk {
  TState State = TState::Free;
  TBuffer Bytes;
  std::size_t Size = 0;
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

  void Release() {
    State = TState::Free;
    Size = 0;
    Lines.clear();
    Tokens.clear();
    Reals.clear();
    Texts.clear();
    RowCounts = {};
    EndMark = false;
    Failure = nullptr;
  }
};

// Cuts the file into chunks of whole lines, in file order; each chunk ends after a LF, but the
// last, which ends with the file.
class TSplitter {
public:
  explicit TSplitter(FileIo::TFile& file) : File_(file) {}

  // The next chunk of about want bytes (more when a line is longer); false at the end. After a
  // read error the lines ended before it make the last chunk, and the next call throws.
  bool Next(TChunk& c, std::size_t want) {
    if (Failed_)
      throw TReadError();
    std::size_t cap = Carry_.size() + want;
    char* bytes = c.Bytes.Reserve(cap, false);
    if (!Carry_.empty())
      std::memcpy(bytes, Carry_.data(), Carry_.size());
    std::size_t size = Carry_.size();
    Carry_.clear();
    for (;;) {
      const std::size_t got = Ended_ ? 0 : Read(bytes + size, cap - size);
      const std::string_view fresh(bytes + size, got);
      size += got;
      if (Failed_) {
        const std::size_t lf = std::string_view(bytes, size).rfind('\n');
        if (lf == std::string_view::npos)
          throw TReadError();
        size = lf + 1;
        break;
      }
      Ended_ = got == 0;
      if (const std::size_t lf = fresh.rfind('\n'); lf != std::string_view::npos) {
        const std::size_t end = static_cast<std::size_t>(fresh.data() - bytes) + lf + 1;
        Carry_.assign(bytes + end, size - end);
        size = end;
        break;
      }
      if (Ended_)
        break;
      if (size == cap) { // a line longer than the room: twice the room, so long lines cost linear
        cap *= 2;
        bytes = c.Bytes.Reserve(cap, true);
      }
    }
    if (size == 0)
      return false;
    c.Size = size;
    return true;
  }

  // Raised for the read error once the lines before it are out.
  struct TReadError {};

private:
  // Up to n bytes, fewer only at the end of the file or at a read error.
  std::size_t Read(char* to, std::size_t n) {
    std::size_t total = 0;
    while (total < n) {
      const std::ptrdiff_t got = File_.Read(to + total, n - total);
      if (got < 0)
        Failed_ = true;
      if (got <= 0)
        break;
      total += static_cast<std::size_t>(got);
    }
    return total;
  }

  FileIo::TFile& File_;
  std::string Carry_; // the start of a line that the last chunk could not end
  bool Ended_ = false;
  bool Failed_ = false;
};

// Splits the chunk into lines by the file's line rules, tokenizes them, keeps the lines a rule
// takes and reads their reals; an overflowing real is left to the rule, which raises it in order.
void ParseChunk(TChunk& c, TTokens& tk) {
  char* room = c.Room.Reserve(2 * c.Size, false);
  const char* p = c.Bytes.Data.get();
  const char* const end = p + c.Size;
  while (p != end) {
    const auto* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* lineEnd = lf != nullptr ? lf : end;
    std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
    p = lf != nullptr ? lf + 1 : end;
    if (!line.empty() && line.front() == '\x1A') {
      c.EndMark = true;
      break;
    }
    if (!line.empty() && line.back() == '\r') // the CR of a CR LF line end
      line.remove_suffix(1);
    if (std::memchr(line.data(), '\r', line.size()) != nullptr) {
      char* w = room;
      for (const char ch : line)
        if (ch != '\r')
          *w++ = ch;
      line = std::string_view(room, static_cast<std::size_t>(w - room));
      room = w;
    }
    if (TokenizeInto(line, room, tk))
      room += line.size(); // the tokens live in the room: keep them
    const std::int32_t row = DispatchRow(tk);
    if (row < 1 || row > kRuleRows)
      continue;
    ++c.RowCounts[static_cast<std::size_t>(row)];
    const std::uint32_t inLine =
        tk.Count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << tk.Count) - 1;
    const std::uint32_t wanted = RowRealTokens(row) & inLine;
    TLineRec rec{.TokenAt = static_cast<std::uint32_t>(c.Tokens.size()),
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
  }
}

// The kinds of record each entity rule can add: a text may become a dimension's, a solid of
// more corners one of fewer when corners coincide.
struct TRuleAdds {
  TRule Rule;
  std::array<std::int32_t, 3> Kinds; // kKindNone where a rule adds fewer kinds
};
constexpr TRuleAdds kRuleAdds[] = {
    {RuleCircle, {kKindCircle}},
    {RuleArc, {kKindArc}},
    {RuleText, {kKindText, kKindDim}},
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

// The most records of each kind (the index of the model's kind codes) that the rows can add;
// rows are found by their rule, so the table's numbering can change.
std::array<std::int64_t, 16> KindBounds(const std::array<std::uint32_t, kRuleRows + 1>& rows) {
  std::array<std::int64_t, 16> k{};
  const std::span<const TRow> table = CommandRows();
  for (std::size_t row = 1; row <= table.size(); ++row)
    for (const TRuleAdds& adds : kRuleAdds)
      if (table[row - 1].Rule == adds.Rule)
        for (const std::int32_t kind : adds.Kinds)
          if (kind != kKindNone)
            k[static_cast<std::size_t>(kind)] += rows[row];
  return k;
}

// Room in the array for need records, reserved once for the whole file as far as the share read
// so far tells: growing by copies would cost time and, while both copies live, memory. beforeMove
// runs before the array moves; largePages asks for large pages behind the new room, worth it only
// where workers clear them ahead: on the calling thread the clearing costs more than it saves.
template <class T, class F>
void ReserveFor(std::vector<T>& array, std::int64_t need, double scale, F&& beforeMove,
                bool largePages) {
  if (need <= static_cast<std::int64_t>(array.capacity()))
    return;
  beforeMove();
  const auto whole = static_cast<std::int64_t>(static_cast<double>(need) * scale);
  // Whole blocks, as the block rule sizes the array, and the block the next record opens.
  const std::int64_t blocks = (std::max(need, whole) + 999) / 1000 + 1;
  array.reserve(static_cast<std::size_t>(blocks * 1000));
  if (largePages)
    ReadMemory::AdviseLargePages(array.data() + array.size(),
                                 (array.capacity() - array.size()) * sizeof(T));
}

double RestScale(std::uint64_t through, std::uint64_t total) {
  return through > 0 && total > through
             ? 1.05 * static_cast<double>(total) / static_cast<double>(through)
             : 1.0;
}

template <class F>
void ReserveAhead(const TChunk& c, std::uint64_t through, std::uint64_t total, F&& beforeMove,
                  bool largePages) {
  const std::array<std::int64_t, 16> add = KindBounds(c.RowCounts);
  const double scale = RestScale(through, total);
  std::int64_t entities = 0;
  for (const std::int64_t n : add)
    entities += n;
  ReserveFor(EntList, EntCount + entities, scale, beforeMove, largePages);
  ForEachKind([&](auto kind, auto& array, std::int32_t count) {
    ReserveFor(array, count + add[static_cast<std::size_t>(kind())], scale, beforeMove, largePages);
  });
}

} // namespace

void ReserveForRest(std::uint64_t through, std::uint64_t total, std::uint64_t next) {
  const double scale = RestScale(through, total);
  const double share = through > 0 ? static_cast<double>(next) / static_cast<double>(through) : 0;
  // Room for as many records as the next bytes hold at the rate so far, else for the whole file.
  const auto nextNeed = [share](std::int32_t count) {
    return count + static_cast<std::int64_t>(static_cast<double>(count) * share) + 1;
  };
  const auto nothing = [] {};
  ReserveFor(EntList, nextNeed(EntCount), scale, nothing, false);
  ForEachKind([&](auto, auto& array, std::int32_t count) {
    if (count > 0)
      ReserveFor(array, nextNeed(count), scale, nothing, false);
  });
}

namespace {

// Applies the lines of a chunk; filled is how many of tk's tokens may not be empty, from line to
// line: a line whose rule needs no tokens leaves those of an earlier line there, unread.
void ApplyChunk(TChunk& c, TTokens& tk, std::int32_t& filled) {
  std::size_t text = 0;
  for (const TLineRec& r : c.Lines) {
    tk.StoredText = r.HasText ? &c.Texts[text++] : nullptr;
    if (!r.NoTokens) {
      for (std::int32_t i = r.Count; i < filled; ++i)
        tk.T[static_cast<std::size_t>(i)] = {};
      std::copy_n(c.Tokens.begin() + static_cast<std::ptrdiff_t>(r.TokenAt), r.Count, tk.T.begin());
      filled = r.Count;
    }
    tk.Count = r.Count;
    tk.RealMask = r.RealMask;
    tk.IntMask = r.IntMask;
    tk.Reals = c.Reals.data() + r.RealAt;
    ApplyRow(r.Row, tk);
  }
}

// The chunks in flight: workers read and parse ahead, at most Slots_.size() chunks beyond the
// one the calling thread applies.
class TPipeline {
public:
  TPipeline(FileIo::TFile& file, std::size_t slots, std::size_t chunkBytes)
      : Splitter_(file), Slots_(slots), ChunkBytes_(chunkBytes) {}

  void Work() {
    TTokens tk;
    std::unique_lock<std::mutex> lock(Lock_);
    while (!Stop_ && !FileDone_) {
      if (PrefaultNext(lock) || Produce(lock, tk))
        continue;
      ++Idle_;
      HasRoom_.wait(lock);
      --Idle_;
    }
  }

  // Has a worker back these bytes of an array with memory before the calling thread writes them.
  void PostPrefault(void* data, std::size_t bytes) {
    bool wake = false;
    {
      const std::lock_guard<std::mutex> hold(Lock_);
      Prefaults_.push_back({data, bytes});
      wake = Idle_ > 0;
    }
    if (wake)
      HasRoom_.notify_one();
  }

  // Drops the bytes not yet backed and waits for those being backed: before an array moves.
  void SettlePrefaults() {
    std::unique_lock<std::mutex> lock(Lock_);
    Prefaults_.clear();
    HasNews_.wait(lock, [this] { return PrefaultsRunning_ == 0; });
  }

  void Stop() {
    {
      const std::lock_guard<std::mutex> hold(Lock_);
      Stop_ = true;
    }
    HasRoom_.notify_all();
  }

  // Whether enough workers read chunks to keep ahead of the calling thread; set before the first
  // Wait.
  bool ManyHelpers = false;

  // The chunk of sequence number seq, parsed; null when the file has no such chunk.
  TChunk* Wait(std::int64_t seq, TTokens& tk) {
    std::unique_lock<std::mutex> lock(Lock_);
    TChunk& c = Slot(seq);
    for (;;) {
      if (seq < NextRead_ && c.State == TState::Ready)
        return &c;
      if (seq >= NextRead_ && ReadFailure_)
        std::rethrow_exception(ReadFailure_);
      if (seq >= NextRead_ && FileDone_)
        return nullptr;
      // With many helpers it reads only the chunk it waits for when none has taken it yet: its
      // rules are what the whole read waits for. Alone or with few, parsing is, and it reads any.
      const bool itsOwn = !ManyHelpers || seq >= NextRead_;
      if (!(itsOwn && Produce(lock, tk)))
        HasNews_.wait(lock);
    }
  }

  void Done(std::int64_t seq) {
    bool wake = false;
    {
      const std::lock_guard<std::mutex> hold(Lock_);
      Slot(seq).Release();
      Applied_ = seq + 1;
      wake = Idle_ > 0; // a wake costs the calling thread a system call: only when one waits
    }
    if (wake)
      HasRoom_.notify_one();
  }

private:
  TChunk& Slot(std::int64_t seq) { return Slots_[static_cast<std::size_t>(seq) % Slots_.size()]; }

  // Backs the next posted bytes; false when none are posted.
  bool PrefaultNext(std::unique_lock<std::mutex>& lock) {
    if (Prefaults_.empty())
      return false;
    const TPrefault p = Prefaults_.back();
    Prefaults_.pop_back();
    ++PrefaultsRunning_;
    lock.unlock();
    ReadMemory::Prefault(p.Data, p.Bytes);
    lock.lock();
    if (--PrefaultsRunning_ == 0)
      HasNews_.notify_one();
    return true;
  }

  bool CanRead() const {
    return !Stop_ && !FileDone_ && NextRead_ < Applied_ + static_cast<std::int64_t>(Slots_.size());
  }

  // Reads and parses the next chunk when the window has room for it, or finds the file's end;
  // false when there was nothing to do, the lock held throughout. The file is read under a lock of
  // its own, so that the calling thread does not wait on the main lock while a chunk is read.
  bool Produce(std::unique_lock<std::mutex>& lock, TTokens& tk) {
    if (!CanRead())
      return false;
    lock.unlock();
    std::unique_lock<std::mutex> reading(ReadLock_);
    lock.lock();
    if (!CanRead())
      return true; // the lock was let go: the caller looks again
    TChunk& c = Slot(NextRead_++);
    c.State = TState::Parsing;
    lock.unlock();
    bool got = false;
    std::exception_ptr failure;
    try {
      got = Splitter_.Next(c, ChunkBytes_);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!got) { // no chunk after all; no other can have been taken while the file lock is held
      lock.lock();
      --NextRead_;
      c.State = TState::Free;
      ReadFailure_ = failure;
      FileDone_ = true;
      HasNews_.notify_one();
      HasRoom_.notify_all();
      return true;
    }
    reading.unlock();
    try {
      ParseChunk(c, tk);
    } catch (...) {
      c.Failure = std::current_exception();
    }
    lock.lock();
    c.State = TState::Ready;
    HasNews_.notify_one(); // only the applying thread waits for chunks
    return true;
  }

  std::mutex Lock_;
  std::mutex ReadLock_;             // held while Splitter_ reads, taken before Lock_
  std::condition_variable HasRoom_; // workers wait here for a free slot
  std::condition_variable HasNews_; // the applying thread waits here for its chunk
  TSplitter Splitter_;
  std::vector<TChunk> Slots_;
  const std::size_t ChunkBytes_;
  std::int64_t NextRead_ = 0; // chunks taken from the file
  std::int64_t Applied_ = 0;  // chunks applied and released
  bool FileDone_ = false;
  bool Stop_ = false;
  std::int32_t Idle_ = 0; // workers waiting for room
  std::exception_ptr ReadFailure_;
  struct TPrefault {
    void* Data;
    std::size_t Bytes;
  };
  std::vector<TPrefault> Prefaults_;
  std::int32_t PrefaultsRunning_ = 0;
};

// How far the workers back an array with memory ahead of the calling thread: the records of a few
// chunks at the rate of the last, and at least one large page, which takes a while to clear; in
// pieces large enough to be worth a worker's call.
constexpr std::int64_t kPrefaultChunks = 8;
constexpr std::size_t kPrefaultLeadBytes = 2 << 20;
constexpr std::size_t kPrefaultMinBytes = 64 * 1024;

// How far one array is backed: from its start up to Done records, while its storage is at Base.
struct TPrefaultMark {
  const void* Base = nullptr;
  std::size_t Done = 0;
};

template <class T>
void PrefaultAhead(TPipeline& pipeline, std::vector<T>& array, std::int32_t count,
                   std::int32_t added, TPrefaultMark& mark) {
  if (mark.Base != array.data()) // moved: what it holds up to its length has been written
    mark = {array.data(), array.size()};
  mark.Done = std::max(mark.Done, array.size());
  if (added == 0)
    return;
  const std::size_t lead =
      std::max(static_cast<std::size_t>(kPrefaultChunks * added), kPrefaultLeadBytes / sizeof(T));
  const std::size_t want = std::min(array.capacity(), static_cast<std::size_t>(count) + lead);
  if (want <= mark.Done || (want - mark.Done) * sizeof(T) < kPrefaultMinBytes)
    return;
  pipeline.PostPrefault(array.data() + mark.Done, (want - mark.Done) * sizeof(T));
  mark.Done = want;
}

// Workers enough to parse ahead of the calling thread twice over; more only contend for the lock
// and are woken for nothing.
constexpr std::size_t kMostHelpers = 7;

// Stops and joins the workers however the reading ends.
struct TWorkers {
  TPipeline& Pipeline;
  std::vector<std::thread> Threads;
  ~TWorkers() {
    Pipeline.Stop();
    for (std::thread& t : Threads)
      t.join();
  }
};

} // namespace

bool ReadChunked(FileIo::TFile& file, std::uint64_t sizeHint, std::int32_t threads,
                 std::size_t chunkBytes) {
  const auto helpers = std::min(static_cast<std::size_t>(std::max(threads, 1) - 1), kMostHelpers);
  TPipeline pipeline(file, 2 * helpers + 2, std::max<std::size_t>(chunkBytes, 1));
  TWorkers workers{pipeline, {}};
  for (std::size_t i = 0; i < helpers; ++i) {
    try {
      workers.Threads.emplace_back([&pipeline] { pipeline.Work(); });
    } catch (const std::system_error&) { // no more threads to be had: go on with those there are
      break;
    }
  }
  pipeline.ManyHelpers = workers.Threads.size() >= 4;
  // With few workers, parsing ahead is what the read waits for: they have no time to spare.
  const bool prefault = ReadMemory::CanPrefault() && workers.Threads.size() >= 5;
  std::array<TPrefaultMark, 16> marks{}; // EntList at 0, then the arrays by kind
  TTokens scratch;
  TTokens tk;
  std::int32_t filled = 0;
  std::uint64_t through = 0;
  for (std::int64_t seq = 0;; ++seq) {
    TChunk* c = nullptr;
    try {
      c = pipeline.Wait(seq, scratch);
    } catch (const TSplitter::TReadError&) {
      return false;
    }
    if (c == nullptr)
      return true;
    if (c->Failure)
      std::rethrow_exception(c->Failure);
    through += c->Size;
    ReserveAhead(
        *c, through, sizeHint, [&pipeline] { pipeline.SettlePrefaults(); }, prefault);
    std::array<std::int32_t, 16> before{EntCount};
    ForEachKind([&](auto kind, auto&, std::int32_t count) { before[kind()] = count; });
    ApplyChunk(*c, tk, filled);
    if (prefault) {
      PrefaultAhead(pipeline, EntList, EntCount, EntCount - before[0], marks[0]);
      ForEachKind([&](auto kind, auto& array, std::int32_t count) {
        PrefaultAhead(pipeline, array, count, count - before[kind()], marks[kind()]);
      });
    }
    if (c->EndMark)
      return true;
    pipeline.Done(seq);
  }
}

std::size_t ReadChunkBytes() {
  const std::size_t fixed = FixedChunkBytes.load(std::memory_order_relaxed);
  return fixed > 0 ? fixed : kDefaultChunkBytes;
}

void SetReadChunkBytes(std::size_t bytes) {
  FixedChunkBytes.store(bytes, std::memory_order_relaxed);
}

bool ReadChunkBytesFixed() {
  return FixedChunkBytes.load(std::memory_order_relaxed) > 0;
}

} // namespace JwwGaibu
