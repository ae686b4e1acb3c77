/*
 * Checks how the drawing held in global variables is set up, filled, reset and released. Those
 * variables outlive a single test, so the tests that touch them begin with InitDrawing and none
 * relies on what another left behind. Two tests compare text snapshots taken with ModelState; the
 * others append records, set current attributes or store strings directly and then look at the
 * arrays, counts and flags.
 */
#include "JwwGaibu.h"
#include "ReaderFixture.h"
#include "model/ModelDetail.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace JwwGaibu;

namespace {

TEST(Model, DefaultsAfterInitDrawing) {
  InitDrawing();
  const std::map<std::string, std::string> state = ModelState();
  // Values of different types are compared as printed text, so an expectation has to print exactly
  // as ModelState prints the same field.
  const auto text = [](const auto& v) { return ::testing::PrintToString(v); };
  const std::vector<double> preset{3.0, 3.0, 0.0, 2.0};
  // A field of ModelState missing from this table goes unchecked here, apart from the counts and
  // array sizes in the loop over the kinds below.
  const std::pair<std::string, std::string> defaults[] = {
      {"EntCount", text(0)},
      {"EntList.size", text(0u)},
      {"OutCount", text(0)},
      {"HkValue", text(0.0)},
      {"FileParam", text(std::string())},
      {"LayerGroupScales[0]", text(1.0)},
      {"LayerGroupScales[15]", text(1.0)},
      {"PaperWidth", text(1189.0)},
      {"PaperHeight", text(841.0)},
      {"TextPresets[1]", text(preset)},
      {"TextPresets[10]", text(preset)},
      {"BzFlag", text(false)},
      {"HnValues[3]", text(0.0)},
      {"InitLayerGroup", text(0)},
      {"InitLayer", text(0)},
      {"InitLineColor", text(1)},
      {"InitLineType", text(1)},
      {"InitLineWidth", text(0)},
      {"InitTextKind", text(1)},
      {"InitTextColor", text(1)},
      {"InitTextWidth", text(2.0)},
      {"InitTextHeight", text(2.0)},
      {"InitTextSpacing", text(0.0)},
      {"InitFontName", text(std::string())},
      {"HpPoints.size", text(100u)},
      {"HpPoints[7]", text(std::vector<double>{0, 0, 0, 0})},
      {"HpCount", text(0)},
      {"LayerGroupValues", text(std::vector<std::int32_t>(16))},
      {"LayerGroupNames", text(std::vector<std::string>(16))},
      {"LayerValues", text(std::vector<std::int32_t>(256))},
      {"LayerNames", text(std::vector<std::string>(256))},
      // lg, ly, lc, lt, lw and cn are fresh; cc, the font, pn and the RGB colour are not
      {"Fresh",
       text(std::vector<bool>{true, true, true, true, true, true, false, false, false, false})},
      {"CurHhpNo", text(0)},
      {"CurLayerGroup", text(0)},
      {"CurLayer", text(0)},
      {"CurLineColor", text(1)},
      {"CurLineType", text(1)},
      {"CurLineWidth", text(0)},
      {"CurTextKind", text(1)},
      {"CurTextColor", text(1)},
      {"CurTextCc", text(0)},
      {"CurZFlags", text(0)},
      {"CurPointColor", text(1)},
      {"CurRgbColor", text(0)},
      {"CurTextWidth", text(2.0)},
      {"CurTextHeight", text(2.0)},
      {"CurTextSpacing", text(0.0)},
      {"CurFontName", text(std::string(kDefaultFontName))},
      {"PlGroupCount", text(0)},
      {"InPolyline", text(false)},
      {"InDimension", text(false)},
      {"PendingDimLine attributes", text(std::vector<std::int32_t>{0, 0, 0, 1, 1, 0, 0, 0})},
      {"PendingDimLine", text(std::vector<double>{0, 0, 1, 0})},
  };
  for (const auto& [name, want] : defaults) {
    SCOPED_TRACE(name);
    // Stops the test at an unknown name, since at() would throw on the next line; a wrong value
    // only fails its own entry and the loop goes on.
    ASSERT_TRUE(state.contains(name));
    EXPECT_EQ(state.at(name), want);
  }
  for (std::int32_t kind = 1; kind <= 15; ++kind) {
    EXPECT_EQ(state.at("count of kind " + std::to_string(kind)), text(0));
    EXPECT_EQ(state.at("array size of kind " + std::to_string(kind)), text(0u));
  }
  // The CurFontName entry above takes its expectation from this same constant and so cannot notice
  // a change to it; the length is pinned separately.
  EXPECT_EQ(kDefaultFontName.size(), 15u);
}

TEST(Model, InitDrawingAfterAReadRestoresEveryDefault) {
  InitDrawing();
  const std::map<std::string, std::string> fresh = ModelState();
  // The numbers are chosen to differ from the defaults, as a field set to its default value would
  // not count as changed below.
  ReadMore("file=x\nhk 5\nhs 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 9\nhzs 1 2\nhcw 9 9 9 9 9 9 9 9 9 9\n"
           "hch 9 9 9 9 9 9 9 9 9 9\nhcd 9 9 9 9 9 9 9 9 9 9\nhcc 9 9 9 9 9 9 9 9 9 9\nbz\n"
           "hn 1 2 3 4\nhp7 1 2\nhhp3\nlg2 4\nlgnG\nly3 5\nlynL\nlc10 99\nlt4\nlw2\n"
           "cn0 5 6 7 8\ncc3\ncn\"$F\npn6\nmsg\n1 2 3 4\npl\nz2\nci 0 0 1\nsl 0 0 1 1");
  OutLine("x");
  const std::map<std::string, std::string> read = ModelState();
  std::size_t changed = 0;
  for (const auto& [name, value] : read)
    changed += value != fresh.at(name) ? 1u : 0u;
  // Without this floor the last comparison would also pass if the read had done nothing.
  EXPECT_GE(changed, 70u); // the read leaves most of the state changed
  InitDrawing();
  EXPECT_EQ(ModelState(), fresh);
}

// The values set here differ from the defaults, so both a reset and a kept value show.
TEST(Model, ResetOutputStateKeepsWhatTheReaderLeft) {
  InitDrawing();
  CurLineColor = 7;
  CurFontName = "x";
  CurHhpNo = 4;
  CurZFlags = 3;
  PlGroupCount = 2;
  InitLineColor = 5;
  ResetOutputState();
  // The colour goes back to 1 although InitLineColor is 5: the reset does not take its value from
  // the Init field.
  EXPECT_EQ(CurLineColor, 1);
  EXPECT_EQ(CurFontName, kDefaultFontName);
  // These four flags are false after InitDrawing, as the first test lists, and become true only
  // through ResetOutputState.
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
  // The size is the number of slots, not of records: 1,000 appends fill the first block exactly
  // and do not yet add another.
  EXPECT_EQ(Circles.size(), 1000u);
  EXPECT_EQ(EntList.size(), 1000u);
  AppendEnt(kKindCircle, Circles, CircleCount).R = 1000;
  // Record 1,001 no longer fits, so both arrays grow by a further 1,000 slots while the counts
  // rise by one. Code that walks the records must therefore stop at the count, not at the size.
  EXPECT_EQ(Circles.size(), 2000u);
  EXPECT_EQ(EntList.size(), 2000u);
  EXPECT_EQ(CircleCount, 1001);
  EXPECT_EQ(EntCount, 1001);
  // R holds each record's own index, so a record lost or moved while the array grew would show.
  for (std::int32_t i = 0; i <= 1000; ++i)
    ASSERT_EQ(Circles[static_cast<std::size_t>(i)].R, i);
  EXPECT_EQ(Circles[1001].R, 0.0); // new slots are zero
  EXPECT_EQ(EntList[1000].Kind, kKindCircle);
  EXPECT_EQ(EntList[1000].Index, 1000);
}

TEST(Model, AppendStampsTheCurrentAttributesInOrder) {
  InitDrawing();
  // Seven different values, so that two attributes stamped in each other's place would be noticed.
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
  // Index counts within one kind: the line is the second entity but the first line, so it gets 0,
  // and the circle after it gets 1. EntList alone keeps the order in which the kinds were mixed.
  EXPECT_EQ(EntList[1].Index, 0);
  EXPECT_EQ(EntList[2].Kind, kKindCircle);
  EXPECT_EQ(EntList[2].Index, 1);
}

TEST(Model, StoreFieldCutsAt255Bytes) {
  std::string s;
  StoreField(s, std::string(300, 'a'));
  EXPECT_EQ(s.size(), 255u);
  // A shorter value replaces the 255 bytes entirely, with nothing left of the old tail.
  StoreField(s, "abc");
  EXPECT_EQ(s, "abc");
}

TEST(Model, FreeDrawingReleasesStorageAndResetsCounts) {
  InitDrawing();
  AppendEnt(kKindLine, Lines, LineCount);
  OutLine("x");
  ParseLine("\x01" + std::string(5000, 'a')); // a dropped byte: the tokens go to the scratch
  // Makes sure the scratch has really grown, or the check after FreeDrawing would prove nothing.
  ASSERT_GE(LineScratch.Bytes.capacity(), 5000u);
  FreeDrawing();
  // The bound is not 0, so the scratch may still hold a small buffer after the release.
  EXPECT_LT(LineScratch.Bytes.capacity(), 5000u);
  EXPECT_EQ(LineScratch.Tokens.Count, 0);
  ForEachKind([](auto kind, const auto& array, std::int32_t) {
    // Capacity is checked because an array that was merely cleared would have size 0 and could
    // still hold its memory.
    EXPECT_EQ(array.capacity(), 0u) << "kind " << kind();
  });
  EXPECT_EQ(EntList.capacity(), 0u);
  EXPECT_EQ(HpPoints.capacity(), 0u);
  // a count left standing would let a loop over the counted records run into released storage
  EXPECT_EQ(LineCount, 0);
  EXPECT_EQ(EntCount, 0);
  EXPECT_EQ(OutCount, 0);
  // Setting up again must also work from the released state, with no storage left to reuse.
  InitDrawing();
  EXPECT_EQ(LineCount, 0);
}

} // namespace
