// Where the rules of the entity and attribute commands put what a line says: into the model
// itself (TOnModel), or into the records of one chunk of the file read before its turn
// (TChunkModel), whose start state is not known yet. Each rule is written once, for either.
#pragma once

#include "Model.h"
#include "ModelDetail.h"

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

// The model itself.
struct TOnModel {
  static constexpr std::int32_t& CurHhpNo = JwwGaibu::CurHhpNo;
  static constexpr std::int32_t& CurLayerGroup = JwwGaibu::CurLayerGroup;
  static constexpr std::int32_t& CurLayer = JwwGaibu::CurLayer;
  static constexpr std::int32_t& CurLineColor = JwwGaibu::CurLineColor;
  static constexpr std::int32_t& CurLineType = JwwGaibu::CurLineType;
  static constexpr std::int32_t& CurLineWidth = JwwGaibu::CurLineWidth;
  static constexpr std::int32_t& CurZFlags = JwwGaibu::CurZFlags;
  static constexpr std::int32_t& CurPointColor = JwwGaibu::CurPointColor;
  static constexpr std::int32_t& CurRgbColor = JwwGaibu::CurRgbColor;
  static constexpr std::int32_t& CurTextKind = JwwGaibu::CurTextKind;
  static constexpr std::int32_t& CurTextColor = JwwGaibu::CurTextColor;
  static constexpr std::int32_t& CurTextCc = JwwGaibu::CurTextCc;
  static constexpr double& CurTextWidth = JwwGaibu::CurTextWidth;
  static constexpr double& CurTextHeight = JwwGaibu::CurTextHeight;
  static constexpr double& CurTextSpacing = JwwGaibu::CurTextSpacing;
  static constexpr std::string& CurFontName = JwwGaibu::CurFontName;
  static constexpr bool& FreshLayerGroup = JwwGaibu::FreshLayerGroup;
  static constexpr bool& FreshLayer = JwwGaibu::FreshLayer;
  static constexpr bool& FreshLineColor = JwwGaibu::FreshLineColor;
  static constexpr bool& FreshLineType = JwwGaibu::FreshLineType;
  static constexpr bool& FreshLineWidth = JwwGaibu::FreshLineWidth;
  static constexpr bool& FreshTextKind = JwwGaibu::FreshTextKind;
  static constexpr std::int32_t& InitLayerGroup = JwwGaibu::InitLayerGroup;
  static constexpr std::int32_t& InitLayer = JwwGaibu::InitLayer;
  static constexpr std::int32_t& InitLineColor = JwwGaibu::InitLineColor;
  static constexpr std::int32_t& InitLineType = JwwGaibu::InitLineType;
  static constexpr std::int32_t& InitLineWidth = JwwGaibu::InitLineWidth;
  static constexpr std::int32_t& InitTextKind = JwwGaibu::InitTextKind;
  static constexpr std::string& InitFontName = JwwGaibu::InitFontName;
  static constexpr std::int32_t& PlGroupCount = JwwGaibu::PlGroupCount;
  static constexpr bool& InPolyline = JwwGaibu::InPolyline;
  static constexpr bool& InDimension = JwwGaibu::InDimension;
  static constexpr TJwwEntLine& PendingDimLine = JwwGaibu::PendingDimLine;
  static constexpr TJwwTextPreset (&TextPresets)[11] = JwwGaibu::TextPresets;

  template <std::int32_t K> static TRecordOf<K>& Append() {
    auto [array, count] = ArrayAndCount<K>();
    return AppendEnt(K, array, count);
  }
  static void Stamp(TJwwEntAttr& rec) { StampAttr(rec); }
  static void Wrote(TStateField) {}
  static bool InDimensionNow() { return InDimension; }
  static std::int32_t PlGroupNow() { return InPolyline ? PlGroupCount : 0; }
  static TJwwEntLine& StampPendingLine() {
    StampAttr(PendingDimLine);
    return PendingDimLine;
  }
  static void TakePendingLine(TJwwEntLine& line) { line = PendingDimLine; }
  static void FirstCustomText(double width, double height, double spacing, std::int32_t color) {
    InitTextWidth = width;
    InitTextHeight = height;
    InitTextSpacing = spacing;
    InitTextColor = color;
  }
  static void SetLayerGroupValue(std::int32_t group, std::int32_t value) {
    LayerGroupValues[static_cast<std::size_t>(group)] = value;
  }
  static void SetLayerValue(std::int32_t value) {
    LayerValues[static_cast<std::size_t>(CurLayerGroup * 16 + CurLayer)] = value;
  }
  static void SetLayerGroupName(std::string_view name) {
    LayerGroupNames[static_cast<std::size_t>(CurLayerGroup)] = name;
  }
  static void SetLayerName(std::string_view name) {
    LayerNames[static_cast<std::size_t>(CurLayerGroup * 16 + CurLayer)] = name;
  }
};

