#include "ByteRules.h"
#include "model/ModelDetail.h"
#include "read/ReaderDetail.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace JwwGaibu {

using MyFunc::BytesBelow;
using MyFunc::IsLeadByte;
using MyFunc::kByteClass;
using MyFunc::kEveryByte;
using MyFunc::kHighBits;

namespace {

bool IsTextCommand(std::string_view t0) {
  if (t0.size() != 2 || t0[0] != 'c')
    return false;
  for (const std::string_view command : kTextCommands)
    if (command[1] == t0[1])
      return true;
  return false;
}

static_assert([] {
  for (const std::string_view command : kTextCommands)
    if (command.size() != 2 || command[0] != 'c')
      return false;
  return true;
}());

#define JWWGAIBU_ROW(name, match, lit, tokens, exactly, when)                                      \
  {TMatch::match, lit, tokens, exactly, Rule##name},
constexpr TRow kRows[] = {JWWGAIBU_COMMAND_ROWS(JWWGAIBU_ROW)};
#undef JWWGAIBU_ROW

constexpr std::size_t kRowCount = std::size(kRows);
constexpr std::int32_t kIgnoredRow = static_cast<std::int32_t>(kRowCount) + 1;
static_assert(kRowCount == kRuleRows);

// The rows a token 0 starting with a given byte can match, in table order.
struct TCandidates {
  std::array<std::uint8_t, kRowCount> Rows{};
  // The second byte token 0 must have for the row to match, 0 when the row does not ask one.
  std::array<char, kRowCount> Second{};
  std::uint8_t Count = 0;
};

constexpr char SecondByte(const TRow& row) {
  const bool literal = row.Match == TMatch::Equals || row.Match == TMatch::Begins;
  return literal && row.Lit.size() >= 2 ? row.Lit[1] : '\0';
}

constexpr bool CanStartWith(const TRow& row, unsigned char first) {
  switch (row.Match) {
  case TMatch::Equals:
  case TMatch::Begins:
    return !row.Lit.empty() && static_cast<unsigned char>(row.Lit[0]) == first;
  case TMatch::TextCommand:
    return first == 'c';
  case TMatch::Contains:
  case TMatch::Any:
    return true;
  }
  return true;
}

static_assert([] {
  for (const TRow& row : kRows)
    if (row.Lit.find('\0') != std::string_view::npos)
      return false;
  return true;
}());

constexpr std::array<TCandidates, 256> kCandidates = [] {
  std::array<TCandidates, 256> t{};
  for (std::size_t b = 0; b < t.size(); ++b)
    for (std::size_t r = 0; r < kRowCount; ++r)
      if (CanStartWith(kRows[r], static_cast<unsigned char>(b))) {
        t[b].Second[t[b].Count] = SecondByte(kRows[r]);
        t[b].Rows[t[b].Count++] = static_cast<std::uint8_t>(r);
      }
  return t;
}();

// The literals are a few bytes long: a loop beats a call of memcmp.
bool StartsWith(std::string_view t, std::string_view lit) {
  if (t.size() < lit.size())
    return false;
  for (std::size_t i = 0; i < lit.size(); ++i)
    if (t[i] != lit[i])
      return false;
  return true;
}

// Every literal a row looks for inside token 0 holds an equals sign, so a token 0 without one
// never matches such a row.
static_assert([] {
  for (const TRow& row : kRows)
    if (row.Match == TMatch::Contains && row.Lit.find('=') == std::string_view::npos)
      return false;
  return true;
}());

bool Matches(const TRow& row, const TTokens& tk) {
  const std::string_view t0 = tk[0];
  switch (row.Match) {
  case TMatch::Equals:
    return t0.size() == row.Lit.size() && StartsWith(t0, row.Lit);
  case TMatch::Begins:
    return StartsWith(t0, row.Lit);
  case TMatch::Contains:
    // The literal's last byte must occur somewhere; the walk by character decides.
    return !tk.NoEquals && t0.find(row.Lit.back()) != std::string_view::npos &&
           FindSjis(t0, row.Lit) != std::string_view::npos;
  case TMatch::TextCommand:
    return IsTextCommand(t0);
  case TMatch::Any:
    return true;
  }
  return false;
}

bool CountFits(const TRow& row, std::int32_t count) {
  return row.Exactly ? count == row.Tokens : count >= row.Tokens;
}

// The bytes of w that may not be plain, the high bit of each: all but 0x23..0x7F and '='. Bytes
// above the first so marked may be marked for nothing, never missed.
constexpr std::uint64_t MarkUnplain(std::uint64_t w) {
  return BytesBelow(w, '"' + 1) | (w & kHighBits) | BytesBelow(w ^ (kEveryByte * '='), 1);
}

// The eight bytes of the line from at as a word, lowest byte first; past the line's end plain
// bytes.
std::uint64_t WordAt(std::string_view line, std::size_t at) {
  constexpr std::uint64_t kPlain = kEveryByte * 'a';
  std::uint64_t w = kPlain;
  const std::size_t n = line.size();
  if (at + 8 <= n) {
    std::memcpy(&w, line.data() + at, 8);
  } else if (n >= 8) { // the line's last eight bytes, moved down past those already walked
    std::memcpy(&w, line.data() + n - 8, 8);
    const std::size_t left = n - at;
    w = w >> (8 * (8 - left)) | kPlain << (8 * left);
  } else {
    for (std::size_t k = 0; at + k < n; ++k)
      w = (w & ~(std::uint64_t{0xFF} << (8 * k))) |
          std::uint64_t{static_cast<unsigned char>(line[at + k])} << (8 * k);
  }
  return w;
}

// True when no byte of text is dropped or begins a double-byte character: below 0x20 or from 0x80.
bool KeptAsItIs(std::string_view text) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, text.data() + i, 8);
      if ((BytesBelow(w, 0x20) | (w & kHighBits)) != 0)
        return false;
    }
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) < 0x20 || static_cast<unsigned char>(text[i]) >= 0x80)
      return false;
  return true;
}

