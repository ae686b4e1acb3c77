#include "JwwGaibu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace JwwGaibu;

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
