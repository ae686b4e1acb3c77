// Room for the model's arrays while the exchange file is read: reserved ahead for the rest of
// the file, and backed with memory by the workers ahead of the calling thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace JwwGaibu {

struct TModel;

// Room for what the bytes from from add (add, by kind, the order list at 0) and, when it is not
// there, for the whole file at the rate of the through bytes read so far; never for more than the
// bytes from from on can hold.
void ReserveAhead(TModel& m, const std::array<std::int64_t, 16>& add, std::uint64_t from,
                  std::uint64_t through, std::uint64_t total);

// Room for as many records as the next bytes hold at the rate of those read so far.
void ReserveForRest(TModel& m, std::uint64_t through, std::uint64_t total, std::uint64_t next);

// The bytes of the model's arrays that a worker backs with memory before the calling thread
// writes there, as far as the records of a few chunks at the rate of the last.
class TPrefaults {
public:
  // Adds to requests the bytes ahead of the arrays' counts, now that a chunk added add records
  // (by kind, the order list at 0); bytes already asked for are not asked again.
  void Plan(TModel& m, std::vector<std::pair<void*, std::size_t>>& requests,
            const std::array<std::int64_t, 16>& add);

  // How far one array is backed: from its start up to Done records, while its storage is at Base.
  struct TMark {
    const void* Base = nullptr;
    std::size_t Done = 0;
  };

private:
  std::array<TMark, 16> Marks_{}; // the order list at 0, then the arrays by kind
};

} // namespace JwwGaibu
