// The reader's inner parts: tokenizer, command table and rules; for the library and its tests.
#pragma once

#include "Reader.h"
#include "model/Tokens.h"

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

struct TChunkModel;

// The command table, one row per command in the order the rows are tried: X(rule, test on token
// 0, literal, token count, exactly that count, when). A rule Ahead can put its line into the
// records of a chunk read before the chunk's turn; one InTurn waits for that turn. The one list
// of the rules: their declarations, the table and the rules by row come from it.
// clang-format off
#define JWWGAIBU_COMMAND_ROWS(X)                                                                   \
  X(FileParam,  Contains,    "file=", 0,  false, InTurn) /*  1 */                                  \
  X(Hk,         Equals,      "hk",    2,  false, InTurn)                                           \
  X(Hs,         Equals,      "hs",    17, false, InTurn)                                           \
  X(Hzs,        Equals,      "hzs",   3,  false, InTurn)                                           \
  X(Hcw,        Equals,      "hcw",   11, false, InTurn) /*  5 */                                  \
  X(Hch,        Equals,      "hch",   11, false, InTurn)                                           \
  X(Hcd,        Equals,      "hcd",   11, false, InTurn)                                           \
  X(Hcc,        Equals,      "hcc",   11, false, InTurn)                                           \
  X(Bz,         Equals,      "bz",    0,  false, InTurn)                                           \
  X(Hn,         Equals,      "hn",    5,  false, InTurn) /* 10 */                                  \
  X(Lgn,        Begins,      "lgn",   0,  false, Ahead)                                            \
  X(Lyn,        Begins,      "lyn",   0,  false, Ahead)                                            \
  X(Lg,         Begins,      "lg",    0,  false, Ahead)                                            \
  X(Ly,         Begins,      "ly",    0,  false, Ahead)                                            \
  X(Lc,         Begins,      "lc",    0,  false, Ahead)  /* 15 */                                  \
  X(Lt,         Begins,      "lt",    0,  false, Ahead)                                            \
  X(Lw,         Begins,      "lw",    0,  false, Ahead)                                            \
  X(FontName,   Begins,      "cn$",   0,  false, Ahead)                                            \
  X(Cn,         Begins,      "cn",    0,  false, Ahead)                                            \
  X(Cc,         Begins,      "cc",    0,  false, Ahead)  /* 20 */                                  \
  X(Z,          Equals,      "z1",    0,  false, Ahead)                                            \
  X(Z,          Equals,      "z2",    0,  false, Ahead)                                            \
  X(Z,          Equals,      "z3",    0,  false, Ahead)                                            \
  X(Z,          Equals,      "z4",    0,  false, Ahead)                                            \
  X(Z,          Equals,      "z5",    0,  false, Ahead)  /* 25 */                                  \
  X(Pn,         Begins,      "pn",    0,  false, Ahead)                                            \
  X(Pl,         Equals,      "pl",    0,  false, Ahead)                                            \
  X(Msg,        Equals,      "msg",   0,  false, Ahead)                                            \
  X(Hash,       Equals,      "#",     0,  false, Ahead)                                            \
  X(Hp,         Begins,      "hp",    3,  false, InTurn) /* 30 */                                  \
  X(Hhp,        Begins,      "hhp",   0,  false, Ahead)                                            \
  X(Circle,     Equals,      "ci",    4,  true,  Ahead)                                            \
  X(Arc,        Equals,      "ci",    8,  false, Ahead)                                            \
  X(Text,       TextCommand, "",      6,  false, Ahead)                                            \
  X(Point,      Equals,      "pt",    3,  true,  Ahead)  /* 35 */                                  \
  X(Marker,     Equals,      "pt",    6,  false, Ahead)                                            \
  X(Block,      Equals,      "BL",    4,  false, Ahead)                                            \
  X(Solid2,     Equals,      "sl",    5,  true,  Ahead)                                            \
  X(Solid3,     Equals,      "sl",    7,  true,  Ahead)                                            \
  X(Solid4,     Equals,      "sl",    9,  false, Ahead)  /* 40 */                                  \
  X(Sc,         Equals,      "sc",    9,  false, Ahead)                                            \
  X(Se,         Equals,      "se",    9,  false, Ahead)                                            \
  X(So,         Equals,      "so",    9,  false, Ahead)                                            \
  X(Sg,         Equals,      "sg",    9,  false, Ahead)                                            \
  X(CoordLine,  Any,         "",      4,  true,  Ahead)  /* 45 */
// clang-format on

// What a row of the command table does with the tokens it takes.
using TRule = void (*)(const TTokens&);
// A rule that puts what its line says into the records of a chunk read before its turn.
using TAheadRule = void (*)(TChunkModel&, const TTokens&);
// A rule that puts what its line says into the given model.
using TModelRule = void (*)(TModel&, const TTokens&);

// Each rule on the calling thread's model, on a given model and, when Ahead, on a chunk; an
// InTurn rule has no chunk's entry, so that defining one fails to build.
#define JWWGAIBU_CHUNK_RULE_Ahead(name) void Rule##name(TChunkModel& m, const TTokens& tk);
#define JWWGAIBU_CHUNK_RULE_InTurn(name)                                                           \
  void Rule##name(TChunkModel& m, const TTokens& tk) = delete;
#define JWWGAIBU_DECLARE_RULE(name, match, lit, tokens, exactly, when)                             \
  void Rule##name(const TTokens& tk);                                                              \
  void Rule##name(TModel& m, const TTokens& tk);                                                   \
  JWWGAIBU_CHUNK_RULE_##when(name)
JWWGAIBU_COMMAND_ROWS(JWWGAIBU_DECLARE_RULE)
#undef JWWGAIBU_DECLARE_RULE
#undef JWWGAIBU_CHUNK_RULE_InTurn
#undef JWWGAIBU_CHUNK_RULE_Ahead

// The entries of a rule whose body is the function (or template) name of the including file:
// JWWGAIBU_RULE_IN_TURN for a rule InTurn, JWWGAIBU_RULE_AHEAD for one Ahead; _AS for a body of
// another name.
#define JWWGAIBU_RULE_IN_TURN_AS(name, body)                                                       \
  void Rule##name(const TTokens& tk) {                                                             \
    body(TUnitModel().Get(), tk);                                                                  \
  }                                                                                                \
  void Rule##name(TModel& m, const TTokens& tk) {                                                  \
    body(m, tk);                                                                                   \
  }
#define JWWGAIBU_RULE_IN_TURN(name) JWWGAIBU_RULE_IN_TURN_AS(name, name)
#define JWWGAIBU_RULE_AHEAD(name)                                                                  \
  JWWGAIBU_RULE_IN_TURN(name)                                                                      \
  void Rule##name(TChunkModel& m, const TTokens& tk) {                                             \
    name(m, tk);                                                                                   \
  }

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
#define JWWGAIBU_COUNT_ROW(...) +1
inline constexpr std::int32_t kRuleRows = 0 JWWGAIBU_COMMAND_ROWS(JWWGAIBU_COUNT_ROW);

// True when DispatchRow gave row for a line that no row takes and that is not the "hd" or "hq"
// head: a line the reader does not understand. Empty lines are row 0 and never unread.
bool LeftUnread(std::int32_t row, const TTokens& tk);
#undef JWWGAIBU_COUNT_ROW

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

// The rule of a row (1..45) for a chunk read before its turn, or null when it must wait for it.
TAheadRule AheadRule(std::int32_t row);

} // namespace JwwGaibu
