// The conversion of points to markers on several threads against one: the same model, record for
// record, the block rule's lengths included.
#include "MarkerConversion.h"
#include "ModelText.h"
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace JwwGaibu;

// Markers, lines and points of changing attributes in turn; more points than one piece of the
// conversion's loops takes.
void Build(std::int32_t points) {
  InitDrawing();
  for (std::int32_t i = 0; i < points; ++i) {
    CurLayer = i % 16;
    CurLineColor = i % 9;
    CurZFlags = i % 32;
    if (i % 50 == 0)
      AppendEnt(kKindMarker, Markers, MarkerCount).X = i;
    if (i % 7 == 0)
      AppendEnt(kKindLine, Lines, LineCount).X2 = i;
    TJwwEntPoint& p = AppendEnt(kKindPoint, Points, PointCount);
    p.X = i;
    p.Y = -i;
  }
}

// Every point a marker behind the markers there were, in the order list behind every entry there
// was, whose own entry is taken out; the arrays' lengths by the block rule.
::testing::AssertionResult Converted(std::int32_t points) {
  const std::int32_t before = (points + 49) / 50, lines = (points + 6) / 7;
  const auto blocks = [](std::int32_t n) { return n == 0 ? 0 : (n + 999) / 1000 * 1000; };
  if (MarkerCount != before + points || EntCount != before + lines + 2 * points)
    return ::testing::AssertionFailure() << MarkerCount << " markers, " << EntCount << " entries";
  if (Markers.size() != static_cast<std::size_t>(blocks(MarkerCount)) ||
      EntList.size() != static_cast<std::size_t>(blocks(EntCount)))
    return ::testing::AssertionFailure() << Markers.size() << ", " << EntList.size() << " long";
  for (std::int32_t i = 0; i < EntCount - points; ++i)
    if (EntList[static_cast<std::size_t>(i)].Kind == kKindPoint)
      return ::testing::AssertionFailure() << "entry " << i << " is still a point";
  for (std::int32_t i = 0; i < points; ++i) {
    const TJwwEntRef& e = EntList[static_cast<std::size_t>(EntCount - points + i)];
    const TJwwEntMarker& m = Markers[static_cast<std::size_t>(before + i)];
    if (e.Kind != kKindMarker || e.Index != before + i || m.X != i || m.Y != -i ||
        m.Layer != i % 16 || m.Color != i % 9 || m.ZFlags != i % 32 || m.Scale != 2.5 ||
        m.MarkKind != 3)
      return ::testing::AssertionFailure() << "point " << i;
  }
  return ::testing::AssertionSuccess();
}

TEST(PointsToMarkers, OnSeveralThreadsAsOnOne) {
  for (const std::int32_t points : {0, 1, 999, 1000, 70001}) {
    SetThreadCount(1);
    Build(points);
    MarkerConversion::RescaleMarkers(3, 2.5);
    MarkerConversion::PointsToMarkers(3, 2.5);
    const std::string want = ModelText::Dump();
    EXPECT_EQ(PointCount, 0);
    EXPECT_TRUE(Converted(points)) << points << " points";
    for (const std::int32_t threads : {2, 4, 16}) {
      SCOPED_TRACE(testing::Message() << points << " points, " << threads << " threads");
      SetThreadCount(threads);
      Build(points);
      MarkerConversion::RescaleMarkers(3, 2.5);
      MarkerConversion::PointsToMarkers(3, 2.5);
      EXPECT_EQ(ModelText::Dump(), want);
    }
  }
  SetThreadCount(0);
  FreeDrawing();
}

} // namespace
