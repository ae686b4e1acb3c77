#include "EmitLine.h"
#include "Model.h"
#include "Writer.h"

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

void OutHexAttr(std::string_view word, std::int32_t value) {
  TEmitLine(word).Raw(MyFunc::FormatHex(value, 1)).Out();
}

void OutIntAttr(std::string_view word, std::int32_t value) {
  TEmitLine(word).RawInt(value).Out();
}

// Wraps rather than overflows for numbers near the top of the range.
std::int32_t AddWrapping(std::int32_t n, std::uint32_t k) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + k);
}

} // namespace

std::int32_t MapLineColor(std::int32_t n) {
  if (n <= 0)
    return InitLineColor;
  return n <= 9 ? n : AddWrapping(n, 91);
}

std::int32_t MapLineType(std::int32_t n) {
  if (n <= 0)
    return InitLineType;
  if (n <= 9)
    return n;
  return n <= 18 ? n + 1 : AddWrapping(n, 12);
}

void PutLayerGroup(std::int32_t value) {
  if (!TakeIfChanged(value, CurLayerGroup, FreshLayerGroup))
    return;
  OutHexAttr("lg", value);
  FreshLayer = true;
}

void PutLayer(std::int32_t value) {
  if (TakeIfChanged(value, CurLayer, FreshLayer))
    OutHexAttr("ly", value);
}

void PutLineColor(std::int32_t colour, std::int32_t mode) {
  if (mode == 1)
    colour = MapLineColor(colour);
  if (!TakeIfChanged(colour, CurLineColor, FreshLineColor))
    return;
  OutIntAttr("lc", colour);
  FreshRgbColor = false;
}

void PutLineType(std::int32_t lineType, std::int32_t mode) {
  if (mode == 1)
    lineType = MapLineType(lineType);
  if (TakeIfChanged(lineType, CurLineType, FreshLineType))
    OutIntAttr("lt", lineType);
}

void PutLineWidth(std::int32_t width) {
  if (width == -1)
    width = InitLineWidth;
  if (width < 0 || width > 30000)
    width = 0;
  if (TakeIfChanged(width, CurLineWidth, FreshLineWidth))
    OutIntAttr("lw", width);
}

void PutTextKind(std::int32_t kind, std::int32_t colour, std::int32_t mode, double width,
                 double height, double spacing) {
  if (mode == 1)
    colour = MapLineColor(colour);
  if (kind < 0 || kind > 10) {
    kind = InitTextKind;
    if (kind == 0) {
      width = InitTextWidth;
      height = InitTextHeight;
      spacing = InitTextSpacing;
      colour = InitTextColor;
    }
  }
  const bool sizeChanged = kind == 0 && (width != CurTextWidth || height != CurTextHeight ||
                                         spacing != CurTextSpacing || colour != CurTextColor);
  if (!FreshTextKind && kind == CurTextKind && !sizeChanged)
    return;
  if (kind == 0) {
    TEmitLine("cn0").Real(width).Real(height).Real(spacing).Real(static_cast<double>(colour)).Out();
    CurTextWidth = width;
    CurTextHeight = height;
    CurTextSpacing = spacing;
    CurTextColor = colour;
  } else {
    OutIntAttr("cn", kind);
  }
  CurTextKind = kind;
  FreshTextKind = false;
}

void PutTextCc(std::int32_t cc) {
  if (cc < 0 || cc > 8)
    cc = 0;
  if (TakeIfChanged(cc, CurTextCc, FreshTextCc))
    OutIntAttr("cc", cc);
}

void PutFontName(std::string_view name) {
  if (name.empty() || name == "<>")
    name = InitFontName;
  if (!FreshFontName && name == CurFontName)
    return;
  TEmitLine("cn\"$").Raw(name).Out();
  // A line ending in a quote takes the next buffered line onto it in the file: give it an empty
  // one, so the name keeps its quote and the next command keeps its own line.
  if (OutLines.Last().ends_with('"'))
    OutLine({});
  CurFontName = name;
  FreshFontName = false;
}

void PutPointColor(std::int32_t colour, std::int32_t mode) {
  if (mode == 1)
    colour = MapLineColor(colour);
  if (TakeIfChanged(colour, CurPointColor, FreshPointColor))
    OutIntAttr("pn", colour);
}

void PutRgbColor(std::int32_t rgb) {
  if (rgb < 0 || rgb > 0xFFFFFF)
    rgb = 0;
  if (!FreshLineColor && CurLineColor == 10 && !FreshRgbColor && rgb == CurRgbColor)
    return;
  TEmitLine("lc10").Int(rgb).Out();
  CurRgbColor = rgb;
  FreshRgbColor = false;
  CurLineColor = 10;
  FreshLineColor = false;
}

void PutZFlags(std::int32_t flags) {
  if (flags & 1)
    OutLine("z1");
  if (flags & 2)
    OutLine("z2");
  if (flags & 4)
    OutLine("z3");
  if ((flags & 8) && !(flags & 16))
    OutLine("z4");
  if (flags & 16)
    OutLine("z5");
}

} // namespace JwwGaibu
