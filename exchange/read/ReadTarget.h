// Where the rules of the entity and attribute commands put what a line says: into the model
// itself (TOnModel), or into the records of one chunk of the file read before its turn
// (TChunkModel), whose start state is not known yet. Each rule is written once, for either.
#pragma once

#include "Model.h"
#include "model/ModelDetail.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace JwwGaibu {

// The state that records take from the lines before them, a bit each in TChunkModel::Known.
enum TStateField : std::uint8_t {
  kStateHhpNo,
  kStateLayerGroup,
  kStateLayer,
  kStateLineColor,
  kStateLineType,
  kStateLineWidth,
  kStateZFlags,
  kStatePointColor,
  kStateRgbColor,
  kStateTextKind,
  kStateTextCustom, // the custom text size and colour, set together
  kStateTextCc,
  kStateFont,
  kStateModes, // the polyline and dimension modes, set together
  kStateFields
};

// The seven fields a record's stamp takes.
inline constexpr std::uint32_t kStampFields =
    1u << kStateHhpNo | 1u << kStateLayerGroup | 1u << kStateLayer | 1u << kStateLineColor |
    1u << kStateLineType | 1u << kStateLineWidth | 1u << kStateZFlags;

// A vector of records for every kind that has an array, kind K at K - 1.
template <class Kinds> struct TKindArrays;
template <std::int32_t... K> struct TKindArrays<std::integer_sequence<std::int32_t, K...>> {
  using Type = std::tuple<std::vector<TRecordOf<K + 1>>...>;
};

// What a chunk takes the state at its start to be: the state the model was in some chunks before,
// with its text presets.
struct TChunkStart : TState {
  TJwwTextPreset TextPresets[11]{};
  // The model's state now.
  static TChunkStart OfModel(const TModel& m);
};

// The records of one chunk and the state its lines leave, from a start state not known yet. A
// field a line sets is known from there on; until then it reads as its value here, and every
// record made before took it from the guess the chunk started from, and is mended when the start
// state is known (MergeChunk). The z flags start at none and add to the start's; the polyline
// number counts on from the start's. Only the modes decide which records lines make: while they
// are not known, a chunk takes them to be out of any dimension and notes it.
// In the chunk's own state a fresh flag says that the chunk has seen no value yet, an initial
// value is the chunk's first.
struct TChunkModel : TState {
  bool InitTextCustom = false;      // the chunk's first "cn" was of the custom size
  bool PendingSet = false;          // a line of the chunk stamped PendingDimLine
  std::uint32_t PendingUnknown = 0; // the stamp fields not known then
  TJwwTextPreset TextPresets[11]{};
  TChunkStart Guess; // what the state above started from

  template <std::int32_t K> using TArray = std::vector<TRecordOf<K>>;
  // The arrays by kind (kind K at K - 1) and the order list, indices within the chunk.
  TKindArrays<std::make_integer_sequence<std::int32_t, kLastKind>>::Type Arrays;
  std::vector<TJwwEntRef> Order;
  // Records so far by kind, the order list at 0.
  std::array<std::int32_t, 16> Count{};

  // The fields set by a line of the chunk, and the counts of records made before each first was.
  std::uint32_t Known = 0;
  std::array<std::array<std::int32_t, 16>, kStateFields> Bound{};
  // A line read the modes before the chunk set them, taking them to be out of any dimension.
  bool AssumedNoDimension = false;

  // A dimension whose measured line was stamped with fields not known, or is the start's.
  struct TDimPatch {
    std::int32_t Index;
    std::uint32_t Unknown;
    bool FromStart;
  };
  std::vector<TDimPatch> DimPatches;

  // Writes to the layer tables, in order, for the turn of the chunk.
  struct TTableWrite {
    enum : std::uint8_t { GroupValue, LayerValue, GroupName, LayerName } Table;
    bool StartGroup, StartLayer; // the layer group or layer in force at the chunk's start
    std::int32_t Group, Layer, Value;
    std::string Name;
  };
  std::vector<TTableWrite> TableWrites;

  template <std::int32_t K> TArray<K>& Array() { return std::get<K - 1>(Arrays); }

  template <std::int32_t K> TRecordOf<K>& AppendRecord() {
    TArray<K>& array = Array<K>();
    Order.push_back(TJwwEntRef{K, Count[K]++});
    ++Count[0];
    TRecordOf<K>& rec = array.emplace_back();
    StampAttr(*this, rec);
    return rec;
  }
  void Wrote(TStateField f) {
    if (!Knows(f)) {
      Known |= 1u << f;
      Bound[f] = Count;
    }
  }
  bool InDimensionNow() {
    if (!Knows(kStateModes))
      AssumedNoDimension = true;
    return InDimension;
  }
  TJwwEntLine& StampPendingLine() {
    StampAttr(*this, PendingDimLine);
    PendingSet = true;
    PendingUnknown = kStampFields & ~Known;
    return PendingDimLine;
  }
  void TakePendingLine(TJwwEntLine& line) {
    line = PendingDimLine;
    if (!PendingSet || PendingUnknown != 0)
      DimPatches.push_back({Count[kKindDim] - 1, PendingUnknown, !PendingSet});
  }
  void SetLayerGroupValue(std::int32_t group, std::int32_t value) {
    TableWrites.push_back({TTableWrite::GroupValue, false, false, group, 0, value, {}});
  }
  void SetLayerValue(std::int32_t value) {
    TableWrites.push_back({TTableWrite::LayerValue,
                           !Knows(kStateLayerGroup),
                           false,
                           CurLayerGroup,
                           CurLayer,
                           value,
                           {}});
  }
  void SetLayerGroupName(std::string_view name) {
    TableWrites.push_back({TTableWrite::GroupName, !Knows(kStateLayerGroup), false, CurLayerGroup,
                           0, 0, std::string(name)});
  }
  void SetLayerName(std::string_view name) {
    TableWrites.push_back({TTableWrite::LayerName, !Knows(kStateLayerGroup), !Knows(kStateLayer),
                           CurLayerGroup, CurLayer, 0, std::string(name)});
  }
  bool Knows(TStateField f) const { return (Known >> f & 1) != 0; }

