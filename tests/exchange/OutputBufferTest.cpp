/*
 * Checks the global output buffer that OutLine fills. Lines are cut at 255 bytes, slots are added
 * a thousand at a time, and OutCount must match the buffer's own count. The buffer outlives a
 * test, so the tests begin with DiscardOutput, which empties it and releases its slots.
 */
#include "OutputBuffer.h"

#include <gtest/gtest.h>

#include <string>

using namespace JwwGaibu;

namespace {

TEST(OutLine, CutsAt255Bytes) {
  DiscardOutput();
  OutLine(std::string(300, 'x'));
  OutLine("short");
  ASSERT_EQ(OutCount, 2);
  EXPECT_EQ(OutLines[0], std::string(255, 'x'));
  EXPECT_EQ(OutLines[1], "short");
  DiscardOutput();
}

TEST(OutLine, GrowsInBlocksOfAThousand) {
  DiscardOutput();
  EXPECT_EQ(OutLines.Capacity(), 0);
  OutLine("a");
  EXPECT_EQ(OutLines.Capacity(), 1000);
  // Together with "a" at index 0 this fills slots 0 to 999 exactly, so the next line is the one
  // that grows the buffer.
  for (int i = 1; i < 1000; ++i)
    OutLine(std::to_string(i));
  EXPECT_EQ(OutLines.Capacity(), 1000);
  OutLine("x");
  EXPECT_EQ(OutLines.Capacity(), 2000);
  EXPECT_EQ(OutLines[999], "999");
  EXPECT_EQ(OutLines[1000], "x");
  DiscardOutput();
  EXPECT_EQ(OutCount, 0);
  EXPECT_EQ(OutLines.Capacity(), 0);
  OutLine("again");
  EXPECT_EQ(OutLines.Capacity(), 1000);
  EXPECT_EQ(OutLines[0], "again");
  DiscardOutput();
}

TEST(OutLine, PublicCountFollowsTheBuffer) {
  DiscardOutput();
  // 1001 lines cross a block boundary, so the counts are also compared over a growth.
  for (int i = 0; i < 1001; ++i) {
    OutLine("z");
    ASSERT_EQ(OutCount, OutLines.Count());
  }
  EXPECT_EQ(OutCount, 1001);
  DiscardOutput();
  EXPECT_EQ(OutCount, 0);
  EXPECT_EQ(OutLines.Count(), 0);
}

} // namespace
