#include "Model.h"
#include "MyFunc.h"
#include "OutputBuffer.h"
#include "Writer.h"
#include "model/ModelDetail.h"
#include "threads/Threads.h"
#include "write/Emitter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace JwwGaibu {

void ResetOutputState(TState& s) {
  const TEmitter start;
  TakeWriterState(s, start);
}

void ResetOutputState() {
  ResetOutputState(TUnitModel().Get());
}

namespace {

TEscapeProbe EscapeProbe = nullptr;

// Progress and the Escape poll come once per this many entities.
constexpr std::int32_t kPollEvery = 100;

// The override value that keeps each entity's own attribute.
constexpr std::int32_t kKeep = -1;

// The line colour that stands for an RGB colour given with it.
constexpr std::int32_t kRgbLineColor = 10;

template <class T> const T& At(const std::vector<T>& array, std::int32_t index) {
  return array[static_cast<std::size_t>(index)];
}

std::int32_t Pick(std::int32_t newValue, std::int32_t own) {
  return newValue != kKeep ? newValue : own;
}

// False in a walk that only follows the state: it needs no geometry and no numbers.
bool Drawing(const TEmitter& e) {
  return e.Writes();
}

bool IsLayerNumber(std::int32_t n) {
  return n >= 0 && n <= 15;
}

// lg and ly, the start of every entity.
void PutPlace(TEmitter& e, const TJwwEntAttr& a, const TOverrides& o) {
  PutLayerGroup(e, IsLayerNumber(o.LayerGroup) ? o.LayerGroup : a.LayerGroup);
  PutLayer(e, IsLayerNumber(o.Layer) ? o.Layer : a.Layer);
}

// lg, ly, lc, lt and lw of the line-drawn kinds; the dimension takes lc, lt, lw from its line.
void PutLineAttrs(TEmitter& e, const TJwwEntAttr& place, const TJwwEntAttr& line,
                  const TOverrides& o) {
  PutPlace(e, place, o);
  PutLineColor(e, Pick(o.LineColor, line.Color), 0);
  PutLineType(e, Pick(o.LineType, line.LineType), 0);
  PutLineWidth(e, Pick(o.LineWidth, line.LineWidth));
}

// cn, cc and the font of a text or of a dimension's text.
void PutTextAttrs(TEmitter& e, const TJwwEntText& t, const TOverrides& o) {
  if (o.TextColor == kKeep)
    PutTextKind(e, t.TextKind, t.Color, 0, t.TextWidth, t.TextHeight, t.TextSpacing);
  else
    PutTextKind(e, 0, o.TextColor, 0, t.TextWidth, t.TextHeight, t.TextSpacing);
  PutTextCc(e, Pick(o.TextCc, t.TextCc));
  PutFontName(e, t.FontName);
}

// lg, ly and the colour step of the solids: colour 10 goes out with its RGB value.
void PutSolidAttrs(TEmitter& e, const TJwwEntAttr& a, std::int32_t rgbColor, const TOverrides& o) {
  PutPlace(e, a, o);
  const std::int32_t colour = Pick(o.LineColor, a.Color);
  if (colour == kRgbLineColor)
    PutRgbColor(e, o.LineColor == kKeep ? rgbColor : o.RgbColor);
  else
    PutLineColor(e, colour, 0);
}

// The caption of the status control before the entity at position i.
std::string ProgressCaption(std::int32_t i, std::int32_t count) {
  return "処理中(ESC:中断)：" + MyFunc::FormatInt(i + 1) + "／" + MyFunc::FormatInt(count);
}

bool EscapeHeld() {
  return EscapeProbe != nullptr && EscapeProbe();
}

} // namespace

void SetEscapeProbe(TEscapeProbe probe) {
  EscapeProbe = probe;
}

