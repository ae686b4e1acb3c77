// Rules of the attribute commands: layers, colours, line type and width, text kind, font, z flags.
#include "Model.h"
#include "MyFunc.h"
#include "ReaderDetail.h"

#include <string>

namespace JwwGaibu {

using MyFunc::StrToFloatSafe;
using MyFunc::StrToIntSafe;

namespace {

// The first value seen of an attribute also becomes its initial value.
void TakeFirst(bool& fresh, std::int32_t& init, std::int32_t value) {
  if (fresh) {
    init = value;
    fresh = false;
  }
}

// Sixteen layers per group, so group 2, layer 10 gives 42. HeadHexDigit keeps both numbers in 0 to
// 15, which keeps the index in 0 to 255.
std::size_t LayerIndex() {
  return static_cast<std::size_t>(CurLayerGroup * 16 + CurLayer);
}

} // namespace

std::int32_t HeadAfterTwo(std::string_view t0) {
  return StrToIntSafe(t0.substr(2));
}

std::int32_t HeadHexDigit(std::string_view t) {
  // The digit is the third byte, so "lgA" gives 10; a token too short to have one, or a byte that
  // is no hex digit, gives 0.
  if (t.size() < 3)
    return 0;
  const char c = t[2];
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return 0;
}

void RuleLgn(const TTokens& tk) {
  LayerGroupNames[static_cast<std::size_t>(CurLayerGroup)] = tk[0].substr(3);
}

void RuleLyn(const TTokens& tk) {
  LayerNames[LayerIndex()] = tk[0].substr(3);
}

void RuleLg(const TTokens& tk) {
  const std::int32_t group = tk.Head(HeadHexDigit);
  TakeFirst(FreshLayerGroup, InitLayerGroup, group);
  CurLayerGroup = group;
  if (tk.Count >= 2)
    LayerGroupValues[static_cast<std::size_t>(group)] = tk.Int(1);
}

void RuleLy(const TTokens& tk) {
  // CurLayer has to be set before LayerIndex is called below, or the value would land on the layer
  // that was in force before.
  const std::int32_t layer = tk.Head(HeadHexDigit);
  TakeFirst(FreshLayer, InitLayer, layer);
  CurLayer = layer;
  if (tk.Count >= 2)
    LayerValues[LayerIndex()] = tk.Int(1);
}

void RuleLc(const TTokens& tk) {
  const std::int32_t color = tk.Head(HeadAfterTwo);
  TakeFirst(FreshLineColor, InitLineColor, color);
  CurLineColor = color;
  // Only colour 10 brings an RGB value in its second token. CurRgbColor outlasts later "lc" lines
  // of other colours, and the solids copy it.
  if (color == 10 && tk.Count >= 2)
    CurRgbColor = tk.Int(1);
}

void RuleLt(const TTokens& tk) {
  const std::int32_t type = tk.Head(HeadAfterTwo);
  TakeFirst(FreshLineType, InitLineType, type);
  CurLineType = type;
}

void RuleLw(const TTokens& tk) {
  const std::int32_t width = tk.Head(HeadAfterTwo);
  TakeFirst(FreshLineWidth, InitLineWidth, width);
  CurLineWidth = width;
}

void RuleFontName(const TTokens& tk) {
  const std::string_view name = tk[0].substr(3);
  // An empty InitFontName serves as the fresh flag here, so an empty name does not count as the
  // first one.
  if (InitFontName.empty())
    InitFontName = name;
  CurFontName = name;
}

void RuleCn(const TTokens& tk) {
  const std::int32_t kind = tk.Head(HeadAfterTwo);
  // Sizes come only with kind 0 and at least five tokens; otherwise the custom sizes stay as they
  // were. They are all converted before any is stored, so a conversion that throws changes
  // nothing.
  const bool custom = kind == 0 && tk.Count >= 5;
  double width = 0, height = 0, spacing = 0;
  std::int32_t color = 0;
  if (custom) {
    width = StrToFloatSafe(tk[1]);
    height = StrToFloatSafe(tk[2]);
    spacing = StrToFloatSafe(tk[3]);
    color = tk.Int(4);
  }
  if (FreshTextKind) {
    InitTextKind = kind;
    if (custom) {
      InitTextWidth = width;
      InitTextHeight = height;
      InitTextSpacing = spacing;
      InitTextColor = color;
    }
    FreshTextKind = false;
  }
  CurTextKind = kind;
  if (custom) {
    CurTextWidth = width;
    CurTextHeight = height;
    CurTextSpacing = spacing;
    CurTextColor = color;
  }
}

void RuleCc(const TTokens& tk) {
  const std::int32_t cc = StrToIntSafe(tk[0].substr(2, 1));
  // One digit is read, and a 9 falls back to 0.
  CurTextCc = cc >= 0 && cc <= 8 ? cc : 0;
}

void RuleZ(const TTokens& tk) {
  // "z1" sets bit 0 and "z3" bit 2, value 4. Flags of several lines add up until an entity or
  // coordinate line clears them.
  CurZFlags |= 1 << (tk[0][1] - '1');
}

void RulePn(const TTokens& tk) {
  CurPointColor = tk.Head(HeadAfterTwo);
}

void RuleHhp(const TTokens& tk) {
  const std::string_view t = tk[0];
  std::size_t end = t.size();
  // A suffix counts from the fifth byte on; each is looked up at its first occurrence only.
  constexpr std::string_view kSuffixes[] = {"ch", "ci", "ln"};
  for (const std::string_view suffix : kSuffixes) {
    const std::size_t at = FindSjis(t, suffix);
    // At least one byte of number must precede the suffix: "hhp12ln" finds "ln" at 5 and reads
    // "12". The first suffix in list order wins, unlike in RuleHp.
    if (at != std::string_view::npos && at >= 4) {
      end = at;
      break;
    }
  }
  CurHhpNo = StrToIntSafe(t.substr(3, end - 3));
}

} // namespace JwwGaibu
