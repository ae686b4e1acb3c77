/*
 * Feeds header and settings lines to the reader and checks the global values they fill: scales,
 * paper size, text presets, the file parameter and numbered points. Read starts from the default
 * model, so what a refused line leaves behind is the default and not a value from the case before.
 * A line a command refuses for its token count may still be taken as a bare coordinate line if it
 * has four tokens.
 */
#include "ReaderFixture.h"

namespace JwwGaibu {
namespace {

struct RealCase {
  std::string_view text;
  const double* field;
  double want;
};

TEST(ReadHeader, RealValues) {
  // A row whose line is not taken expects the default, and its first value differs from that
  // default so that a wrong store would show: 15 scales starting with 9 leave 1.0, nine widths
  // starting with 1 leave 3.0. The row starting with 0.5 tells a stored scale from the default
  // 1.0.
  const RealCase cases[] = {
      {"hk 2.5", &HkValue, 2.5},
      {"hzs 420 297", &PaperWidth, 420.0},
      {"hzs 420 297", &PaperHeight, 297.0},
      {"hzs 420", &PaperWidth, 1189.0}, // two tokens: not taken
      {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", &LayerGroupScales[0], 1.0},
      {"hs 0.5 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", &LayerGroupScales[0], 0.5},
      {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", &LayerGroupScales[15], 16.0},
      {"hs 9 2 3 4 5 6 7 8 9 10 11 12 13 14 15", &LayerGroupScales[0], 1.0},
      {"hcw 1 2 3 4 5 6 7 8 9 10", &TextPresets[1].Width, 1.0},
      {"hcw 1 2 3 4 5 6 7 8 9 10", &TextPresets[10].Width, 10.0},
      {"hcw 1 2 3 4 5 6 7 8 9", &TextPresets[1].Width, 3.0},
      {"hch 1 2 3 4 5 6 7 8 9 7.5", &TextPresets[10].Height, 7.5},
      {"hch 1 2 3 4 5 6 7 8 9 7.5", &TextPresets[10].Width, 3.0},
      {"hcd 0.25 2 3 4 5 6 7 8 9 10", &TextPresets[1].Spacing, 0.25},
      {"hn 1 2 3 4", &HnValues[0], 1.0},
      {"hn 1 2 3 4", &HnValues[3], 4.0},
      {"hn 1 2 3", &HnValues[0], 0.0}, // four tokens: a bare coordinate line instead
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    // Exact comparison holds because the wanted values, such as 2.5 and 0.25, have exact binary
    // forms.
    EXPECT_EQ(*c.field, c.want);
  }
}

TEST(ReadHeader, PresetColoursAreIntegers) {
  // The fourth value, 2.5, is no integer and gives 0; the last, $A, is read as hexadecimal and
  // gives 10.
  Read("hcc 1 2 3 2.5 5 6 7 8 9 $A");
  const std::int32_t want[] = {1, 2, 3, 0, 5, 6, 7, 8, 9, 10};
  for (std::int32_t k = 1; k <= 10; ++k)
    EXPECT_EQ(TextPresets[k].Color, want[k - 1]) << "preset " << k;
}

TEST(ReadHeader, FileParamIsTheRestOfTheLine) {
  Read("file=C:\\my drawings\\plan 2.drw");
  EXPECT_EQ(FileParam, "C:\\my drawings\\plan 2.drw");
  // Taken wherever "file=" stands, still from the sixth byte on.
  Read("xfile=a b");
  // The sixth byte of "xfile=a b" is the "=" itself, so it stays in the value.
  EXPECT_EQ(FileParam, "=a b");
  Read("file=");
  EXPECT_EQ(FileParam, "");
}

TEST(ReadHeader, BzTakesAnyTokens) {
  // "bz 1 2 3" has four tokens like a coordinate line, so the entity count must stay 0.
  for (const std::string_view text : {"bz", "bz 0", "bz 1 2 3"}) {
    SCOPED_TRACE(text);
    Read(text);
    EXPECT_TRUE(BzFlag);
    EXPECT_EQ(EntCount, 0);
  }
  // Command names are case-sensitive.
  Read("BZ");
  EXPECT_FALSE(BzFlag);
}

// The kind follows the suffix that decides: 0 for none, 1 for "-", 2 for "ln", 3 for "ci", 4 for
// "ch". What stands between "hp" and that suffix must be a number from 1 to 99.
struct HpCase {
  std::string_view text;
  std::int32_t number; // 0: nothing stored
  std::int32_t kind;
};

TEST(ReadHeader, NumberedPointSuffixes) {
  const HpCase cases[] = {
      {"hp5 10.0 20.0", 5, 0},
      {"hp12- 10.0 20.0", 12, 1},
      {"hp7ln 10.0 20.0", 7, 2},
      {"hp8ci 10.0 20.0", 8, 3},
      {"hp3ch 10.0 20.0", 3, 4},
      {"hp99 10.0 20.0", 99, 0},
      {"hp9ln- 10.0 20.0", 9, 2},   // "ln" comes later in the list, so it decides
      {"hp5-ln 10.0 20.0", 0, 0},   // number text "5-"
      {"hp4ci-ch 10.0 20.0", 0, 0}, // "ch" decides: number text "4ci-"
      {"hp0 10.0 20.0", 0, 0},
      {"hp100 10.0 20.0", 0, 0},
      {"hp-1 10.0 20.0", 0, 0},
      {"hp 10.0 20.0", 0, 0},
      {"hpx 10.0 20.0", 0, 0},
      {"hp6 10.0 20.0 30.0", 6, 0},       // four tokens: still a numbered point, not a line
      {"hp5ln\x83\x63h 10.0 20.0", 5, 2}, // the "c" of "ch" is the second byte of a character
  };
  for (const HpCase& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    EXPECT_EQ(EntCount, 0);
    if (c.number == 0) {
      EXPECT_EQ(HpCount, 0);
      // All slots are searched, so a number such as 100 or -1 stored under some other index would
      // be noticed too.
      for (const TJwwHp& hp : HpPoints)
        EXPECT_EQ(hp.Used, 0);
      continue;
    }
    EXPECT_EQ(HpCount, 1);
    const TJwwHp& hp = HpPoints[static_cast<std::size_t>(c.number)];
    EXPECT_EQ(hp.Used, 1);
    EXPECT_EQ(hp.X, 10.0);
    EXPECT_EQ(hp.Y, 20.0);
    EXPECT_EQ(hp.HpKind, c.kind);
  }
}

TEST(ReadHeader, NumberedPointRepeatCountsTwiceAndKeepsTheLast) {
  // The count goes up for a line stored, not for a new slot: two lines for number 5 give 2. The
  // third line lacks a coordinate and changes neither the count nor the point.
  Read("hp5 1 2\nhp5ch 3 4\nhp5 1");
  EXPECT_EQ(HpCount, 2);
  EXPECT_EQ(HpPoints[5].X, 3.0);
  EXPECT_EQ(HpPoints[5].Y, 4.0);
  EXPECT_EQ(HpPoints[5].HpKind, 4);
}

TEST(ReadHeader, LeavesModesAndEntitiesAlone) {
  Read("pl\n0 0 1 0\nhk 1\nhp5 1 2\nhzs 1 2\n1 0 1 1");
  EXPECT_EQ(OrderText(), "1.0 1.1");
  // The second line still belongs to polyline group 1, although three header lines stand between
  // it and the first.
  EXPECT_EQ(Lines[1].PlGroup, 1);
}

} // namespace
} // namespace JwwGaibu