namespace {

// The per-kind writers: the entity n of the kind's array at position i of the order list, with
// the overrides that concern its kind.
void WriteEnt(TKindTag<kKindLine>, TEmitter& e, std::int32_t n, std::int32_t i,
              std::int32_t& openPlGroup, const TOverrides& o) {
  const TJwwEntLine& ln = At(e.Model->Lines, n);
  PutLineAttrs(e, ln, ln, o);
  if (ln.PlGroup > 0 && ln.PlGroup != openPlGroup) {
    PutPlStart(e);
    openPlGroup = ln.PlGroup;
  }
  PutZFlags(e, ln.ZFlags);
  if (Drawing(e))
    PutLineCoords(e, ln.X1, ln.Y1, ln.X2, ln.Y2);

  const std::int32_t next = i + 1;
  const bool staysOpen =
      next < e.Model->EntCount && At(e.Model->EntList, next).Kind == kKindLine && openPlGroup > 0 &&
      At(e.Model->Lines, At(e.Model->EntList, next).Index).PlGroup == openPlGroup;
  if (staysOpen)
    return;
  if (openPlGroup > 0)
    PutPlEnd(e);
  openPlGroup = 0;
}

void WriteEnt(TKindTag<kKindCircle>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntCircle& c = At(e.Model->Circles, n);
  PutLineAttrs(e, c, c, o);
  PutZFlags(e, c.ZFlags);
  if (Drawing(e))
    PutCircle(e, c.Cx, c.Cy, c.R);
}

void WriteEnt(TKindTag<kKindArc>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntArc& a = At(e.Model->Arcs, n);
  PutLineAttrs(e, a, a, o);
  PutZFlags(e, a.ZFlags);
  if (Drawing(e))
    PutArc(e, a.Cx, a.Cy, a.R, a.StartAngle, a.EndAngle, a.Flatness, a.Tilt);
}

void WriteEnt(TKindTag<kKindText>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntText& t = At(e.Model->Texts, n);
  PutPlace(e, t, o);
  PutTextAttrs(e, t, o);
  PutZFlags(e, t.ZFlags);
  if (Drawing(e))
    PutText(e, t.TextType, t.Text, t.X, t.Y, t.Dx, t.Dy);
}

void WriteEnt(TKindTag<kKindPoint>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntPoint& p = At(e.Model->Points, n);
  PutPlace(e, p, o);
  PutPointColor(e, Pick(o.LineColor, p.Color), 0);
  PutLineWidth(e, Pick(o.LineWidth, p.LineWidth));
  PutZFlags(e, p.ZFlags);
  if (Drawing(e))
    PutPoint(e, p.X, p.Y);
}

void WriteEnt(TKindTag<kKindMarker>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntMarker& m = At(e.Model->Markers, n);
  PutPlace(e, m, o);
  PutPointColor(e, Pick(o.LineColor, m.Color), 0);
  PutLineWidth(e, Pick(o.LineWidth, m.LineWidth));
  PutZFlags(e, m.ZFlags);
  if (Drawing(e))
    PutMarker(e, m.MarkKind, m.X, m.Y, m.Scale, m.Angle);
}

void WriteEnt(TKindTag<kKindDim>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntDim& d = At(e.Model->Dims, n);
  const TJwwEntLine& ln = d.DimLine;
  const TJwwEntText& t = d.DimText;
  PutLineAttrs(e, d, ln, o);
  PutTextAttrs(e, t, o);
  PutZFlags(e, d.ZFlags);
  if (Drawing(e))
    PutDim(e, t.Text, ln.X1, ln.Y1, ln.X2, ln.Y2, t.X, t.Y, t.Dx, t.Dy);
}

void WriteEnt(TKindTag<kKindBlk>, TEmitter&, std::int32_t, std::int32_t, std::int32_t&,
              const TOverrides&) {} // blocks are kept, never written

void WriteEnt(TKindTag<kKindSolid2>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntSolid2& s = At(e.Model->Solids2, n);
  PutSolidAttrs(e, s, s.RgbColor, o);
  PutLineWidth(e, Pick(o.LineWidth, s.LineWidth));
  PutZFlags(e, s.ZFlags);
  if (Drawing(e))
    PutSolid2(e, s.X1, s.Y1, s.X2, s.Y2);
}

void WriteEnt(TKindTag<kKindSolid3>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntSolid3& s = At(e.Model->Solids3, n);
  PutSolidAttrs(e, s, s.RgbColor, o);
  PutZFlags(e, s.ZFlags);
  if (Drawing(e))
    PutSolid3(e, s.X1, s.Y1, s.X2, s.Y2, s.X3, s.Y3);
}

void WriteEnt(TKindTag<kKindSolid4>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntSolid4& s = At(e.Model->Solids4, n);
  PutSolidAttrs(e, s, s.RgbColor, o);
  PutZFlags(e, s.ZFlags);
  if (Drawing(e))
    PutSolid4(e, s.X1, s.Y1, s.X2, s.Y2, s.X3, s.Y3, s.X4, s.Y4);
}

void WriteEnt(TKindTag<kKindSc>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntSc& s = At(e.Model->Scs, n);
  PutSolidAttrs(e, s, s.RgbColor, o);
  PutZFlags(e, s.ZFlags);
  if (Drawing(e))
    PutSc(e, s.Code, s.V1, s.V2, s.V3, s.V4, s.V5, s.V6, s.V7);
}

void WriteEnt(TKindTag<kKindSe>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntSe& s = At(e.Model->Ses, n);
  PutSolidAttrs(e, s, s.RgbColor, o);
  PutLineWidth(e, Pick(o.LineWidth, s.LineWidth));
  PutZFlags(e, s.ZFlags);
  if (Drawing(e))
    PutSe(e, s.Code, s.V1, s.V2, s.V3, s.V4, s.V5, s.V6, s.V7);
}

void WriteEnt(TKindTag<kKindSo>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntSo& s = At(e.Model->Sos, n);
  PutSolidAttrs(e, s, s.RgbColor, o);
  PutZFlags(e, s.ZFlags);
  if (Drawing(e))
    PutSo(e, s.V1, s.V2, s.V3, s.V4, s.V5, s.V6, s.V7, s.V8);
}

void WriteEnt(TKindTag<kKindSg>, TEmitter& e, std::int32_t n, std::int32_t, std::int32_t&,
              const TOverrides& o) {
  const TJwwEntSg& s = At(e.Model->Sgs, n);
  PutSolidAttrs(e, s, s.RgbColor, o);
  PutZFlags(e, s.ZFlags);
  if (Drawing(e))
    PutSg(e, s.V1, s.V2, s.V3, s.V4, s.V5, s.V6, s.V7, s.V8);
}

// A per-kind writer of the public interface: on the model's state, with the overrides by name.
template <std::int32_t Kind>
void WriteOnModel(std::int32_t index, std::int32_t entPos, std::int32_t& openPlGroup,
                  const TOverrides& o) {
  WriteEnt(TKindTag<Kind>{}, TModelEmitter().Get(), index, entPos, openPlGroup, o);
}
template <std::int32_t Kind> void WriteOnModel(std::int32_t index, const TOverrides& o) {
  std::int32_t noPolyline = 0;
  WriteOnModel<Kind>(index, 0, noPolyline, o);
}

} // namespace

