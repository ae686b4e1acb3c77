#include "JwwGaibu.h"
#include "ModelDetail.h"
#include "ReaderFixture.h"

#include <gtest/gtest.h>

using namespace JwwGaibu;

namespace {

TEST(Model, DefaultsAfterInitDrawing) {
  InitDrawing();
  EXPECT_EQ(EntCount, 0);
  EXPECT_TRUE(EntList.empty());
  EXPECT_EQ(PaperWidth, 1189.0);
  EXPECT_EQ(PaperHeight, 841.0);
  EXPECT_EQ(LayerGroupScales[15], 1.0);
  EXPECT_EQ(TextPresets[10].Width, 3.0);
  EXPECT_EQ(TextPresets[1].Color, 2);
  EXPECT_EQ(HpPoints.size(), 100u);
  EXPECT_EQ(LayerNames.size(), 256u);
  EXPECT_EQ(LayerGroupValues.size(), 16u);
  EXPECT_TRUE(FreshLayerGroup && FreshLayer && FreshLineColor && FreshLineType && FreshLineWidth &&
              FreshTextKind);
  EXPECT_FALSE(FreshTextCc || FreshFontName || FreshPointColor || FreshRgbColor);
  EXPECT_EQ(CurLineColor, 1);
  EXPECT_EQ(CurFontName, kDefaultFontName);
  EXPECT_EQ(kDefaultFontName.size(), 15u);
  EXPECT_TRUE(InitFontName.empty());
  EXPECT_EQ(PendingDimLine.X2, 1.0);
  EXPECT_EQ(PendingDimLine.Color, 1);
  EXPECT_EQ(PendingDimLine.LineType, 1);
}

TEST(Model, InitDrawingAfterAReadRestoresEveryDefault) {
  InitDrawing();
  ReadMore("file=x\nhk 5\nhs 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 9\nhzs 1 2\nhcw 9 9 9 9 9 9 9 9 9 9\n"
           "hch 9 9 9 9 9 9 9 9 9 9\nhcd 9 9 9 9 9 9 9 9 9 9\nhcc 9 9 9 9 9 9 9 9 9 9\nbz\n"
           "hn 1 2 3 4\nhp7 1 2\nhhp3\nlg2 4\nlgnG\nly3 5\nlynL\nlc10 99\nlt4\nlw2\n"
           "cn0 5 6 7 8\ncc3\ncn\"$F\npn6\nmsg\n1 2 3 4\npl\nz2");
  OutLine("x");
  InitDrawing();
  EXPECT_TRUE(FileParam.empty());
  EXPECT_EQ(HkValue, 0.0);
  EXPECT_EQ(LayerGroupScales[15], 1.0);
  EXPECT_EQ(PaperWidth, 1189.0);
  EXPECT_EQ(PaperHeight, 841.0);
  EXPECT_EQ(TextPresets[10].Width, 3.0);
  EXPECT_EQ(TextPresets[10].Height, 3.0);
  EXPECT_EQ(TextPresets[10].Spacing, 0.0);
  EXPECT_EQ(TextPresets[10].Color, 2);
  EXPECT_FALSE(BzFlag);
  EXPECT_EQ(HnValues[3], 0.0);
  EXPECT_EQ(HpPoints[7].Used, 0);
  EXPECT_EQ(HpCount, 0);
  EXPECT_EQ(LayerGroupValues[2], 0);
  EXPECT_TRUE(LayerGroupNames[2].empty());
  EXPECT_EQ(LayerValues[2 * 16 + 3], 0);
  EXPECT_TRUE(LayerNames[2 * 16 + 3].empty());
  EXPECT_EQ(InitLayerGroup, 0);
  EXPECT_EQ(InitLayer, 0);
  EXPECT_EQ(InitLineColor, 1);
  EXPECT_EQ(InitLineType, 1);
  EXPECT_EQ(InitLineWidth, 0);
  EXPECT_EQ(InitTextKind, 1);
  EXPECT_EQ(InitTextWidth, 2.0);
  EXPECT_EQ(InitTextHeight, 2.0);
  EXPECT_EQ(InitTextSpacing, 0.0);
  EXPECT_EQ(InitTextColor, 1);
  EXPECT_TRUE(InitFontName.empty());
  EXPECT_TRUE(FreshLayerGroup && FreshLayer && FreshLineColor && FreshLineType && FreshLineWidth &&
              FreshTextKind);
  EXPECT_EQ(CurHhpNo, 0);
  EXPECT_EQ(CurLayerGroup, 0);
  EXPECT_EQ(CurLayer, 0);
  EXPECT_EQ(CurLineColor, 1);
  EXPECT_EQ(CurLineType, 1);
  EXPECT_EQ(CurLineWidth, 0);
  EXPECT_EQ(CurTextKind, 1);
  EXPECT_EQ(CurTextWidth, 2.0);
  EXPECT_EQ(CurTextHeight, 2.0);
  EXPECT_EQ(CurTextSpacing, 0.0);
  EXPECT_EQ(CurTextColor, 1);
  EXPECT_EQ(CurTextCc, 0);
  EXPECT_EQ(CurFontName, kDefaultFontName);
  EXPECT_EQ(CurZFlags, 0);
  EXPECT_EQ(CurPointColor, 1);
  EXPECT_EQ(CurRgbColor, 0);
  EXPECT_EQ(PlGroupCount, 0);
  EXPECT_FALSE(InPolyline || InDimension);
  EXPECT_EQ(PendingDimLine.X1, 0.0);
  EXPECT_EQ(PendingDimLine.Y1, 0.0);
  EXPECT_EQ(PendingDimLine.X2, 1.0);
  EXPECT_EQ(PendingDimLine.Y2, 0.0);
  EXPECT_EQ(PendingDimLine.Color, 1);
  EXPECT_EQ(PendingDimLine.LineType, 1);
  EXPECT_EQ(OutCount, 0);
}

TEST(Model, ResetOutputStateKeepsWhatTheReaderLeft) {
  InitDrawing();
  CurLineColor = 7;
  CurFontName = "x";
  CurHhpNo = 4;
  CurZFlags = 3;
  PlGroupCount = 2;
  InitLineColor = 5;
  ResetOutputState();
  EXPECT_EQ(CurLineColor, 1);
  EXPECT_EQ(CurFontName, kDefaultFontName);
  EXPECT_TRUE(FreshRgbColor && FreshFontName && FreshTextCc && FreshPointColor);
  EXPECT_EQ(CurHhpNo, 4);
  EXPECT_EQ(CurZFlags, 3);
  EXPECT_EQ(PlGroupCount, 2);
  EXPECT_EQ(InitLineColor, 5);
}

TEST(Model, ArraysGrowInBlocksAndKeepTheirRecords) {
  InitDrawing();
  for (std::int32_t i = 0; i < 1000; ++i)
    AppendEnt(kKindCircle, Circles, CircleCount).R = i;
  EXPECT_EQ(Circles.size(), 1000u);
  EXPECT_EQ(EntList.size(), 1000u);
  AppendEnt(kKindCircle, Circles, CircleCount).R = 1000;
  EXPECT_EQ(Circles.size(), 2000u);
  EXPECT_EQ(EntList.size(), 2000u);
  EXPECT_EQ(CircleCount, 1001);
  EXPECT_EQ(EntCount, 1001);
  for (std::int32_t i = 0; i <= 1000; ++i)
    ASSERT_EQ(Circles[static_cast<std::size_t>(i)].R, i);
  EXPECT_EQ(Circles[1001].R, 0.0); // new slots are zero
  EXPECT_EQ(EntList[1000].Kind, kKindCircle);
  EXPECT_EQ(EntList[1000].Index, 1000);
}

TEST(Model, AppendStampsTheCurrentAttributesInOrder) {
  InitDrawing();
  CurHhpNo = 1;
  CurLayerGroup = 2;
  CurLayer = 3;
  CurLineColor = 4;
  CurLineType = 5;
  CurLineWidth = 6;
  CurZFlags = 7;
  AppendEnt(kKindCircle, Circles, CircleCount);
  AppendEnt(kKindLine, Lines, LineCount);
  AppendEnt(kKindCircle, Circles, CircleCount);
  const TJwwEntAttr& a = Lines[0];
  EXPECT_EQ(a.HhpNo, 1);
  EXPECT_EQ(a.LayerGroup, 2);
  EXPECT_EQ(a.Layer, 3);
  EXPECT_EQ(a.Color, 4);
  EXPECT_EQ(a.LineType, 5);
  EXPECT_EQ(a.LineWidth, 6);
  EXPECT_EQ(a.ZFlags, 7);
  ASSERT_EQ(EntCount, 3);
  EXPECT_EQ(EntList[0].Kind, kKindCircle);
  EXPECT_EQ(EntList[0].Index, 0);
  EXPECT_EQ(EntList[1].Kind, kKindLine);
  EXPECT_EQ(EntList[1].Index, 0);
  EXPECT_EQ(EntList[2].Kind, kKindCircle);
  EXPECT_EQ(EntList[2].Index, 1);
}

TEST(Model, StoreFieldCutsAt255Bytes) {
  std::string s;
  StoreField(s, std::string(300, 'a'));
  EXPECT_EQ(s.size(), 255u);
  StoreField(s, "abc");
  EXPECT_EQ(s, "abc");
}

TEST(Model, FreeDrawingReleasesStorageAndKeepsCounts) {
  InitDrawing();
  AppendEnt(kKindLine, Lines, LineCount);
  OutLine("x");
  ParseLine("\x01" + std::string(5000, 'a')); // a dropped byte: the tokens go to the scratch
  ASSERT_GE(LineScratch.Bytes.capacity(), 5000u);
  FreeDrawing();
  EXPECT_LT(LineScratch.Bytes.capacity(), 5000u);
  EXPECT_EQ(LineScratch.Tokens.Count, 0);
  EXPECT_EQ(Lines.capacity(), 0u);
  EXPECT_EQ(EntList.capacity(), 0u);
  EXPECT_EQ(HpPoints.capacity(), 0u);
  EXPECT_EQ(LineCount, 1);
  EXPECT_EQ(OutCount, 0);
  InitDrawing();
  EXPECT_EQ(LineCount, 0);
}

} // namespace
