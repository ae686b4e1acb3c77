/*
 * Checks which records the reader builds from entity lines, and with which attributes, for lines,
 * circles, arcs, texts, points, markers, dimensions and blocks. Read parses a text into a fresh
 * drawing; OrderText then lists the records in file order as type.index, the index counting within
 * that type's own array, so "1.0 2.0 1.1" is a line, a circle and a second line. Two modes carry
 * over from line to line: "pl" puts the coordinate lines after it in a polyline group, and "msg"
 * holds them back for the dimension that a later "cs" completes.
 */
#include "ReaderFixture.h"

#include <string>

namespace JwwGaibu {
namespace {

// The coordinates default to 0 so that rows expecting no line can leave them out; they are
// compared only when the order is exactly "1.0".
struct FallCase {
  std::string_view text;
  std::string_view order;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // of the line, when the order is "1.0"
};

TEST(ReadEntity, TokenCountsFallThroughToTheBareLineOrNothing) {
  const FallCase cases[] = {
      {"1 2 3 4", "1.0", 1, 2, 3, 4},
      {"pt 1 2 ", "1.0", 0, 1, 2, 0}, // the trailing blank opens an empty fourth token
      {"pt 1 2", "5.0"},
      {"pt 1 2 3", "1.0", 0, 1, 2, 3},
      {"pt 1 2 3 4", ""},
      {"pt 1 2 3 4 5", "6.0"},
      {"PT 1 2", ""},
      {"ci 1 2", ""},
      {"ci 1 2 3", "2.0"},
      {"ci 1 2 3 ", ""},
      {"ci 1 2 3 4 5", ""},
      {"ci 1 2 3 4 5 6", ""},
      {"ci 1 2 3 4 5 6 7", "3.0"},
      {"ch 1 2 3", "1.0", 0, 1, 2, 3},
      {"ch 1 2 3 4", ""},
      {"ch 1 2 3 4 t", "4.0"},
      {"cs 1 2 3 4 t", "4.0"},
      {"cx 1 2 3 4 t", ""},
      {"BL 1 2", ""},
      {"BL 1 2 b", "8.0"},
      {"bl 1 2 b", "1.0", 0, 1, 2, 0},
      {"hs 1 2 3", "1.0", 0, 1, 2, 3},
      {"hn 1 2 3", "1.0", 0, 1, 2, 3},
      {"hk", ""},
      {"hk 1 2 3", ""},
      {"hp5 1", ""},
      {"lc5 1 2 3", ""},
      {"pl 1 2 3", ""},
      {"# 1 2 3", ""},
      {"hq", ""},
      {"hd", ""},
      {"", ""},
      {" \t  ", ""},
  };
  for (const FallCase& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    EXPECT_EQ(OrderText(), c.order);
    if (c.order == "1.0") {
      EXPECT_EQ(Lines[0].X1, c.x1);
      EXPECT_EQ(Lines[0].Y1, c.y1);
      EXPECT_EQ(Lines[0].X2, c.x2);
      EXPECT_EQ(Lines[0].Y2, c.y2);
    }
  }
}

struct GroupCase {
  std::string_view text;
  std::string_view order;
  std::vector<std::int32_t> plGroups; // of the lines, in order
};

// Group 0 means outside any polyline. Every "pl" takes the next number even if no line follows, so
// "pl", "#", "pl" puts the next line in group 2. Another entity ends the group, and so does "msg".
TEST(ReadEntity, PolylineGroups) {
  const GroupCase cases[] = {
      {"pl\n0 0 1 0\n1 0 1 1\n1 1 0 1\n#\n5 5 6 6", "1.0 1.1 1.2 1.3", {1, 1, 1, 0}},
      {"pl\n0 0 1 0\n1 0 1 1\npl\n2 0 3 0\n3 0 3 1", "1.0 1.1 1.2 1.3", {1, 1, 2, 2}},
      {"pl\n0 0 1 0\nci 0 0 1\n1 0 1 1", "1.0 2.0 1.1", {1, 0}},
      {"pl\n0 0 1 0\nsl 0 0 1 1\n1 0 1 1", "1.0 9.0 1.1", {1, 0}},
      {"pl\n0 0 1 0\nmsg\n#\n1 0 1 1", "1.0 1.1", {1, 0}},
      {"pl\n#\npl\n0 0 1 0", "1.0", {2}},
      {"msg\n#\n0 0 1 0", "1.0", {0}},
      {"msg\npl\n0 0 1 0", "1.0", {1}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    EXPECT_EQ(OrderText(), c.order);
    // Stops the test here on a wrong count, since the loop below indexes Lines by the expected
    // size.
    ASSERT_EQ(LineCount, static_cast<std::int32_t>(c.plGroups.size()));
    for (std::size_t i = 0; i < c.plGroups.size(); ++i)
      EXPECT_EQ(Lines[i].PlGroup, c.plGroups[i]) << "line " << i;
  }
}

TEST(ReadEntity, EntitiesCarryTheAttributesInForce) {
  Read("hhp3ln\nlg2\nly5\nlc6\nlt3\nlw2\nz1\nz4\n0 0 1 1\nci 0 0 1");
  const TJwwEntLine& l = Lines[0];
  EXPECT_EQ(l.HhpNo, 3);
  EXPECT_EQ(l.LayerGroup, 2);
  EXPECT_EQ(l.Layer, 5);
  EXPECT_EQ(l.Color, 6);
  EXPECT_EQ(l.LineType, 3);
  EXPECT_EQ(l.LineWidth, 2);
  // z1 and z4 together: 1 + 8.
  EXPECT_EQ(l.ZFlags, 9);
  EXPECT_EQ(Circles[0].ZFlags, 0); // the coordinate line cleared the z flags
  EXPECT_EQ(Circles[0].Color, 6);
}

// An entity takes the collected flags and clears them. Lines that make no record, here "hk", "pl"
// and "msg", leave them waiting: z1 passes over "hk" and "pl" to the block.
TEST(ReadEntity, ZFlagsApplyToTheNextEntityOnly) {
  Read("z2\nz4\nci 0 0 1\n0 0 1 1");
  EXPECT_EQ(Circles[0].ZFlags, 10);
  EXPECT_EQ(Lines[0].ZFlags, 0);
  Read("z1\nhk 1\npl\nBL 0 0 b\nz5\npt 1 2\nz5\nmsg\ncs 0 0 1 0 t");
  EXPECT_EQ(Blocks[0].ZFlags, 1);
  EXPECT_EQ(Points[0].ZFlags, 16);
  EXPECT_EQ(Dims[0].ZFlags, 16);
  EXPECT_EQ(CurZFlags, 0);
}

// The token count after "ci" and "pt" picks the record: four tokens make a circle and nine an arc,
// whose last value is ignored; three make a point and six a marker. The block name ends at the
// blank but is not cut at 255 bytes as a text is.
TEST(ReadEntity, CircleArcPointMarkerBlock) {
  Read("ci 1 2 3\nci 1 2 3 4 5 6 7 8\nlc7\npn4\npt 1.5 -2\npt 1 2 0.5 30 -3\npt 1 2 1 0 1.5\n"
       "BL 10 20 " +
       std::string(300, 'b') + " rest");
  EXPECT_EQ(OrderText(), "2.0 3.0 5.0 6.0 6.1 8.0");
  EXPECT_EQ(Circles[0].Cx, 1.0);
  EXPECT_EQ(Circles[0].Cy, 2.0);
  EXPECT_EQ(Circles[0].R, 3.0);
  const TJwwEntArc& a = Arcs[0];
  // Listed in the order of the tokens, so two swapped fields show up as a wrong number.
  const double arc[] = {a.Cx, a.Cy, a.R, a.StartAngle, a.EndAngle, a.Flatness, a.Tilt};
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_EQ(arc[i], static_cast<double>(i + 1)) << "value " << i;
  EXPECT_EQ(Points[0].X, 1.5);
  EXPECT_EQ(Points[0].Y, -2.0);
  EXPECT_EQ(Points[0].Color, 4); // the point colour, not the line colour
  const TJwwEntMarker& m = Markers[0];
  EXPECT_EQ(m.X, 1.0);
  EXPECT_EQ(m.Y, 2.0);
  EXPECT_EQ(m.Scale, 0.5);
  EXPECT_EQ(m.Angle, 30.0);
  EXPECT_EQ(m.MarkKind, -3);
  EXPECT_EQ(m.Color, 4);
  // A mark kind of 1.5 is no whole number and reads as 0; it is not rounded or cut to 1.
  EXPECT_EQ(Markers[1].MarkKind, 0);
  EXPECT_EQ(Blocks[0].X, 10.0);
  EXPECT_EQ(Blocks[0].Y, 20.0);
  EXPECT_EQ(Blocks[0].BlockName, std::string(300, 'b'));
  EXPECT_EQ(Blocks[0].Color, 7);
}

struct TextCase {
  std::string_view text;
  std::int32_t type, kind;
  double width, height, spacing;
  std::int32_t color;
  std::string_view body;
};

// Makes the source of every value visible: preset kind k has width, height and spacing k and
// colour k + 10, so kind 3 gives 3, 3, 3 and 13. The custom size 4, 5, 0.5 with colour 6 differs
// from them all, and line colour 9 must never turn up in a text.
constexpr std::string_view kPresets = "hcw 1 2 3 4 5 6 7 8 9 10\nhch 1 2 3 4 5 6 7 8 9 10\n"
                                      "hcd 1 2 3 4 5 6 7 8 9 10\nhcc 11 12 13 14 15 16 17 18 19 "
                                      "20\ncn0 4 5 0.5 6\nlc9\n";

// Kinds outside 1 to 10, here 0, 11 and -1, take the custom size. A body that starts with a quote
// runs to the end of the line, keeping inner quotes and losing the tab; without the quote it is
// one token, so "two words" gives "two".
TEST(ReadEntity, TextFill) {
  const TextCase cases[] = {
      {"cn1\nch 1 2 3 4 \"hello world", 0, 1, 1, 1, 1, 11, "hello world"},
      {"cn3\ncv 1 2 3 4 \"a", 1, 3, 3, 3, 3, 13, "a"},
      {"cn10\ncs 1 2 3 4 \"a", 2, 10, 10, 10, 10, 20, "a"},
      {"cr 1 2 3 4 \"a", 3, 0, 4, 5, 0.5, 6, "a"},
      {"cn11\nco 1 2 3 4 \"a", 4, 11, 4, 5, 0.5, 6, "a"},
      {"cn-1\ncp 1 2 3 4 \"a", 5, -1, 4, 5, 0.5, 6, "a"},
      {"cn2\nct 1 2 3 4 two words", 6, 2, 2, 2, 2, 12, "two"},
      {"cn2\nck 1 2 3 4 \"", 7, 2, 2, 2, 2, 12, ""},
      {"cn2\ncz 1 2 3 4 \"say \"hi\"\t!", 8, 2, 2, 2, 2, 12, "say \"hi\"!"},
      {"cn2\nc2 1 2 3 4 a=b c", 9, 2, 2, 2, 2, 12, "a=b c"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    Read(std::string(kPresets) + std::string(c.text));
    ASSERT_EQ(OrderText(), "4.0");
    const TJwwEntText& t = Texts[0];
    EXPECT_EQ(t.TextType, c.type);
    EXPECT_EQ(t.TextKind, c.kind);
    EXPECT_EQ(t.TextWidth, c.width);
    EXPECT_EQ(t.TextHeight, c.height);
    EXPECT_EQ(t.TextSpacing, c.spacing);
    EXPECT_EQ(t.Color, c.color);
    EXPECT_EQ(t.LineType, 1);
    EXPECT_EQ(t.X, 1.0);
    EXPECT_EQ(t.Y, 2.0);
    EXPECT_EQ(t.Dx, 3.0);
    EXPECT_EQ(t.Dy, 4.0);
    EXPECT_EQ(t.Text, c.body);
  }
}

TEST(ReadEntity, TextDefaultsCcAndFont) {
  Read("ch 0 0 1 0 \"x");
  EXPECT_EQ(Texts[0].TextKind, 1);
  EXPECT_EQ(Texts[0].TextWidth, 3.0);
  EXPECT_EQ(Texts[0].Color, 2);
  EXPECT_EQ(Texts[0].TextCc, 0);
  EXPECT_EQ(Texts[0].FontName, kDefaultFontName);

  Read("cc4\ncn\"$Serif A\nch 0 0 1 0 \"x\ncc2\nch 0 0 1 0 \"y");
  EXPECT_EQ(Texts[0].TextCc, 4);
  EXPECT_EQ(Texts[0].FontName, "Serif A");
  EXPECT_EQ(Texts[1].TextCc, 2);
}

// The cut is made in the record only: the current font name keeps its 256 bytes.
TEST(ReadEntity, TextAndFontNameKeepTheirFirst255Bytes) {
  const std::string longText(300, 't');
  const std::string longFont(256, 'f');
  Read("cn\"$" + longFont + "\nch 0 0 1 0 \"" + longText);
  EXPECT_EQ(Texts[0].Text, longText.substr(0, 255));
  EXPECT_EQ(Texts[0].FontName, longFont.substr(0, 255));
  EXPECT_EQ(CurFontName, longFont);
}

// A font name is held once for all the texts and dimensions that follow its font line, however
// long: a file of short text lines after a long name takes no copy of it per record.
TEST(ReadEntity, TextsAfterOneFontLineShareItsBytes) {
  const std::string font(255, 'f');
  Read("cn\"$" + font + "\nch 0 0 1 0 \"a\nmsg\ncs 0 0 1 0 \"b\ncv 0 0 1 0 \"c\ncn\"$G\n" +
       "ch 0 0 1 0 \"d\ncn\"$" + font + "\nch 0 0 1 0 \"e");
  ASSERT_EQ(TextCount, 4);
  ASSERT_EQ(DimCount, 1);
  EXPECT_EQ(Texts[0].FontName, font);
  // Compares addresses, because equal contents would also pass if every record held its own copy.
  EXPECT_EQ(Texts[1].FontName.data(), Texts[0].FontName.data());
  EXPECT_EQ(Dims[0].DimText.FontName.data(), Texts[0].FontName.data());
  EXPECT_EQ(Texts[2].FontName, "G");
  // Only the contents are compared here; the same name on a second font line need not share the
  // first one's bytes.
  EXPECT_EQ(Texts[3].FontName, font);
  // a record's copy reads the same; a new name given to it leaves the others as they are
  TJwwEntText copy = Texts[0];
  EXPECT_EQ(copy.FontName, Texts[0].FontName);
  copy.FontName = std::string("H");
  EXPECT_EQ(copy.FontName, "H");
  EXPECT_EQ(Texts[1].FontName, font);
}

// The two parts take their attributes at different moments. The coordinate line gets colour 3 and
// flag 1 as it is read and clears the flag, so the dimension completed by "cs" has colour 5 and
// flags 2, not 3.
TEST(ReadEntity, DimensionFromMsgCoordinateLineAndCs) {
  Read("lc3\nz1\nmsg\n0 0 10 0\nlc5\nz2\ncs 5 1 1 0 \"12.5\n1 1 2 2");
  ASSERT_EQ(OrderText(), "7.0 1.0");
  const TJwwEntDim& d = Dims[0];
  EXPECT_EQ(d.Color, 5);
  EXPECT_EQ(d.ZFlags, 2);
  EXPECT_EQ(d.DimLine.Color, 3);
  EXPECT_EQ(d.DimLine.ZFlags, 1);
  EXPECT_EQ(d.DimLine.X1, 0.0);
  EXPECT_EQ(d.DimLine.X2, 10.0);
  EXPECT_EQ(d.DimLine.PlGroup, 0);
  EXPECT_EQ(d.DimText.TextType, 2);
  EXPECT_EQ(d.DimText.Color, 2); // preset 1's colour
  EXPECT_EQ(d.DimText.ZFlags, 2);
  EXPECT_EQ(d.DimText.LineType, 1);
  EXPECT_EQ(d.DimText.X, 5.0);
  EXPECT_EQ(d.DimText.Text, "12.5");
  EXPECT_EQ(d.DimText.FontName, kDefaultFontName);
  EXPECT_EQ(Lines[0].X1, 1.0); // the dimension ended dimension mode
}

struct DimCase {
  std::string_view text;
  std::string_view order;
  double dimX2; // of the last dimension's line
};

// The last coordinate line before "cs" wins. With none since "msg", the previous dimension's line
// is used again, or one ending at x = 1 if there was none. A finished dimension, another entity,
// "#" or "pl" ends the mode, after which "cs" is an ordinary text; "lc2" and "hk 1" do not.
TEST(ReadEntity, DimensionModeEdges) {
  const DimCase cases[] = {
      {"msg\n0 0 1 0\n0 0 2 0\ncs 0 0 1 0 t", "7.0", 2},
      {"msg\ncs 0 0 1 0 t", "7.0", 1},
      {"msg\n0 0 5 0\ncs 0 0 1 0 t\nmsg\ncs 0 0 1 0 t", "7.0 7.1", 5},
      {"msg\n0 0 5 0\ncs 0 0 1 0 t\ncs 0 0 1 0 t", "7.0 4.0", 5},
      {"msg\n0 0 5 0\nch 0 0 1 0 t\ncs 0 0 1 0 t", "4.0 4.1", 0},
      {"msg\n0 0 5 0\n#\ncs 0 0 1 0 t", "4.0", 0},
      {"msg\n0 0 5 0\npl\n0 0 6 0\ncs 0 0 1 0 t", "1.0 4.0", 0},
      {"msg\n0 0 5 0\nlc2\nhk 1\ncs 0 0 1 0 t", "7.0", 5},
      {"msg\n0 0 5 0\nci 0 0 1\ncs 0 0 1 0 t", "2.0 4.0", 0},
  };
  for (const DimCase& c : cases) {
    SCOPED_TRACE(c.text);
    Read(c.text);
    EXPECT_EQ(OrderText(), c.order);
    // Rows that end without a dimension have nothing to index, so their dimX2 is not looked at.
    if (DimCount > 0) {
      EXPECT_EQ(Dims[static_cast<std::size_t>(DimCount - 1)].DimLine.X2, c.dimX2);
      EXPECT_EQ(Dims[static_cast<std::size_t>(DimCount - 1)].DimLine.LineType, 1);
    }
  }
}

// Calls ParseLine directly on an initialised drawing. The array's size is its room, not the number
// of points: the 1,001st point takes it to 2000 while PointCount is 1001. Points 999 and 1000 lie
// on either side of the growth, so a record lost in the move or written to the wrong place would
// show.
TEST(ReadEntity, TheThousandAndFirstRecordGrowsTheArray) {
  InitDrawing();
  for (std::int32_t i = 0; i < 1001; ++i)
    ParseLine("pt " + std::to_string(i) + " 0");
  EXPECT_EQ(PointCount, 1001);
  EXPECT_EQ(Points.size(), 2000u);
  EXPECT_EQ(Points[999].X, 999.0);
  EXPECT_EQ(Points[1000].X, 1000.0);
  EXPECT_EQ(EntList[1000].Index, 1000);
  EXPECT_TRUE(OrderListValid());
}

} // namespace
} // namespace JwwGaibu
