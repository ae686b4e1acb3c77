// The model's inner parts: field storing and the reader's room between lines.
#pragma once

#include "Model.h"
#include "Tokens.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace JwwGaibu {

// A kind code as a type, so that one call can be told its kind at compile time.
template <std::int32_t Kind> using TKindTag = std::integral_constant<std::int32_t, Kind>;

// The array and the count of kind K.
template <std::int32_t K> auto ArrayAndCount() {
  if constexpr (K == kKindLine)
    return std::tie(Lines, LineCount);
  else if constexpr (K == kKindCircle)
    return std::tie(Circles, CircleCount);
  else if constexpr (K == kKindArc)
    return std::tie(Arcs, ArcCount);
  else if constexpr (K == kKindText)
    return std::tie(Texts, TextCount);
  else if constexpr (K == kKindPoint)
    return std::tie(Points, PointCount);
  else if constexpr (K == kKindMarker)
    return std::tie(Markers, MarkerCount);
  else if constexpr (K == kKindDim)
    return std::tie(Dims, DimCount);
  else if constexpr (K == kKindBlk)
    return std::tie(Blocks, BlockCount);
  else if constexpr (K == kKindSolid2)
    return std::tie(Solids2, Solid2Count);
  else if constexpr (K == kKindSolid3)
    return std::tie(Solids3, Solid3Count);
  else if constexpr (K == kKindSolid4)
    return std::tie(Solids4, Solid4Count);
  else if constexpr (K == kKindSc)
    return std::tie(Scs, ScCount);
  else if constexpr (K == kKindSe)
    return std::tie(Ses, SeCount);
  else if constexpr (K == kKindSo)
    return std::tie(Sos, SoCount);
  else {
    static_assert(K == kKindSg);
    return std::tie(Sgs, SgCount);
  }
}

// The record type of kind K.
template <std::int32_t K>
using TRecordOf =
    typename std::remove_reference_t<decltype(std::get<0>(ArrayAndCount<K>()))>::value_type;

// Kinds that have an array: 1 .. kLastKind.
inline constexpr std::int32_t kLastKind = kKindSg;

// Every kind that has an array, in kind order: f(kind, array, count), the kind as a TKindTag.
template <class F> void ForEachKind(F&& f) {
  [&]<std::int32_t... K>(std::integer_sequence<std::int32_t, K...>) {
    (std::apply([&](auto& array, auto& count) { f(TKindTag<K + 1>{}, array, count); },
                ArrayAndCount<K + 1>()),
     ...);
  }
  (std::make_integer_sequence<std::int32_t, kLastKind>{});
}

// The reader's room between lines; InitDrawing and FreeDrawing release it with the rest.
extern TLineScratch LineScratch;

// Stores the first kMaxFieldBytes bytes of src into dst.
void StoreField(std::string& dst, std::string_view src);

} // namespace JwwGaibu
