#include "JwwGaibu.h"
#include "ReaderFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace JwwGaibu;

namespace {

// Exchange text holding every kind the writer writes, with attributes changing between them.
constexpr std::string_view kDrawing = "bz\n"
                                      "lg1\n"
                                      "ly2\n"
                                      "lc3\n"
                                      "lt2\n"
                                      "lw4\n"
                                      "pl\n"
                                      "0 0 10 0\n"
                                      "10 0 10 10.25\n"
                                      "#\n"
                                      "z1\n"
                                      "z3\n"
                                      "ci 5 5 2\n"
                                      "ci 5 5 3 0 90 1 0.5\n"
                                      "lyA\n"
                                      "cn0 2.5 2.5 0.5 4\n"
                                      "cc3\n"
                                      "cn\"$My Font\n"
                                      "ch 1 2 1 0 \" hello  world\n"
                                      "cn5\n"
                                      "cn\"$Q\"\n"
                                      "cv 3 4 0 1 \"\x8f\x63\n"
                                      "pn2\n"
                                      "pt 7 8\n"
                                      "lw0\n"
                                      "pt 7 8 1.5 30 -2\n"
                                      "lc10 255\n"
                                      "sl 0 0 10 0\n"
                                      "sl 0 0 10 0 10 10\n"
                                      "lc10 65280\n"
                                      "sl 0 0 10 0 10 10 0 10\n"
                                      "lc7\n"
                                      "sc 1 2 3 4 5 6 7 100\n"
                                      "se 1 2 3 4 5 6 7 0\n"
                                      "so 1 2 3 4 5 6 7 2\n"
                                      "sg 1 2 3 4 5 6 7 2\n"
                                      "lg0\n"
                                      "lc6\n"
                                      "msg\n"
                                      "0 0 3 4\n"
                                      "cn2\n"
                                      "cs 1 1 1 0 \"5 mm\n"
                                      "pl\n"
                                      "0 0 1 1\n"
                                      "1 1 2 0\n";

// Every field the writer carries for each entity, in order-list order.
std::string Describe() {
  std::ostringstream s;
  s.precision(17);
  const auto attrs = [&](const TJwwEntAttr& a) {
    s << " lg" << a.LayerGroup << " ly" << a.Layer << " z" << a.ZFlags;
  };
  const auto lineAttrs = [&](const TJwwEntAttr& a) {
    s << " c" << a.Color << " lt" << a.LineType << " lw" << a.LineWidth;
  };
  const auto text = [&](const TJwwEntText& t) {
    s << " type" << t.TextType << " cc" << t.TextCc << " kind" << t.TextKind << " c" << t.Color
      << ' ' << t.TextWidth << ' ' << t.TextHeight << ' ' << t.TextSpacing << " at " << t.X << ' '
      << t.Y << ' ' << t.Dx << ' ' << t.Dy << " font[" << t.FontName << "] [" << t.Text << ']';
  };
  // A solid's RGB value is part of its colour only when that colour is 10.
  const auto solid = [&](const TJwwEntAttr& a, std::int32_t rgb) {
    attrs(a);
    s << " c" << a.Color;
    if (a.Color == 10)
      s << " rgb" << rgb;
  };
  s << "bz" << BzFlag << '\n';
  for (std::int32_t i = 0; i < EntCount; ++i) {
    const TJwwEntRef& e = EntList[static_cast<std::size_t>(i)];
    const auto n = static_cast<std::size_t>(e.Index);
    s << e.Kind;
    switch (e.Kind) {
    case kKindLine: {
      const TJwwEntLine& r = Lines[n];
      attrs(r);
      lineAttrs(r);
      s << " pl" << r.PlGroup << ' ' << r.X1 << ' ' << r.Y1 << ' ' << r.X2 << ' ' << r.Y2;
      break;
    }
    case kKindCircle: {
      const TJwwEntCircle& r = Circles[n];
      attrs(r);
      lineAttrs(r);
      s << ' ' << r.Cx << ' ' << r.Cy << ' ' << r.R;
      break;
    }
    case kKindArc: {
      const TJwwEntArc& r = Arcs[n];
      attrs(r);
      lineAttrs(r);
      s << ' ' << r.Cx << ' ' << r.Cy << ' ' << r.R << ' ' << r.StartAngle << ' ' << r.EndAngle
        << ' ' << r.Flatness << ' ' << r.Tilt;
      break;
    }
    case kKindText:
      attrs(Texts[n]);
      text(Texts[n]);
      break;
    case kKindPoint:
      attrs(Points[n]);
      s << " c" << Points[n].Color << " lw" << Points[n].LineWidth << ' ' << Points[n].X << ' '
        << Points[n].Y;
      break;
    case kKindMarker: {
      const TJwwEntMarker& r = Markers[n];
      attrs(r);
      s << " c" << r.Color << " lw" << r.LineWidth << ' ' << r.X << ' ' << r.Y << ' ' << r.Scale
        << ' ' << r.Angle << ' ' << r.MarkKind;
      break;
    }
    case kKindDim: {
      const TJwwEntDim& r = Dims[n];
      attrs(r);
      lineAttrs(r.DimLine);
      s << ' ' << r.DimLine.X1 << ' ' << r.DimLine.Y1 << ' ' << r.DimLine.X2 << ' ' << r.DimLine.Y2;
      text(r.DimText);
      break;
    }
    case kKindSolid2: {
      const TJwwEntSolid2& r = Solids2[n];
      solid(r, r.RgbColor);
      s << " lw" << r.LineWidth << ' ' << r.X1 << ' ' << r.Y1 << ' ' << r.X2 << ' ' << r.Y2;
      break;
    }
    case kKindSolid3: {
      const TJwwEntSolid3& r = Solids3[n];
      solid(r, r.RgbColor);
      s << ' ' << r.X1 << ' ' << r.Y1 << ' ' << r.X2 << ' ' << r.Y2 << ' ' << r.X3 << ' ' << r.Y3;
      break;
    }
    case kKindSolid4: {
      const TJwwEntSolid4& r = Solids4[n];
      solid(r, r.RgbColor);
      s << ' ' << r.X1 << ' ' << r.Y1 << ' ' << r.X2 << ' ' << r.Y2 << ' ' << r.X3 << ' ' << r.Y3
        << ' ' << r.X4 << ' ' << r.Y4;
      break;
    }
    case kKindSc:
    case kKindSe: {
      const TJwwEntSc& r = e.Kind == kKindSc ? Scs[n] : Ses[n];
      solid(r, r.RgbColor);
      if (e.Kind == kKindSe)
        s << " lw" << r.LineWidth;
      s << ' ' << r.V1 << ' ' << r.V2 << ' ' << r.V3 << ' ' << r.V4 << ' ' << r.V5 << ' ' << r.V6
        << ' ' << r.V7 << " code" << r.Code;
      break;
    }
    case kKindSo:
    case kKindSg: {
      const TJwwEntSo& r = e.Kind == kKindSo ? Sos[n] : Sgs[n];
      solid(r, r.RgbColor);
      s << ' ' << r.V1 << ' ' << r.V2 << ' ' << r.V3 << ' ' << r.V4 << ' ' << r.V5 << ' ' << r.V6
        << ' ' << r.V7 << ' ' << r.V8;
      break;
    }
    default:
      break;
    }
    s << '\n';
  }
  return s.str();
}

// Writes the model as the tool does and returns the file's bytes.
std::string WriteBack(const std::string& path) {
  ResetOutputState();
  OutLine("hd");
  WriteAll(-1, -1, -1, -1, -1, -1, -1, 0, nullptr);
  EXPECT_TRUE(WriteExchangeFile(path));
  return ReadBytes(path);
}

TEST(RoundTrip, WrittenAndReadAgainGivesTheSameRecords) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  Read(kDrawing);
  ASSERT_EQ(EntCount, 18);
  const std::string before = Describe();
  const std::int32_t initLayerGroup = InitLayerGroup, initLayer = InitLayer;
  const std::string first = WriteBack(path);

  InitDrawing();
  ASSERT_TRUE(ReadExchangeFile(path));
  EXPECT_EQ(Describe(), before) << first;
  EXPECT_EQ(CurLayerGroup, initLayerGroup) << "the pass ends on the input's first layer group";
  EXPECT_EQ(CurLayer, initLayer);

  EXPECT_EQ(WriteBack(path), first) << "a second pass writes the same bytes";
}

TEST(RoundTrip, FontNamesKeepTheirBlanksAndQuotes) {
  const std::string fonts[] = {
      std::string(kDefaultFontName), " lead", "tail ", "Q\"", "\"", "a \"b\" c\"\""};
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  for (const std::string& font : fonts) {
    SCOPED_TRACE(font);
    Read("cn\"$" + font + "\nch 0 0 1 0 \"A\nch 0 0 1 0 \"B");
    ASSERT_EQ(TextCount, 2);
    ASSERT_EQ(Texts[0].FontName, font);
    WriteBack(path);
    InitDrawing();
    ASSERT_TRUE(ReadExchangeFile(path));
    ASSERT_EQ(TextCount, 2);
    EXPECT_EQ(Texts[0].FontName, font);
    EXPECT_EQ(Texts[1].Text, "B");
  }
}

} // namespace
