// The records of a chunk read before its turn: mended from the start state once it is known, and
// moved into the model.
#include "Model.h"
#include "model/ModelDetail.h"
#include "read/ReadTarget.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace JwwGaibu {

TChunkStart TChunkStart::OfModel(const TModel& m) {
  TChunkStart s;
  static_cast<TState&>(s) = m;
  std::copy(std::begin(m.TextPresets), std::end(m.TextPresets), s.TextPresets);
  return s;
}

void TChunkModel::Clear(const TChunkStart& guess) {
  // Everything back to its start but the room of the arrays.
  auto arrays = std::move(Arrays);
  auto order = std::move(Order);
  auto dims = std::move(DimPatches);
  auto tables = std::move(TableWrites);
  *this = TChunkModel();
  Arrays = std::move(arrays);
  std::apply([](auto&... array) { (array.clear(), ...); }, Arrays);
  Order = std::move(order);
  Order.clear();
  DimPatches = std::move(dims);
  DimPatches.clear();
  TableWrites = std::move(tables);
  TableWrites.clear();
  Guess = guess;
  // The guess's attributes in force; nothing of the chunk's own seen yet, no z flag and no mode.
  static_cast<TState&>(*this) = guess;
  FreshLayerGroup = FreshLayer = FreshLineColor = FreshLineType = FreshLineWidth = FreshTextKind =
      true;
  InitFontName.clear();
  CurZFlags = 0;
  PlGroupCount = 0;
  InPolyline = InDimension = false;
  std::copy(std::begin(guess.TextPresets), std::end(guess.TextPresets), TextPresets);
}