// Where the walk in place stopped short: the byte only the walk below handles right, the token
// it would have been in and where that token starts.
struct TStop {
  std::size_t At = 0;
  std::size_t Cur = 0;
  std::size_t Start = 0;
};

// Tokens as views of the line itself; false as soon as a byte would be dropped or would end
// splitting, with the tokens before it set and where it stopped in stop.
bool TokenizeInPlace(std::string_view line, TTokens& tk, TStop& stop) {
  std::size_t start = 0;
  std::size_t cur = 0;
  const std::size_t n = line.size();
  const bool words = std::endian::native == std::endian::little;
  for (std::size_t at = 0; at < n; at += words ? 8 : 1) {
    // Eight bytes at a time, the bytes that may not be plain one by one; elsewhere each byte
    // alone, marked as the lowest byte of a word.
    std::uint64_t marks = words ? MarkUnplain(WordAt(line, at)) : 0x80;
    for (; marks != 0; marks &= marks - 1) {
      const std::size_t i = at + static_cast<std::size_t>(std::countr_zero(marks) / 8);
      const std::uint8_t cls = kByteClass[static_cast<unsigned char>(line[i])];
      if (cls == 0) // a byte kept as it is
        continue;
      if (cls & MyFunc::kSpecialByte) {
        stop = {i, cur, start};
        return false;
      }
      // what is left is a blank or a tab
      if (i != start) {
        tk.T[cur] = line.substr(start, i - start);
        if (++cur == kMaxTokens) { // what would follow the last token is dropped
          tk.Count = kMaxTokens;
          return true;
        }
      }
      start = i + 1;
    }
  }
  tk.T[cur] = line.substr(start);
  tk.Count = static_cast<std::int32_t>(cur) + 1;
  return true;
}

} // namespace

bool TokenizeInto(std::string_view line, char* out, TTokens& tk) {
  for (std::int32_t i = 0; i < tk.Count; ++i)
    tk.T[static_cast<std::size_t>(i)] = {};
  tk.Count = 0;
  TStop stop;
  if (TokenizeInPlace(line, tk, stop)) {
    tk.NoEquals = true; // the walk in place stops at an equals sign, and token 0 was walked whole
    return false;
  }
  tk.NoEquals = false;
  // The tokens before the stop stand as the walk in place left them; the current one goes on in
  // out, from its bytes so far.
  std::size_t cur = stop.Cur;
  std::size_t start = 0;
  std::size_t w = stop.At - stop.Start;
  std::memcpy(out, line.data() + stop.Start, w);
  bool splitting = true;
  const std::size_t n = line.size();
  for (std::size_t i = stop.At; i < n; ++i) {
    const char c = line[i];
    const std::uint8_t cls = kByteClass[static_cast<unsigned char>(c)];
    if (cls & MyFunc::kLeadByte) {
      if (i + 1 == n)
        break; // a lead byte without its second byte is dropped
      out[w++] = c;
      out[w++] = line[++i];
      continue;
    }
    if (splitting) {
      if (c == '"' || c == '=') {
        splitting = false;
        if (c == '=')
          out[w++] = c;
        // The rest of the line goes into the token: whole, when no byte of it is dropped or pairs.
        const std::string_view rest = line.substr(i + 1);
        if (KeptAsItIs(rest)) {
          std::memcpy(out + w, rest.data(), rest.size());
          w += rest.size();
          break;
        }
        continue;
      }
      if (cls & MyFunc::kBreakByte) {
        if (w == start)
          continue;
        tk.T[cur] = std::string_view(out + start, w - start);
        if (++cur == kMaxTokens) { // what would follow the last token is dropped
          tk.Count = kMaxTokens;
          return true;
        }
        start = w;
        continue;
      }
    }
    if (cls & MyFunc::kDropByte)
      continue;
    out[w++] = c;
  }
  tk.T[cur] = std::string_view(out + start, w - start);
  tk.Count = static_cast<std::int32_t>(cur) + 1;
  return true;
}

