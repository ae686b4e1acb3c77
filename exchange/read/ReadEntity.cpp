// Rules of the entity commands: coordinate lines, grouping, circles, texts, dimensions, points.
#include "Model.h"
#include "MyFunc.h"
#include "model/ModelDetail.h"
#include "read/ReadTarget.h"
#include "read/ReaderDetail.h"

#include <algorithm>
#include <iterator>

namespace JwwGaibu {

namespace {

// "cs", the text command of a dimension's text.
constexpr std::int32_t kDimTextType = 2;
// HeadTextType returns positions in this table, so reordering it must fail the build here rather
// than turn other texts into dimension texts.
static_assert(kTextCommands[kDimTextType] == "cs");

// The place and direction of a text line, tokens 1 to 4.
struct TTextPlace {
  double X, Y, Dx, Dy;
};

// Called before a record is appended, so that a number that fails to convert leaves no half-filled
// text behind.
TTextPlace ReadTextPlace(const TTokens& tk) {
  return {tk.Real(1), tk.Real(2), tk.Real(3), tk.Real(4)};
}

} // namespace

// Keeps the last font name of each thread, so a run of texts in one font assigns it once and
// workers do not share it. The reference stays valid, but its content changes at the thread's next
// call with another name.
const TFontName& FontInForce(std::string_view name) {
  thread_local TFontName shared;
  // Cut before the comparison: a longer name would otherwise never equal the stored one and be
  // assigned again for every text.
  name = name.substr(0, kMaxFieldBytes);
  if (shared != name)
    shared = name;
  return shared;
}

namespace {

// Fills a stamped text record from the text attributes in force and its line.
template <class M>
void FillText(M& m, TJwwEntText& t, std::int32_t type, const TTextPlace& at, const TTokens& tk) {
  t.TextType = type;
  t.TextCc = m.CurTextCc;
  t.TextKind = m.CurTextKind;
  StyleText(t, m.CurTextKind, m.TextPresets, m.CurTextWidth, m.CurTextHeight, m.CurTextSpacing,
            m.CurTextColor);
  t.X = at.X;
  t.Y = at.Y;
  t.Dx = at.Dx;
  t.Dy = at.Dy;
  t.FontName = FontInForce(m.CurFontName);
  StoreField(t.Text, tk[5]);
}

template <class M> void Pl(M& m, const TTokens&) {
  // The count rises at every start, so each polyline gets a number of its own. Polyline and
  // dimension exclude each other: starting one ends the other.
  ++m.PlGroupCount;
  m.InPolyline = true;
  m.InDimension = false;
  Wrote(m, kStateModes);
}

template <class M> void Msg(M& m, const TTokens&) {
  m.InDimension = true;
  m.InPolyline = false;
  Wrote(m, kStateModes);
}

template <class M> void Hash(M& m, const TTokens&) {
  m.InPolyline = false;
  m.InDimension = false;
  Wrote(m, kStateModes);
}

// The line has no command word, so its numbers start at token 0. They are read before a record is
// touched, as in the other entity rules.
template <class M> void CoordLine(M& m, const TTokens& tk) {
  const double x1 = tk.Real(0);
  const double y1 = tk.Real(1);
  const double x2 = tk.Real(2);
  const double y2 = tk.Real(3);
  TJwwEntLine* line = nullptr;
  // Within a dimension the line is held back as pending rather than listed as an entity; the
  // dimension's text collects it later in Text.
  if (InDimensionNow(m)) {
    line = &StampPendingLine(m);
    line->PlGroup = 0;
  } else {
    line = &Append<kKindLine>(m);
    line->PlGroup = PlGroupNow(m);
  }
  line->X1 = x1;
  line->Y1 = y1;
  line->X2 = x2;
  line->Y2 = y2;
  // A coordinate line keeps the polyline or dimension it belongs to going.
  m.CurZFlags = 0;
  Wrote(m, kStateZFlags);
}

template <class M> void Circle(M& m, const TTokens& tk) {
  const double cx = tk.Real(1);
  const double cy = tk.Real(2);
  const double r = tk.Real(3);
  TJwwEntCircle& c = Append<kKindCircle>(m);
  c.Cx = cx;
  c.Cy = cy;
  c.R = r;
  // CoordLine is the one entity rule without this call, since it must not end the polyline or
  // dimension in progress.
  EndEntity(m);
}

template <class M> void Arc(M& m, const TTokens& tk) {
  double v[7];
  for (std::int32_t i = 0; i < 7; ++i)
    v[i] = tk.Real(i + 1);
  TJwwEntArc& a = Append<kKindArc>(m);
  a.Cx = v[0];
  a.Cy = v[1];
  a.R = v[2];
  a.StartAngle = v[3];
  a.EndAngle = v[4];
  a.Flatness = v[5];
  a.Tilt = v[6];
  EndEntity(m);
}

template <class M> void Text(M& m, const TTokens& tk) {
  const TTextPlace at = ReadTextPlace(tk);
  const std::int32_t type = tk.Head(HeadTextType);
  // Only a "cs" text inside a dimension completes it, making one record of the pending line and
  // the text. A "cs" elsewhere, or another text command inside a dimension, becomes an ordinary
  // text.
  if (type == kDimTextType && InDimensionNow(m)) {
    TJwwEntDim& d = Append<kKindDim>(m);
    TakePendingLine(m, d.DimLine);
    d.DimLine.PlGroup = 0;
    // The text sits inside the dimension's record and FillText sets no attributes of the stamp, so
    // it is stamped separately.
    StampAttr(m, d.DimText);
    FillText(m, d.DimText, type, at, tk);
  } else {
    FillText(m, Append<kKindText>(m), type, at, tk);
  }
  EndEntity(m);
}

template <class M> void Point(M& m, const TTokens& tk) {
  const double x = tk.Real(1);
  const double y = tk.Real(2);
  TJwwEntPoint& p = Append<kKindPoint>(m);
  // Points and markers take the colour Pn sets, not the line colour.
  p.Color = m.CurPointColor;
  p.X = x;
  p.Y = y;
  EndEntity(m);
}

template <class M> void Marker(M& m, const TTokens& tk) {
  const double x = tk.Real(1);
  const double y = tk.Real(2);
  const double scale = tk.Real(3);
  const double angle = tk.Real(4);
  const std::int32_t kind = tk.Int(5);
  TJwwEntMarker& p = Append<kKindMarker>(m);
  p.Color = m.CurPointColor;
  p.X = x;
  p.Y = y;
  p.Scale = scale;
  p.Angle = angle;
  p.MarkKind = kind;
  EndEntity(m);
}

template <class M> void Block(M& m, const TTokens& tk) {
  const double x = tk.Real(1);
  const double y = tk.Real(2);
  TJwwEntBlk& b = Append<kKindBlk>(m);
  b.X = x;
  b.Y = y;
  b.BlockName = tk[3];
  EndEntity(m);
}

} // namespace

// The position of the command in kTextCommands is the text type, "cs" giving 2; a head not in the
// table gives the table's length.
std::int32_t HeadTextType(std::string_view t0) {
  return static_cast<std::int32_t>(
      std::find(std::begin(kTextCommands), std::end(kTextCommands), t0) -
      std::begin(kTextCommands));
}

// Workers may run these for several chunks at once, so they change nothing beyond m and the
// thread's own font name.
JWWGAIBU_RULE_AHEAD(Pl)
JWWGAIBU_RULE_AHEAD(Msg)
JWWGAIBU_RULE_AHEAD(Hash)
JWWGAIBU_RULE_AHEAD(CoordLine)
JWWGAIBU_RULE_AHEAD(Circle)
JWWGAIBU_RULE_AHEAD(Arc)
JWWGAIBU_RULE_AHEAD(Text)
JWWGAIBU_RULE_AHEAD(Point)
JWWGAIBU_RULE_AHEAD(Marker)
JWWGAIBU_RULE_AHEAD(Block)

} // namespace JwwGaibu
