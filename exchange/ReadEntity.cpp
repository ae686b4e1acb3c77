// Rules of the entity commands: coordinate lines, grouping, circles, texts, dimensions, points.
#include "Model.h"
#include "ModelDetail.h"
#include "MyFunc.h"
#include "ReaderDetail.h"

#include <algorithm>
#include <iterator>

namespace JwwGaibu {

namespace {

// "cs", the text command of a dimension's text.
constexpr std::int32_t kDimTextType = 2;
// A text's type is its index in kTextCommands; this check stops the build if the table is
// reordered and "cs" no longer stands at 2.
static_assert(kTextCommands[kDimTextType] == "cs");

// The place and direction of a text line, tokens 1 to 4.
struct TTextPlace {
  double X, Y, Dx, Dy;
};

// Runs before a record is appended, as the other entity rules read their numbers first, so a read
// that throws leaves no half-filled record behind.
TTextPlace ReadTextPlace(const TTokens& tk) {
  return {tk.Real(1), tk.Real(2), tk.Real(3), tk.Real(4)};
}

// The font name in force, cut as a record keeps it, made once for all the texts that follow the
// same font line: the records share its bytes.
const TFontName& FontInForce() {
  thread_local TFontName shared;
  const std::string_view name = std::string_view(CurFontName).substr(0, kMaxFieldBytes);
  if (shared != name)
    shared = name;
  return shared;
}

// Fills a stamped text record from the text attributes in force and its line.
void FillText(TJwwEntText& t, std::int32_t type, const TTextPlace& at, const TTokens& tk) {
  t.TextType = type;
  t.TextCc = CurTextCc;
  t.TextKind = CurTextKind;
  if (CurTextKind >= 1 && CurTextKind <= 10) {
    const TJwwTextPreset& preset = TextPresets[CurTextKind];
    t.TextWidth = preset.Width;
    t.TextHeight = preset.Height;
    t.TextSpacing = preset.Spacing;
    t.Color = preset.Color;
  } else {
    t.TextWidth = CurTextWidth;
    t.TextHeight = CurTextHeight;
    t.TextSpacing = CurTextSpacing;
    t.Color = CurTextColor;
  }
  t.X = at.X;
  t.Y = at.Y;
  t.Dx = at.Dx;
  t.Dy = at.Dy;
  t.FontName = FontInForce();
  if (tk.StoredText != nullptr)
    t.Text = std::move(*tk.StoredText);
  else
    StoreField(t.Text, tk[5]);
}

} // namespace

// Gives the position in kTextCommands, "cs" being 2, or the table's length when the command is not
// listed. Dispatch sends only listed commands to Text.
std::int32_t HeadTextType(std::string_view t0) {
  return static_cast<std::int32_t>(
      std::find(std::begin(kTextCommands), std::end(kTextCommands), t0) -
      std::begin(kTextCommands));
}

void EndEntity() {
  CurZFlags = 0;
  InPolyline = false;
  InDimension = false;
}

void RulePl(const TTokens&) {
  ++PlGroupCount;
  InPolyline = true;
  InDimension = false;
}

void RuleMsg(const TTokens&) {
  InDimension = true;
  InPolyline = false;
}

void RuleHash(const TTokens&) {
  InPolyline = false;
  InDimension = false;
}

void RuleCoordLine(const TTokens& tk) {
  const double x1 = tk.Real(0);
  const double y1 = tk.Real(1);
  const double x2 = tk.Real(2);
  const double y2 = tk.Real(3);
  TJwwEntLine* line = &PendingDimLine;
  if (InDimension) {
    StampAttr(PendingDimLine);
    PendingDimLine.PlGroup = 0;
  } else {
    line = &AppendEnt(kKindLine, Lines, LineCount);
    line->PlGroup = InPolyline ? PlGroupCount : 0;
  }
  line->X1 = x1;
  line->Y1 = y1;
  line->X2 = x2;
  line->Y2 = y2;
  // A coordinate line keeps the polyline or dimension it belongs to going.
  CurZFlags = 0;
}

void RuleCircle(const TTokens& tk) {
  const double cx = tk.Real(1);
  const double cy = tk.Real(2);
  const double r = tk.Real(3);
  TJwwEntCircle& c = AppendEnt(kKindCircle, Circles, CircleCount);
  c.Cx = cx;
  c.Cy = cy;
  c.R = r;
  EndEntity();
}

void RuleArc(const TTokens& tk) {
  double v[7];
  for (std::int32_t i = 0; i < 7; ++i)
    v[i] = tk.Real(i + 1);
  TJwwEntArc& a = AppendEnt(kKindArc, Arcs, ArcCount);
  a.Cx = v[0];
  a.Cy = v[1];
  a.R = v[2];
  a.StartAngle = v[3];
  a.EndAngle = v[4];
  a.Flatness = v[5];
  a.Tilt = v[6];
  EndEntity();
}

void RuleText(const TTokens& tk) {
  const TTextPlace at = ReadTextPlace(tk);
  const std::int32_t type = tk.Head(HeadTextType);
  if (InDimension && type == kDimTextType) {
    TJwwEntDim& d = AppendEnt(kKindDim, Dims, DimCount);
    d.DimLine = PendingDimLine;
    d.DimLine.PlGroup = 0;
    StampAttr(d.DimText);
    FillText(d.DimText, type, at, tk);
  } else {
    FillText(AppendEnt(kKindText, Texts, TextCount), type, at, tk);
  }
  EndEntity();
}

void RulePoint(const TTokens& tk) {
  const double x = tk.Real(1);
  const double y = tk.Real(2);
  TJwwEntPoint& p = AppendEnt(kKindPoint, Points, PointCount);
  p.Color = CurPointColor;
  p.X = x;
  p.Y = y;
  EndEntity();
}

void RuleMarker(const TTokens& tk) {
  const double x = tk.Real(1);
  const double y = tk.Real(2);
  const double scale = tk.Real(3);
  const double angle = tk.Real(4);
  TJwwEntMarker& m = AppendEnt(kKindMarker, Markers, MarkerCount);
  m.Color = CurPointColor;
  m.X = x;
  m.Y = y;
  m.Scale = scale;
  m.Angle = angle;
  m.MarkKind = tk.Int(5);
  EndEntity();
}

void RuleBlock(const TTokens& tk) {
  const double x = tk.Real(1);
  const double y = tk.Real(2);
  TJwwEntBlk& b = AppendEnt(kKindBlk, Blocks, BlockCount);
  b.X = x;
  b.Y = y;
  b.BlockName = tk[3];
  EndEntity();
}

} // namespace JwwGaibu
