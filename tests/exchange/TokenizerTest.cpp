#include "ByteRules.h"
#include "JwwGaibu.h"
#include "read/ReaderDetail.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace JwwGaibu;
using MyFunc::IsLeadByte;

namespace {

// Copies each token into a string of its own, so the result does not depend on scratch, which ends
// with this function.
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
  // A blank line still gives one token, the empty one. In the fifth case the first quote
  // disappears and ends the splitting; after it the blank stays, the tab goes and the second quote
  // is ordinary text, which gives a bc"d. A string_view made from a plain literal stops at the
  // first null byte, so the line holding one uses the sv suffix and its expected token a length.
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
      // after a quote or equals sign the rest of the line is taken whole when it keeps every byte,
      // else byte by byte, from whatever token the line had reached
      {"ch 1 2 3 4 \"a plain text of words", {"ch", "1", "2", "3", "4", "a plain text of words"}},
      {"ch 1 2 3 4 \"a plain text of words\tand a tab",
       {"ch", "1", "2", "3", "4", "a plain text of wordsand a tab"}},
      {"ab\"cd efgh ijkl mnop", {"abcd efgh ijkl mnop"}},
      {"x y=a rest of the line \x82\x40", {"x", "y=a rest of the line \x82\x40"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(Split(c.Line), c.Want);
  }
}

// Of the numbers 0 to 39 the first 32 remain, so the last token is 31. The surplus is dropped, not
// appended to the last token.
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

// Everything after the quote is one token, so five short tokens and one of ten million bytes are
// expected. No time is asserted, but work that grew with the square of the length would make the
// test crawl.
TEST(Tokenize, HugeLineIsOneWalk) {
  const std::string line = "ch 1 2 3 4 \"" + std::string(10'000'000, 'x');
  const auto got = Split(line);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[5].size(), 10'000'000u);
}

// The tokenizer's rules, byte by byte, with nothing else: the reference for both of its paths.
std::vector<std::string> ReferenceSplit(std::string_view line) {
  // Starts with one empty token, so an empty line gives one token rather than none.
  std::vector<std::string> tokens(1);
  bool splitting = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    // Tested before quotes, equals signs and blanks, and both bytes are taken at once, so the
    // second byte is never judged by itself: 0x82 0x22 stays a character and does not end the
    // splitting.
    if (IsLeadByte(c)) {
      if (i + 1 == line.size())
        break;
      tokens.back() += line.substr(i, 2);
      ++i;
    } else if (splitting && c == '"') {
      // The quote itself is dropped. Later quotes no longer match this branch and are kept as
      // ordinary bytes, and so are later equals signs.
      splitting = false;
    } else if (splitting && c == '=') {
      tokens.back() += '=';
      splitting = false;
    } else if (splitting && (c == ' ' || c == '\t')) {
      // A blank opens a new token only when the current one has content. So blanks at the start
      // are skipped and runs count as one, but a single blank at the end leaves an empty token
      // behind.
      if (!tokens.back().empty()) {
        // The blank after the last permitted token ends the walk, so no empty token is added and
        // the rest of the line is ignored.
        if (tokens.size() == static_cast<std::size_t>(kMaxTokens))
          return tokens;
        tokens.emplace_back();
      }
    } else if (c >= 0x20 && c <= 0xFD) {
      // With splitting off, blanks arrive here and are kept, while a tab is below 0x20 and falls
      // away like the other control bytes.
      tokens.back() += static_cast<char>(c);
    }
  }
  return tokens;
}

TEST(Tokenize, RandomLinesMatchTheRules) {
  // Plain bytes, breaks, and each kind of byte that makes token bytes differ from line bytes.
  const std::string bytes =
      std::string("a1-.  \t\"=\x01\x82\xA0\x7F\xFE\xFF\x9F\xE0\x0D", 19) + std::string(1, '\0');
  // The fixed seed gives the same lines on each run, so the line number in a failure message can
  // be reproduced.
  std::mt19937 random(23);
  // Shared by all the lines, so text left over from an earlier line would show up as a difference.
  std::string scratch;
  for (int i = 0; i < 200000; ++i) {
    const auto length = static_cast<std::size_t>(random() % 48);
    std::string line;
    // The first seven entries of bytes are a, 1, the minus sign, the dot, two blanks and a tab.
    // Listing the blank twice makes breaks more frequent.
    const bool plainOnly = i % 2 == 0; // half the lines with plain bytes and breaks only
    for (std::size_t j = 0; j < length; ++j)
      line += bytes[random() % (plainOnly ? 7 : bytes.size())];
    const TTokens tk = Tokenize(line, scratch);
    std::vector<std::string> got;
    for (std::int32_t t = 0; t < tk.Count; ++t)
      got.emplace_back(tk[t]);
    ASSERT_EQ(got, ReferenceSplit(line)) << i;
    // The slots past Count must read as empty, whatever the line was.
    for (std::int32_t t = tk.Count; t < kMaxTokens; ++t)
      ASSERT_TRUE(tk[t].empty()) << i;
  }
}

