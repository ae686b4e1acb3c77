#include "read/ReadRoom.h"

#include "Model.h"
#include "io/ReadMemory.h"
#include "model/ModelDetail.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace JwwGaibu {

namespace {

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
  try {
    array.reserve(BlockLength(std::max(need, std::min(whole, most))) + kBlockSlots);
    ReadMemory::AdviseLargePages(array.data(), array.capacity() * sizeof(T));
  } catch (const std::bad_alloc&) { // no room that large: the block rule grows it as it fills
  } catch (const std::length_error&) {
  }
}

double RestScale(std::uint64_t through, std::uint64_t total) {
  return through > 0 && total > through
             ? 1.05 * static_cast<double>(total) / static_cast<double>(through)
             : 1.0;
}

} // namespace

void ReserveAhead(TModel& m, const std::array<std::int64_t, 16>& add, std::uint64_t from,
                  std::uint64_t through, std::uint64_t total) {
  const double scale = RestScale(through, total);
  const std::uint64_t rest = total > from ? total - from : 0;
  ReserveFor(m.EntList, m.EntCount, m.EntCount + add[0], scale, rest, kDensestBytes[0]);
  ForEachKind(m, [&](auto kind, auto& array, std::int32_t count) {
    ReserveFor(array, count, count + add[static_cast<std::size_t>(kind())], scale, rest,
               kDensestBytes[static_cast<std::size_t>(kind())]);
  });
}

void ReserveForRest(TModel& m, std::uint64_t through, std::uint64_t total, std::uint64_t next) {
  const double share = static_cast<double>(next) / static_cast<double>(through);
  std::array<std::int64_t, 16> add{};
  const auto more = [share](std::int32_t count) -> std::int64_t {
    return count > 0 ? static_cast<std::int64_t>(static_cast<double>(count) * share) + 1 : 0;
  };
  add[0] = more(m.EntCount);
  ForEachKind(m, [&](auto kind, auto&, std::int32_t count) {
    add[static_cast<std::size_t>(kind())] = more(count);
  });
  ReserveAhead(m, add, through, through, total);
}

namespace {

// How far the workers back an array with memory ahead of the calling thread: the records of a few
// chunks at the rate of the last, and at least half a large page (the large page the lead ends in
// is backed whole, so that a longer lead only raises the peak), in pieces large enough to be worth
// a worker's call.
constexpr std::int64_t kPrefaultChunks = 8;
constexpr std::size_t kPrefaultLeadBytes = 1 << 20;
constexpr std::size_t kPrefaultMinBytes = 64 * 1024;

template <class T>
void PrefaultAhead(std::vector<std::pair<void*, std::size_t>>& requests, std::vector<T>& array,
                   std::int32_t count, std::int64_t added, TPrefaults::TMark& mark) {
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

} // namespace

void TPrefaults::Plan(TModel& m, std::vector<std::pair<void*, std::size_t>>& requests,
                      const std::array<std::int64_t, 16>& add) {
  PrefaultAhead(requests, m.EntList, m.EntCount, add[0], Marks_[0]);
  ForEachKind(m, [&](auto kind, auto& array, std::int32_t n) {
    PrefaultAhead(requests, array, n, add[kind()], Marks_[kind()]);
  });
}

} // namespace JwwGaibu
