/*
 * Writes attribute commands to the exchange file only when they differ from what the output
 * already has in force. Each attribute has a current value and a fresh flag in the emitter; a
 * fresh attribute is written even if its value is the same. The functions first bring a value into
 * range or map it, then compare, write the line and store the new state, so the order of calls
 * decides which lines appear. The overloads without an emitter do the same on the model's own
 * state, which ModelEmitter copies out and KeepEmitter copies back.
 */
#include "EmitLine.h"
#include "Emitter.h"
#include "Model.h"
#include "Writer.h"

namespace JwwGaibu {

namespace {

// The write-if-changed rule: true (and the value taken) when fresh or different.
bool TakeIfChanged(std::int32_t value, std::int32_t& cur, bool& fresh) {
  // With cur 3 and not fresh, 3 gives false and 5 gives true and becomes cur. A fresh 3 gives true
  // once, as the flag is cleared below.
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
  // Unsigned addition wraps by definition, where signed overflow would be undefined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + k);
}

} // namespace

// 0 and below take the drawing's initial colour, 1 to 9 stay, and higher numbers move up by 91: 10
// becomes 101.
std::int32_t MapLineColor(std::int32_t n) {
  if (n <= 0)
    return InitLineColor;
  return n <= 9 ? n : AddWrapping(n, 91);
}

// Leaves 10 free and splits the higher numbers in two ranges: 10 becomes 11, 18 becomes 19, and 19
// jumps to 31.
std::int32_t MapLineType(std::int32_t n) {
  if (n <= 0)
    return InitLineType;
  if (n <= 9)
    return n;
  return n <= 18 ? n + 1 : AddWrapping(n, 12);
}

void PutLayerGroup(TEmitter& e, std::int32_t value) {
  // Marked before the early return, so a call that writes nothing still reports the fields it
  // depends on. The other functions with state do the same; a field newly used by one of them
  // belongs in its list.
  e.Touched |= TouchBits<&TEmitter::LayerGroup, &TEmitter::FreshLayerGroup, &TEmitter::FreshLayer>;
  if (!TakeIfChanged(value, e.LayerGroup, e.FreshLayerGroup))
    return;
  OutHexAttr(e, "lg", value);
  // A new group makes the layer fresh, so the next PutLayer writes "ly" even for an unchanged
  // number.
  e.FreshLayer = true;
}

void PutLayer(TEmitter& e, std::int32_t value) {
  e.Touched |= TouchBits<&TEmitter::Layer, &TEmitter::FreshLayer>;
  if (TakeIfChanged(value, e.Layer, e.FreshLayer))
    OutHexAttr(e, "ly", value);
}

void PutLineColor(TEmitter& e, std::int32_t colour, std::int32_t mode) {
  e.Touched |= TouchBits<&TEmitter::LineColor, &TEmitter::FreshLineColor, &TEmitter::FreshRgbColor>;
  // The mapping comes before the comparison because the state holds numbers as they are written.
  if (mode == 1)
    colour = MapLineColor(colour);
  if (!TakeIfChanged(colour, e.LineColor, e.FreshLineColor))
    return;
  OutIntAttr(e, "lc", colour);
  e.FreshRgbColor = false;
}

void PutLineType(TEmitter& e, std::int32_t lineType, std::int32_t mode) {
  e.Touched |= TouchBits<&TEmitter::LineType, &TEmitter::FreshLineType>;
  if (mode == 1)
    lineType = MapLineType(lineType);
  if (TakeIfChanged(lineType, e.LineType, e.FreshLineType))
    OutIntAttr(e, "lt", lineType);
}

void PutLineWidth(TEmitter& e, std::int32_t width) {
  e.Touched |= TouchBits<&TEmitter::LineWidth, &TEmitter::FreshLineWidth>;
  // -1 asks for the initial width and has to be caught before the range test, which would turn it
  // into 0. The initial width then passes through that test too.
  if (width == -1)
    width = InitLineWidth;
  if (width < 0 || width > 30000)
    width = 0;
  if (TakeIfChanged(width, e.LineWidth, e.FreshLineWidth))
    OutIntAttr(e, "lw", width);
}

void PutTextKind(TEmitter& e, std::int32_t kind, std::int32_t colour, std::int32_t mode,
                 double width, double height, double spacing) {
  e.Touched |= TouchBits<&TEmitter::TextKind, &TEmitter::FreshTextKind, &TEmitter::TextWidth,
                         &TEmitter::TextHeight, &TEmitter::TextSpacing, &TEmitter::TextColor>;
  if (mode == 1)
    colour = MapLineColor(colour);
  // An unknown kind falls back to the initial one. If that is 0, its sizes and colour replace the
  // arguments as well; the colour is taken after the mapping above and so goes out unmapped.
  if (kind < 0 || kind > 10) {
    kind = InitTextKind;
    if (kind == 0) {
      width = InitTextWidth;
      height = InitTextHeight;
      spacing = InitTextSpacing;
      colour = InitTextColor;
    }
  }
  // Sizes and colour count for kind 0 alone; a preset from 1 to 10 is compared by its number.
  const bool sizeChanged = kind == 0 && (width != e.TextWidth || height != e.TextHeight ||
                                         spacing != e.TextSpacing || colour != e.TextColor);
  if (!e.FreshTextKind && kind == e.TextKind && !sizeChanged)
    return;
  if (kind == 0) {
    // The colour can go through Real like the sizes because a double holds every 32-bit integer
    // exactly.
    TEmitLine("cn0")
        .Real(width)
        .Real(height)
        .Real(spacing)
        .Real(static_cast<double>(colour))
        .Out(e);
    e.TextWidth = width;
    e.TextHeight = height;
    e.TextSpacing = spacing;
    e.TextColor = colour;
  } else {
    OutIntAttr(e, "cn", kind);
  }
  e.TextKind = kind;
  e.FreshTextKind = false;
}

void PutTextCc(TEmitter& e, std::int32_t cc) {
  e.Touched |= TouchBits<&TEmitter::TextCc, &TEmitter::FreshTextCc>;
  if (cc < 0 || cc > 8)
    cc = 0;
  if (TakeIfChanged(cc, e.TextCc, e.FreshTextCc))
    OutIntAttr(e, "cc", cc);
}

void PutFontName(TEmitter& e, std::string_view name) {
  e.Touched |= TouchBits<&TEmitter::FontName, &TEmitter::FreshFontName>;
  // Replaced before the comparison, so an empty name after the initial font writes nothing new.
  if (name.empty() || name == "<>")
    name = InitFontName;
  if (!e.FreshFontName && name == e.FontName)
    return;
  // The state below is stored even when no line is built, so following the state gives the same
  // later decisions as writing.
  if (e.Writes()) {
    TEmitLine line("cn\"$");
    line.Raw(name).Out(e);
    // A line ending in a quote takes the next buffered line onto it in the file: give it an
    // empty one, so the name keeps its quote and the next command keeps its own line.
    if (line.View().substr(0, kMaxOutLineBytes).ends_with('"'))
      e.Line({});
  }
  e.FontName = name;
  e.FreshFontName = false;
}

void PutPointColor(TEmitter& e, std::int32_t colour, std::int32_t mode) {
  e.Touched |= TouchBits<&TEmitter::PointColor, &TEmitter::FreshPointColor>;
  if (mode == 1)
    colour = MapLineColor(colour);
  if (TakeIfChanged(colour, e.PointColor, e.FreshPointColor))
    OutIntAttr(e, "pn", colour);
}

void PutRgbColor(TEmitter& e, std::int32_t rgb) {
  e.Touched |= TouchBits<&TEmitter::RgbColor, &TEmitter::FreshRgbColor, &TEmitter::LineColor,
                         &TEmitter::FreshLineColor>;
  if (rgb < 0 || rgb > 0xFFFFFF)
    rgb = 0;
  // Skipped only if colour 10 is in force with this very RGB value. After another line colour the
  // same RGB value has to be written again.
  if (!e.FreshLineColor && e.LineColor == 10 && !e.FreshRgbColor && rgb == e.RgbColor)
    return;
  TEmitLine("lc10").Int(rgb).Out(e);
  e.RgbColor = rgb;
  e.FreshRgbColor = false;
  // "lc10" also sets the line colour, so the state records 10 and a later PutLineColor with
  // another number is written.
  e.LineColor = 10;
  e.FreshLineColor = false;
}

// Keeps no state: the lines are written again on each call. Bit 16 suppresses the line of bit 8,
// so 24 gives "z5" alone while 9 gives "z1" and "z4".
void PutZFlags(TEmitter& e, std::int32_t flags) {
  if (flags & 1)
    e.Line("z1");
  if (flags & 2)
    e.Line("z2");
  if (flags & 4)
    e.Line("z3");
  if ((flags & 8) && !(flags & 16))
    e.Line("z4");
  if (flags & 16)
    e.Line("z5");
}

// Starts from a copy of the model's state; lines go to the shared OutLines, while changed state
// stays in the copy until it is kept.
TEmitter ModelEmitter() {
  TEmitter e;
  ForEachStateField([&](auto field, const auto& variable) { e.*field = variable; });
  e.Out = &OutLines;
  return e;
}

// Uses the same field list as ModelEmitter, so a field added to that list travels both ways.
// OutCount is taken anew from the buffer because lines may have been added meanwhile.
void KeepEmitter(const TEmitter& e) {
  ForEachStateField([&](auto field, auto& variable) { variable = e.*field; });
  OutCount = OutLines.Count();
}

// The temporary lives to the end of the full expression, so the reference from Get stays valid
// throughout the call. The overloads below rely on this too.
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
