/*
 * Reads one text that uses the reader's commands together and compares the resulting model with a
 * written-out dump, then checks the header values, the names and the state left at the end. It
 * covers what single-command tests can't: settings carried from line to line into later entities,
 * and modes that open and close between them. A change to an early line of the text can therefore
 * alter many expected records below it.
 */
#include "ReaderFixture.h"

#include <string>

namespace JwwGaibu {
namespace {

// Every command of the reader once, the "hq" of the host included.
constexpr std::string_view kMixed = R"(file=D:\cad work\plan.drw
hk 0.5
hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
hzs 420 297
hcw 1 2 3 4 5 6 7 8 9 10
hch 1.5 2 3 4 5 6 7 8 9 10
hcd 0.1 0 0 0 0 0 0 0 0 0
hcc 3 4 5 6 7 8 9 1 2 3
bz
hn 1 2 3 4
hp1 100 200
hp2ln 300 400
lg1 7
lgn"Ground floor
ly2 9
lyn"Walls
lc5
lt2
lw3
hhp7
pl
0 0 10 0
10 0 10 10
#
z1
z3
ci 5 5 2
ci 5 5 3 0 90 1 0
lc10 16711680
sl 0 0 10 0 10 10 0 10
sl 0 0 10 0 10 10
sl 0 0 10 0
sl 0 0 0 0 5 5 5 5
sc 1 2 3 4 5 6 7 8
se 1 2 3 4 5 6 7 9
so 1 2 3 4 5 6 7 8
sg 8 7 6 5 4 3 2 1
lc2
cn"$Serif A
cn0 4 5 0.5 6
cc3
ch 0 0 1 0 "custom text
cn2
cv 1 1 0 1 "v
cs 2 2 1 0 "s
cr 3 3 1 0 r
co 4 4 1 0 o
cp 5 5 1 0 p
ct 6 6 1 0 t
ck 7 7 1 0 k
cz 8 8 1 0 z
c2 9 9 1 0 "two words
msg
z2
0 0 20 0
z4
z5
cs 10 1 1 0 "20
pn4
pt 1 2
z2
pt 3 4 2.5 45 -5
BL 50 50 door
hq)";

// hhp lg ly colour lt lw z | own fields
constexpr std::string_view kWantEntities = R"(1.0: 7 1 2 5 2 3 0 | 1 0 0 10 0
1.1: 7 1 2 5 2 3 0 | 1 10 0 10 10
2.0: 7 1 2 5 2 3 5 | 5 5 2
3.0: 7 1 2 5 2 3 0 | 5 5 3 0 90 1 0
11.0: 7 1 2 10 2 3 0 | 16711680 0 0 10 0 10 10 0 10
10.0: 7 1 2 10 2 3 0 | 16711680 0 0 10 0 10 10
9.0: 7 1 2 10 2 3 0 | 16711680 0 0 10 0
9.1: 7 1 2 10 2 3 0 | 16711680 0 0 5 5
12.0: 7 1 2 10 2 3 0 | 16711680 1 2 3 4 5 6 7 8
13.0: 7 1 2 10 2 3 0 | 16711680 1 2 3 4 5 6 7 9
14.0: 7 1 2 10 2 3 0 | 16711680 1 2 3 4 5 6 7 8
15.0: 7 1 2 10 2 3 0 | 16711680 8 7 6 5 4 3 2 1
4.0: 7 1 2 6 2 3 0 | 0 3 0 4 5 0.5 0 0 1 0 [Serif A] [custom text]
4.1: 7 1 2 4 2 3 0 | 1 3 2 2 2 0 1 1 0 1 [Serif A] [v]
4.2: 7 1 2 4 2 3 0 | 2 3 2 2 2 0 2 2 1 0 [Serif A] [s]
4.3: 7 1 2 4 2 3 0 | 3 3 2 2 2 0 3 3 1 0 [Serif A] [r]
4.4: 7 1 2 4 2 3 0 | 4 3 2 2 2 0 4 4 1 0 [Serif A] [o]
4.5: 7 1 2 4 2 3 0 | 5 3 2 2 2 0 5 5 1 0 [Serif A] [p]
4.6: 7 1 2 4 2 3 0 | 6 3 2 2 2 0 6 6 1 0 [Serif A] [t]
4.7: 7 1 2 4 2 3 0 | 7 3 2 2 2 0 7 7 1 0 [Serif A] [k]
4.8: 7 1 2 4 2 3 0 | 8 3 2 2 2 0 8 8 1 0 [Serif A] [z]
4.9: 7 1 2 4 2 3 0 | 9 3 2 2 2 0 9 9 1 0 [Serif A] [two words]
7.0: 7 1 2 2 2 3 24 |
  7 1 2 2 2 3 2 | 0 0 0 20 0
  7 1 2 4 2 3 24 | 2 3 2 2 2 0 10 1 1 0 [Serif A] [20]
5.0: 7 1 2 4 2 3 0 | 1 2
6.0: 7 1 2 4 2 3 2 | 3 4 2.5 45 -5
8.0: 7 1 2 2 2 3 0 | 50 50 [door]
)";

