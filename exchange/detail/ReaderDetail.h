// The reader's inner parts: tokenizer, command table and rules; for the library and its tests.
#pragma once

#include "Reader.h"
#include "Tokens.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace JwwGaibu {

struct TModel;

// ParseLine into the given model; false for a line it leaves unread (LeftUnread).
bool ParseLine(TModel& m, std::string_view line);

// Splits a line into tokens; both the line and scratch (which receives token bytes when some
// of the line's bytes are dropped) must outlive the result.
TTokens Tokenize(std::string_view line, std::string& scratch);

// What a row of the command table does with the tokens it takes.
using TRule = void (*)(const TTokens&);

// How a row tests token 0: equal to, beginning with or containing its literal, a text command
// ("c" and one of "hvsropktz2"), or anything.
enum class TMatch : std::uint8_t { Equals, Begins, Contains, TextCommand, Any };

// One row of the command table.
struct TRow {
  TMatch Match;
  std::string_view Lit;
  std::int32_t Tokens; // the token count the row asks for
  bool Exactly;        // exactly Tokens, else Tokens or more
  TRule Rule;
};

// The command table, in the order its rows are tried.
std::span<const TRow> CommandRows();

// True when the row takes these tokens: its test on token 0 and its token count.
bool RowTakes(const TRow& row, const TTokens& tk);

// The row (1..46) of the command table that takes these tokens, found through an index by
// token 0's first byte; 0 for an empty line, 46 when no row does.
std::int32_t DispatchRow(const TTokens& tk);

// Rows of the command table that take a line; DispatchRow gives the row after them for a line
// that none takes.
inline constexpr std::int32_t kRuleRows = 45;

// True when DispatchRow gave row for a line that no row takes and that is not the "hd" or "hq"
// head: a line the reader does not understand. Empty lines are row 0 and never unread.
bool LeftUnread(std::int32_t row, const TTokens& tk);

// Splits line into tk like Tokenize, token bytes that differ from the line's going to out, which
// has room for line.size() bytes; true when they did. tk's tokens at and beyond tk.Count are
// empty before and after.
bool TokenizeInto(std::string_view line, char* out, TTokens& tk);

// The numbers rules read from token 0: the rest after a two-letter command as an integer, its
// third byte as one hexadecimal digit (0 when none), a text command's TextType.
std::int32_t HeadAfterTwo(std::string_view t0);
std::int32_t HeadHexDigit(std::string_view t0);
std::int32_t HeadTextType(std::string_view t0);

// Applies the rule of a row (1..45) that DispatchRow gave for tk, to the calling thread's model or
// to m.
void ApplyRow(std::int32_t row, const TTokens& tk);
void ApplyRow(TModel& m, std::int32_t row, const TTokens& tk);

// The rule of the row that takes these tokens; null for an empty line or when no row does.
TRule DispatchRule(const TTokens& tk);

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

struct TChunkModel;

// A rule that puts what its line says into the records of a chunk read before its turn.
using TAheadRule = void (*)(TChunkModel&, const TTokens&);
// A rule that puts what its line says into the given model.
using TModelRule = void (*)(TModel&, const TTokens&);

// Every rule beside the same rule before its turn and on a given model; the rules without the
// first (the header's, and the numbered points') wait for the turn of their chunk.
struct TRuleAhead {
  TRule Rule;
  TAheadRule Ahead;
  TModelRule OnModel;
};
std::span<const TRuleAhead> HeaderRules();
std::span<const TRuleAhead> AttrRulesAhead();
std::span<const TRuleAhead> EntityRulesAhead();
std::span<const TRuleAhead> SolidRulesAhead();

// The rule of a row (1..45) for a chunk read before its turn, or null when it must wait for it.
TAheadRule AheadRule(std::int32_t row);

} // namespace JwwGaibu