namespace {

// Token bytes are a subsequence of the line's, so room for the line is room enough.
char* RoomFor(std::string_view line, std::string& scratch) {
  if (scratch.size() < line.size())
    scratch.resize(line.size());
  return scratch.data();
}

// The rules by row, from 1: on a given model, and on a chunk read before its turn (null for a
// rule that waits for it).
#define JWWGAIBU_ON_MODEL(name, ...) Rule##name,
#define JWWGAIBU_AHEAD_Ahead(name) Rule##name
#define JWWGAIBU_AHEAD_InTurn(name) nullptr
#define JWWGAIBU_AHEAD(name, match, lit, tokens, exactly, when) JWWGAIBU_AHEAD_##when(name),
constexpr TModelRule kOnModel[] = {nullptr, JWWGAIBU_COMMAND_ROWS(JWWGAIBU_ON_MODEL)};
constexpr TAheadRule kAhead[] = {nullptr, JWWGAIBU_COMMAND_ROWS(JWWGAIBU_AHEAD)};
#undef JWWGAIBU_AHEAD
#undef JWWGAIBU_AHEAD_InTurn
#undef JWWGAIBU_AHEAD_Ahead
#undef JWWGAIBU_ON_MODEL

} // namespace

TTokens Tokenize(std::string_view line, std::string& scratch) {
  TTokens tk;
  TokenizeInto(line, RoomFor(line, scratch), tk);
  return tk;
}

TAheadRule AheadRule(std::int32_t row) {
  return row >= 1 && row <= static_cast<std::int32_t>(kRowCount)
             ? kAhead[static_cast<std::size_t>(row)]
             : nullptr;
}

void ApplyRow(std::int32_t row, const TTokens& tk) {
  ApplyRow(TUnitModel().Get(), row, tk);
}

void ApplyRow(TModel& m, std::int32_t row, const TTokens& tk) {
  kOnModel[static_cast<std::size_t>(row)](m, tk);
}

std::size_t FindSjis(std::string_view hay, std::string_view needle, std::size_t from) {
  for (std::size_t i = from; i < hay.size();) {
    if (hay.compare(i, needle.size(), needle) == 0)
      return i;
    i += IsLeadByte(static_cast<unsigned char>(hay[i])) ? 2u : 1u;
  }
  return std::string_view::npos;
}

std::span<const TRow> CommandRows() {
  return kRows;
}

bool RowTakes(const TRow& row, const TTokens& tk) {
  return CountFits(row, tk.Count) && Matches(row, tk);
}

TRule DispatchRule(const TTokens& tk) {
  const std::int32_t row = DispatchRow(tk);
  return row >= 1 && row < kIgnoredRow ? kRows[static_cast<std::size_t>(row - 1)].Rule : nullptr;
}

std::int32_t DispatchRow(const TTokens& tk) {
  const std::string_view t0 = tk[0];
  if (tk.Count == 1 && t0.empty())
    return 0;
  // An empty token 0 takes the rows of byte 0, which no literal starts with.
  const TCandidates& c = kCandidates[static_cast<unsigned char>(t0.empty() ? 0 : t0[0])];
  const char second = t0.size() >= 2 ? t0[1] : '\0'; // no literal holds a zero byte
  for (std::size_t i = 0; i < c.Count; ++i) {
    if (c.Second[i] != '\0' && c.Second[i] != second)
      continue;
    const std::size_t r = c.Rows[i];
    if (RowTakes(kRows[r], tk))
      return static_cast<std::int32_t>(r) + 1;
  }
  return kIgnoredRow;
}

bool LeftUnread(std::int32_t row, const TTokens& tk) {
  return row == kIgnoredRow && tk[0] != kHdLine && tk[0] != kHqLine;
}

bool ParseLine(TModel& m, std::string_view line) {
  TLineScratch& scratch = LineScratch;
  TTokens& tk = scratch.Tokens;
  TokenizeInto(line, RoomFor(line, scratch.Bytes), tk);
  const std::int32_t row = DispatchRow(tk);
  if (row >= 1 && row < kIgnoredRow) {
    ApplyRow(m, row, tk);
    return true;
  }
  return !LeftUnread(row, tk);
}

void ParseLine(std::string_view line) {
  ParseLine(TUnitModel().Get(), line);
}

} // namespace JwwGaibu
