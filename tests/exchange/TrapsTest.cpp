// The record fields the writer does not take as a transform might expect, each changed the way
// the library's documentation says, and the written lines that show it took.
#include "Drawing.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

namespace {

using namespace JwwGaibu;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Traps, APresetTextSizeIsChangedThroughTextKindZero) {
  TDrawing drawing;
  drawing.ReadBytes("cn1\r\nch 0 0 1 0 \"abc\r\n");
  TJwwEntText& text = drawing.Texts()[0];
  text.TextHeight = 5; // ignored: kind 1 writes the preset's size
  EXPECT_FALSE(Has(drawing.WriteBytes(), "5"));
  text.TextKind = 0; // the documented way: a size of its own, with its colour
  text.TextWidth = 4;
  text.TextSpacing = 0.5;
  text.Color = 3;
  EXPECT_TRUE(Has(drawing.WriteBytes(), "cn0 4 5 0.5 3\r\n")) << drawing.WriteBytes();
}

TEST(Traps, ADimensionTakesItsLayerFromItselfAndItsColourFromItsLine) {
  TDrawing drawing;
  drawing.ReadBytes("lc2\r\nmsg\r\n0 0 10 0\r\ncs 5 1 1 0 \"10\r\n");
  TJwwEntDim& dim = drawing.Dims()[0];
  dim.DimLine.Layer = 7; // neither counts for the layer
  dim.DimText.Layer = 7;
  dim.Color = 6; // nor for the colour
  const std::string untouched = drawing.WriteBytes();
  EXPECT_FALSE(Has(untouched, "ly7")) << untouched;
  EXPECT_FALSE(Has(untouched, "lc6")) << untouched;
  dim.Layer = 7;         // the documented way: the layer of the record itself
  dim.DimLine.Color = 6; // and the colour of its line
  dim.DimText.Color = 4; // the text's colour goes with a text size of its own
  dim.DimText.TextKind = 0;
  const std::string changed = drawing.WriteBytes();
  EXPECT_TRUE(Has(changed, "ly7\r\nlc6\r\n")) << changed;
  EXPECT_TRUE(Has(changed, "cn0 ")) << changed;
}

TEST(Traps, BlockReferencesAreReadButNotWritten) {
  TDrawing drawing;
  drawing.ReadBytes("BL 1 2 \"door\r\nci 0 0 1\r\n");
  // the documented check: a selection holding block references is answered with "hq"
  ASSERT_EQ(drawing.Blocks().size(), 1u);
  EXPECT_EQ(drawing.Order()[0].Kind, kKindBlk);
  EXPECT_FALSE(Has(drawing.WriteBytes(), "door"));
}

TEST(Traps, OnlyATextCommandEndsInAQuote) {
  TDrawing drawing;
  drawing.ReadBytes("ch 0 0 1 0 \"abc\r\nci 0 0 1\r\n");
  // a text may itself end in a quote: the writer's own text line is never joined again
  drawing.Texts()[0].Text = "say \"hi\"";
  EXPECT_TRUE(Has(drawing.WriteBytes(), "ch 0 0 1 0 \"say \"hi\"\r\nlc1\r\n"))
      << drawing.WriteBytes();
  // a line of one's own that ends in a quote takes the next line onto it
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  drawing.Use([&] {
    OutLine("hd");
    OutLine("note\"");
    OutLine("ci 0 0 2");
    WriteExchangeFile(path);
    DiscardOutput();
  });
  EXPECT_EQ(ReadBytes(path), "hd\r\nnote\"ci 0 0 2\r\n");
}

TEST(Traps, ASolidTakesItsRgbColourOnlyWithColourTen) {
  TDrawing drawing;
  drawing.ReadBytes("lc3\r\nsl 0 0 1 0 1 1\r\n");
  TJwwEntSolid3& solid = drawing.Solids3()[0];
  solid.RgbColor = 255; // kept, not written: the solid has colour 3
  EXPECT_FALSE(Has(drawing.WriteBytes(), "255")) << drawing.WriteBytes();
  solid.Color = 10; // the documented way
  EXPECT_TRUE(Has(drawing.WriteBytes(), "lc10 255\r\n")) << drawing.WriteBytes();
}

TEST(Traps, TheArraysAreLongerThanTheirCounts) {
  TDrawing drawing;
  drawing.ReadBytes("ci 0 0 1\r\nci 0 0 2\r\n");
  const auto noRadius = [](const TJwwEntCircle& c) { return c.R == 0; };
  const std::vector<TJwwEntCircle>& array = drawing.Model().Circles;
  EXPECT_EQ(std::count_if(array.begin(), array.end(), noRadius), 998); // the zeroed rest
  const std::span<TJwwEntCircle> circles = drawing.Circles();          // the documented way
  EXPECT_EQ(std::count_if(circles.begin(), circles.end(), noRadius), 0);
  EXPECT_EQ(circles.size(), 2u);
}

} // namespace