void WriteLineEnt(std::int32_t index, std::int32_t entPos, std::int32_t& openPlGroup,
                  std::int32_t newLayerGroup, std::int32_t newLayer, std::int32_t newColor,
                  std::int32_t newLineType, std::int32_t newLineWidth) {
  WriteOnModel<kKindLine>(index, entPos, openPlGroup,
                          {.LayerGroup = newLayerGroup,
                           .Layer = newLayer,
                           .LineColor = newColor,
                           .LineType = newLineType,
                           .LineWidth = newLineWidth});
}

void WriteCircleEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth) {
  WriteOnModel<kKindCircle>(index, {.LayerGroup = newLayerGroup,
                                    .Layer = newLayer,
                                    .LineColor = newColor,
                                    .LineType = newLineType,
                                    .LineWidth = newLineWidth});
}

void WriteArcEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                 std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth) {
  WriteOnModel<kKindArc>(index, {.LayerGroup = newLayerGroup,
                                 .Layer = newLayer,
                                 .LineColor = newColor,
                                 .LineType = newLineType,
                                 .LineWidth = newLineWidth});
}

void WriteTextEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                  std::int32_t newTextColor, std::int32_t newTextCc) {
  WriteOnModel<kKindText>(index, {.LayerGroup = newLayerGroup,
                                  .Layer = newLayer,
                                  .TextColor = newTextColor,
                                  .TextCc = newTextCc});
}

void WritePointEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                   std::int32_t newColor, std::int32_t newLineWidth) {
  WriteOnModel<kKindPoint>(index, {.LayerGroup = newLayerGroup,
                                   .Layer = newLayer,
                                   .LineColor = newColor,
                                   .LineWidth = newLineWidth});
}

void WriteMarkerEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newLineWidth) {
  WriteOnModel<kKindMarker>(index, {.LayerGroup = newLayerGroup,
                                    .Layer = newLayer,
                                    .LineColor = newColor,
                                    .LineWidth = newLineWidth});
}

void WriteDimEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                 std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth,
                 std::int32_t newTextColor, std::int32_t newTextCc) {
  WriteOnModel<kKindDim>(index, {.LayerGroup = newLayerGroup,
                                 .Layer = newLayer,
                                 .LineColor = newColor,
                                 .LineType = newLineType,
                                 .LineWidth = newLineWidth,
                                 .TextColor = newTextColor,
                                 .TextCc = newTextCc});
}

void WriteSolid2Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor, std::int32_t newLineWidth) {
  WriteOnModel<kKindSolid2>(index, {.LayerGroup = newLayerGroup,
                                    .Layer = newLayer,
                                    .LineColor = newColor,
                                    .LineWidth = newLineWidth,
                                    .RgbColor = newRgbColor});
}

// The solids without a line width of their own.
template <std::int32_t Kind>
void WriteSolidOnModel(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                       std::int32_t newColor, std::int32_t newRgbColor) {
  WriteOnModel<Kind>(index, {.LayerGroup = newLayerGroup,
                             .Layer = newLayer,
                             .LineColor = newColor,
                             .RgbColor = newRgbColor});
}

void WriteSolid3Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor) {
  WriteSolidOnModel<kKindSolid3>(index, newLayerGroup, newLayer, newColor, newRgbColor);
}

void WriteSolid4Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor) {
  WriteSolidOnModel<kKindSolid4>(index, newLayerGroup, newLayer, newColor, newRgbColor);
}

void WriteScEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor) {
  WriteSolidOnModel<kKindSc>(index, newLayerGroup, newLayer, newColor, newRgbColor);
}

void WriteSeEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor, std::int32_t newLineWidth) {
  WriteOnModel<kKindSe>(index, {.LayerGroup = newLayerGroup,
                                .Layer = newLayer,
                                .LineColor = newColor,
                                .LineWidth = newLineWidth,
                                .RgbColor = newRgbColor});
}

void WriteSoEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor) {
  WriteSolidOnModel<kKindSo>(index, newLayerGroup, newLayer, newColor, newRgbColor);
}

void WriteSgEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor) {
  WriteSolidOnModel<kKindSg>(index, newLayerGroup, newLayer, newColor, newRgbColor);
}

