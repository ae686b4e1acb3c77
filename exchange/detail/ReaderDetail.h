// The reader's inner parts: tokenizer, command table and rules; for the library and its tests.
#pragma once

#include "Reader.h"
#include "Tokens.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace JwwGaibu {

// Splits a line into tokens; both the line and scratch (which receives token bytes when some
// of the line's bytes are dropped) must outlive the result.
TTokens Tokenize(std::string_view line, std::string& scratch);

// The row (1..46) of the command table that takes these tokens; 0 for an empty line.
std::int32_t DispatchRow(const TTokens& tk);

// Rows of the command table that take a line; DispatchRow gives the row after them for a line
// that none takes.
inline constexpr std::int32_t kRuleRows = 45;

// Splits line into tk like Tokenize, token bytes that differ from the line's going to out, which
// has room for line.size() bytes; true when they did. tk's tokens at and beyond tk.Count are
// empty before and after.
bool TokenizeInto(std::string_view line, char* out, TTokens& tk);

// The tokens whose reals the rule of a row reads (bit i for token i); 0 for the other rows.
std::uint32_t RowRealTokens(std::int32_t row);

// Applies the rule of a row (1..45) that DispatchRow gave for tk.
void ApplyRow(std::int32_t row, const TTokens& tk);

// Position of needle in hay, found character by character (never inside a double-byte
// character); npos when absent.
std::size_t FindSjis(std::string_view hay, std::string_view needle, std::size_t from = 0);

// Rules of the commands, one per row of the command table.
void RuleFileParam(const TTokens& tk);
void RuleHk(const TTokens& tk);
void RuleHs(const TTokens& tk);
void RuleHzs(const TTokens& tk);
void RuleHcw(const TTokens& tk);
void RuleHch(const TTokens& tk);
void RuleHcd(const TTokens& tk);
void RuleHcc(const TTokens& tk);
void RuleBz(const TTokens& tk);
void RuleHn(const TTokens& tk);
void RuleLgn(const TTokens& tk);
void RuleLyn(const TTokens& tk);
void RuleLg(const TTokens& tk);
void RuleLy(const TTokens& tk);
void RuleLc(const TTokens& tk);
void RuleLt(const TTokens& tk);
void RuleLw(const TTokens& tk);
void RuleFontName(const TTokens& tk);
void RuleCn(const TTokens& tk);
void RuleCc(const TTokens& tk);
void RuleZ(const TTokens& tk); // "z1".."z5"
void RulePn(const TTokens& tk);
void RulePl(const TTokens& tk);
void RuleMsg(const TTokens& tk);
void RuleHash(const TTokens& tk);
void RuleHp(const TTokens& tk);
void RuleHhp(const TTokens& tk);
void RuleCircle(const TTokens& tk);
void RuleArc(const TTokens& tk);
void RuleText(const TTokens& tk);
void RulePoint(const TTokens& tk);
void RuleMarker(const TTokens& tk);
void RuleBlock(const TTokens& tk);
void RuleSolid2(const TTokens& tk);
void RuleSolid3(const TTokens& tk);
void RuleSolid4(const TTokens& tk);
void RuleSc(const TTokens& tk);
void RuleSe(const TTokens& tk);
void RuleSo(const TTokens& tk);
void RuleSg(const TTokens& tk);
void RuleCoordLine(const TTokens& tk);

// The closing reset after every entity but a bare coordinate line: z flags, polyline and
// dimension modes off.
void EndEntity();

} // namespace JwwGaibu
