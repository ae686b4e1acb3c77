/*
 * Checks, line by line, the exchange text that the Put functions buffer for attributes, geometry,
 * texts and solids. Table rows pair a few calls with the lines they must leave, and RunCases
 * resets the shared model and output state, makes the calls and compares the whole buffer.
 * Attribute calls depend on what was written before them, so the order inside a row matters: a
 * value already in force writes nothing. Geometry rows check which degenerate shapes are dropped
 * and which are reduced or given a default. MapTables alone bypasses the buffer and checks
 * returned numbers.
 */
#include "JwwGaibu.h"
#include "ReaderFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace JwwGaibu;

namespace {

using TLines = std::vector<std::string>;

// One emitter case: calls made on a model fresh from InitDrawing and ResetOutputState.
struct TEmitCase {
  const char* Name;
  // A plain function pointer, so a row's lambda can capture nothing; values it needs are globals,
  // constants or locals of its own.
  void (*Calls)();
  // The complete buffer in order; an empty list means the calls must write nothing.
  TLines Want;
};

// Rows are independent because both resets run before each one. A mismatch is reported under the
// row's name and the remaining rows still run.
void RunCases(const std::vector<TEmitCase>& cases) {
  for (const TEmitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    InitDrawing();
    ResetOutputState();
    c.Calls();
    EXPECT_EQ(Buffered(), c.Want);
  }
}

// The state after a reset counts as "nothing written yet", not as a value, so a first call is
// written whatever its number.
TEST(EmitAttr, WriteIfChanged) {
  RunCases({
      {"the first call writes even the reset value",
       [] {
         PutLineColor(1, 0);
         PutLineColor(1, 0);
       },
       {"lc1"}},
      {"lg forces the next ly",
       [] {
         // Layer 0 is written twice although it never changes, because a new group makes the layer
         // in force unknown. The repeated group 3 writes nothing and so does not force the layer
         // again.
         PutLayerGroup(3);
         PutLayer(0);
         PutLayerGroup(3);
         PutLayer(0);
         PutLayerGroup(4);
         PutLayer(0);
       },
       {"lg3", "ly0", "lg4", "ly0"}},
      {"ly alone writes on change only",
       [] {
         PutLayer(2);
         PutLayer(2);
         PutLayer(5);
       },
       {"ly2", "ly5"}},
      {"layer numbers in hexadecimal",
       [] {
         PutLayerGroup(10);
         PutLayer(15);
       },
       {"lgA", "lyF"}},
      {"line type",
       [] {
         PutLineType(2, 0);
         PutLineType(2, 0);
         PutLineType(3, 0);
       },
       {"lt2", "lt3"}},
      {"point colour",
       [] {
         PutPointColor(1, 0);
         PutPointColor(1, 0);
         PutPointColor(7, 0);
       },
       {"pn1", "pn7"}},
      {"z flags keep no state",
       [] {
         // Flag 0 writes no line, and the repeated 1 is written both times, unlike the other
         // attributes in this table.
         PutZFlags(0);
         PutZFlags(1);
         PutZFlags(1);
       },
       {"z1", "z1"}},
  });
}

TEST(EmitAttr, RangesAndFallBacks) {
  RunCases({
      {"line width -1 takes the initial width",
       [] {
         InitLineWidth = 7;
         PutLineWidth(-1);
       },
       {"lw7"}},
      {"line width outside 0..30000 becomes 0",
       [] {
         // The 5 between the two bad widths is needed: without it the second lw0 would equal the
         // width in force and be suppressed.
         PutLineWidth(5);
         PutLineWidth(30001);
         PutLineWidth(5);
         PutLineWidth(-5);
         PutLineWidth(30000);
       },
       {"lw5", "lw0", "lw5", "lw0", "lw30000"}},
      {"a negative width other than -1 after another width",
       [] {
         // Only -1 stands for the initial width; -5 is simply out of range and gives 0.
         PutLineWidth(3);
         PutLineWidth(-5);
       },
       {"lw3", "lw0"}},
      {"an out-of-range initial width becomes 0 too",
       [] {
         // The range check comes after -1 is replaced, so 40000 is caught as well.
         InitLineWidth = 40000;
         PutLineWidth(-1);
       },
       {"lw0"}},
      {"cc outside 0..8 becomes 0",
       [] {
         // Both 9 and -1 become 0, so the second call repeats the value in force and only one cc0
         // appears.
         PutTextCc(9);
         PutTextCc(-1);
         PutTextCc(8);
       },
       {"cc0", "cc8"}},
      {"mode 1 translates colours and line types",
       [] {
         // Numbers of 0 or below take the initial value (0 gives lc4, -2 gives lt6), while 10
         // gives 101, 19 gives 31 and point colour 11 gives 102.
         InitLineColor = 4;
         InitLineType = 6;
         PutLineColor(10, 1);
         PutLineColor(0, 1);
         PutLineType(19, 1);
         PutLineType(-2, 1);
         PutPointColor(11, 1);
       },
       {"lc101", "lc4", "lt31", "lt6", "pn102"}},
      {"other modes leave the number alone",
       [] {
         PutLineColor(10, 2);
         PutLineType(0, 0);
       },
       {"lc10", "lt0"}},
      {"z flags: z4 only without z5",
       [] {
         // 31 sets the five lowest bits, but bit 16 (z5) suppresses bit 8 (z4), leaving z1, z2, z3
         // and z5. Alone, 8 gives z4; 24 gives only z5; 32 has no known bit and writes nothing.
         PutZFlags(31);
         PutZFlags(8);
         PutZFlags(24);
         PutZFlags(32);
       },
       {"z1", "z2", "z3", "z5", "z4", "z5"}},
  });
}

TEST(EmitAttr, TextKind) {
  RunCases({
      {"a preset ignores sizes and colour",
       [] {
         PutTextKind(5, 1, 0, 1, 1, 0);
         PutTextKind(5, 2, 0, 9, 9, 9);
       },
       {"cn5"}},
      {"custom size writes on any change of its four values",
       [] {
         // The second argument, the colour, is printed last, after the three sizes. The third call
         // changes only the colour and the fourth only the second size, and each is enough for a
         // new line.
         PutTextKind(0, 2, 0, 3.0, 3.0, 0.5);
         PutTextKind(0, 2, 0, 3.0, 3.0, 0.5);
         PutTextKind(0, 4, 0, 3.0, 3.0, 0.5);
         PutTextKind(0, 4, 0, 3.0, 3.5, 0.5);
       },
       {"cn0 3 3 0.5 2", "cn0 3 3 0.5 4", "cn0 3 3.5 0.5 4"}},
      {"a preset between equal custom sizes",
       [] {
         // The preset ends the custom size in force, so the same four values must be written again
         // after it.
         PutTextKind(0, 2, 0, 3, 3, 0);
         PutTextKind(3, 2, 0, 3, 3, 0);
         PutTextKind(0, 2, 0, 3, 3, 0);
       },
       {"cn0 3 3 0 2", "cn3", "cn0 3 3 0 2"}},
      {"an out-of-range kind falls back to the initial custom size",
       [] {
         // The fallback replaces the whole call: neither colour 9 nor the sizes of 7 reach the
         // output.
         InitTextKind = 0;
         InitTextWidth = 2.5;
         InitTextHeight = 2.5;
         InitTextSpacing = 0;
         InitTextColor = 3;
         PutTextKind(12, 9, 0, 7, 7, 7);
       },
       {"cn0 2.5 2.5 0 3"}},
      {"an out-of-range kind falls back to the initial preset",
       [] {
         InitTextKind = 4;
         PutTextKind(-1, 9, 0, 7, 7, 7);
       },
       {"cn4"}},
      {"mode 1 maps the colour", [] { PutTextKind(0, 10, 1, 2, 2, 0); }, {"cn0 2 2 0 101"}},
      {"kind 10 is a preset like the others; 11 and -1 fall back",
       [] {
         // 11 and -1 both end up as preset 4; the cn10 between them is what makes the second cn4
         // appear.
         InitTextKind = 4;
         PutTextKind(3, 1, 0, 2, 2, 0);
         PutTextKind(10, 1, 0, 2, 2, 0);
         PutTextKind(11, 1, 0, 2, 2, 0);
         PutTextKind(10, 1, 0, 2, 2, 0);
         PutTextKind(-1, 1, 0, 2, 2, 0);
       },
       {"cn3", "cn10", "cn4", "cn10", "cn4"}},
  });
}

// The prefix cn"$ takes 4 of a line's 255 bytes, so 251 bytes of name fit. With 251 letters before
// it the quote is cut off; with 250 it is byte 255 and stays last.
TEST(EmitAttr, FontName) {
  RunCases({
      {"empty and <> fall back to the initial name",
       [] {
         InitFontName = "F1";
         PutFontName("");
         PutFontName("<>");
         PutFontName("G");
         PutFontName("<>");
       },
       {"cn\"$F1", "cn\"$G", "cn\"$F1"}},
      {"an empty initial name is written once",
       [] {
         PutFontName("");
         PutFontName("");
       },
       {"cn\"$"}},
      {"a name with blanks stays whole",
       [] { PutFontName(kDefaultFontName); },
       {"cn\"$" + std::string(kDefaultFontName)}},
      {"a name ending in a quote is followed by an empty line",
       [] {
         // A buffered line ending in a quote is joined to the next one when the file is written.
         // The empty line takes that place, so the following command keeps a line of its own. The
         // repeated name writes neither line.
         PutFontName("Q\"");
         PutFontName("Q\"");
       },
       {"cn\"$Q\"", ""}},
      {"a quote cut away at 255 bytes needs no empty line",
       [] { PutFontName(std::string(251, 'n') + "\"x"); },
       {"cn\"$" + std::string(251, 'n')}},
      {"a quote left last by the 255-byte cut gets the empty line",
       [] { PutFontName(std::string(250, 'n') + "\"x"); },
       {"cn\"$" + std::string(250, 'n') + "\"", ""}},
  });
}

// A value is written when it differs from the last RGB value or when the line colour in force is
// not 10. Values must lie in 0..16777215.
TEST(EmitAttr, RgbColour) {
  RunCases({
      {"values outside 24 bits become 0", [] { PutRgbColor(16777216); }, {"lc10 0"}},
      {"negative values become 0", [] { PutRgbColor(-1); }, {"lc10 0"}},
      {"the largest 24-bit value", [] { PutRgbColor(0xFFFFFF); }, {"lc10 16777215"}},
      {"an equal value writes nothing",
       [] {
         PutRgbColor(255);
         PutRgbColor(255);
         PutRgbColor(256);
       },
       {"lc10 255", "lc10 256"}},
      {"another line colour in between writes it again",
       [] {
         PutRgbColor(255);
         PutLineColor(3, 0);
         PutRgbColor(255);
       },
       {"lc10 255", "lc3", "lc10 255"}},
      {"lc10 with a value makes 10 the current line colour",
       [] {
         PutRgbColor(5);
         PutLineColor(10, 0);
       },
       {"lc10 5"}},
      {"a plain lc10 leaves the last RGB value in force",
       [] {
         // After a reset the last RGB value is 0, so once plain lc10 is in force, 0 is no change
         // and only 7 is written.
         PutLineColor(10, 0);
         PutRgbColor(0);
         PutRgbColor(7);
       },
       {"lc10", "lc10 7"}},
  });
}

TEST(EmitAttr, MapTables) {
  InitDrawing();
  InitLineColor = 4;
  InitLineType = 6;
  struct TMap {
    std::int32_t In, Colour, Type;
  };
  // Numbers 1 to 9 map to themselves. From 10 on, colours gain 91 (18 gives 109) and types gain 1
  // (18 gives 19), except type 19, which jumps to 31.
  constexpr TMap kMaps[] = {{-3, 4, 6},    {0, 4, 6},     {1, 1, 1},     {9, 9, 9},
                            {10, 101, 11}, {11, 102, 12}, {18, 109, 19}, {19, 110, 31}};
  for (const TMap& m : kMaps) {
    SCOPED_TRACE(m.In);
    EXPECT_EQ(MapLineColor(m.In), m.Colour);
    EXPECT_EQ(MapLineType(m.In), m.Type);
  }
}

TEST(EmitGeom, Table) {
  RunCases({
      {"line", [] { PutLineCoords(0, 0, 100, 50); }, {"0 0 100 50"}},
      {"line of coinciding ends", [] { PutLineCoords(5, 5, 5.000000001, 5); }, {}},
      {"line apart in one coordinate only", [] { PutLineCoords(5, 5, 5, 5.5); }, {"5 5 5 5.5"}},
      {"polyline brackets",
       [] {
         PutPlStart();
         PutPlEnd();
       },
       {"pl", "#"}},
      {"point", [] { PutPoint(-1.5, 2); }, {"pt -1.5 2"}},
      {"marker with zero scale", [] { PutMarker(-3, 10, 20, 0, 0); }, {"pt 10 20 1 0 -3"}},
      {"marker kind out of range", [] { PutMarker(15, 10, 20, 2.5, 45); }, {"pt 10 20 2.5 45 -3"}},
      {"marker kinds at the ends of the range",
       [] {
         // -7 and 11 are still accepted, while -8 becomes -3. A scale of 1e-9 counts as zero and
         // becomes 1, but a negative scale is kept.
         PutMarker(-7, 0, 0, -2, 0);
         PutMarker(11, 0, 0, 1e-9, 0);
         PutMarker(-8, 0, 0, 1, 0);
       },
       {"pt 0 0 -2 0 -7", "pt 0 0 1 0 11", "pt 0 0 1 0 -3"}},
      {"circle", [] { PutCircle(1, 2, 0.001); }, {"ci 1 2 0.001"}},
      {"circle without radius",
       [] {
         PutCircle(1, 2, 0);
         PutCircle(1, 2, 1e-9);
         PutCircle(1, 2, -2);
       },
       {}},
      // The double nearest 1e-8 lies just above the extended-precision tolerance.
      {"circle of radius 1e-8", [] { PutCircle(0, 0, 1e-8); }, {"ci 0 0 1E-8"}},
      {"arc", [] { PutArc(0, 0, 1, 0, 90, -0.5, 0); }, {"ci 0 0 1 0 90 -0.5 0"}},
      {"arc without flatness or radius",
       [] {
         // Flatness may be negative, as the row above shows, but must differ from zero by more
         // than the tolerance; the radius must be positive.
         PutArc(0, 0, 1, 0, 90, 0, 0);
         PutArc(0, 0, 1, 0, 90, -1e-9, 0);
         PutArc(0, 0, -1, 0, 90, 1, 0);
       },
       {}},
  });
}

TEST(EmitGeom, Texts) {
  RunCases({
      {"text", [] { PutText(0, "ABC", 1, 2, 1, 0); }, {"ch 1 2 1 0 \"", "ABC"}},
      {"text of blanks", [] { PutText(0, "   ", 1, 2, 1, 0); }, {}},
      {"text of full-width blanks and control bytes",
       [] { PutText(0, "\x81\x40\t\x81\x40", 1, 2, 1, 0); },
       {}},
      {"text without direction", [] { PutText(0, "ABC", 1, 2, 0, 1e-9); }, {}},
      {"text with a vertical direction",
       [] { PutText(1, "A", 1, 2, 0, 1); },
       {"cv 1 2 0 1 \"", "A"}},
      {"text keeps its blanks",
       [] { PutText(9, " A B ", 0, 0, 1, 0); },
       {"c2 0 0 1 0 \"", " A B "}},
      {"unknown text types use ch",
       [] {
         PutText(12, "x", 0, 0, 1, 0);
         PutText(-1, "y", 0, 0, 1, 0);
       },
       {"ch 0 0 1 0 \"", "x", "ch 0 0 1 0 \"", "y"}},
      {"dimension with its own text",
       [] { PutDim("12 mm", 0, 0, 3, 4, 5, 6, 1, 0); },
       {"msg", "0 0 3 4", "cs 5 6 1 0 \"", "12 mm"}},
      {"dimension measures a blank text",
       [] { PutDim(" ", 0, 0, 3, 4, 0, 0, 1, 0); },
       {"msg", "0 0 3 4", "cs 0 0 1 0 \"", "5"}},
      {"dimension length to eight decimals",
       [] {
         // Lengths are rounded, not cut: the root of 5 is 2.236067977..., which gives 2.23606798.
         PutDim("", 0, 0, 1, 1, 0, 0, 1, 0);
         PutDim("", 0, 0, 1, 2, 0, 0, 1, 0);
       },
       {"msg", "0 0 1 1", "cs 0 0 1 0 \"", "1.41421356", "msg", "0 0 1 2", "cs 0 0 1 0 \"",
        "2.23606798"}},
      {"dimension length from end points of opposite signs, differences in extended precision",
       [] { PutDim("", -1673.880775, 3088.605574, 8083.593258, -8262.488927, 0, 0, 1, 0); },
       {"msg", "-1673.880775 3088.605574 8083.593258 -8262.488927", "cs 0 0 1 0 \"",
        "14968.48842988"}},
      {"dimension of zero length", [] { PutDim("7", 1, 1, 1, 1, 0, 0, 1, 0); }, {}},
      {"dimension text without direction", [] { PutDim("7", 0, 0, 3, 4, 0, 0, 0, 0); }, {}},
  });
}

TEST(EmitSolid, Table) {
  RunCases({
      {"two points", [] { PutSolid2(0, 0, 10, 0); }, {"sl 0 0 10 0"}},
      {"two coinciding points", [] { PutSolid2(0, 0, 0, 0.000000001); }, {}},
      {"three points", [] { PutSolid3(0, 0, 10, 0, 10, 10); }, {"sl 0 0 10 0 10 10"}},
      {"three points with a coinciding pair",
       [] {
         // The three possible pairs in turn. A triangle with any two corners equal is dropped,
         // whereas four points with equal neighbours shrink to a triangle.
         PutSolid3(0, 0, 0, 0, 10, 10);
         PutSolid3(0, 0, 10, 0, 10, 0);
         PutSolid3(0, 0, 10, 0, 0, 0);
       },
       {}},
      {"four points", [] { PutSolid4(0, 0, 10, 0, 10, 10, 0, 10); }, {"sl 0 0 10 0 10 10 0 10"}},
      {"four points, first two coinciding",
       [] { PutSolid4(0, 0, 0, 0, 10, 0, 10, 10); },
       {"sl 0 0 10 0 10 10"}},
      {"four points, last two coinciding",
       [] { PutSolid4(0, 0, 10, 0, 10, 10, 10, 10); },
       {"sl 0 0 10 0 10 10"}},
      {"four points, second and third coinciding",
       [] { PutSolid4(0, 0, 10, 0, 10, 0, 0, 10); },
       {"sl 0 0 10 0 0 10"}},
      {"four points, fourth and first coinciding",
       [] { PutSolid4(0, 0, 10, 0, 10, 10, 0, 0); },
       {"sl 0 0 10 0 10 10"}},
      {"four points, diagonal corners coinciding",
       [] {
         // First and third corners coincide, then second and fourth. Removing one point would not
         // leave a valid outline here, so nothing is written.
         PutSolid4(0, 0, 10, 0, 0, 0, 0, 10);
         PutSolid4(0, 0, 10, 0, 5, 5, 10, 0);
       },
       {}},
      {"four points, three coinciding", [] { PutSolid4(0, 0, 0, 0, 0, 0, 5, 5); }, {}},
      {"sc with its accepted codes",
       [] {
         // The code comes first in the call but last in the line. 100, 5, 0 and -1 are accepted; 1
         // drops the whole shape.
         PutSc(100, 1, 2, 3, 4, 5, 6, 7);
         PutSc(5, 1, 2, 3, 4, 5, 6, 7);
         PutSc(0, 0, 0, 1, -1, 0, 0, 0);
         PutSc(-1, 1, 2, 3, 4, 5, 6, 7);
         PutSc(1, 1, 2, 3, 4, 5, 6, 7);
       },
       {"sc 1 2 3 4 5 6 7 100", "sc 1 2 3 4 5 6 7 5", "sc 0 0 1 -1 0 0 0 0",
        "sc 1 2 3 4 5 6 7 -1"}},
      {"se with its accepted codes",
       [] {
         // Fewer codes pass than for sc: 5 and -1 write nothing here.
         PutSe(100, 1, 2, 3, 4, 5, 6, 7);
         PutSe(0, 1, 2, 3, 4, 5, 6, 7);
         PutSe(5, 1, 2, 3, 4, 5, 6, 7);
         PutSe(-1, 1, 2, 3, 4, 5, 6, 7);
       },
       {"se 1 2 3 4 5 6 7 100", "se 1 2 3 4 5 6 7 0"}},
      {"sc and se without a positive third or a non-zero fourth value",
       [] {
         // Values within the tolerance count as zero, so 1e-9 and -1e-9 fail like 0. A negative
         // fourth value is fine, as the accepted sc row with -1 shows.
         PutSc(0, 1, 2, 0, 4, 5, 6, 7);
         PutSc(0, 1, 2, -3, 4, 5, 6, 7);
         PutSc(0, 1, 2, 3, 0, 5, 6, 7);
         PutSe(0, 1, 2, 1e-9, 4, 5, 6, 7);
         PutSe(0, 1, 2, 3, -1e-9, 5, 6, 7);
       },
       {}},
      {"so and sg",
       [] {
         PutSo(0, 0, 2, 1, 0, 0, 0, 1.5);
         PutSg(1, 2, 3, -4, 5, 6, 7, 2);
       },
       {"so 0 0 2 1 0 0 0 1.5", "sg 1 2 3 -4 5 6 7 2"}},
      // Five 22-byte and three 21-byte numbers: the widest solid line, still whole in the buffer.
      {"the widest numbers keep the line whole",
       [] {
         // Numbers come out with 15 significant digits. The eighth value is big / 10 because it
         // must stay below the third for the line to be written at all.
         const double tiny = -1.2345678901234567e-300, big = 1.2345678901234567e300;
         PutSo(tiny, tiny, big, -big, tiny, tiny, tiny, big / 10);
       },
       {"so -1.23456789012346E-300 -1.23456789012346E-300 1.23456789012346E300 "
        "-1.23456789012346E300 -1.23456789012346E-300 -1.23456789012346E-300 "
        "-1.23456789012346E-300 1.23456789012346E299"}},
      {"so and sg whose eighth value is not below the third",
       [] {
         // 2 - 1e-9 is below 2 by less than the tolerance, so it counts as equal and is dropped
         // too.
         PutSo(0, 0, 2, 1, 0, 0, 0, 2);
         PutSo(0, 0, 2, 1, 0, 0, 0, 2 - 1e-9);
         PutSg(0, 0, 2, 1, 0, 0, 0, 3);
       },
       {}},
      {"so and sg without a positive third or eighth or a non-zero fourth value",
       [] {
         PutSo(0, 0, 0, 1, 0, 0, 0, -1);
         PutSo(0, 0, 2, 1, 0, 0, 0, 0);
         PutSg(0, 0, 2, 0, 0, 0, 0, 1);
       },
       {}},
  });
}

} // namespace