namespace {

// The entity at position i of the order list through the writer of its kind.
void WriteEntry(TEmitter& e, std::int32_t i, std::int32_t& openPlGroup, const TOverrides& o) {
  const TJwwEntRef& ref = At(e.Model->EntList, i);
  // Kind 0 (taken out) and unknown codes match no kind of the table and are skipped.
  ForEachKind(*e.Model, [&](auto kind, const auto&, const std::int32_t&) {
    if (ref.Kind == kind)
      WriteEnt(kind, e, ref.Index, i, openPlGroup, o);
  });
}

// Fewest entries of a piece of the pass; a pass shorter than that runs on one thread.
constexpr std::int32_t kMinPieceEntries = 2000;
// Most entries of a piece: the pieces between formatted and written stay a few megabytes.
constexpr std::int32_t kMaxPieceEntries = 8192;
// Pieces per thread: a few, so that one slow piece does not hold the others up and writing starts
// early.
constexpr std::int32_t kPiecesPerThread = 8;
// Entries worth a thread of the pass of their own: with fewer, starting it costs more than it
// saves (a pass of 120,000 entries took 16 ms on one thread, 9 on four and 7 on eight).
constexpr std::int64_t kEntriesPerThread = 25000;

// Entries before a piece over which its starting state is guessed.
constexpr std::int32_t kGuessEntries = 1000;

// Blocks of the text a pass writes as it goes: the whole block goes to the file at once.
constexpr std::size_t kTextBlockBytes = 1 << 20;
// The text of one piece grows by blocks of this size: one holds a piece of the longest as a rule.
constexpr std::size_t kPieceBlockBytes = 1 << 19;

std::atomic<std::int32_t> FixedPieceEntries{0};

// The writer's state between two entries, the open polyline included.
struct TPassState {
  TEmitter E;
  std::int32_t OpenPlGroup = 0;
  bool operator==(const TPassState& other) const {
    return OpenPlGroup == other.OpenPlGroup && E.SameStateAs(other.E);
  }
};

// Follows the state over the entries from .. to - 1 without writing a line.
void Follow(TPassState& s, std::int32_t from, std::int32_t to, const TOverrides& o) {
  s.E.Out = nullptr;
  s.E.Text = nullptr;
  for (std::int32_t i = from; i < to; ++i)
    WriteEntry(s.E, i, s.OpenPlGroup, o);
}

// A stretch of the order list and what it sums up to: written from Start, it leaves After.
// Start is first a guess; once the piece is put, it is the exact state after the piece before.
struct TPiece {
  std::int32_t Begin = 0, End = 0;
  TPassState Start, After;
  bool Written = false, Put = false;
  TOutLines Lines;
  std::optional<TFileText> Text;
};

// Whether the piece, written from its start, is also what it is from at: the two states agree in
// every field that its writing looked at or set. If so, at becomes the state after the piece.
bool Resumes(const TPiece& p, TPassState& at) {
  const std::uint32_t touched = p.After.E.Touched;
  if (!p.Written || p.Start.OpenPlGroup != at.OpenPlGroup || !p.Start.E.SameWhere(at.E, touched))
    return false;
  at.E.TakeFrom(p.After.E, touched);
  at.E.Touched = touched;
  at.OpenPlGroup = p.After.OpenPlGroup;
  return true;
}

std::int32_t PieceEntries(std::int32_t count, std::int32_t threads) {
  if (const std::int32_t fixed = FixedPieceEntries.load(std::memory_order_relaxed); fixed > 0)
    return fixed;
  return std::clamp(count / (kPiecesPerThread * threads) + 1, kMinPieceEntries, kMaxPieceEntries);
}

// Where one pass puts its lines: the output buffer, or a sink that takes text in the file's form,
// the lines already in the buffer first.
class TPassOut {
public:
  TPassOut(TModel& m, TTextSink* sink) : Model_(m), Sink_(sink) {
    if (Sink_ == nullptr)
      return;
    Text_.emplace(kTextBlockBytes);
    Model_.OutLines.ForEach([&](std::string_view line) { Text_->Append(line); });
    DiscardOutput(Model_);
  }
  // Lines written on this thread, in order.
  void Bind(TEmitter& e) {
    e.Out = Sink_ != nullptr ? nullptr : &Model_.OutLines;
    e.Text = Sink_ != nullptr ? &*Text_ : nullptr;
  }
  // After an entry written through Bind: a full block goes to the sink.
  void AfterEntry() {
    if (Sink_ != nullptr && Text_->NearlyFull())
      Flush();
  }
  // A piece written from its start on any thread, into lines or text of its own; its After
  // becomes the state at its end.
  void WritePiece(TPiece& p, const TOverrides& o, bool joining = false) const {
    p.After = p.Start;
    TEmitter& e = p.After.E;
    e.Touched = 0;
    e.Out = nullptr;
    e.Text = nullptr;
    if (Sink_ == nullptr) {
      p.Lines.Clear();
      e.Out = &p.Lines;
    } else {
      e.Text = &TakeText(p, joining);
    }
    for (std::int32_t i = p.Begin; i < p.End; ++i)
      WriteEntry(e, i, p.After.OpenPlGroup, o);
    e.Out = nullptr;
    e.Text = nullptr;
  }
  // The piece behind everything before it, written again first when it was written from a wrong
  // guess.
  void PutPiece(TPiece& p, const TOverrides& o, bool again) {
    if (Sink_ == nullptr) {
      if (again)
        WritePiece(p, o);
      Model_.OutLines.Adopt(std::move(p.Lines));
      return;
    }
    Flush();
    // A piece is written as if its first line began a line; after a line left open by the lines
    // before it, it is written again.
    if (again || Text_->Joining())
      WritePiece(p, o, Text_->Joining());
    Sink_->Put(*p.Text);
    Text_->Follow(*p.Text);
    // Its block goes to a later piece, still in the cache, instead of back to the system.
    const std::lock_guard<std::mutex> hold(SpareLock_);
    Spare_.push_back(std::move(*p.Text));
    p.Text.reset();
  }
  // Escape: every line so far is dropped.
  void Restart() {
    if (Sink_ == nullptr) {
      DiscardOutput(Model_);
      return;
    }
    Sink_->Restart();
    Text_.emplace(kTextBlockBytes);
  }
  void Flush() {
    if (Sink_ == nullptr)
      return;
    Sink_->Put(*Text_);
    Text_->Clear();
  }

private:
  // The text of a piece, emptied: one a piece put before left, or a new one.
  TFileText& TakeText(TPiece& p, bool joining) const {
    {
      const std::lock_guard<std::mutex> hold(SpareLock_);
      if (!Spare_.empty()) {
        p.Text.emplace(std::move(Spare_.back()));
        Spare_.pop_back();
        p.Text->Clear(joining);
        return *p.Text;
      }
    }
    return p.Text.emplace(kPieceBlockBytes, joining);
  }

