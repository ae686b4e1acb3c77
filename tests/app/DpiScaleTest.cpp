// Lengths of the 96-dpi layout at other display scales, rounded as Win32's MulDiv rounds.
#include <gtest/gtest.h>

#include <string>

#include "Dpi.h"

namespace {

struct ScaleCase {
  std::int32_t Value, Dpi, Want;
};
constexpr ScaleCase kScales[] = {
    {312, 96, 312},
    {312, 120, 390},
    {312, 144, 468},
    {312, 192, 624},
    {150, 120, 188}, // 187.5: halves go up
    {13, 144, 20},   // 19.5
    {313, 144, 470}, // 469.5
    {4, 120, 5},     // 5.0
    {13, 120, 16},   // 16.25
    {123, 168, 215}, // 215.25
    {-4, 144, -6},   // halves away from zero on both sides
    {-3, 144, -5},   // -4.5
    {-1, 120, -1},   // -1.25
    {0, 192, 0},
    {1, 48, 1}, // 0.5
    {1, 47, 0}, // 0.49
    {1'000'000, 960, 10'000'000},
};

TEST(ScaleToDpi, RoundsLikeMulDiv) {
  for (const auto& c : kScales) {
    SCOPED_TRACE(std::to_string(c.Value) + " at " + std::to_string(c.Dpi) + " dpi");
    EXPECT_EQ(Forms::ScaleToDpi(c.Value, c.Dpi), c.Want);
  }
}

} // namespace
