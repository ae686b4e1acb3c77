#include "JwwGaibu.h"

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
  FreeDrawing();
  EXPECT_EQ(Lines.capacity(), 0u);
  EXPECT_EQ(EntList.capacity(), 0u);
  EXPECT_EQ(HpPoints.capacity(), 0u);
  EXPECT_EQ(LineCount, 1);
  EXPECT_EQ(OutCount, 0);
  InitDrawing();
  EXPECT_EQ(LineCount, 0);
}

} // namespace
