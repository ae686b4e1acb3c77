// Rules of the header commands: file parameter, scales, paper, text presets, numbered points.
#include "Model.h"
#include "MyFunc.h"
#include "ReaderDetail.h"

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
void ReadPresetReals(const TTokens& tk, double TJwwTextPreset::*field) {
  double v[10];
  ReadReals(tk, 1, v);
  for (std::int32_t k = 1; k <= 10; ++k)
    TextPresets[k].*field = v[k - 1];
}

} // namespace

void RuleFileParam(const TTokens& tk) {
  FileParam = tk[0].substr(5);
}

void RuleHk(const TTokens& tk) {
  HkValue = StrToFloatSafe(tk[1]);
}

void RuleHs(const TTokens& tk) {
  ReadReals(tk, 1, LayerGroupScales);
}

void RuleHzs(const TTokens& tk) {
  const double width = StrToFloatSafe(tk[1]);
  const double height = StrToFloatSafe(tk[2]);
  PaperWidth = width;
  PaperHeight = height;
}

void RuleHcw(const TTokens& tk) {
  ReadPresetReals(tk, &TJwwTextPreset::Width);
}
void RuleHch(const TTokens& tk) {
  ReadPresetReals(tk, &TJwwTextPreset::Height);
}
void RuleHcd(const TTokens& tk) {
  ReadPresetReals(tk, &TJwwTextPreset::Spacing);
}

void RuleHcc(const TTokens& tk) {
  for (std::int32_t k = 1; k <= 10; ++k)
    TextPresets[k].Color = StrToIntSafe(tk[k]);
}

void RuleBz(const TTokens&) {
  BzFlag = true;
}

void RuleHn(const TTokens& tk) {
  ReadReals(tk, 1, HnValues);
}

void RuleHp(const TTokens& tk) {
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
  TJwwHp& hp = HpPoints[static_cast<std::size_t>(n)];
  hp.Used = 1;
  hp.X = x;
  hp.Y = y;
  hp.HpKind = kind;
  ++HpCount;
}

} // namespace JwwGaibu
