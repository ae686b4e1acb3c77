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

// clang-format off
void RuleFileParam(const TTokens& tk) { File(TUnitModel().Get(), tk); }
void RuleHk(const TTokens& tk) { Hk(TUnitModel().Get(), tk); }
void RuleHs(const TTokens& tk) { Hs(TUnitModel().Get(), tk); }
void RuleHzs(const TTokens& tk) { Hzs(TUnitModel().Get(), tk); }
void RuleHcw(const TTokens& tk) { Hcw(TUnitModel().Get(), tk); }
void RuleHch(const TTokens& tk) { Hch(TUnitModel().Get(), tk); }
void RuleHcd(const TTokens& tk) { Hcd(TUnitModel().Get(), tk); }
void RuleHcc(const TTokens& tk) { Hcc(TUnitModel().Get(), tk); }
void RuleBz(const TTokens& tk) { Bz(TUnitModel().Get(), tk); }
void RuleHn(const TTokens& tk) { Hn(TUnitModel().Get(), tk); }
void RuleHp(const TTokens& tk) { Hp(TUnitModel().Get(), tk); }

std::span<const TRuleAhead> HeaderRules() {
  static constexpr TRuleAhead kRules[] = {
      {RuleFileParam, nullptr, File}, {RuleHk, nullptr, Hk},   {RuleHs, nullptr, Hs},
      {RuleHzs, nullptr, Hzs},             {RuleHcw, nullptr, Hcw}, {RuleHch, nullptr, Hch},
      {RuleHcd, nullptr, Hcd},             {RuleHcc, nullptr, Hcc}, {RuleBz, nullptr, Bz},
      {RuleHn, nullptr, Hn},               {RuleHp, nullptr, Hp}};
  return kRules;
}
// clang-format on

} // namespace JwwGaibu
