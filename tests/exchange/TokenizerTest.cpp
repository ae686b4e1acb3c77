#include "ByteRules.h"
#include "JwwGaibu.h"
#include "ReaderDetail.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace JwwGaibu;
using MyFunc::IsLeadByte;

namespace {

std::vector<std::string> Split(std::string_view line) {
  std::string scratch;
  const TTokens tk = Tokenize(line, scratch);
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < tk.Count; ++i)
    out.emplace_back(tk[i]);
  return out;
}

struct TokCase {
  std::string_view Line;
  std::vector<std::string> Want;
};

TEST(Tokenize, Table) {
  using namespace std::string_view_literals;
  const TokCase cases[] = {
      {"", {""}},
      {" \t  ", {""}},
      {"  pt\t1   2", {"pt", "1", "2"}},
      {"pt 1 2 ", {"pt", "1", "2", ""}}, // a trailing blank opens an empty token
      {"ch 10 20 5 0 \"a b\tc\"d", {"ch", "10", "20", "5", "0", "a bc\"d"}},
      {"ch 1 2 3 4 \"", {"ch", "1", "2", "3", "4", ""}},
      {"cn\"$MS Gothic", {"cn$MS Gothic"}},
      {"file=C:\\My Files\\a b", {"file=C:\\My Files\\a b"}},
      {"a=b c", {"a=b c"}},
      {"x\x01y\xFEz\xFF", {"xyz"}},
      {"a \x01 b", {"a", "b"}},
      // the second byte of a double-byte character is never a quote, equals or blank
      {"\x82\x22 x", {"\x82\x22", "x"}},
      {"\x82\x3D y", {"\x82\x3D", "y"}},
      {"\x82\x20z", {"\x82\x20z"}},
      {"\x81\x09 q", {"\x81\x09", "q"}},
      {"ab\x82", {"ab"}}, // a lead byte at the very end is dropped
      {"\xE0\x00\xFD\xFF"sv, {std::string("\xE0\x00\xFD\xFF", 4)}},
      {"\xA0\xDF", {"\xA0\xDF"}},                      // half-width katakana are single bytes
      {"\x80\x22 \x9F\x3D", {"\x80\x22", "\x9F\x3D"}}, // the ends of the first lead range
      {"\x7F\"x", {"\x7Fx"}},                          // 0x7F is a one-byte character
      // with splitting off, control bytes, tabs, 0xFE and 0xFF still go; blanks stay
      {"ch 1 2 3 4 \"a\x01\xFE b\xFF\t", {"ch", "1", "2", "3", "4", "a b"}},
      {"a=b\x82", {"a=b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(Split(c.Line), c.Want);
  }
}

TEST(Tokenize, KeepsThirtyTwoTokensAndDropsTheRest) {
  std::string line;
  for (int i = 0; i < 40; ++i)
    line += std::to_string(i) + " ";
  const auto got = Split(line);
  ASSERT_EQ(got.size(), 32u);
  EXPECT_EQ(got.front(), "0");
  EXPECT_EQ(got.back(), "31");
  // exactly 32 tokens with a trailing blank: the would-be 33rd empty token does not count
  line.clear();
  for (int i = 0; i < 32; ++i)
    line += "1 ";
  EXPECT_EQ(Split(line).size(), 32u);
}

TEST(Tokenize, HugeLineIsOneWalk) {
  const std::string line = "ch 1 2 3 4 \"" + std::string(10'000'000, 'x');
  const auto got = Split(line);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[5].size(), 10'000'000u);
}

// The tokenizer's rules, byte by byte, with nothing else: the reference for both of its paths.
std::vector<std::string> ReferenceSplit(std::string_view line) {
  std::vector<std::string> tokens(1);
  bool splitting = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (IsLeadByte(c)) {
      if (i + 1 == line.size())
        break;
      tokens.back() += line.substr(i, 2);
      ++i;
    } else if (splitting && c == '"') {
      splitting = false;
    } else if (splitting && c == '=') {
      tokens.back() += '=';
      splitting = false;
    } else if (splitting && (c == ' ' || c == '\t')) {
      if (!tokens.back().empty()) {
        if (tokens.size() == static_cast<std::size_t>(kMaxTokens))
          return tokens;
        tokens.emplace_back();
      }
    } else if (c >= 0x20 && c <= 0xFD) {
      tokens.back() += static_cast<char>(c);
    }
  }
  return tokens;
}