TEST(ReadMixedFile, EveryCommandBuildsTheWholeModel) {
  Read(kMixed);
  // Records come in file order, each as kind.index. The flags of z lines add up as bits and go to
  // the next entity: z1 and z3 give the first circle 1 + 4 = 5, and the arc after it has 0. Texts
  // after cn2 take preset 2 from the header lines: colour 4, width 2, height 2, spacing 0.
  EXPECT_EQ(ModelText::Records(), kWantEntities);
  EXPECT_TRUE(OrderListValid());
  // The sum is 26, one for each record. Kind 1 counts two lines and kind 4 ten texts, because the
  // line and the text after "msg" are held inside the dimension, kind 7.
  const std::int32_t counts[] = {2, 1, 1, 10, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1};
  for (std::int32_t kind = 1; kind <= 15; ++kind)
    EXPECT_EQ(KindCount(kind), counts[kind - 1]) << "kind " << kind;

  EXPECT_EQ(FileParam, "D:\\cad work\\plan.drw");
  EXPECT_EQ(HkValue, 0.5);
  EXPECT_EQ(LayerGroupScales[0], 1.0);
  EXPECT_EQ(LayerGroupScales[15], 16.0);
  EXPECT_EQ(PaperWidth, 420.0);
  EXPECT_EQ(PaperHeight, 297.0);
  EXPECT_EQ(TextPresets[1].Width, 1.0);
  EXPECT_EQ(TextPresets[1].Height, 1.5);
  EXPECT_EQ(TextPresets[1].Spacing, 0.1);
  EXPECT_EQ(TextPresets[1].Color, 3);
  EXPECT_EQ(TextPresets[10].Color, 3);
  EXPECT_TRUE(BzFlag);
  EXPECT_EQ(HnValues[3], 4.0);
  EXPECT_EQ(HpCount, 2);
  EXPECT_EQ(HpPoints[1].Used, 1);
  EXPECT_EQ(HpPoints[1].X, 100.0);
  EXPECT_EQ(HpPoints[2].Y, 400.0);
  EXPECT_EQ(HpPoints[2].HpKind, 2);

  EXPECT_EQ(LayerGroupValues[1], 7);
  EXPECT_EQ(LayerGroupNames[1], "Ground floor");
  // Layers are stored 16 to a group, so layer 2 of group 1 is at 1 * 16 + 2 = 18. The group in
  // force when the layer line is read picks the block.
  EXPECT_EQ(LayerValues[1 * 16 + 2], 9);
  EXPECT_EQ(LayerNames[1 * 16 + 2], "Walls");

  // The Init values keep what the file set first, whatever follows: the line colour stays 5 from
  // "lc5" although "lc10" and "lc2" come later, and the text kind stays 0 from "cn0" although
  // "cn2" follows.
  EXPECT_EQ(InitLayerGroup, 1);
  EXPECT_EQ(InitLayer, 2);
  EXPECT_EQ(InitLineColor, 5);
  EXPECT_EQ(InitLineType, 2);
  EXPECT_EQ(InitLineWidth, 3);
  EXPECT_EQ(InitTextKind, 0);
  EXPECT_EQ(InitTextWidth, 4.0);
  EXPECT_EQ(InitTextHeight, 5.0);
  EXPECT_EQ(InitTextSpacing, 0.5);
  EXPECT_EQ(InitTextColor, 6);
  // The "$" before the font name is not part of it.
  EXPECT_EQ(InitFontName, "Serif A");
  // None of these may still be up, since the text sets each of the six settings at least once.
  EXPECT_FALSE(FreshLayerGroup || FreshLayer || FreshLineColor || FreshLineType || FreshLineWidth ||
               FreshTextKind);

  EXPECT_EQ(CurHhpNo, 7);
  // The Cur values, unlike the Init ones, hold the last setting: "lc2" here, "cn2" for the text
  // kind.
  EXPECT_EQ(CurLineColor, 2);
  // The RGB value of "lc10" outlives the change to line colour 2.
  EXPECT_EQ(CurRgbColor, 16711680);
  EXPECT_EQ(CurTextKind, 2);
  EXPECT_EQ(CurTextCc, 3);
  EXPECT_EQ(CurPointColor, 4);
  // The last z line was used up by the point after it.
  EXPECT_EQ(CurZFlags, 0);
  EXPECT_EQ(PlGroupCount, 1);
  EXPECT_FALSE(InPolyline);
  EXPECT_FALSE(InDimension);
  // The pending line keeps its coordinates after the dimension has been built from it.
  EXPECT_EQ(PendingDimLine.X2, 20.0);
}

} // namespace
} // namespace JwwGaibu