// What a chunk takes the state at its start to be: the state the model was in some chunks before.
struct TChunkStart {
  std::int32_t HhpNo = 0, LayerGroup = 0, Layer = 0, LineColor = 0, LineType = 0, LineWidth = 0,
               PointColor = 0, RgbColor = 0, TextKind = 0, TextColor = 0, TextCc = 0;
  double TextWidth = 0, TextHeight = 0, TextSpacing = 0;
  std::string FontName;
  TJwwTextPreset TextPresets[11]{};
  // The model's state now.
  static TChunkStart OfModel();
};

// The records of one chunk and the state its lines leave, from a start state not known yet. A
// field a line sets is known from there on; until then it reads as its value here, and every
// record made before took it from the guess the chunk started from, and is mended when the start
// state is known (MergeChunk). The z flags start at none and add to the start's; the polyline
// number counts on from the start's. Only the modes decide which records lines make: while they
// are not known, a chunk takes them to be out of any dimension and notes it.
struct TChunkModel {
  std::int32_t CurHhpNo = 0, CurLayerGroup = 0, CurLayer = 0, CurLineColor = 0, CurLineType = 0,
               CurLineWidth = 0, CurZFlags = 0, CurPointColor = 0, CurRgbColor = 0, CurTextKind = 0,
               CurTextColor = 0, CurTextCc = 0;
  double CurTextWidth = 0, CurTextHeight = 0, CurTextSpacing = 0;
  std::string CurFontName;
  // Fresh: no value seen yet in the chunk; Init: the chunk's first.
  bool FreshLayerGroup = true, FreshLayer = true, FreshLineColor = true, FreshLineType = true,
       FreshLineWidth = true, FreshTextKind = true;
  std::int32_t InitLayerGroup = 0, InitLayer = 0, InitLineColor = 0, InitLineType = 0,
               InitLineWidth = 0, InitTextKind = 0;
  bool InitTextCustom = false;
  double InitTextWidth = 0, InitTextHeight = 0, InitTextSpacing = 0;
  std::int32_t InitTextColor = 0;
  std::string InitFontName;
  std::int32_t PlGroupCount = 0; // "pl" lines of the chunk
  bool InPolyline = false, InDimension = false;
  TJwwEntLine PendingDimLine;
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

  template <std::int32_t K> TRecordOf<K>& Append() {
    TArray<K>& array = Array<K>();
    Order.push_back(TJwwEntRef{K, Count[K]++});
    ++Count[0];
    TRecordOf<K>& rec = array.emplace_back();
    Stamp(rec);
    return rec;
  }
  void Stamp(TJwwEntAttr& rec) const {
    rec.HhpNo = CurHhpNo;
    rec.LayerGroup = CurLayerGroup;
    rec.Layer = CurLayer;
    rec.Color = CurLineColor;
    rec.LineType = CurLineType;
    rec.LineWidth = CurLineWidth;
    rec.ZFlags = CurZFlags;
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
  std::int32_t PlGroupNow() const { return InPolyline ? PlGroupCount : 0; }
  TJwwEntLine& StampPendingLine() {
    Stamp(PendingDimLine);
    PendingSet = true;
    PendingUnknown = kStampFields & ~Known;
    return PendingDimLine;
  }
  void TakePendingLine(TJwwEntLine& line) {
    line = PendingDimLine;
    if (!PendingSet || PendingUnknown != 0)
      DimPatches.push_back({Count[kKindDim] - 1, PendingUnknown, !PendingSet});
  }
  void FirstCustomText(double width, double height, double spacing, std::int32_t color) {
    InitTextCustom = true;
    InitTextWidth = width;
    InitTextHeight = height;
    InitTextSpacing = spacing;
    InitTextColor = color;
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

// Mends the chunk's records from the state the model holds, which is the chunk's start state,
// moves them to the end of the model's arrays and leaves the model in the state the chunk's lines
// leave; false, with the model untouched, when a line of the chunk took the modes to be out of a
// dimension that the start state is in. The arrays are left as long as their counts: the block
// rule's length comes back with KeepBlockRule, which the rules themselves need.
bool MergeChunk(TChunkModel& chunk);

// Every array and the order list as long as the block rule makes them for their counts.
void KeepBlockRule();

// The closing reset after every entity but a bare coordinate line: z flags, polyline and
// dimension modes off.
template <class M> void EndEntity(M& m) {
  m.CurZFlags = 0;
  m.Wrote(kStateZFlags);
  m.InPolyline = false;
  m.InDimension = false;
  m.Wrote(kStateModes);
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