TEST(Tokenize, TokensLimitOnBothPaths) {
  // Each line has 30 to 34 words, each followed by a blank, and then one of these tails. After 31
  // words the blank has opened token 32, so the tail "x fills it with x; after 32 words the walk
  // is already over and the tail is lost.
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
  // Only what this call leaves in scratch matters. The next text has 2 bytes instead of 100, so
  // leftover bytes would appear behind ab.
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
      // A lead byte takes whatever follows, even a null byte, a blank or a quote, so the pair must
      // come out unchanged as the first token.
      if (IsLeadByte(static_cast<unsigned char>(a))) {
        EXPECT_EQ(tk[0], std::string_view(bytes, 2)) << a << " " << b;
      }
      // Tokenizing may drop bytes but never adds any, so two bytes of input cannot give more than
      // two in all tokens together.
      EXPECT_LE(total, 2u);
    }
  }
}

struct TRuleCase {
  std::string_view Line;
  TRule Rule; // null: the line changes nothing
};

TEST(DispatchRule, OrderAndTokenCounts) {
  // Token counts include the command word: hs with 16 numbers has 17 tokens and finds its own
  // rule, while hs 1 2 3 has four and falls through to the rule for coordinate lines. The same
  // happens to "pt 1 2 ", whose blank at the end opens an empty fourth token. The pairs one number
  // apart mark the smallest count a rule accepts, or show that a rule wants an exact one.
  const TRuleCase cases[] = {
      {"", nullptr},
      {"   ", nullptr},
      {"file=C:\\a b", RuleFileParam},
      {"xfile=1 2 3 4", RuleFileParam}, // contains, not begins with
      {"\x82\x66ile=a b", nullptr},     // the "f" is the second byte of a double-byte character
      {"a\x83"
       "file= 1",
       nullptr},
      {"hk 1", RuleHk},
      {"hk", nullptr},
      {"hkx 1", nullptr},
      {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", RuleHs},
      {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", nullptr},
      {"hs 1 2 3", RuleCoordLine},
      {"hzs 1 2", RuleHzs},
      {"hzs 1", nullptr},
      {"hcw 1 2 3 4 5 6 7 8 9 10", RuleHcw},
      {"hcw 1 2 3 4 5 6 7 8 9", nullptr},
      {"hch 1 2 3 4 5 6 7 8 9 10", RuleHch},
      {"hch 1 2 3 4 5 6 7 8 9", nullptr},
      {"hcd 1 2 3 4 5 6 7 8 9 10", RuleHcd},
      {"hcd 1 2 3 4 5 6 7 8 9", nullptr},
      {"hcc 1 2 3 4 5 6 7 8 9 10", RuleHcc},
      {"hcc 1 2 3 4 5 6 7 8 9", nullptr},
      {"bz", RuleBz},
      {"bz 1 2 3", RuleBz},
      {"bzx", nullptr},
      {"hn 1 2 3 4", RuleHn},
      {"hn 1 2 3", RuleCoordLine},
      {"lgn name", RuleLgn},
      {"lgnx", RuleLgn},
      {"lyn name", RuleLyn},
      {"lg1", RuleLg},
      {"lg", RuleLg},
      {"ly2 5", RuleLy},
      {"lc3", RuleLc},
      {"lc10 255", RuleLc},
      {"lt2", RuleLt},
      {"lw3", RuleLw},
      {"cn\"$Font Name", RuleFontName},
      {"cn$", RuleFontName},
      {"cn3", RuleCn},
      {"cn0 1 2 3", RuleCn}, // four tokens, yet an attribute command takes it first
      {"cc5", RuleCc},
      {"z1", RuleZ},
      {"z2", RuleZ},
      {"z3", RuleZ},
      {"z4", RuleZ},
      {"z5", RuleZ},
      {"z6", nullptr},
      {"z1x", nullptr},
      {"z1 1 2 3", RuleZ},
      {"pn2", RulePn},
      {"pl", RulePl},
      {"plx", nullptr},
      {"msg", RuleMsg},
      {"msgx", nullptr},
      {"#", RuleHash},
      {"##", nullptr},
      {"hp1 10 20", RuleHp},
      {"hp1 10", nullptr},
      {"hhp3", RuleHhp},
      {"hhp3 1 2 3", RuleHhp},
      {"ci 1 2 3", RuleCircle},
      {"ci 1 2 3 4", nullptr},
      {"ci 1 2 3 4 5 6", nullptr},
      {"ci 1 2 3 4 5 6 7", RuleArc},
      {"ci 1 2 3 4 5 6 7 8", RuleArc},
      {"ch 1 2 3 4 \"a", RuleText},
      {"cv 1 2 3 4 x", RuleText},
      {"cs 1 2 3 4 x", RuleText},
      {"cr 1 2 3 4 x", RuleText},
      {"co 1 2 3 4 x", RuleText},
      {"cp 1 2 3 4 x", RuleText},
      {"ck 1 2 3 4 x", RuleText},
      {"ct 1 2 3 4 x", RuleText},
      {"cz 1 2 3 4 x", RuleText},
      {"c2 1 2 3 4 x", RuleText},
      {"cx 1 2 3 4 x", nullptr},
      {"chh 1 2 3 4 x", nullptr},
      {"c 1 2 3 4 x", nullptr},
      {"cs 1 2 3 4", nullptr},
      {"cs 1 2 3", RuleCoordLine},
      {"pt 1 2", RulePoint},
      {"pt 1 2 ", RuleCoordLine},
      {"pt 1 2 3 4", nullptr},
      {"pt 1 2 3 4 5", RuleMarker},
      {"PT 1 2", nullptr},
      {"BL 1 2 name", RuleBlock},
      {"BL 1 2", nullptr},
      {"sl 1 2 3 4", RuleSolid2},
      {"sl 1 2 3 4 5", nullptr},
      {"sl 1 2 3 4 5 6", RuleSolid3},
      {"sl 1 2 3 4 5 6 7", nullptr},
      {"sl 1 2 3 4 5 6 7 8", RuleSolid4},
      {"sl 1 2 3 4 5 6 7 8 9", RuleSolid4},
      {"sc 1 2 3 4 5 6 7 8", RuleSc},
      {"sc 1 2 3 4 5 6 7", nullptr},
      {"se 1 2 3 4 5 6 7 8", RuleSe},
      {"se 1 2 3 4 5 6 7", nullptr},
      {"so 1 2 3 4 5 6 7 8", RuleSo},
      {"so 1 2 3 4 5 6 7", nullptr},
      {"sg 1 2 3 4 5 6 7 8", RuleSg},
      {"sg 1 2 3 4 5 6 7", nullptr},
      {"sg 1 2 3", RuleCoordLine},
      {"1 2 3 4", RuleCoordLine},
      {"1 2 3 4 5", nullptr},
      {"hq", nullptr},
      {"hd", nullptr},
  };
  std::string scratch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(DispatchRule(Tokenize(c.Line, scratch)), c.Rule);
  }
}

// The row a walk through every row of the command table finds, without the first-byte index.
std::int32_t WalkedRow(const TTokens& tk) {
  // Rows are numbered from 1, because 0 stands for a line without content. If no row takes the
  // tokens, the result is one past the last row.
  if (tk.Count == 1 && tk[0].empty())
    return 0;
  const std::span<const TRow> rows = CommandRows();
  // The first row that takes the tokens wins, so the order of the table decides between rows that
  // overlap.
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (RowTakes(rows[r], tk))
      return static_cast<std::int32_t>(r) + 1;
  return static_cast<std::int32_t>(rows.size()) + 1;
}

TEST(DispatchRow, TheFirstByteIndexAgreesWithAWalkOfTheTable) {
  std::vector<std::string> words;
  for (const TRow& row : CommandRows()) {
    const std::string lit(row.Lit);
    // Variants that an index on the first byte could get wrong: the word alone, lengthened, cut to
    // one byte, or moved behind another letter. After 0x82 its first byte becomes the second half
    // of a character. The last two hold file= once as real text and once with its f swallowed by
    // 0x83.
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
  // Every single byte except null, including lead bytes with nothing behind them.
  for (int b = 1; b < 256; ++b)
    words.emplace_back(1, static_cast<char>(b));
  for (const std::string& w : words) {
    // Up to 20 tokens, which goes past the 17 that hs asks for.
    for (int count = 1; count <= 20; ++count) {
      // Filled by hand instead of through Tokenize, which would drop a lone lead byte or split a
      // word, so such words reach the dispatcher as they are.
      TTokens tk;
      tk.T[0] = w;
      for (int i = 1; i < count; ++i)
        tk.T[static_cast<std::size_t>(i)] = "1";
      tk.Count = count;
      ASSERT_EQ(DispatchRow(tk), WalkedRow(tk)) << w << " " << count;
    }
  }
}

TEST(FindSjis, NeverMatchesOnASecondByte) {
  // 0x83 0x63 is one character whose second byte is "c"
  EXPECT_EQ(FindSjis("\x83\x63h", "ch"), std::string_view::npos);
  // The result is an offset in bytes, not characters: one for a and two for the double-byte
  // character make 3. The literal is split because c is a hexadecimal digit and would otherwise be
  // read as part of the escape.
  EXPECT_EQ(FindSjis("a\x83\x63"
                     "ch",
                     "ch"),
            3u);
  EXPECT_EQ(FindSjis("xfile=", "file="), 1u);
  // Text shorter than the word searched for, even empty text, gives npos.
  EXPECT_EQ(FindSjis("abc", "abcd"), std::string_view::npos);
  EXPECT_EQ(FindSjis("", "a"), std::string_view::npos);
}

} // namespace
