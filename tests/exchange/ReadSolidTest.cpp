/*
 * Checks how solid lines become entities: which corners of an "sl" line are kept, what the four
 * eight-value commands store, and which colours and flags a solid takes from the state in force.
 * Corners that nearly coincide are dropped, so one "sl" line can yield a solid of two, three or
 * four corners, each kind with its own array. EntList ties these arrays together in file order,
 * and the helpers follow its references to reach a record. The last test shows that a solid ends
 * an open polyline or dimension.
 */
#include "ReaderFixture.h"

#include <string>
#include <vector>

namespace JwwGaibu {
namespace {

// The kind and the stored corners of the last entity, which must be a solid of kind 9..11.
struct TCorners {
  // Kind 0 with no corners stands for an empty model.
  std::int32_t Kind = 0;
  std::vector<double> Xy;
};

// The entity reference gives a kind and an index into that kind's own array, so the kind must be
// known before the index means anything.
TCorners LastCorners() {
  // Without this check an empty model would turn -1 into a huge index.
  if (EntCount == 0)
    return {};
  const TJwwEntRef e = EntList[static_cast<std::size_t>(EntCount - 1)];
  const auto i = static_cast<std::size_t>(e.Index);
  switch (e.Kind) {
  case kKindSolid2: {
    const TJwwEntSolid2& s = Solids2[i];
    return {e.Kind, {s.X1, s.Y1, s.X2, s.Y2}};
  }
  case kKindSolid3: {
    const TJwwEntSolid3& s = Solids3[i];
    return {e.Kind, {s.X1, s.Y1, s.X2, s.Y2, s.X3, s.Y3}};
  }
  case kKindSolid4: {
    const TJwwEntSolid4& s = Solids4[i];
    return {e.Kind, {s.X1, s.Y1, s.X2, s.Y2, s.X3, s.Y3, s.X4, s.Y4}};
  }
  // An entity that is no corner solid still reports its kind, so a failed comparison shows what
  // was built instead.
  default:
    return {e.Kind, {}};
  }
}

// The list holds x and y for each kept corner: 4, 6 or 8 numbers for kinds 9, 10 and 11.
struct SlCase {
  std::string_view text;
  std::int32_t kind;
  std::vector<double> xy;
};

TEST(ReadSolid, SlCornerCases) {
  // A single case applies to a line, and its result is not reduced again. "sl 1 1 1 1 3 3" gives
  // kind 9, but "sl 1 1 1 1 3 3 1 1" only loses P4 and stays kind 10 with its two equal corners.
  // In the chained row P3 is dropped for being near P2, and P2 stays although it is near P1. With
  // three corners, P3 equal to P1 is kept.
  const SlCase cases[] = {
      {"sl 1 2 3 4", 9, {1, 2, 3, 4}},
      {"sl 5 5 5 5", 9, {5, 5, 5, 5}},
      // three corners
      {"sl 1 1 2 2 3 3", 10, {1, 1, 2, 2, 3, 3}},
      {"sl 1 1 1 1 3 3", 9, {1, 1, 3, 3}},
      {"sl 1 1 2 2 2 2", 9, {1, 1, 2, 2}},
      {"sl 1 1 2 2 1 1", 10, {1, 1, 2, 2, 1, 1}},
      {"sl 1 1 1 1 1 1", 9, {1, 1, 1, 1}},
      // four corners, in the order the cases are tried
      {"sl 7 7 7 7 7 7 7 7", 9, {7, 7, 7, 7}},
      {"sl 1 1 1 1 1 1 4 4", 9, {1, 1, 4, 4}},
      {"sl 1 1 2 2 2 2 2 2", 9, {1, 1, 2, 2}},
      {"sl 1 1 1 1 3 3 3 3", 9, {1, 1, 3, 3}},
      {"sl 1 1 2 2 3 3 1 1", 10, {1, 1, 2, 2, 3, 3}},
      {"sl 1 1 2 2 3 3 2 2", 10, {1, 1, 2, 2, 3, 3}},
      {"sl 1 1 2 2 3 3 3 3", 10, {1, 1, 2, 2, 3, 3}},
      {"sl 1 1 2 2 1 1 4 4", 10, {1, 1, 2, 2, 4, 4}},
      {"sl 1 1 2 2 2 2 4 4", 10, {1, 1, 2, 2, 4, 4}},
      {"sl 1 1 1 1 3 3 4 4", 10, {1, 1, 3, 3, 4, 4}},
      {"sl 1 1 2 2 3 3 4 4", 11, {1, 1, 2, 2, 3, 3, 4, 4}},
      {"sl 1 1 2 2 1 1 1 1", 10, {1, 1, 2, 2, 1, 1}}, // P4 with P1 comes before P3 with P1
      {"sl 1 1 1 1 3 3 1 1", 10, {1, 1, 1, 1, 3, 3}}, // P4 with P1 comes before P2 with P1
      {"sl 1 1 2 2 3 3 4 4 9", 11, {1, 1, 2, 2, 3, 3, 4, 4}},
      // the tolerance: absolute differences up to 1e-10 in both coordinates
      {"sl 0 0 0.5e-10 0.5e-10 3 3", 9, {0, 0, 3, 3}},
      {"sl 0 0 1e-10 -1e-10 3 3", 9, {0, 0, 3, 3}},
      {"sl 0 0 2e-10 0 3 3", 10, {0, 0, 2e-10, 0, 3, 3}},
      {"sl 0 0 0 2e-10 3 3", 10, {0, 0, 0, 2e-10, 3, 3}},
      {"sl 5 6 1 1 2 2 5.00000000005 6", 10, {5, 6, 1, 1, 2, 2}},
      // the tolerance chains: P2 is near P1 and P3, P3 is not near P1
      {"sl 0 0 1e-10 0 2e-10 0 5 5", 10, {0, 0, 1e-10, 0, 5, 5}},
      {"sl 1 1 2 2 1.00000000005 1 4 4", 10, {1, 1, 2, 2, 4, 4}},
  };
  for (const SlCase& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    ASSERT_EQ(EntCount, 1);
    const TCorners got = LastCorners();
    EXPECT_EQ(got.Kind, c.kind);
    // Compared exactly, because a dropped corner must leave its neighbour untouched: 0 0 and
    // 0.5e-10 0.5e-10 merge to 0 0, not to a mean.
    EXPECT_EQ(got.Xy, c.xy);
  }
}

TEST(ReadSolid, SlWithOtherTokenCounts) {
  // "sl 1 2 3" has four tokens and so becomes a bare coordinate line, entity 1.0. The other counts
  // build nothing, and neither does the upper-case name.
  const struct {
    std::string_view text;
    std::string_view order;
  } cases[] = {{"sl 1 2 3", "1.0"}, {"sl 1 2 3 4 5", ""}, {"sl 1 2 3 4 5 6 7", ""},
               {"sl 1 2", ""},      {"sl", ""},           {"SL 1 2 3 4", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    EXPECT_EQ(OrderText(), c.order);
  }
}

TEST(ReadSolid, ScSeSoSg) {
  Read("sc 1 2 3 4 5 6 7 8\nse 1 2 3 4 5 6 7 2.5\nso 1 2 3 4 5 6 7 8\nsg 8 7 6 5 4 3 2 1 0\n"
       "sc 1 2 3 4 5 6 7\nso 1 2 3 4 5 6 7\nsg 1 2 3\n");
  ASSERT_EQ(OrderText(), "12.0 13.0 14.0 15.0 1.0");
  const TJwwEntSc& sc = Scs[0];
  EXPECT_EQ((std::vector{sc.V1, sc.V2, sc.V3, sc.V4, sc.V5, sc.V6, sc.V7}),
            (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(sc.Code, 8);
  EXPECT_EQ(Ses[0].V7, 7.0);
  // The eighth value of "se" is an integer field, so 2.5 is stored as 0.
  EXPECT_EQ(Ses[0].Code, 0);
  const TJwwEntSo& so = Sos[0];
  EXPECT_EQ((std::vector{so.V1, so.V2, so.V3, so.V4, so.V5, so.V6, so.V7, so.V8}),
            (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Sgs[0].V1, 8.0);
  EXPECT_EQ(Sgs[0].V8, 1.0);
}

struct TSolidColors {
  std::int32_t Rgb, Color, ZFlags;
};

// Works for any solid record that has these three fields, which spares a copy for each array.
template <class T> TSolidColors ColorsIn(const std::vector<T>& array, std::int32_t index) {
  const T& s = array[static_cast<std::size_t>(index)];
  return {s.RgbColor, s.Color, s.ZFlags};
}

TSolidColors ColorsOf(const TJwwEntRef& e) {
  switch (e.Kind) {
  case kKindSolid2:
    return ColorsIn(Solids2, e.Index);
  case kKindSolid3:
    return ColorsIn(Solids3, e.Index);
  case kKindSolid4:
    return ColorsIn(Solids4, e.Index);
  case kKindSc:
    return ColorsIn(Scs, e.Index);
  case kKindSe:
    return ColorsIn(Ses, e.Index);
  case kKindSo:
    return ColorsIn(Sos, e.Index);
  case kKindSg:
    return ColorsIn(Sgs, e.Index);
  default:
    // No test expects -1, so an entity of another kind fails the comparison.
    return {-1, -1, -1};
  }
}

TEST(ReadSolid, RgbColourFromTheLastLineColourTen) {
  const std::string_view solids[] = {
      "sl 0 0 1 1",         "sl 0 0 1 1 2 0",     "sl 0 0 1 1 2 0 3 3", "sc 1 2 3 4 5 6 7 8",
      "se 1 2 3 4 5 6 7 8", "so 1 2 3 4 5 6 7 8", "sg 1 2 3 4 5 6 7 8"};
  for (const std::string_view solid : solids) {
    SCOPED_TRACE(solid);
    // The first solid is read before any colour is set and shows the defaults. The same line after
    // "lc10 255", "lc3" and "z2" shows what the state adds.
    Read(std::string(solid) + "\nlc10 255\nlc3\nz2\n" + std::string(solid));
    ASSERT_EQ(EntCount, 2);
    const TSolidColors first = ColorsOf(EntList[0]);
    EXPECT_EQ(first.Rgb, 0);
    EXPECT_EQ(first.Color, 1);
    const TSolidColors second = ColorsOf(EntList[1]);
    EXPECT_EQ(second.Rgb, 255);
    EXPECT_EQ(second.Color, 3); // the line colour in force, not 10
    EXPECT_EQ(second.ZFlags, 2);
    // The second solid has used up the flags of "z2".
    EXPECT_EQ(CurZFlags, 0);
  }
}

TEST(ReadSolid, SolidsEndPolylineAndDimension) {
  Read("pl\n0 0 1 0\nsc 1 2 3 4 5 6 7 8\n1 0 1 1\nmsg\n0 0 9 0\nso 1 2 3 4 5 6 7 8\n"
       "cs 0 0 1 0 t");
  EXPECT_EQ(OrderText(), "1.0 12.0 1.1 14.0 4.0");
  EXPECT_EQ(Lines[1].PlGroup, 0);
}

} // namespace
} // namespace JwwGaibu
