/*
 * Turns drawing attributes (layer, colour, line type, width, text settings) into short command
 * lines, leaving out those that would repeat what is already in force. Except for PutZFlags, which
 * keeps no state, each put on an emitter first marks in Touched the state fields it may read or
 * change. It then brings the value into range, compares it with the Cur field and its Fresh flag,
 * and writes and records it if needed. ModelEmitter copies a model's state into an emitter that
 * adds to that model's lines, and KeepEmitter hands the state back afterwards. The overloads
 * without an emitter forward to the one TModelEmitter gives.
 */
#include "Model.h"
#include "Writer.h"
#include "write/EmitLine.h"
#include "write/Emitter.h"

namespace JwwGaibu {

namespace {

// The write-if-changed rule: true (and the value taken) when fresh or different.
bool TakeIfChanged(std::int32_t value, std::int32_t& cur, bool& fresh) {
  if (!fresh && value == cur)
    return false;
  cur = value;
  fresh = false;
  return true;
}

// Both build no line while only the state is followed.
void OutHexAttr(TEmitter& e, std::string_view word, std::int32_t value) {
  if (!e.Writes())
    return;
  TEmitLine(word).Raw(MyFunc::FormatHex(value, 1)).Out(e);
}

void OutIntAttr(TEmitter& e, std::string_view word, std::int32_t value) {
  if (!e.Writes())
    return;
  TEmitLine(word).RawInt(value).Out(e);
}

// Wraps rather than overflows for numbers near the top of the range.
std::int32_t AddWrapping(std::int32_t n, std::uint32_t k) {
  // The sum is formed unsigned because signed overflow is undefined behaviour.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + k);
}

// The colour and line type maps, with the initial value for 0 and below.
std::int32_t MapLineColor(std::int32_t init, std::int32_t n) {
  if (n <= 0)
    return init;
  // 9 stays 9 and 10 becomes 101, so no n from 1 up maps to 10, the number PutRgbColor records for
  // its own colours.
  return n <= 9 ? n : AddWrapping(n, 91);
}

std::int32_t MapLineType(std::int32_t init, std::int32_t n) {
  if (n <= 0)
    return init;
  if (n <= 9)
    return n;
  // 10 becomes 11, 18 becomes 19 and 19 jumps to 31; 10 itself is never the result for an n from 1
  // up.
  return n <= 18 ? n + 1 : AddWrapping(n, 12);
}

} // namespace

std::int32_t MapLineColor(std::int32_t n) {
  return MapLineColor(InitLineColor, n);
}

std::int32_t MapLineType(std::int32_t n) {
  return MapLineType(InitLineType, n);
}

void PutLayerGroup(TEmitter& e, std::int32_t value) {
  e.Touched |= TouchBits<&TState::CurLayerGroup, &TState::FreshLayerGroup, &TState::FreshLayer>;
  if (!TakeIfChanged(value, e.CurLayerGroup, e.FreshLayerGroup))
    return;
  OutHexAttr(e, "lg", value);
  // A layer number counts within its group, so the next PutLayer must write even an unchanged
  // number: layer 3, a new group, then layer 3 again gives two ly lines.
  e.FreshLayer = true;
}

void PutLayer(TEmitter& e, std::int32_t value) {
  e.Touched |= TouchBits<&TState::CurLayer, &TState::FreshLayer>;
  if (TakeIfChanged(value, e.CurLayer, e.FreshLayer))
    OutHexAttr(e, "ly", value);
}

void PutLineColor(TEmitter& e, std::int32_t colour, std::int32_t mode) {
  e.Touched |= TouchBits<&TState::CurLineColor, &TState::FreshLineColor, &TState::FreshRgbColor>;
  if (mode == 1)
    colour = MapLineColor(e.InitLineColor, colour);
  if (!TakeIfChanged(colour, e.CurLineColor, e.FreshLineColor))
    return;
  OutIntAttr(e, "lc", colour);
  // After a colour other than 10, PutRgbColor still writes although this flag is clear, because it
  // also wants CurLineColor to be 10.
  e.FreshRgbColor = false;
}

void PutLineType(TEmitter& e, std::int32_t lineType, std::int32_t mode) {
  e.Touched |= TouchBits<&TState::CurLineType, &TState::FreshLineType>;
  if (mode == 1)
    lineType = MapLineType(e.InitLineType, lineType);
  if (TakeIfChanged(lineType, e.CurLineType, e.FreshLineType))
    OutIntAttr(e, "lt", lineType);
}

void PutLineWidth(TEmitter& e, std::int32_t width) {
  e.Touched |= TouchBits<&TState::CurLineWidth, &TState::FreshLineWidth>;
  // Replaced before the range check, so an initial width outside 0 to 30000 ends as 0 too, just as
  // 30001 does.
  if (width == -1)
    width = e.InitLineWidth;
  if (width < 0 || width > 30000)
    width = 0;
  if (TakeIfChanged(width, e.CurLineWidth, e.FreshLineWidth))
    OutIntAttr(e, "lw", width);
}

void PutTextKind(TEmitter& e, std::int32_t kind, std::int32_t colour, std::int32_t mode,
                 double width, double height, double spacing) {
  e.Touched |= TouchBits<&TState::CurTextKind, &TState::FreshTextKind, &TState::CurTextWidth,
                         &TState::CurTextHeight, &TState::CurTextSpacing, &TState::CurTextColor>;
  if (mode == 1)
    colour = MapLineColor(e.InitLineColor, colour);
  // An out of range kind falls back to the initial one. Only when that is 0 do the initial sizes
  // and colour replace the arguments, and that colour is used as it is, without MapLineColor.
  if (kind < 0 || kind > 10) {
    kind = e.InitTextKind;
    if (kind == 0) {
      width = e.InitTextWidth;
      height = e.InitTextHeight;
      spacing = e.InitTextSpacing;
      colour = e.InitTextColor;
    }
  }
  // Sizes and colour count only for kind 0, since the line for kinds 1 to 10 carries nothing but
  // the number.
  const bool sizeChanged = kind == 0 && (width != e.CurTextWidth || height != e.CurTextHeight ||
                                         spacing != e.CurTextSpacing || colour != e.CurTextColor);
  if (!e.FreshTextKind && kind == e.CurTextKind && !sizeChanged)
    return;
  if (kind == 0) {
    TEmitLine("cn0")
        .Real(width)
        .Real(height)
        .Real(spacing)
        .Real(static_cast<double>(colour))
        .Out(e);
    // Kept for kind 0 only. Going from 0 to 3 and back with equal sizes still writes cn0 again,
    // because CurTextKind is then 3.
    e.CurTextWidth = width;
    e.CurTextHeight = height;
    e.CurTextSpacing = spacing;
    e.CurTextColor = colour;
  } else {
    OutIntAttr(e, "cn", kind);
  }
  e.CurTextKind = kind;
  e.FreshTextKind = false;
}

void PutTextCc(TEmitter& e, std::int32_t cc) {
  e.Touched |= TouchBits<&TState::CurTextCc, &TState::FreshTextCc>;
  if (cc < 0 || cc > 8)
    cc = 0;
  if (TakeIfChanged(cc, e.CurTextCc, e.FreshTextCc))
    OutIntAttr(e, "cc", cc);
}

void PutFontName(TEmitter& e, std::string_view name) {
  e.Touched |= TouchBits<&TState::CurFontName, &TState::FreshFontName>;
  if (name.empty() || name == "<>")
    name = e.InitFontName;
  if (!e.FreshFontName && name == e.CurFontName)
    return;
  if (e.Writes()) {
    TEmitLine line("cn\"$");
    line.Raw(name).Out(e);
    // A line ending in a quote takes the next buffered line onto it in the file: give it an
    // empty one, so the name keeps its quote and the next command keeps its own line.
    if (line.View().substr(0, kMaxOutLineBytes).ends_with('"'))
      e.Line({});
  }
  // Recorded even when no line is written, so the state stays right while it is only followed.
  e.CurFontName = name;
  e.FreshFontName = false;
}

void PutPointColor(TEmitter& e, std::int32_t colour, std::int32_t mode) {
  e.Touched |= TouchBits<&TState::CurPointColor, &TState::FreshPointColor>;
  if (mode == 1)
    colour = MapLineColor(e.InitLineColor, colour);
  if (TakeIfChanged(colour, e.CurPointColor, e.FreshPointColor))
    OutIntAttr(e, "pn", colour);
}

void PutRgbColor(TEmitter& e, std::int32_t rgb) {
  e.Touched |= TouchBits<&TState::CurRgbColor, &TState::FreshRgbColor, &TState::CurLineColor,
                         &TState::FreshLineColor>;
  if (rgb < 0 || rgb > 0xFFFFFF)
    rgb = 0;
  // All four conditions are needed: after rgb 255 and then line colour 3, the same 255 must be
  // written again, as CurLineColor is now 3.
  if (!e.FreshLineColor && e.CurLineColor == 10 && !e.FreshRgbColor && rgb == e.CurRgbColor)
    return;
  TEmitLine("lc10").Int(rgb).Out(e);
  e.CurRgbColor = rgb;
  e.FreshRgbColor = false;
  // Sharing CurLineColor with PutLineColor makes a following plain colour, say 3, count as a
  // change.
  e.CurLineColor = 10;
  e.FreshLineColor = false;
}

void PutZFlags(TEmitter& e, std::int32_t flags) {
  if (flags & 1)
    e.Line("z1");
  if (flags & 2)
    e.Line("z2");
  if (flags & 4)
    e.Line("z3");
  // Bit 16 overrides bit 8: flags 24 give z5 alone, while 9 gives z1 and z4.
  if ((flags & 8) && !(flags & 16))
    e.Line("z4");
  if (flags & 16)
    e.Line("z5");
}

// The emitter borrows m, so m must outlive it. Lines go straight into m.OutLines, but state
// changes stay in the emitter's copy until KeepEmitter.
TEmitter ModelEmitter(TModel& m) {
  TEmitter e;
  static_cast<TState&>(e) = m;
  e.Model = &m;
  e.Out = &m.OutLines;
  return e;
}

TEmitter ModelEmitter() {
  return ModelEmitter(TUnitModel().Get());
}

void KeepEmitter(TModel& m, const TEmitter& e) {
  TakeWriterState(m, e);
  // Counted from the model's own lines, which the emitter has been adding to directly.
  m.OutCount = m.OutLines.Count();
}

void KeepEmitter(const TEmitter& e) {
  KeepEmitter(TUnitModel().Get(), e);
}

// Here and in the overloads below, the temporary TModelEmitter lives until the statement ends, and
// so through the whole put.
void PutLayerGroup(std::int32_t value) {
  PutLayerGroup(TModelEmitter().Get(), value);
}
void PutLayer(std::int32_t value) {
  PutLayer(TModelEmitter().Get(), value);
}
void PutLineColor(std::int32_t colour, std::int32_t mode) {
  PutLineColor(TModelEmitter().Get(), colour, mode);
}
void PutLineType(std::int32_t lineType, std::int32_t mode) {
  PutLineType(TModelEmitter().Get(), lineType, mode);
}
void PutLineWidth(std::int32_t width) {
  PutLineWidth(TModelEmitter().Get(), width);
}
void PutTextKind(std::int32_t kind, std::int32_t colour, std::int32_t mode, double width,
                 double height, double spacing) {
  PutTextKind(TModelEmitter().Get(), kind, colour, mode, width, height, spacing);
}
void PutTextCc(std::int32_t cc) {
  PutTextCc(TModelEmitter().Get(), cc);
}
void PutFontName(std::string_view name) {
  PutFontName(TModelEmitter().Get(), name);
}
void PutPointColor(std::int32_t colour, std::int32_t mode) {
  PutPointColor(TModelEmitter().Get(), colour, mode);
}
void PutRgbColor(std::int32_t rgb) {
  PutRgbColor(TModelEmitter().Get(), rgb);
}
void PutZFlags(std::int32_t flags) {
  PutZFlags(TModelEmitter().Get(), flags);
}

} // namespace JwwGaibu