  // Empty, as before its first line, its state taken from guess; the arrays keep their room.
  void Clear(const TChunkStart& guess);
};

// What the rules ask of where they put a line, the same for the model and for a chunk: append a
// record of kind K, note a field written, the modes, the pending dimension line, the first custom
// text size, the layer tables.
template <std::int32_t K> TRecordOf<K>& Append(TModel& m) {
  auto [array, count] = ArrayAndCount<K>(m);
  return AppendEnt(m, K, array, count);
}
template <std::int32_t K> TRecordOf<K>& Append(TChunkModel& c) {
  return c.AppendRecord<K>();
}
inline void Wrote(TModel&, TStateField) {}
inline void Wrote(TChunkModel& c, TStateField f) {
  c.Wrote(f);
}
inline bool InDimensionNow(TModel& m) {
  return m.InDimension;
}
inline bool InDimensionNow(TChunkModel& c) {
  return c.InDimensionNow();
}
inline std::int32_t PlGroupNow(const TState& s) {
  return s.InPolyline ? s.PlGroupCount : 0;
}
inline TJwwEntLine& StampPendingLine(TModel& m) {
  StampAttr(m, m.PendingDimLine);
  return m.PendingDimLine;
}
inline TJwwEntLine& StampPendingLine(TChunkModel& c) {
  return c.StampPendingLine();
}
inline void TakePendingLine(TModel& m, TJwwEntLine& line) {
  line = m.PendingDimLine;
}
inline void TakePendingLine(TChunkModel& c, TJwwEntLine& line) {
  c.TakePendingLine(line);
}
inline void FirstCustomText(TState& s, double width, double height, double spacing,
                            std::int32_t color) {
  s.InitTextWidth = width;
  s.InitTextHeight = height;
  s.InitTextSpacing = spacing;
  s.InitTextColor = color;
}
inline void FirstCustomText(TChunkModel& c, double width, double height, double spacing,
                            std::int32_t color) {
  c.InitTextCustom = true;
  FirstCustomText(static_cast<TState&>(c), width, height, spacing, color);
}
inline void SetLayerGroupValue(TModel& m, std::int32_t group, std::int32_t value) {
  m.LayerGroupValues[static_cast<std::size_t>(group)] = value;
}
inline void SetLayerGroupValue(TChunkModel& c, std::int32_t group, std::int32_t value) {
  c.SetLayerGroupValue(group, value);
}
inline void SetLayerValue(TModel& m, std::int32_t value) {
  m.LayerValues[static_cast<std::size_t>(m.CurLayerGroup * 16 + m.CurLayer)] = value;
}
inline void SetLayerValue(TChunkModel& c, std::int32_t value) {
  c.SetLayerValue(value);
}
inline void SetLayerGroupName(TModel& m, std::string_view name) {
  m.LayerGroupNames[static_cast<std::size_t>(m.CurLayerGroup)] = name;
}
inline void SetLayerGroupName(TChunkModel& c, std::string_view name) {
  c.SetLayerGroupName(name);
}
inline void SetLayerName(TModel& m, std::string_view name) {
  m.LayerNames[static_cast<std::size_t>(m.CurLayerGroup * 16 + m.CurLayer)] = name;
}
inline void SetLayerName(TChunkModel& c, std::string_view name) {
  c.SetLayerName(name);
}

// Mends the chunk's records from the state the model holds, which is the chunk's start state,
// moves them to the end of the model's arrays and leaves the model in the state the chunk's lines
// leave; false, with the model untouched, when a line of the chunk took the modes to be out of a
// dimension that the start state is in. Without memory for the records it throws std::bad_alloc,
// the model untouched. The arrays are left as long as their counts: the block
// rule's length comes back with KeepBlockRule, which the rules themselves need.
bool MergeChunk(TModel& m, TChunkModel& chunk);

// Every array and the order list as long as the block rule makes them for their counts.
void KeepBlockRule(TModel& m);

// The closing reset after every entity but a bare coordinate line: z flags, polyline and
// dimension modes off.
template <class M> void EndEntity(M& m) {
  m.CurZFlags = 0;
  Wrote(m, kStateZFlags);
  m.InPolyline = false;
  m.InDimension = false;
  Wrote(m, kStateModes);
}

// A text record's size, spacing and colour: those of its preset kind, else the custom ones.
inline void StyleText(TJwwEntText& t, std::int32_t kind, const TJwwTextPreset (&presets)[11],
                      double width, double height, double spacing, std::int32_t color) {
  if (kind >= 1 && kind <= 10) {
    const TJwwTextPreset& preset = presets[kind];
    t.TextWidth = preset.Width;
    t.TextHeight = preset.Height;
    t.TextSpacing = preset.Spacing;
    t.Color = preset.Color;
  } else {
    t.TextWidth = width;
    t.TextHeight = height;
    t.TextSpacing = spacing;
    t.Color = color;
  }
}

// The font name in force, cut as a record keeps it, made once for all the texts that follow the
// same font line on this thread: the records share its bytes.
const TFontName& FontInForce(std::string_view name);

} // namespace JwwGaibu