TEST(Tokenize, RandomLinesMatchTheRules) {
  // Plain bytes, breaks, and each kind of byte that makes token bytes differ from line bytes.
  const std::string bytes =
      std::string("a1-.  \t\"=\x01\x82\xA0\x7F\xFE\xFF\x9F\xE0\x0D", 19) + std::string(1, '\0');
  std::mt19937 random(23);
  std::string scratch;
  for (int i = 0; i < 200000; ++i) {
    const auto length = static_cast<std::size_t>(random() % 48);
    std::string line;
    const bool plainOnly = i % 2 == 0; // half the lines with plain bytes and breaks only
    for (std::size_t j = 0; j < length; ++j)
      line += bytes[random() % (plainOnly ? 7 : bytes.size())];
    const TTokens tk = Tokenize(line, scratch);
    std::vector<std::string> got;
    for (std::int32_t t = 0; t < tk.Count; ++t)
      got.emplace_back(tk[t]);
    ASSERT_EQ(got, ReferenceSplit(line)) << i;
    for (std::int32_t t = tk.Count; t < kMaxTokens; ++t)
      ASSERT_TRUE(tk[t].empty()) << i;
  }
}

TEST(Tokenize, TokensLimitOnBothPaths) {
  for (const std::string_view tail : {"", " ", "  x", "\"x", "\x01"}) {
    for (int n = 30; n <= 34; ++n) {
      std::string line;
      for (int i = 0; i < n; ++i) {
        line += 't';
        line += std::to_string(i);
        line += i % 3 ? " " : "\t ";
      }
      line += tail;
      SCOPED_TRACE(line);
      EXPECT_EQ(Split(line), ReferenceSplit(line));
    }
  }
}

TEST(Tokenize, AShorterLineAfterALongerOne) {
  std::string scratch;
  const std::string longLine = "ch 1 2 3 4 \"" + std::string(100, 'x');
  Tokenize(longLine, scratch);
  const TTokens tk = Tokenize("ch 5 6 7 8 \"ab", scratch);
  ASSERT_EQ(tk.Count, 6);
  EXPECT_EQ(tk[1], "5");
  EXPECT_EQ(tk[5], "ab");
}

TEST(Tokenize, EveryBytePairIsSafe) {
  std::string scratch;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char bytes[] = {static_cast<char>(a), static_cast<char>(b)};
      const TTokens tk = Tokenize(std::string_view(bytes, 2), scratch);
      std::size_t total = 0;
      for (std::int32_t i = 0; i < tk.Count; ++i)
        total += tk[i].size();
      if (IsLeadByte(static_cast<unsigned char>(a))) {
        EXPECT_EQ(tk[0], std::string_view(bytes, 2)) << a << " " << b;
      }
      EXPECT_LE(total, 2u);
    }
  }
}

struct RowCase {
  std::string_view Line;
  std::int32_t Row;
};