namespace {

// The records of kind made before field f was set: all of them when it never was.
std::int32_t Before(const TChunkModel& c, TStateField f, std::int32_t kind) {
  const auto k = static_cast<std::size_t>(kind);
  return c.Knows(f) ? c.Bound[f][k] : c.Count[k];
}

// The fields of a record's stamp, by the state field each takes.
constexpr std::pair<TStateField, std::int32_t TJwwEntAttr::*> kStampOf[] = {
    {kStateHhpNo, &TJwwEntAttr::HhpNo},       {kStateLayerGroup, &TJwwEntAttr::LayerGroup},
    {kStateLayer, &TJwwEntAttr::Layer},       {kStateLineColor, &TJwwEntAttr::Color},
    {kStateLineType, &TJwwEntAttr::LineType}, {kStateLineWidth, &TJwwEntAttr::LineWidth},
    {kStateZFlags, &TJwwEntAttr::ZFlags}};

// The stamp of the start state, the model's, and the fields in which it differs from the stamp
// of the chunk's guess; a stamp made while such a field was not set is mended from it. The z
// flags start at none in a chunk and add to the start's.
class TStartStamp {
public:
  TStartStamp(const TModel& m, const TChunkModel& c) {
    StampAttr(m, Start_);
    TJwwEntAttr guess;
    StampAttr(c.Guess, guess);
    guess.ZFlags = 0;
    for (const auto& [f, field] : kStampOf)
      Fields_ |= Start_.*field != guess.*field ? 1u << f : 0;
  }
  std::uint32_t Fields() const { return Fields_; }
  // Sets field of rec, made before f was set, as the start state has it.
  void Mend(TJwwEntAttr& rec, TStateField f, std::int32_t TJwwEntAttr::*field) const {
    if (f == kStateZFlags)
      rec.*field |= Start_.*field;
    else
      rec.*field = Start_.*field;
  }
  // Mends the fields of rec that were not set when it was stamped; the colour when color.
  void Mend(TJwwEntAttr& rec, std::uint32_t unknown, bool color) const {
    for (const auto& [f, field] : kStampOf)
      if ((unknown & Fields_) >> f & 1 && (color || f != kStateLineColor))
        Mend(rec, f, field);
  }

private:
  TJwwEntAttr Start_;
  std::uint32_t Fields_ = 0;
};

// Mends, field by field, the stamps of the records of an array made before the field was set.
template <class T, class F>
void MendStamps(const TChunkModel& c, std::int32_t kind, std::vector<T>& array,
                const TStartStamp& start, F&& stampOf, bool color) {
  for (const auto& [f, field] : kStampOf) {
    if ((start.Fields() >> f & 1) == 0 || (f == kStateLineColor && !color))
      continue;
    const std::int32_t n = Before(c, f, kind);
    for (std::int32_t i = 0; i < n; ++i)
      start.Mend(stampOf(array[static_cast<std::size_t>(i)]), f, field);
  }
}

TJwwEntAttr& Self(TJwwEntAttr& rec) {
  return rec;
}

// Sets field of the records of an array made before f was set to value, when the guess was not it.
template <class T, class C, class V>
void MendField(const TChunkModel& c, TStateField f, std::int32_t kind, std::vector<T>& array,
               V C::*field, V value, V guess) {
  if (value == guess)
    return;
  const std::int32_t n = Before(c, f, kind);
  for (std::int32_t i = 0; i < n; ++i)
    array[static_cast<std::size_t>(i)].*field = value;
}

// What the texts of a chunk need mending in.
struct TTextMends {
  bool Kind, Presets, Custom, Cc, Font;
  const TFontName* FontName;
};

TTextMends TextMends(const TModel& m, const TChunkModel& c) {
  const TChunkStart& g = c.Guess;
  const bool presets = !std::equal(std::begin(m.TextPresets), std::end(m.TextPresets),
                                   std::begin(g.TextPresets), [](const auto& a, const auto& b) {
                                     return a.Width == b.Width && a.Height == b.Height &&
                                            a.Spacing == b.Spacing && a.Color == b.Color;
                                   });
  const bool custom = m.CurTextWidth != g.CurTextWidth || m.CurTextHeight != g.CurTextHeight ||
                      m.CurTextSpacing != g.CurTextSpacing || m.CurTextColor != g.CurTextColor;
  return {m.CurTextKind != g.CurTextKind,
          presets,
          custom,
          m.CurTextCc != g.CurTextCc,
          m.CurFontName != g.CurFontName,
          &FontInForce(m.CurFontName)};
}

// Mends text i of kind (a text, or a dimension's) from the start state.
void MendText(const TModel& model, const TChunkModel& c, const TTextMends& m, TJwwEntText& t,
              std::int32_t kind, std::int32_t i) {
  bool restyle = false;
  if (m.Kind && i < Before(c, kStateTextKind, kind)) {
    t.TextKind = model.CurTextKind;
    restyle = true;
  }
  const bool preset = t.TextKind >= 1 && t.TextKind <= 10;
  restyle = restyle || (preset ? m.Presets : m.Custom && i < Before(c, kStateTextCustom, kind));
  // A text of the custom size is restyled only when made before the chunk set its own, and a
  // custom size is never set without its kind: it takes the start's.
  if (restyle)
    StyleText(t, t.TextKind, model.TextPresets, model.CurTextWidth, model.CurTextHeight,
              model.CurTextSpacing, model.CurTextColor);
  if (m.Cc && i < Before(c, kStateTextCc, kind))
    t.TextCc = model.CurTextCc;
  if (m.Font && i < Before(c, kStateFont, kind))
    t.FontName = *m.FontName;
}

template <class T>
void MendRgb(const TModel& m, const TChunkModel& c, std::int32_t kind, std::vector<T>& array) {
  MendField(c, kStateRgbColor, kind, array, &T::RgbColor, m.CurRgbColor, c.Guess.CurRgbColor);
}

// Mends every record of the chunk from the start state, the model's.
void MendRecords(const TModel& m, TChunkModel& c) {
  const TStartStamp start(m, c);
  // Lines: their polyline numbers count on from the start's, or are the start's.
  auto& lines = c.Array<kKindLine>();
  MendStamps(c, kKindLine, lines, start, Self, true);
  const std::int32_t startPl = m.InPolyline ? m.PlGroupCount : 0;
  const std::int32_t beforeModes = Before(c, kStateModes, kKindLine);
  for (std::int32_t i = 0; i < beforeModes && startPl != 0; ++i)
    lines[static_cast<std::size_t>(i)].PlGroup = startPl;
  if (c.PlGroupCount > 0 && m.PlGroupCount > 0)
    for (auto it = lines.begin() + beforeModes; it != lines.end(); ++it)
      if (it->PlGroup > 0)
        it->PlGroup += m.PlGroupCount;
  MendStamps(c, kKindCircle, c.Array<kKindCircle>(), start, Self, true);
  MendStamps(c, kKindArc, c.Array<kKindArc>(), start, Self, true);
  const TTextMends texts = TextMends(m, c);
  const bool mendTexts = texts.Kind || texts.Presets || texts.Custom || texts.Cc || texts.Font;
  auto& text = c.Array<kKindText>();
  MendStamps(c, kKindText, text, start, Self, false);
  for (std::size_t i = 0; i < text.size() && mendTexts; ++i)
    MendText(m, c, texts, text[i], kKindText, static_cast<std::int32_t>(i));
  // Points and markers take their colour from the point colour.
  auto& points = c.Array<kKindPoint>();
  MendStamps(c, kKindPoint, points, start, Self, false);
  MendField(c, kStatePointColor, kKindPoint, points, &TJwwEntPoint::Color, m.CurPointColor,
            c.Guess.CurPointColor);
  auto& markers = c.Array<kKindMarker>();
  MendStamps(c, kKindMarker, markers, start, Self, false);
  MendField(c, kStatePointColor, kKindMarker, markers, &TJwwEntMarker::Color, m.CurPointColor,
            c.Guess.CurPointColor);
  // Dimensions: the record and its text are stamped when the text is read, the measured line
  // when it was.
  auto& dims = c.Array<kKindDim>();
  MendStamps(c, kKindDim, dims, start, Self, true);
  MendStamps(
      c, kKindDim, dims, start, [](TJwwEntDim& d) -> TJwwEntAttr& { return d.DimText; }, false);
  for (std::size_t i = 0; i < dims.size() && mendTexts; ++i)
    MendText(m, c, texts, dims[i].DimText, kKindDim, static_cast<std::int32_t>(i));
  for (const TChunkModel::TDimPatch& p : c.DimPatches) {
    TJwwEntLine& line = dims[static_cast<std::size_t>(p.Index)].DimLine;
    if (p.FromStart) {
      line = m.PendingDimLine;
      line.PlGroup = 0;
    } else {
      start.Mend(line, p.Unknown, true);
    }
  }
  MendStamps(c, kKindBlk, c.Array<kKindBlk>(), start, Self, true);
  const auto solids = [&](auto kind) {
    auto& array = c.Array<kind()>();
    MendStamps(c, kind(), array, start, Self, true);
    MendRgb(m, c, kind(), array);
  };
  solids(TKindTag<kKindSolid2>{});
  solids(TKindTag<kKindSolid3>{});
  solids(TKindTag<kKindSolid4>{});
  solids(TKindTag<kKindSc>{});
  solids(TKindTag<kKindSe>{});
  solids(TKindTag<kKindSo>{});
  solids(TKindTag<kKindSg>{});
}

// Moves the records to the end of the array, which holds count records and no more and has the
// room for them.
template <class T>
void MoveRecords(std::vector<T>& array, std::int32_t& count, std::vector<T>& from) {
  if (from.empty())
    return;
  array.resize(static_cast<std::size_t>(count)); // the empty slots of the block rule, if any
  array.insert(array.end(), std::make_move_iterator(from.begin()),
               std::make_move_iterator(from.end()));
  count += static_cast<std::int32_t>(from.size());
}

// The first value of an attribute, when the model has seen none and the chunk one.
void TakeFirst(bool& fresh, std::int32_t& init, bool chunkFresh, std::int32_t chunkInit) {
  if (fresh && !chunkFresh) {
    init = chunkInit;
    fresh = false;
  }
}

// The layer tables as the chunk's lines wrote them, the start's layer group and layer where the
// chunk had not set its own.
void WriteTables(TModel& m, const TChunkModel& c) {
  for (const TChunkModel::TTableWrite& w : c.TableWrites) {
    const std::int32_t group = w.StartGroup ? m.CurLayerGroup : w.Group;
    const std::int32_t layer = w.StartLayer ? m.CurLayer : w.Layer;
    const auto index = static_cast<std::size_t>(group * 16 + layer);
    switch (w.Table) {
    case TChunkModel::TTableWrite::GroupValue:
      m.LayerGroupValues[static_cast<std::size_t>(group)] = w.Value;
      break;
    case TChunkModel::TTableWrite::LayerValue:
      m.LayerValues[index] = w.Value;
      break;
    case TChunkModel::TTableWrite::GroupName:
      m.LayerGroupNames[static_cast<std::size_t>(group)] = w.Name;
      break;
    case TChunkModel::TTableWrite::LayerName:
      m.LayerNames[index] = w.Name;
      break;
    }
  }
}

// The state the chunk's lines leave: what they set, over the start's.
void TakeState(TModel& m, TChunkModel& c) {
  TakeFirst(m.FreshLayerGroup, m.InitLayerGroup, c.FreshLayerGroup, c.InitLayerGroup);
  TakeFirst(m.FreshLayer, m.InitLayer, c.FreshLayer, c.InitLayer);
  TakeFirst(m.FreshLineColor, m.InitLineColor, c.FreshLineColor, c.InitLineColor);
  TakeFirst(m.FreshLineType, m.InitLineType, c.FreshLineType, c.InitLineType);
  TakeFirst(m.FreshLineWidth, m.InitLineWidth, c.FreshLineWidth, c.InitLineWidth);
  if (m.FreshTextKind && !c.FreshTextKind) {
    m.InitTextKind = c.InitTextKind;
    if (c.InitTextCustom) {
      m.InitTextWidth = c.InitTextWidth;
      m.InitTextHeight = c.InitTextHeight;
      m.InitTextSpacing = c.InitTextSpacing;
      m.InitTextColor = c.InitTextColor;
    }
    m.FreshTextKind = false;
  }
  if (m.InitFontName.empty())
    m.InitFontName = c.InitFontName;
  if (c.PendingSet) {
    TStartStamp(m, c).Mend(c.PendingDimLine, c.PendingUnknown, true);
    m.PendingDimLine = c.PendingDimLine;
  }
  const auto take = [&c](TStateField f, auto& to, const auto& from) {
    if (c.Knows(f))
      to = from;
  };
  take(kStateHhpNo, m.CurHhpNo, c.CurHhpNo);
  take(kStateLayerGroup, m.CurLayerGroup, c.CurLayerGroup);
  take(kStateLayer, m.CurLayer, c.CurLayer);
  take(kStateLineColor, m.CurLineColor, c.CurLineColor);
  take(kStateLineType, m.CurLineType, c.CurLineType);
  take(kStateLineWidth, m.CurLineWidth, c.CurLineWidth);
  take(kStatePointColor, m.CurPointColor, c.CurPointColor);
  take(kStateRgbColor, m.CurRgbColor, c.CurRgbColor);
  take(kStateTextKind, m.CurTextKind, c.CurTextKind);
  take(kStateTextCc, m.CurTextCc, c.CurTextCc);
  take(kStateTextCustom, m.CurTextWidth, c.CurTextWidth);
  take(kStateTextCustom, m.CurTextHeight, c.CurTextHeight);
  take(kStateTextCustom, m.CurTextSpacing, c.CurTextSpacing);
  take(kStateTextCustom, m.CurTextColor, c.CurTextColor);
  if (c.Knows(kStateFont))
    m.CurFontName = std::move(c.CurFontName);
  m.CurZFlags = c.Knows(kStateZFlags) ? c.CurZFlags : m.CurZFlags | c.CurZFlags;
  take(kStateModes, m.InPolyline, c.InPolyline);
  take(kStateModes, m.InDimension, c.InDimension);
  m.PlGroupCount += c.PlGroupCount;
}

} // namespace

