// Rules of the header commands: file parameter, scales, paper, text presets, numbered points.
#include "Model.h"
#include "MyFunc.h"
#include "read/ReadTarget.h"
#include "read/ReaderDetail.h"

#include <algorithm>

namespace JwwGaibu {

using MyFunc::StrToFloatSafe;
using MyFunc::StrToIntSafe;

namespace {

// Tokens first..first+n-1 as reals, all read before any is stored so an overflow stores none.
template <std::size_t N> void ReadReals(const TTokens& tk, std::int32_t first, double (&out)[N]) {
  double v[N];
  for (std::size_t i = 0; i < N; ++i)
    v[i] = StrToFloatSafe(tk[first + static_cast<std::int32_t>(i)]);
  std::copy(v, v + N, out);
}

// One field of presets 1..10 from tokens 1..10.
void ReadPresetReals(TModel& m, const TTokens& tk, double TJwwTextPreset::*field) {
  double v[10];
  ReadReals(tk, 1, v);
  for (std::int32_t k = 1; k <= 10; ++k)
    m.TextPresets[k].*field = v[k - 1];
}

void File(TModel& m, const TTokens& tk) {
  m.FileParam = tk[0].substr(5);
}

void Hk(TModel& m, const TTokens& tk) {
  m.HkValue = StrToFloatSafe(tk[1]);
}

void Hs(TModel& m, const TTokens& tk) {
  ReadReals(tk, 1, m.LayerGroupScales);
}

void Hzs(TModel& m, const TTokens& tk) {
  const double width = StrToFloatSafe(tk[1]);
  const double height = StrToFloatSafe(tk[2]);
  m.PaperWidth = width;
  m.PaperHeight = height;
}

void Hcw(TModel& m, const TTokens& tk) {
  ReadPresetReals(m, tk, &TJwwTextPreset::Width);
}
void Hch(TModel& m, const TTokens& tk) {
  ReadPresetReals(m, tk, &TJwwTextPreset::Height);
}
void Hcd(TModel& m, const TTokens& tk) {
  ReadPresetReals(m, tk, &TJwwTextPreset::Spacing);
}

void Hcc(TModel& m, const TTokens& tk) {
  for (std::int32_t k = 1; k <= 10; ++k)
    m.TextPresets[k].Color = StrToIntSafe(tk[k]);
}

void Bz(TModel& m, const TTokens&) {
  m.BzFlag = true;
}

void Hn(TModel& m, const TTokens& tk) {
  ReadReals(tk, 1, m.HnValues);
}

void Hp(TModel& m, const TTokens& tk) {
  const std::string_view t = tk[0];
  std::string_view number = t.substr(2);
  std::int32_t kind = 0;
  // A later suffix overrides an earlier one: the last of "-", "ln", "ci", "ch" found decides.
  constexpr std::string_view kSuffixes[] = {"-", "ln", "ci", "ch"};
  for (std::int32_t k = 1; k <= 4; ++k) {
    const std::size_t at = FindSjis(t, kSuffixes[k - 1], 2);
    if (at != std::string_view::npos) {
      number = t.substr(2, at - 2);
      kind = k;
    }
  }
  const std::int32_t n = StrToIntSafe(number);
  if (n < 1 || n > 99)
    return;
  const double x = StrToFloatSafe(tk[1]);
  const double y = StrToFloatSafe(tk[2]);
  TJwwHp& hp = m.HpPoints[static_cast<std::size_t>(n)];
  hp.Used = 1;
  hp.X = x;
  hp.Y = y;
  hp.HpKind = kind;
  ++m.HpCount;
}

} // namespace

JWWGAIBU_RULE_IN_TURN_AS(FileParam, File) // the model's own FileParam holds the name
JWWGAIBU_RULE_IN_TURN(Hk)
JWWGAIBU_RULE_IN_TURN(Hs)
JWWGAIBU_RULE_IN_TURN(Hzs)
JWWGAIBU_RULE_IN_TURN(Hcw)
JWWGAIBU_RULE_IN_TURN(Hch)
JWWGAIBU_RULE_IN_TURN(Hcd)
JWWGAIBU_RULE_IN_TURN(Hcc)
JWWGAIBU_RULE_IN_TURN(Bz)
JWWGAIBU_RULE_IN_TURN(Hn)
JWWGAIBU_RULE_IN_TURN(Hp)

} // namespace JwwGaibu