TEST(DispatchRow, OrderAndTokenCounts) {
  const RowCase cases[] = {
      {"", 0},
      {"   ", 0},
      {"file=C:\\a b", 1},
      {"xfile=1 2 3 4", 1},    // contains, not begins with
      {"\x82\x66ile=a b", 46}, // the "f" is the second byte of a double-byte character
      {"hk 1", 2},
      {"hk", 46},
      {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", 3},
      {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", 46},
      {"hs 1 2 3", 45},
      {"hzs 1 2", 4},
      {"hzs 1", 46},
      {"hcw 1 2 3 4 5 6 7 8 9 10", 5},
      {"hch 1 2 3 4 5 6 7 8 9 10", 6},
      {"hcd 1 2 3 4 5 6 7 8 9 10", 7},
      {"hcc 1 2 3 4 5 6 7 8 9 10", 8},
      {"hcc 1 2 3 4 5 6 7 8 9", 46},
      {"bz", 9},
      {"bz 1 2 3", 9},
      {"hn 1 2 3 4", 10},
      {"hn 1 2 3", 45},
      {"lgn name", 11},
      {"lgnx", 11},
      {"lyn name", 12},
      {"lg1", 13},
      {"lg", 13},
      {"ly2 5", 14},
      {"lc3", 15},
      {"lc10 255", 15},
      {"lt2", 16},
      {"lw3", 17},
      {"cn\"$Font Name", 18},
      {"cn$", 18},
      {"cn3", 19},
      {"cn0 1 2 3", 19}, // four tokens, yet an attribute command takes it first
      {"cc5", 20},
      {"z1", 21},
      {"z2", 22},
      {"z3", 23},
      {"z4", 24},
      {"z5", 25},
      {"z6", 46},
      {"z1 1 2 3", 21},
      {"pn2", 26},
      {"pl", 27},
      {"msg", 28},
      {"#", 29},
      {"hp1 10 20", 30},
      {"hp1 10", 46},
      {"hhp3", 31},
      {"hhp3 1 2 3", 31},
      {"ci 1 2 3", 32},
      {"ci 1 2 3 4", 46},
      {"ci 1 2 3 4 5 6", 46},
      {"ci 1 2 3 4 5 6 7", 33},
      {"ch 1 2 3 4 \"a", 34},
      {"c2 1 2 3 4 x", 34},
      {"cx 1 2 3 4 x", 46},
      {"cs 1 2 3 4", 46},
      {"cs 1 2 3", 45},
      {"pt 1 2", 35},
      {"pt 1 2 ", 45},
      {"pt 1 2 3 4", 46},
      {"pt 1 2 3 4 5", 36},
      {"PT 1 2", 46},
      {"BL 1 2 name", 37},
      {"BL 1 2", 46},
      {"sl 1 2 3 4", 38},
      {"sl 1 2 3 4 5", 46},
      {"sl 1 2 3 4 5 6", 39},
      {"sl 1 2 3 4 5 6 7", 46},
      {"sl 1 2 3 4 5 6 7 8", 40},
      {"sc 1 2 3 4 5 6 7 8", 41},
      {"se 1 2 3 4 5 6 7 8", 42},
      {"so 1 2 3 4 5 6 7 8", 43},
      {"sg 1 2 3 4 5 6 7 8", 44},
      {"sg 1 2 3", 45},
      {"1 2 3 4", 45},
      {"hq", 46},
      {"hd", 46},
  };
  std::string scratch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(DispatchRow(Tokenize(c.Line, scratch)), c.Row);
  }
}

enum class TRefMatch { Equals, Begins, Contains, TextCommand, Any };

struct TRefRow {
  TRefMatch Match;
  std::string_view Lit;
  std::int32_t Tokens;
  bool Exactly;
};

// The command table, tried row after row.
constexpr TRefRow kRefRows[] = {
    {TRefMatch::Contains, "file=", 0, false},
    {TRefMatch::Equals, "hk", 2, false},
    {TRefMatch::Equals, "hs", 17, false},
    {TRefMatch::Equals, "hzs", 3, false},
    {TRefMatch::Equals, "hcw", 11, false},
    {TRefMatch::Equals, "hch", 11, false},
    {TRefMatch::Equals, "hcd", 11, false},
    {TRefMatch::Equals, "hcc", 11, false},
    {TRefMatch::Equals, "bz", 0, false},
    {TRefMatch::Equals, "hn", 5, false},
    {TRefMatch::Begins, "lgn", 0, false},
    {TRefMatch::Begins, "lyn", 0, false},
    {TRefMatch::Begins, "lg", 0, false},
    {TRefMatch::Begins, "ly", 0, false},
    {TRefMatch::Begins, "lc", 0, false},
    {TRefMatch::Begins, "lt", 0, false},
    {TRefMatch::Begins, "lw", 0, false},
    {TRefMatch::Begins, "cn$", 0, false},
    {TRefMatch::Begins, "cn", 0, false},
    {TRefMatch::Begins, "cc", 0, false},
    {TRefMatch::Equals, "z1", 0, false},
    {TRefMatch::Equals, "z2", 0, false},
    {TRefMatch::Equals, "z3", 0, false},
    {TRefMatch::Equals, "z4", 0, false},
    {TRefMatch::Equals, "z5", 0, false},
    {TRefMatch::Begins, "pn", 0, false},
    {TRefMatch::Equals, "pl", 0, false},
    {TRefMatch::Equals, "msg", 0, false},
    {TRefMatch::Equals, "#", 0, false},
    {TRefMatch::Begins, "hp", 3, false},
    {TRefMatch::Begins, "hhp", 0, false},
    {TRefMatch::Equals, "ci", 4, true},
    {TRefMatch::Equals, "ci", 8, false},
    {TRefMatch::TextCommand, "", 6, false},
    {TRefMatch::Equals, "pt", 3, true},
    {TRefMatch::Equals, "pt", 6, false},
    {TRefMatch::Equals, "BL", 4, false},
    {TRefMatch::Equals, "sl", 5, true},
    {TRefMatch::Equals, "sl", 7, true},
    {TRefMatch::Equals, "sl", 9, false},
    {TRefMatch::Equals, "sc", 9, false},
    {TRefMatch::Equals, "se", 9, false},
    {TRefMatch::Equals, "so", 9, false},
    {TRefMatch::Equals, "sg", 9, false},
    {TRefMatch::Any, "", 4, true},
};

bool RefMatches(const TRefRow& row, std::string_view t0) {
  switch (row.Match) {
  case TRefMatch::Equals:
    return t0 == row.Lit;
  case TRefMatch::Begins:
    return t0.starts_with(row.Lit);
  case TRefMatch::Contains:
    return FindSjis(t0, row.Lit) != std::string_view::npos;
  case TRefMatch::TextCommand:
    return t0.size() == 2 && t0[0] == 'c' &&
           std::string_view("hvsropktz2").find(t0[1]) != std::string_view::npos;
  case TRefMatch::Any:
    return true;
  }
  return false;
}

std::int32_t ReferenceRow(const TTokens& tk) {
  if (tk.Count == 1 && tk[0].empty())
    return 0;
  std::int32_t number = 1;
  for (const TRefRow& row : kRefRows) {
    if (RefMatches(row, tk[0]) && (row.Exactly ? tk.Count == row.Tokens : tk.Count >= row.Tokens))
      return number;
    ++number;
  }
  return number;
}

TEST(DispatchRow, EveryFirstByteAndCountAgreesWithTheTable) {
  std::vector<std::string> words;
  for (const TRefRow& row : kRefRows) {
    const std::string lit(row.Lit);
    words.insert(words.end(), {lit, lit + "x", lit + "$", lit + "=", lit.substr(0, 1), "a" + lit,
                               "\x82" + lit, lit + "file=",
                               lit + "\x83"
                                     "file="});
  }
  for (const char* w : {"ch",
                        "cv",
                        "cs",
                        "cr",
                        "co",
                        "cp",
                        "ct",
                        "ck",
                        "cz",
                        "c2",
                        "cx",
                        "c",
                        "chh",
                        "1",
                        "-5.5",
                        ".5",
                        "file=",
                        "afile=",
                        "\x82"
                        "file=",
                        "fil=e",
                        "=",
                        "PT",
                        "#",
                        "##"})
    words.emplace_back(w);
  for (int b = 1; b < 256; ++b)
    words.emplace_back(1, static_cast<char>(b));
  std::string scratch;
  for (const std::string& w : words) {
    for (int count = 1; count <= 20; ++count) {
      TTokens tk;
      tk.T[0] = w;
      for (int i = 1; i < count; ++i)
        tk.T[static_cast<std::size_t>(i)] = "1";
      tk.Count = count;
      ASSERT_EQ(DispatchRow(tk), ReferenceRow(tk)) << w << " " << count;
    }
  }
}

TEST(FindSjis, NeverMatchesOnASecondByte) {
  // 0x83 0x63 is one character whose second byte is "c"
  EXPECT_EQ(FindSjis("\x83\x63h", "ch"), std::string_view::npos);
  EXPECT_EQ(FindSjis("a\x83\x63"
                     "ch",
                     "ch"),
            3u);
  EXPECT_EQ(FindSjis("xfile=", "file="), 1u);
  EXPECT_EQ(FindSjis("abc", "abcd"), std::string_view::npos);
  EXPECT_EQ(FindSjis("", "a"), std::string_view::npos);
}

} // namespace
