// Rules of the attribute commands: layers, colours, line type and width, text kind, font, z flags.
#include "Model.h"
#include "MyFunc.h"
#include "read/ReadTarget.h"
#include "read/ReaderDetail.h"

#include <string>

namespace JwwGaibu {

using MyFunc::StrToFloatSafe;
using MyFunc::StrToIntSafe;

namespace {

// The first value seen of an attribute also becomes its initial value.
void TakeFirst(bool& fresh, std::int32_t& init, std::int32_t value) {
  // A flag of its own tells whether a value has come, since 0 is a valid first value; later calls
  // leave init alone.
  if (fresh) {
    init = value;
    fresh = false;
  }
}

} // namespace

// Reads the number after a two-byte command: "lc10" gives 10. The head must hold at least two
// bytes, or substr throws.
std::int32_t HeadAfterTwo(std::string_view t0) {
  return StrToIntSafe(t0.substr(2));
}

// Takes the third byte alone as a hex digit of either case: "lgA" and "lga" give 10. A missing or
// other byte gives 0, so the result stays within 0 to 15.
std::int32_t HeadHexDigit(std::string_view t) {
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

namespace {

// The rules are templates over M so that one body serves both the model itself and the records a
// worker fills for its chunk.
template <class M> void Lgn(M& m, const TTokens& tk) {
  SetLayerGroupName(m, tk[0].substr(3));
}

template <class M> void Lyn(M& m, const TTokens& tk) {
  SetLayerName(m, tk[0].substr(3));
}

template <class M> void Lg(M& m, const TTokens& tk) {
  const std::int32_t group = tk.Head(HeadHexDigit);
  TakeFirst(m.FreshLayerGroup, m.InitLayerGroup, group);
  m.CurLayerGroup = group;
  // Each current value assigned in these rules is paired with Wrote and its own flag; a new
  // attribute needs the same pair.
  Wrote(m, kStateLayerGroup);
  if (tk.Count >= 2)
    SetLayerGroupValue(m, group, tk.Int(1));
}

template <class M> void Ly(M& m, const TTokens& tk) {
  const std::int32_t layer = tk.Head(HeadHexDigit);
  TakeFirst(m.FreshLayer, m.InitLayer, layer);
  // The layer becomes current before SetLayerValue, which is given no layer number, unlike
  // SetLayerGroupValue.
  m.CurLayer = layer;
  Wrote(m, kStateLayer);
  if (tk.Count >= 2)
    SetLayerValue(m, tk.Int(1));
}

template <class M> void Lc(M& m, const TTokens& tk) {
  const std::int32_t color = tk.Head(HeadAfterTwo);
  TakeFirst(m.FreshLineColor, m.InitLineColor, color);
  m.CurLineColor = color;
  Wrote(m, kStateLineColor);
  // Only colour 10 takes an RGB value, from the second token; any other colour leaves the last RGB
  // value in place.
  if (color == 10 && tk.Count >= 2) {
    m.CurRgbColor = tk.Int(1);
    Wrote(m, kStateRgbColor);
  }
}

template <class M> void Lt(M& m, const TTokens& tk) {
  const std::int32_t type = tk.Head(HeadAfterTwo);
  TakeFirst(m.FreshLineType, m.InitLineType, type);
  m.CurLineType = type;
  Wrote(m, kStateLineType);
}

template <class M> void Lw(M& m, const TTokens& tk) {
  const std::int32_t width = tk.Head(HeadAfterTwo);
  TakeFirst(m.FreshLineWidth, m.InitLineWidth, width);
  m.CurLineWidth = width;
  Wrote(m, kStateLineWidth);
}

template <class M> void FontName(M& m, const TTokens& tk) {
  const std::string_view name = tk[0].substr(3);
  // An empty name counts as not yet set here, so after an empty first name the next one becomes
  // the initial font.
  if (m.InitFontName.empty())
    m.InitFontName = name;
  m.CurFontName = name;
  Wrote(m, kStateFont);
}

template <class M> void Cn(M& m, const TTokens& tk) {
  const std::int32_t kind = tk.Head(HeadAfterTwo);
  // Kind 0 brings its own sizes only with four more tokens: "cn0 3 4 0.5 2" sets width 3, height
  // 4, spacing 0.5 and colour 2, while a bare "cn0" keeps the sizes in force.
  const bool custom = kind == 0 && tk.Count >= 5;
  double width = 0, height = 0, spacing = 0;
  std::int32_t color = 0;
  // All numbers are converted before the model is touched, so one that overflows changes nothing.
  if (custom) {
    width = StrToFloatSafe(tk[1]);
    height = StrToFloatSafe(tk[2]);
    spacing = StrToFloatSafe(tk[3]);
    color = tk.Int(4);
  }
  if (m.FreshTextKind) {
    m.InitTextKind = kind;
    // The initial sizes are taken only if the very first text kind is a custom one; a custom kind
    // that comes later sets just the current sizes.
    if (custom)
      FirstCustomText(m, width, height, spacing, color);
    m.FreshTextKind = false;
  }
  m.CurTextKind = kind;
  Wrote(m, kStateTextKind);
  if (custom) {
    m.CurTextWidth = width;
    m.CurTextHeight = height;
    m.CurTextSpacing = spacing;
    m.CurTextColor = color;
    Wrote(m, kStateTextCustom);
  }
}

template <class M> void Cc(M& m, const TTokens& tk) {
  // One digit counts: "cc12" gives 1, and "cc9" falls outside 0 to 8 and gives 0.
  const std::int32_t cc = StrToIntSafe(tk[0].substr(2, 1));
  m.CurTextCc = cc >= 0 && cc <= 8 ? cc : 0;
  Wrote(m, kStateTextCc);
}

// A z flag adds to those in force, so it leaves them as known as they were.
template <class M> void Z(M& m, const TTokens& tk) {
  // The digit picks the bit, '1' being bit 0: "z1" followed by "z3" leaves 1 | 4 = 5. A byte below
  // '1' would make the shift count negative, so the rule must not be given one.
  m.CurZFlags |= 1 << (tk[0][1] - '1');
}

template <class M> void Pn(M& m, const TTokens& tk) {
  m.CurPointColor = tk.Head(HeadAfterTwo);
  Wrote(m, kStatePointColor);
}

template <class M> void Hhp(M& m, const TTokens& tk) {
  const std::string_view t = tk[0];
  std::size_t end = t.size();
  // A suffix counts from the fifth byte on; each is looked up at its first occurrence only.
  constexpr std::string_view kSuffixes[] = {"ch", "ci", "ln"};
  // The order of the table decides, not the order in the text. In "hhp12ci" the suffix "ci" is
  // found at 5, so bytes 3 and 4 give 12; without a suffix the number runs to the end.
  for (const std::string_view suffix : kSuffixes) {
    const std::size_t at = FindSjis(t, suffix);
    if (at != std::string_view::npos && at >= 4) {
      end = at;
      break;
    }
  }
  m.CurHhpNo = StrToIntSafe(t.substr(3, end - 3));
  Wrote(m, kStateHhpNo);
}

} // namespace

// These rules may run before their chunk's turn, unlike the header rules, which take the model
// itself and wait.
JWWGAIBU_RULE_AHEAD(Lgn)
JWWGAIBU_RULE_AHEAD(Lyn)
JWWGAIBU_RULE_AHEAD(Lg)
JWWGAIBU_RULE_AHEAD(Ly)
JWWGAIBU_RULE_AHEAD(Lc)
JWWGAIBU_RULE_AHEAD(Lt)
JWWGAIBU_RULE_AHEAD(Lw)
JWWGAIBU_RULE_AHEAD(FontName)
JWWGAIBU_RULE_AHEAD(Cn)
JWWGAIBU_RULE_AHEAD(Cc)
JWWGAIBU_RULE_AHEAD(Z)
JWWGAIBU_RULE_AHEAD(Pn)
JWWGAIBU_RULE_AHEAD(Hhp)

} // namespace JwwGaibu
