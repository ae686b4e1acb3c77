// The model's inner parts: field storing and the reader's room between lines.
#pragma once

#include "Model.h"
#include "Tokens.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace JwwGaibu {

// A kind code as a type, so that one call can be told its kind at compile time.
template <std::int32_t Kind> using TKindTag = std::integral_constant<std::int32_t, Kind>;

// Every kind that has an array, in kind order: f(kind, array, count), the kind as a TKindTag.
template <class F> void ForEachKind(F&& f) {
  f(TKindTag<kKindLine>{}, Lines, LineCount);
  f(TKindTag<kKindCircle>{}, Circles, CircleCount);
  f(TKindTag<kKindArc>{}, Arcs, ArcCount);
  f(TKindTag<kKindText>{}, Texts, TextCount);
  f(TKindTag<kKindPoint>{}, Points, PointCount);
  f(TKindTag<kKindMarker>{}, Markers, MarkerCount);
  f(TKindTag<kKindDim>{}, Dims, DimCount);
  f(TKindTag<kKindBlk>{}, Blocks, BlockCount);
  f(TKindTag<kKindSolid2>{}, Solids2, Solid2Count);
  f(TKindTag<kKindSolid3>{}, Solids3, Solid3Count);
  f(TKindTag<kKindSolid4>{}, Solids4, Solid4Count);
  f(TKindTag<kKindSc>{}, Scs, ScCount);
  f(TKindTag<kKindSe>{}, Ses, SeCount);
  f(TKindTag<kKindSo>{}, Sos, SoCount);
  f(TKindTag<kKindSg>{}, Sgs, SgCount);
}

// The reader's room between lines; InitDrawing and FreeDrawing release it with the rest.
extern TLineScratch LineScratch;

// Stores the first kMaxFieldBytes bytes of src into dst.
void StoreField(std::string& dst, std::string_view src);

} // namespace JwwGaibu