  TModel& Model_;
  TTextSink* Sink_;
  std::optional<TFileText> Text_;
  mutable std::mutex SpareLock_;
  mutable std::vector<TFileText> Spare_;
};

// The check before the entry at position i: the caption, then whether Escape stops the pass.
bool Stopped(TStatusControl* statusControl, std::int32_t i, std::int32_t count) {
  if (statusControl != nullptr)
    statusControl->SetCaptionNow(ProgressCaption(i, count));
  return EscapeHeld();
}

// The entries on this thread, each written as it comes; true when Escape stopped the pass.
bool WriteInOrder(TEmitter& e, const TOverrides& o, TStatusControl* statusControl, TPassOut& out) {
  out.Bind(e);
  std::int32_t openPlGroup = 0;
  const std::int32_t count = e.Model->EntCount;
  for (std::int32_t i = 0; i < count; ++i) {
    if (i % kPollEvery == 0 && Stopped(statusControl, i, count)) {
      out.Restart();
      return true;
    }
    WriteEntry(e, i, openPlGroup, o);
    out.AfterEntry();
  }
  return false;
}

// The entries in pieces, each written once, side by side, from a guess of its starting state:
// the state after the 1,000 entries before it, where nearly every attribute is set again. What a
// piece sums up to is that guess, the state after it and the fields its writing touched. The
// pieces are put in order by whichever thread makes the next one ready; there the guess is
// checked against the state the piece before ends in, in the fields touched, and a piece written
// from a wrong guess is written again from the right one. This thread makes the checks of each
// piece, in order, before it is put.
// Who touches what: Begin and End of every piece are set before the run and only read after.
// The rest of piece k belongs to the thread that works it until the work returns, then to the one
// that puts it; put(k) reads the After of piece k - 1, whose put has returned before it starts
// (RunCheckedInOrder). The sink, the text before the pass and the buffer are touched by the puts
// alone, one at a time, and by this thread only before and after the run; the checks touch only
// the status control, the Escape probe and stoppedAt and stoppedIn.
// True when Escape stopped the pass; e becomes the state after the last entry written, or at the
// check that stopped the pass.
bool WriteInPieces(TEmitter& e, const TOverrides& o, TStatusControl* statusControl, TPassOut& out,
                   std::int32_t threads, std::int32_t pieceEntries) {
  const std::int32_t count = e.Model->EntCount;
  std::vector<TPiece> pieces(static_cast<std::size_t>((count + pieceEntries - 1) / pieceEntries));
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    pieces[k].Begin = static_cast<std::int32_t>(k) * pieceEntries;
    pieces[k].End = std::min(count, pieces[k].Begin + pieceEntries);
  }
  const TPassState first{e, 0};
  const std::int32_t guessEntries = std::min(kGuessEntries, pieceEntries);
  std::int32_t stoppedAt = -1;
  std::size_t stoppedIn = 0;
  RunCheckedInOrder(
      // Two pieces beyond one per thread: one being put, one taken as soon as that one is.
      threads, static_cast<std::int32_t>(pieces.size()), threads + 2,
      [&](std::int32_t k) {
        TPiece& p = pieces[static_cast<std::size_t>(k)];
        p.Start = first;
        Follow(p.Start, std::max(0, p.Begin - guessEntries), p.Begin, o);
        out.WritePiece(p, o);
        p.Written = true;
      },
      [&](std::int32_t k) {
        const TPiece& p = pieces[static_cast<std::size_t>(k)];
        for (std::int32_t i = (p.Begin + kPollEvery - 1) / kPollEvery * kPollEvery; i < p.End;
             i += kPollEvery) {
          if (Stopped(statusControl, i, count)) {
            stoppedAt = i;
            stoppedIn = static_cast<std::size_t>(k);
            return false;
          }
        }
        return true;
      },
      [&](std::int32_t k) {
        TPiece& p = pieces[static_cast<std::size_t>(k)];
        const TPassState& before = k == 0 ? first : pieces[static_cast<std::size_t>(k) - 1].After;
        TPassState after = before;
        const bool again = !Resumes(p, after);
        p.Start = before;
        if (!again)
          p.After = std::move(after);
        out.PutPiece(p, o, again);
        p.Put = true;
      });
  if (stoppedAt < 0) {
    if (!pieces.empty())
      e = pieces.back().After.E;
    return false;
  }
  // The exact state at the check that stopped the pass, through the pieces before, from what each
  // sums up to where its start was right.
  TPassState at = first;
  for (std::size_t k = 0; k < stoppedIn; ++k)
    if (!Resumes(pieces[k], at))
      Follow(at, pieces[k].Begin, pieces[k].End, o);
  Follow(at, pieces[stoppedIn].Begin, stoppedAt, o);
  e = at.E;
  out.Restart();
  return true;
}

