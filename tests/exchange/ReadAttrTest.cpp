/*
 * Feeds short exchange texts to the reader and checks what the attribute lines leave in the global
 * current values, the initial values and the layer tables. Read starts from a fresh drawing, so a
 * text sees only its own lines, and a case that needs a different earlier value puts that line in
 * front. Many rows hold malformed or overlong input, because such a line must still give a
 * definite value and must not fall through to become an entity.
 */
#include "ReaderFixture.h"

namespace JwwGaibu {
namespace {

struct LayerCase {
  std::string_view text;
  std::int32_t group, layer;
};

// The 7s read first tell a digit that reads as 0 from a line that was ignored: "lgG" and "lg" move
// group 7 to 0. Only one byte counts, so "lg12" gives group 1.
TEST(ReadAttr, LayerDigitIsTheThirdByteInHex) {
  const LayerCase cases[] = {
      {"lgA", 10, 7}, {"lga", 10, 7}, {"lgF", 15, 7},       {"lgG", 0, 7},
      {"lg12", 1, 7}, {"lg", 0, 7},   {"lg-1", 0, 7},       {"ly9", 7, 9},
      {"lyf", 7, 15}, {"lyZ", 7, 0},  {"lg3\nly4 8", 3, 4},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.text);
    Read("lg7\nly7\n" + std::string(c.text));
    EXPECT_EQ(CurLayerGroup, c.group);
    EXPECT_EQ(CurLayer, c.layer);
  }
}

// Both layer tables are flat, 16 layers to a group: "lyF 7" in group 2 lands at 2 * 16 + 15 = 47.
// A name goes to the group and layer in force at its line, so the order of the lines matters.
TEST(ReadAttr, LayerTablesAtTheCurrentGroup) {
  Read("lg3 5\nlg4\nlg2\nlyF 7\nly1\nlynDoors");
  EXPECT_EQ(LayerGroupValues[3], 5);
  EXPECT_EQ(LayerGroupValues[4], 0); // no second token, table unchanged
  EXPECT_EQ(LayerValues[2 * 16 + 15], 7);
  EXPECT_EQ(LayerNames[2 * 16 + 1], "Doors");
  Read("lgnWalls\nlg5\nlgn\"Wet rooms\nly6\nlyn=a b");
  EXPECT_EQ(LayerGroupNames[0], "Walls"); // before any "lg": group 0
  EXPECT_EQ(LayerGroupNames[5], "Wet rooms");
  EXPECT_EQ(LayerNames[5 * 16 + 6], "=a b");
  EXPECT_EQ(CurLayerGroup, 5); // "lgn" and "lyn" never reach the "lg" and "ly" rules
  EXPECT_EQ(CurLayer, 6);
}

// The pointers name the globals to look at and are followed after Read, so one table serves
// several attributes. The fresh flag is true until a first value arrives.
struct FirstCase {
  std::string_view text;
  const std::int32_t* init;
  const std::int32_t* cur;
  const bool* fresh;
  std::int32_t wantInit, wantCur;
};

// An unreadable digit counts as the first value too: "lgZ" fixes the initial group at 0 and "lg5"
// then changes only the current one.
TEST(ReadAttr, FirstValueBecomesInitial) {
  const FirstCase cases[] = {
      {"lc5\nlc7", &InitLineColor, &CurLineColor, &FreshLineColor, 5, 7},
      {"lc0", &InitLineColor, &CurLineColor, &FreshLineColor, 0, 0},
      {"", &InitLineColor, &CurLineColor, &FreshLineColor, 1, 1},
      {"lt2\nlt3", &InitLineType, &CurLineType, &FreshLineType, 2, 3},
      {"lw4\nlw0", &InitLineWidth, &CurLineWidth, &FreshLineWidth, 4, 0},
      {"lg3\nlg5", &InitLayerGroup, &CurLayerGroup, &FreshLayerGroup, 3, 5},
      {"lgZ\nlg5", &InitLayerGroup, &CurLayerGroup, &FreshLayerGroup, 0, 5},
      {"lyB\nly1", &InitLayer, &CurLayer, &FreshLayer, 11, 1},
      {"cn3\ncn5", &InitTextKind, &CurTextKind, &FreshTextKind, 3, 5},
      {"cn0 1 1\ncn2", &InitTextKind, &CurTextKind, &FreshTextKind, 0, 2},
  };
  for (const FirstCase& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    EXPECT_EQ(*c.init, c.wantInit);
    EXPECT_EQ(*c.cur, c.wantCur);
    EXPECT_EQ(*c.fresh, c.text.empty());
  }
}

// Only colour 10 takes a second token as its RGB value. A bare "lc10" or another colour keeps the
// earlier 255, while an unreadable token overwrites it with 0.
TEST(ReadAttr, LineColourTenCarriesTheRgbValue) {
  const struct {
    std::string_view text;
    std::int32_t color, rgb;
  } cases[] = {
      {"lc10 255", 10, 255},       {"lc10 255\nlc10", 10, 255}, {"lc10 255\nlc3", 3, 255},
      {"lc12 99", 12, 0},          {"lc10 $FF00", 10, 0xFF00},  {"lc10 1 2 3", 10, 1},
      {"lc10 255\nlc10 x", 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    EXPECT_EQ(CurLineColor, c.color);
    EXPECT_EQ(CurRgbColor, c.rgb);
    EXPECT_EQ(EntCount, 0);
  }
}

TEST(ReadAttr, CustomTextSizeNeedsFiveTokens) {
  Read("cn0 4 5 0.5 6");
  EXPECT_EQ(CurTextKind, 0);
  EXPECT_EQ(CurTextWidth, 4.0);
  EXPECT_EQ(CurTextHeight, 5.0);
  EXPECT_EQ(CurTextSpacing, 0.5);
  EXPECT_EQ(CurTextColor, 6);
  EXPECT_EQ(InitTextWidth, 4.0);
  EXPECT_EQ(InitTextHeight, 5.0);
  EXPECT_EQ(InitTextSpacing, 0.5);
  EXPECT_EQ(InitTextColor, 6);

  // Only the first "cn" of the file gives the initial values.
  Read("cn2\ncn0 4 5 0.5 6");
  EXPECT_EQ(InitTextKind, 2);
  EXPECT_EQ(InitTextWidth, 2.0);
  EXPECT_EQ(InitTextColor, 1);
  EXPECT_EQ(CurTextWidth, 4.0);

  // Kind 0 with too few values keeps the custom size; four tokens do not make a line.
  Read("cn0 4 5 0.5 6\ncn0 7 8 9");
  EXPECT_EQ(CurTextWidth, 4.0);
  EXPECT_EQ(CurTextColor, 6);
  EXPECT_EQ(EntCount, 0);

  // A preset kind ignores the values.
  Read("cn3 4 5 0.5 6");
  EXPECT_EQ(CurTextKind, 3);
  EXPECT_EQ(CurTextWidth, 2.0);
  EXPECT_EQ(InitTextWidth, 2.0);
}

TEST(ReadAttr, FontNameKeepsBlanksAndFillsTheInitialOnce) {
  Read("cn\"$\ncn\"$Serif A\ncn\"$Other");
  EXPECT_EQ(InitFontName, "Serif A"); // the empty name did not count
  EXPECT_EQ(CurFontName, "Other");
  EXPECT_EQ(CurTextKind, 1); // "cn$" never reaches the text kind rule
  EXPECT_TRUE(FreshTextKind);
  // Bytes above 0x7F and the blank between them must come through unchanged.
  Read("cn\"$\x83\x53\x83\x56\x83\x62\x83\x4e \x96\xbe\x92\xa9");
  EXPECT_EQ(CurFontName, "\x83\x53\x83\x56\x83\x62\x83\x4e \x96\xbe\x92\xa9");
}

// The leading "cc4" shows that a bad digit sets 0 and does not keep the old value.
TEST(ReadAttr, CcIsOneDigitUpToEight) {
  const struct {
    std::string_view text;
    std::int32_t want;
  } cases[] = {{"cc5", 5}, {"cc8", 8}, {"cc9", 0},  {"cc0", 0},  {"cc12", 1},
               {"cc", 0},  {"ccx", 0}, {"cc-1", 0}, {"cc3 7", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Read("cc4\n" + std::string(c.text));
    EXPECT_EQ(CurTextCc, c.want);
  }
}

// "zN" sets bit N - 1, so z2 and z4 give 2 + 8 = 10, and a repeated z3 stays 4. A coordinate line
// uses the flags up; an attribute line such as "lc3" does not.
TEST(ReadAttr, ZFlagsCollectBits) {
  const struct {
    std::string_view text;
    std::int32_t want;
  } cases[] = {{"z1", 1}, {"z3\nz3", 4}, {"z1\nz2\nz3\nz4\nz5", 31}, {"z2 9\nz4", 10},
               {"z6", 0}, {"Z1", 0},     {"z1\n0 0 1 1", 0},         {"z1\nlc3", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    EXPECT_EQ(CurZFlags, c.want);
  }
}

TEST(ReadAttr, PointColourAndHhpNumber) {
  Read("pn6 9");
  EXPECT_EQ(CurPointColor, 6);
  EXPECT_EQ(CurLineColor, 1);
  Read("pnx");
  EXPECT_EQ(CurPointColor, 0);

  // In the last row 0x63 is the letter c, so the raw bytes contain "ch" right after 0x83; the
  // number must still be 7.
  const struct {
    std::string_view text;
    std::int32_t want;
  } cases[] = {
      {"hhp12", 12}, {"hhp3ln", 3}, {"hhp7ci", 7},     {"hhp5ch", 5},
      {"hhpln", 0},  {"hhpch7", 0}, {"hhp4ci9ln", 4},  {"hhp5ci2ch", 0},
      {"hhp", 0},    {"hhp 12", 0}, {"hhp8 1 2 3", 8}, {"hhp7ci\x83\x63h", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Read("hhp99\n" + std::string(c.text));
    EXPECT_EQ(CurHhpNo, c.want);
    EXPECT_EQ(EntCount, 0);
  }
}

// Attribute lines between two coordinate lines must not close the open polyline, so the second
// line is still in group 1.
TEST(ReadAttr, AttributesLeaveModesAlone) {
  Read("pl\n0 0 1 0\nlg1\nly2\nlc3\nlt4\nlw5\ncn0 1 1 0 1\ncc2\npn3\nhhp4\ncn\"$F\n1 0 1 1");
  EXPECT_EQ(OrderText(), "1.0 1.1");
  EXPECT_EQ(Lines[1].PlGroup, 1);
}

} // namespace
} // namespace JwwGaibu
