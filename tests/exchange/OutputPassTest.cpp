/*
 * Tests WriteAll, which turns the model into the lines of an exchange file, mostly by building a
 * small drawing and comparing the complete buffered output. The Add helpers append records with
 * just enough geometry, and Pass resets the output state, runs one pass and returns the buffer. An
 * attribute line is written when its value differs from the one in force, so the expected lines
 * depend on the order of the entities. The fixture initialises the model and installs an Escape
 * probe that a test can trigger at a chosen poll. PassFile goes one step further and compares the
 * bytes of the written file.
 */
#include "JwwGaibu.h"
#include "ReaderFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace JwwGaibu;

namespace {

using TLines = std::vector<std::string>;

// Records the captions the pass shows.
class TCaptionLog final : public TStatusControl {
public:
  // The text is copied, since a view need not stay valid after the call.
  void SetCaptionNow(std::string_view text) override { Captions.emplace_back(text); }
  TLines Captions;
};

// Escape is held at poll number HoldAt (counted from 1) and at no other.
std::int32_t Polls = 0;
std::int32_t HoldAt = 0;
bool HeldAtNthPoll() {
  // Polls is raised before the comparison, so it is at least 1 here and a HoldAt of 0 never
  // matches.
  return ++Polls == HoldAt;
}

// The value -1 keeps what the entity itself has. RgbColor has no such value: it counts when Color
// is overridden with 10.
struct TOverrides {
  std::int32_t LayerGroup = -1, Layer = -1, Color = -1, LineType = -1, LineWidth = -1,
               TextColor = -1, TextCc = -1, RgbColor = 0;
};

// ResetOutputState and one pass over the model as it stands.
TLines Pass(const TOverrides& o = {}, TStatusControl* status = nullptr) {
  // Without the reset a second pass would leave out attribute lines that the first one had already
  // written. The buffer is not emptied here, so lines put in before the pass stay in front of its
  // output.
  ResetOutputState();
  WriteAll(o.LayerGroup, o.Layer, o.Color, o.LineType, o.LineWidth, o.TextColor, o.TextCc,
           o.RgbColor, status);
  return Buffered();
}

// A plGroup of 0 is a plain line; lines that share another number belong to one polyline.
TJwwEntLine& AddLine(double x1, double y1, double x2, double y2, std::int32_t plGroup = 0) {
  TJwwEntLine& r = AppendEnt(kKindLine, Lines, LineCount);
  r.PlGroup = plGroup;
  r.X1 = x1;
  r.Y1 = y1;
  r.X2 = x2;
  r.Y2 = y2;
  return r;
}

TJwwEntCircle& AddCircle(double r) {
  TJwwEntCircle& c = AppendEnt(kKindCircle, Circles, CircleCount);
  c.R = r;
  return c;
}

TJwwEntPoint& AddPoint(double x, double y) {
  TJwwEntPoint& p = AppendEnt(kKindPoint, Points, PointCount);
  p.X = x;
  p.Y = y;
  return p;
}

TJwwEntText& AddText(std::string_view text, std::int32_t kind, std::string_view font = "F") {
  TJwwEntText& t = AppendEnt(kKindText, Texts, TextCount);
  t.TextKind = kind;
  t.TextWidth = t.TextHeight = 2.5;
  t.X = 1;
  t.Y = 2;
  t.Dx = 1;
  t.Text = text;
  t.FontName = font;
  return t;
}

// The line runs from 0,0 to 3,4 and so has length 5. The text itself is left unset, and the tests
// expect "5" to be written for it.
TJwwEntDim& AddDim() {
  TJwwEntDim& d = AppendEnt(kKindDim, Dims, DimCount);
  d.DimLine = PendingDimLine;
  d.DimLine.X2 = 3;
  d.DimLine.Y2 = 4;
  d.DimText.TextType = 2;
  d.DimText.TextKind = 1;
  d.DimText.Dx = 1;
  d.DimText.FontName = "F";
  return d;
}

TJwwEntSolid2& AddSolid2() {
  TJwwEntSolid2& s = AppendEnt(kKindSolid2, Solids2, Solid2Count);
  s.X2 = 1;
  return s;
}

class OutputPass : public ::testing::Test {
protected:
  void SetUp() override {
    InitDrawing();
    Polls = HoldAt = 0;
    SetEscapeProbe(HeldAtNthPoll);
  }
  // The probe is global, so it is taken out again; otherwise it would stay installed for later
  // tests.
  void TearDown() override { SetEscapeProbe(nullptr); }
};

// The attribute lines of the first line-drawn entity with the defaults a record is stamped with.
const TLines kFirstLineAttrs = {"lg0", "ly0", "lc1", "lt1", "lw0"};

TLines Cat(TLines a, const TLines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(OutputPass, AModelWithNothingToWriteGivesTheClosingLayerLines) {
  // The pass ends by going back to the initial layer group and layer, so even an empty model gives
  // two lines.
  EXPECT_EQ(Pass(), (TLines{"lg0", "ly0"}));

  InitDrawing();
  BzFlag = true;
  InitLayerGroup = 3;
  InitLayer = 10;
  // An entry of no kind, a block and an entry of an unknown kind all write nothing. The layer is
  // written as a hexadecimal digit, so layer 10 becomes lyA.
  AddEnt(kKindNone, 0);
  AppendEnt(kKindBlk, Blocks, BlockCount);
  AddEnt(99, 0);
  EXPECT_EQ(Pass(), (TLines{"bz", "lg3", "lyA"}));
}

// Build is a plain function pointer, so the lambdas given for it cannot capture anything; they
// work on the global model.
struct TModelCase {
  const char* Name;
  void (*Build)();
  TLines Want;
};

void RunModelCases(const std::vector<TModelCase>& cases, const TOverrides& o = {}) {
  for (const TModelCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Has to come before Build: it clears the records, the initial values and the output lines of
    // the previous case.
    InitDrawing();
    c.Build();
    EXPECT_EQ(Pass(o), c.Want);
  }
}

// A pl opens before the first line of a group, and a # closes it when the group changes, when
// another entry comes between, or at the end. Most cases set InitLayer to 1 after drawing on layer
// 0, which makes the closing ly1 visible; lg0 is still in force and is not repeated.
TEST_F(OutputPass, PolylineBrackets) {
  RunModelCases({
      {"adjacent lines of one polyline",
       [] {
         AddLine(0, 0, 1, 0, 1);
         // A change of colour is written inside the brackets and does not split the polyline.
         AddLine(1, 0, 1, 1, 1).Color = 2;
         InitLayer = 1;
       },
       Cat(kFirstLineAttrs, {"pl", "0 0 1 0", "lc2", "1 0 1 1", "#", "ly1"})},
      {"a circle between two lines of one polyline",
       [] {
         AddLine(0, 0, 1, 0, 1);
         AddCircle(1);
         AddLine(1, 0, 1, 1, 1);
         InitLayer = 1;
       },
       Cat(kFirstLineAttrs, {"pl", "0 0 1 0", "#", "ci 0 0 1", "pl", "1 0 1 1", "#", "ly1"})},
      {"an entry taken out between two lines of one polyline",
       [] {
         AddLine(0, 0, 1, 0, 1);
         // Even an entry that writes nothing splits the polyline, since the two lines are no
         // longer neighbours in EntList.
         AddEnt(kKindNone, 0);
         AddLine(1, 0, 1, 1, 1);
         InitLayer = 1;
       },
       Cat(kFirstLineAttrs, {"pl", "0 0 1 0", "#", "pl", "1 0 1 1", "#", "ly1"})},
      {"a plain line, then a polyline line",
       [] {
         AddLine(0, 0, 1, 0, 0);
         AddLine(1, 0, 1, 1, 2);
         InitLayer = 1;
       },
       Cat(kFirstLineAttrs, {"0 0 1 0", "pl", "1 0 1 1", "#", "ly1"})},
      {"adjacent lines of two polylines",
       [] {
         AddLine(0, 0, 1, 0, 1);
         AddLine(1, 0, 1, 1, 2);
         InitLayer = 1;
       },
       Cat(kFirstLineAttrs, {"pl", "0 0 1 0", "#", "pl", "1 0 1 1", "#", "ly1"})},
      {"a dropped line still belongs to its polyline",
       [] {
         // A line of zero length is not written, but it opens the polyline, so the pl appears once
         // and covers the second line.
         AddLine(0, 0, 0, 0, 1);
         AddLine(1, 0, 1, 1, 1);
         InitLayer = 1;
       },
       Cat(kFirstLineAttrs, {"pl", "1 0 1 1", "#", "ly1"})},
      {"pl before the z flags of the first line",
       [] {
         AddLine(0, 0, 1, 0, 1).ZFlags = 1;
         InitLayer = 1;
       },
       Cat(kFirstLineAttrs, {"pl", "z1", "0 0 1 0", "#", "ly1"})},
  });
}

TEST_F(OutputPass, AttributesCarryFromEntityToEntity) {
  RunModelCases({
      {"three circles, z flags on the second",
       [] {
         AddCircle(1);
         // The flags are bits, and bit n gives z followed by n + 1: 3 has bits 0 and 1 and gives
         // z1 and z2. They hold for one entity, so the third circle needs no line to clear them.
         AddCircle(2).ZFlags = 3;
         AddCircle(3);
         InitLayer = 1;
       },
       Cat(kFirstLineAttrs, {"ci 0 0 1", "z1", "z2", "ci 0 0 2", "ci 0 0 3", "ly1"})},
      {"a degenerate circle leaves its attribute lines",
       [] {
         // The circle of radius 0 writes no ci, yet its attribute lines stand and count as
         // written, so the second circle does not repeat them.
         AddCircle(0).Color = 3;
         AddCircle(1).Color = 3;
         InitLayer = 1;
       },
       {"lg0", "ly0", "lc3", "lt1", "lw0", "ci 0 0 1", "ly1"}},
      {"texts carry no line attributes",
       [] {
         AddCircle(1).LineWidth = 4;
         // The width 9 must not show up, because a text writes no lw.
         AddText("A", 3).LineWidth = 9;
         InitLayer = 1;
       },
       {"lg0", "ly0", "lc1", "lt1", "lw4", "ci 0 0 1", "cn3", "cc0", "cn\"$F", "ch 1 2 1 0 \"", "A",
        "ly1"}},
      {"a text of the explicit size keeps its colour exactly",
       [] {
         // A text of kind 0 carries size, spacing and colour in its cn0 line, so a new colour
         // repeats that line but neither cc nor the font.
         AddText("A", 0).Color = 0;
         AddText("B", 0).Color = 10;
         AddText("C", 0).Color = 12;
         InitLayer = 1;
       },
       {"lg0", "ly0", "cn0 2.5 2.5 0 0", "cc0", "cn\"$F", "ch 1 2 1 0 \"", "A", "cn0 2.5 2.5 0 10",
        "ch 1 2 1 0 \"", "B", "cn0 2.5 2.5 0 12", "ch 1 2 1 0 \"", "C", "ly1"}},
      {"a text's empty font name falls back to the initial one",
       [] {
         InitFontName = "Init";
         AddText("A", 3, "");
         InitLayer = 1;
       },
       {"lg0", "ly0", "cn3", "cc0", "cn\"$Init", "ch 1 2 1 0 \"", "A", "ly1"}},
      {"points and markers: pn and lw",
       [] {
         // Points and markers write their colour as pn and carry a width but no line type, so the
         // 7 is not written.
         TJwwEntPoint& p = AddPoint(1, 2);
         p.Color = 4;
         p.LineType = 7;
         TJwwEntMarker& m = AppendEnt(kKindMarker, Markers, MarkerCount);
         m.Color = 5;
         m.X = 3;
         m.Scale = 2;
         m.MarkKind = -1;
         // 16 is bit 4 alone, which gives z5.
         m.ZFlags = 16;
         InitLayer = 1;
       },
       {"lg0", "ly0", "pn4", "lw0", "pt 1 2", "pn5", "z5", "pt 3 0 2 0 -1", "ly1"}},
      {"a dimension takes line attributes from its line, text attributes from its text",
       [] {
         // The record supplies the layer group, but its colour 9 and width 3 are ignored in favour
         // of the values in DimLine. The text is of kind 1, so its colour 7 is not written either.
         // At the end ly0 is written again although the layer was 0 all along, because a new layer
         // group always brings its layer line with it.
         TJwwEntDim& d = AddDim();
         d.LayerGroup = 2;
         d.Color = 9;
         d.LineWidth = 3;
         d.DimLine.Color = 4;
         d.DimText.Color = 7;
         d.DimText.TextCc = 6;
       },
       {"lg2", "ly0", "lc4", "lt1", "lw0", "cn1", "cc6", "cn\"$F", "msg", "0 0 3 4",
        "cs 0 0 1 0 \"", "5", "lg0", "ly0"}},
      {"a line of colour 10 writes plain lc10",
       [] {
         AddLine(0, 0, 1, 0).Color = 10;
         InitLayer = 1;
       },
       {"lg0", "ly0", "lc10", "lt1", "lw0", "0 0 1 0", "ly1"}},
  });
}

TEST_F(OutputPass, SolidColourAndWidth) {
  struct TColourCase {
    std::int32_t OwnColor, NewColor, NewRgb;
    std::string Want;
  };
  // Colour 10 is the one that carries an RGB value. Without an override the solid's own 255 is
  // used, with an override to 10 the given value replaces it, and a negative one becomes 0. Any
  // other colour is written without RGB.
  const TColourCase kCases[] = {{10, -1, 0, "lc10 255"}, {10, 10, 65280, "lc10 65280"},
                                {10, 3, 0, "lc3"},       {4, 10, 777, "lc10 777"},
                                {4, 10, -5, "lc10 0"},   {4, -1, 0, "lc4"}};
  for (const TColourCase& c : kCases) {
    SCOPED_TRACE(c.Want);
    InitDrawing();
    TJwwEntSolid2& s = AddSolid2();
    s.Color = c.OwnColor;
    s.RgbColor = 255;
    TOverrides o;
    o.Color = c.NewColor;
    o.RgbColor = c.NewRgb;
    EXPECT_EQ(Pass(o), (TLines{"lg0", "ly0", c.Want, "lw0", "sl 0 0 1 0"}));
  }

  RunModelCases({
      {"only sl with two points and se carry a line width",
       [] {
         // Widths 5 and 7 are expected in the output, while 6 on the solid with three points and 8
         // on the so entity must leave no lw.
         AddSolid2().LineWidth = 5;
         TJwwEntSolid3& s3 = AppendEnt(kKindSolid3, Solids3, Solid3Count);
         s3.LineWidth = 6;
         s3.X2 = s3.Y3 = 1;
         TJwwEntSe& se = AppendEnt(kKindSe, Ses, SeCount);
         se.LineWidth = 7;
         se.V3 = se.V4 = 1;
         TJwwEntSo& so = AppendEnt(kKindSo, Sos, SoCount);
         so.LineWidth = 8;
         so.V3 = 2;
         so.V4 = so.V8 = 1;
         InitLayer = 1;
       },
       {"lg0", "ly0", "lc1", "lw5", "sl 0 0 1 0", "sl 0 0 1 0 0 1", "lw7", "se 0 0 1 1 0 0 0 0",
        "so 0 0 2 1 0 0 0 1", "ly1"}},
      {"an RGB solid, then a line of colour 10, then another RGB value",
       [] {
         TJwwEntSolid2& a = AddSolid2();
         a.Color = 10;
         a.RgbColor = 255;
         // The line finds colour 10 already in force and writes no lc, whatever the RGB value. The
         // next solid does compare RGB, and 256 against 255 calls for a new line.
         AddLine(0, 0, 1, 0).Color = 10;
         TJwwEntSolid2& b = AddSolid2();
         b.Color = 10;
         b.RgbColor = 256;
         InitLayer = 1;
       },
       {"lg0", "ly0", "lc10 255", "lw0", "sl 0 0 1 0", "lt1", "0 0 1 0", "lc10 256", "sl 0 0 1 0",
        "ly1"}},
  });
}

TEST_F(OutputPass, Overrides) {
  struct TPlaceCase {
    std::int32_t NewLayerGroup, NewLayer;
    TLines Want;
  };
  // Overrides count from 0 to 15, so 16 acts like -1 and keeps the point's own place. The closing
  // lines go back to the initial layer, not to the overriding one.
  const TPlaceCase kPlaces[] = {
      {-1, -1, {"lg5", "ly6", "pn1", "lw0", "pt 0 0", "lg0", "ly0"}},
      {16, 16, {"lg5", "ly6", "pn1", "lw0", "pt 0 0", "lg0", "ly0"}},
      {0, -1, {"lg0", "ly6", "pn1", "lw0", "pt 0 0", "ly0"}},
      {-1, 15, {"lg5", "lyF", "pn1", "lw0", "pt 0 0", "lg0", "ly0"}},
  };
  for (const TPlaceCase& c : kPlaces) {
    SCOPED_TRACE(testing::PrintToString(c.Want));
    InitDrawing();
    TJwwEntPoint& p = AddPoint(0, 0);
    p.LayerGroup = 5;
    p.Layer = 6;
    TOverrides o;
    o.LayerGroup = c.NewLayerGroup;
    o.Layer = c.NewLayer;
    EXPECT_EQ(Pass(o), c.Want);
  }

  struct TTextCase {
    std::int32_t NewTextColor, NewTextCc;
    TLines Want;
  };
  // A colour override turns cn3 into cn0 with the text's own size and spacing, as a numbered kind
  // has no place for a colour. For cc, 4 is taken over, -1 keeps the text's 2, and 9 gives 0.
  const TTextCase kTexts[] = {
      {-1, -1, {"lg0", "ly0", "cn3", "cc2", "cn\"$F", "ch 1 2 1 0 \"", "A"}},
      {5, -1, {"lg0", "ly0", "cn0 2.5 2.5 0 5", "cc2", "cn\"$F", "ch 1 2 1 0 \"", "A"}},
      {-1, 9, {"lg0", "ly0", "cn3", "cc0", "cn\"$F", "ch 1 2 1 0 \"", "A"}},
      {-1, 4, {"lg0", "ly0", "cn3", "cc4", "cn\"$F", "ch 1 2 1 0 \"", "A"}},
  };
  for (const TTextCase& c : kTexts) {
    SCOPED_TRACE(testing::PrintToString(c.Want));
    InitDrawing();
    AddText("A", 3).TextCc = 2;
    TOverrides o;
    o.TextColor = c.NewTextColor;
    o.TextCc = c.NewTextCc;
    EXPECT_EQ(Pass(o), c.Want);
  }

  // A dimension: line overrides act on its line's values, text overrides on its text's.
  struct TDimCase {
    TOverrides O;
    TLines Attrs;
  };
  const TDimCase kDims[] = {
      {{.TextColor = 5, .TextCc = 4}, {"lc4", "lt3", "lw2", "cn0 2.5 2.5 0.5 5", "cc4"}},
      {{.Color = 6, .LineType = 7, .LineWidth = 8}, {"lc6", "lt7", "lw8", "cn1", "cc6"}},
  };
  for (const TDimCase& c : kDims) {
    SCOPED_TRACE(testing::PrintToString(c.Attrs));
    InitDrawing();
    TJwwEntDim& d = AddDim();
    // The three nines on the record, like the width 9 on its text below, are decoys that must not
    // reach the output.
    d.Color = 9;
    d.LineType = 9;
    d.LineWidth = 9;
    d.DimLine.Color = 4;
    d.DimLine.LineType = 3;
    d.DimLine.LineWidth = 2;
    d.DimText.Color = 7;
    d.DimText.LineWidth = 9;
    d.DimText.TextWidth = d.DimText.TextHeight = 2.5;
    d.DimText.TextSpacing = 0.5;
    d.DimText.TextCc = 6;
    EXPECT_EQ(Pass(c.O), Cat(Cat({"lg0", "ly0"}, c.Attrs),
                             {"cn\"$F", "msg", "0 0 3 4", "cs 0 0 1 0 \"", "5"}));
  }
}

// The records differ in width, so without the override several lw lines would come out. With it
// one lw7 serves them all.
TEST_F(OutputPass, ALineWidthOverrideReachesEveryKindThatCarriesOne) {
  AddLine(0, 0, 1, 0).LineWidth = 1;
  AddCircle(1).LineWidth = 2;
  TJwwEntArc& a = AppendEnt(kKindArc, Arcs, ArcCount);
  a.R = a.Flatness = 1;
  AddText("A", 1).LineWidth = 3;
  AddPoint(0, 0).LineWidth = 4;
  AppendEnt(kKindMarker, Markers, MarkerCount).LineWidth = 5;
  AddDim().DimLine.LineWidth = 6;
  AddSolid2().LineWidth = 7;
  AppendEnt(kKindSolid3, Solids3, Solid3Count).LineWidth = 8;
  AppendEnt(kKindSe, Ses, SeCount).LineWidth = 9;
  TOverrides o;
  o.LineWidth = 7;
  o.Color = 3;
  o.LineType = 2;
  const TLines out = Pass(o);
  const auto count = [&](std::string_view prefix) {
    return std::count_if(out.begin(), out.end(),
                         [&](const std::string& s) { return s.starts_with(prefix); });
  };
  EXPECT_EQ(count("lw"), 1);
  EXPECT_EQ(count("lc"), 1);
  EXPECT_EQ(count("lt"), 1);
  EXPECT_EQ(count("pn"), 1);
  // Position 4 follows lg0, ly0, lc3 and lt2, so the width is already there for the first line.
  EXPECT_EQ(std::find(out.begin(), out.end(), "lw7") - out.begin(), 4);
  EXPECT_NE(std::find(out.begin(), out.end(), "lc3"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "pn3"), out.end());
}

TEST_F(OutputPass, ProgressEveryHundredEntities) {
  for (std::int32_t i = 0; i < 250; ++i)
    AddPoint(i, 0);
  TCaptionLog log;
  const TLines out = Pass({}, &log);
  // Entities 0, 100 and 200 report progress, numbered from 1, and Escape is polled at the same
  // places.
  EXPECT_EQ(log.Captions, (TLines{"処理中(ESC:中断)：1／250", "処理中(ESC:中断)：101／250",
                                  "処理中(ESC:中断)：201／250"}));
  EXPECT_EQ(Polls, 3);
  // The four extra lines are lg0, ly0, pn1 and lw0. The closing lines add nothing, since the
  // points lie on the initial layer.
  EXPECT_EQ(out.size(), 4 + 250u);
  EXPECT_EQ(out.back(), "pt 249 0");

  Polls = 0;
  DiscardOutput();
  Pass({}, nullptr);
  EXPECT_EQ(Polls, 3) << "Escape is polled without a status control too";
}

TEST_F(OutputPass, EscapeDiscardsTheBufferAndKeepsTheClosingLines) {
  InitLayerGroup = 1;
  InitLayer = 2;
  for (std::int32_t i = 0; i < 150; ++i)
    AddPoint(i, 0).LayerGroup = 3;

  // The abort also throws away "hd", which was in the buffer before the pass began. The closing
  // layer lines are added after that and remain.
  HoldAt = 1;
  OutLine("hd");
  EXPECT_EQ(Pass(), (TLines{"lg1", "ly2"}));

  DiscardOutput();
  Polls = 0;
  // Now the abort comes at entity 101, when 100 points have been written. Two captions show that
  // the second one is set even though the pass stops there.
  HoldAt = 2;
  TCaptionLog log;
  OutLine("hd");
  EXPECT_EQ(Pass({}, &log), (TLines{"lg1", "ly2"}));
  EXPECT_EQ(log.Captions.size(), 2u);

  DiscardOutput();
  SetEscapeProbe(nullptr);
  // Four attribute lines, 150 points and two closing lines, as the points lie in layer group 3 and
  // the drawing starts in 1.
  EXPECT_EQ(Pass().size(), 4 + 150 + 2u) << "no probe: Escape is never held";
}

// The pass written to a file, and that file's bytes.
class PassFile : public OutputPass {
protected:
  std::string WrittenBytes() {
    const std::string path = Dir.File("JWC_TEMP.TXT");
    EXPECT_TRUE(WriteExchangeFile(path));
    return ReadBytes(path);
  }
  TTempDir Dir;
};

// In the buffer a text command and its text are two lines; the file joins them after the opening
// quote. The quotes inside the text are written unchanged, and the one at its end does not pull
// lc1 onto the same line.
TEST_F(PassFile, TextsAndDimensionsStandOnOneFileLine) {
  OutLine("hd");
  AddText("A \"B\"", 3);
  AddDim();
  Pass();
  EXPECT_EQ(WrittenBytes(), "hd\r\nlg0\r\nly0\r\ncn3\r\ncc0\r\ncn\"$F\r\nch 1 2 1 0 \"A \"B\"\r\n"
                            "lc1\r\nlt1\r\nlw0\r\ncn1\r\nmsg\r\n0 0 3 4\r\ncs 0 0 1 0 \"5\r\n");
}

// A closing quote alone must not decide about joining: here the font line ends in one too, and the
// ch command still has to start a new line.
TEST_F(PassFile, AFontNameEndingInAQuoteKeepsTheNextCommandOnItsOwnLine) {
  AddText("x", 3, "Q\"");
  Pass();
  EXPECT_EQ(WrittenBytes(), "lg0\r\nly0\r\ncn3\r\ncc0\r\ncn\"$Q\"\r\nch 1 2 1 0 \"x\r\n");
}

TEST_F(PassFile, AnAbortAtTheFirstPollLeavesTheLayerLinesRatherThanHq) {
  OutLine("hd");
  AddPoint(0, 0);
  HoldAt = 1;
  Pass();
  EXPECT_EQ(WrittenBytes(), "lg0\r\nly0\r\n");
}

} // namespace