// The pass into the output buffer or, with a sink, into the sink as it goes.
void RunPass(TModel& m, const TOverrides& o, TStatusControl* statusControl, TTextSink* sink) {
  if (m.BzFlag)
    OutLine(m, "bz");
  const std::int32_t count = m.EntCount;
  const std::int32_t threads = count < kMinPieceEntries && FixedPieceEntries.load() == 0
                                   ? 1
                                   : ThreadCountFor(count, kEntriesPerThread);
  TModelEmitter model(m);
  TEmitter& e = model.E;
  TPassOut out(m, sink);
  if (threads > 1)
    WriteInPieces(e, o, statusControl, out, threads, PieceEntries(count, threads));
  else
    WriteInOrder(e, o, statusControl, out);
  if (statusControl != nullptr)
    statusControl->EndOfPhase();
  out.Bind(e);
  PutLayerGroup(e, m.InitLayerGroup);
  PutLayer(e, m.InitLayer);
  out.Flush();
  e.Out = &m.OutLines;
  e.Text = nullptr;
}

} // namespace

void SetPassPieceEntries(std::int32_t entries) {
  FixedPieceEntries.store(std::max(entries, 0), std::memory_order_relaxed);
}

void WriteAll(std::int32_t newLayerGroup, std::int32_t newLayer, std::int32_t newColor,
              std::int32_t newLineType, std::int32_t newLineWidth, std::int32_t newTextColor,
              std::int32_t newTextCc, std::int32_t newRgbColor, TStatusControl* statusControl) {
  RunPass(TUnitModel().Get(),
          {newLayerGroup, newLayer, newColor, newLineType, newLineWidth, newTextColor, newTextCc,
           newRgbColor},
          statusControl, nullptr);
}

void WriteAll(const TOverrides& overrides, TStatusControl* statusControl) {
  RunPass(TUnitModel().Get(), overrides, statusControl, nullptr);
}

void WriteAll(TModel& m, const TOverrides& overrides, TStatusControl* statusControl) {
  RunPass(m, overrides, statusControl, nullptr);
}

void WriteAllInto(TModel& m, TTextSink& sink, const TOverrides& overrides,
                  TStatusControl* statusControl) {
  RunPass(m, overrides, statusControl, &sink);
}

} // namespace JwwGaibu