void KeepBlockRule(TModel& m) {
  const auto keep = [](auto& array, std::int32_t count) { array.resize(BlockLength(count)); };
  ForEachKind(m, [&](auto, auto& array, std::int32_t count) { keep(array, count); });
  keep(m.EntList, m.EntCount);
}

bool MergeChunk(TModel& m, TChunkModel& c) {
  if (c.AssumedNoDimension && m.InDimension)
    return false;
  // The room first, growing as an insert would: should it fail, the model is as it was.
  const auto room = [](auto& array, std::int32_t count, std::size_t more) {
    const std::size_t need = static_cast<std::size_t>(count) + more;
    if (more > 0 && need > array.capacity())
      array.reserve(std::max(need, 2 * array.capacity()));
  };
  ForEachKind(m, [&](auto kind, auto& array, std::int32_t count) {
    room(array, count, c.Array<kind()>().size());
  });
  room(m.EntList, m.EntCount, c.Order.size());
  MendRecords(m, c);
  std::array<std::int32_t, 16> base{};
  ForEachKind(m, [&](auto kind, auto& array, std::int32_t& count) {
    base[static_cast<std::size_t>(kind())] = count;
    MoveRecords(array, count, c.Array<kind()>());
  });
  for (TJwwEntRef& ref : c.Order)
    ref.Index += base[static_cast<std::size_t>(ref.Kind)];
  MoveRecords(m.EntList, m.EntCount, c.Order);
  WriteTables(m, c);
  TakeState(m, c);
  return true;
}

} // namespace JwwGaibu
