/*
 * Turns the drawing model back into exchange text by walking EntList in input order and sending
 * each entry to the writer for its kind. Each writer looks up its record, puts the layer, colour
 * and other attributes first, then the z flags, and the geometry last, because attributes apply to
 * what follows them. Override values replace an entity's own attributes on the way out and leave
 * the model unchanged. The Put functions share the model's fresh flags and current attributes, so
 * ResetOutputState belongs before a pass. Polyline brackets depend on state carried from one line
 * to the next.
 */
#include "Model.h"
#include "MyFunc.h"
#include "OutputBuffer.h"
#include "Writer.h"

#include <string>

namespace JwwGaibu {

namespace {

// Null until SetEscapeProbe is called, and a null probe means the pass is not interrupted.
TEscapeProbe EscapeProbe = nullptr;

// Progress and the Escape poll come once per this many entities.
constexpr std::int32_t kPollEvery = 100;

// The override value that keeps each entity's own attribute.
constexpr std::int32_t kKeep = -1;

// The line colour that stands for an RGB colour given with it.
constexpr std::int32_t kRgbLineColor = 10;

// The index is not checked: it must come from an order-list entry of the matching kind.
template <class T> const T& At(const std::vector<T>& array, std::int32_t index) {
  return array[static_cast<std::size_t>(index)];
}

// Only -1 keeps the entity's own value; 0 is a real override.
std::int32_t Pick(std::int32_t newValue, std::int32_t own) {
  return newValue != kKeep ? newValue : own;
}

// Layer groups and layers run from 0 to 15. Any other override, 16 as well as -1, leaves the
// entity where it is, unlike Pick, which passes on everything but -1.
bool IsLayerNumber(std::int32_t n) {
  return n >= 0 && n <= 15;
}

// lg and ly, the start of every entity.
void PutPlace(const TJwwEntAttr& a, std::int32_t newLayerGroup, std::int32_t newLayer) {
  PutLayerGroup(IsLayerNumber(newLayerGroup) ? newLayerGroup : a.LayerGroup);
  PutLayer(IsLayerNumber(newLayer) ? newLayer : a.Layer);
}

// lg, ly, lc, lt and lw of the line-drawn kinds; the dimension takes lc, lt, lw from its line.
void PutLineAttrs(const TJwwEntAttr& place, const TJwwEntAttr& line, std::int32_t newLayerGroup,
                  std::int32_t newLayer, std::int32_t newColor, std::int32_t newLineType,
                  std::int32_t newLineWidth) {
  // The place and the line attributes are separate arguments because a dimension takes them from
  // two records; the other callers pass the same record twice.
  PutPlace(place, newLayerGroup, newLayer);
  PutLineColor(Pick(newColor, line.Color), 0);
  PutLineType(Pick(newLineType, line.LineType), 0);
  PutLineWidth(Pick(newLineWidth, line.LineWidth));
}

// cn, cc and the font of a text or of a dimension's text.
void PutTextAttrs(const TJwwEntText& t, std::int32_t newTextColor, std::int32_t newTextCc) {
  // Kinds 1..10 have a preset colour, so a new colour is written with kind 0, the custom size,
  // together with the record's own width, height and spacing.
  if (newTextColor == kKeep)
    PutTextKind(t.TextKind, t.Color, 0, t.TextWidth, t.TextHeight, t.TextSpacing);
  else
    PutTextKind(0, newTextColor, 0, t.TextWidth, t.TextHeight, t.TextSpacing);
  PutTextCc(Pick(newTextCc, t.TextCc));
  PutFontName(t.FontName);
}

// lg, ly and the colour step of the solids: colour 10 goes out with its RGB value.
void PutSolidAttrs(const TJwwEntAttr& a, std::int32_t rgbColor, std::int32_t newLayerGroup,
                   std::int32_t newLayer, std::int32_t newColor, std::int32_t newRgbColor) {
  PutPlace(a, newLayerGroup, newLayer);
  // The colour is settled first, since it decides whether an RGB value goes out at all. With
  // newColor -1 a record of colour 10 keeps its own RGB value; with newColor 10 every solid takes
  // newRgbColor; with newColor 3 the RGB values are ignored. A newRgbColor given without newColor
  // 10 has no effect.
  const std::int32_t colour = Pick(newColor, a.Color);
  if (colour == kRgbLineColor)
    PutRgbColor(newColor == kKeep ? rgbColor : newRgbColor);
  else
    PutLineColor(colour, 0);
}

// The caption of the status control before the entity at position i.
std::string ProgressCaption(std::int32_t i) {
  // Positions count from 0 and the caption from 1, so i = 100 of 250 entities shows 101／250.
  return "処理中(ESC:中断)：" + MyFunc::FormatInt(i + 1) + "／" + MyFunc::FormatInt(EntCount);
}

bool EscapeHeld() {
  return EscapeProbe != nullptr && EscapeProbe();
}

} // namespace

// Replaces the probe for all later passes; passing null turns the Escape poll off.
void SetEscapeProbe(TEscapeProbe probe) {
  EscapeProbe = probe;
}

// Writes one line and the polyline brackets around it. openPlGroup holds the number of the
// polyline now open, 0 for none; the caller starts it at 0 and passes the same variable for every
// entry, as it carries the open bracket from call to call.
void WriteLineEnt(std::int32_t index, std::int32_t entPos, std::int32_t& openPlGroup,
                  std::int32_t newLayerGroup, std::int32_t newLayer, std::int32_t newColor,
                  std::int32_t newLineType, std::int32_t newLineWidth) {
  const TJwwEntLine& ln = At(Lines, index);
  PutLineAttrs(ln, ln, newLayerGroup, newLayer, newColor, newLineType, newLineWidth);
  // A segment of a polyline that is not open yet starts it. Its attributes went out just before,
  // so they stand ahead of the "pl" line, while those of later segments fall inside the brackets.
  if (ln.PlGroup > 0 && ln.PlGroup != openPlGroup) {
    PutPlStart();
    openPlGroup = ln.PlGroup;
  }
  PutZFlags(ln.ZFlags);
  PutLineCoords(ln.X1, ln.Y1, ln.X2, ln.Y2);

  // Looks one entry ahead to decide whether the polyline goes on. For two segments of polyline 1
  // followed by a circle, the first call writes "pl" and returns with 1 still open; the second
  // sees the circle, writes "#" and sets openPlGroup to 0. The last entry of the list has no next
  // one, so it closes as well.
  const std::int32_t next = entPos + 1;
  // The tests run in this order for a reason: next must be inside the list before its kind is
  // read, and the kind must be a line before its index may be used on Lines.
  const bool staysOpen = next < EntCount && At(EntList, next).Kind == kKindLine &&
                         openPlGroup > 0 &&
                         At(Lines, At(EntList, next).Index).PlGroup == openPlGroup;
  if (staysOpen)
    return;
  if (openPlGroup > 0)
    PutPlEnd();
  openPlGroup = 0;
}

void WriteCircleEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth) {
  const TJwwEntCircle& c = At(Circles, index);
  // The attributes are put before PutCircle tests the radius, so they can go out even when the
  // circle itself is dropped.
  PutLineAttrs(c, c, newLayerGroup, newLayer, newColor, newLineType, newLineWidth);
  PutZFlags(c.ZFlags);
  PutCircle(c.Cx, c.Cy, c.R);
}

void WriteArcEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                 std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth) {
  const TJwwEntArc& a = At(Arcs, index);
  PutLineAttrs(a, a, newLayerGroup, newLayer, newColor, newLineType, newLineWidth);
  PutZFlags(a.ZFlags);
  // The seven values go out in the order of the "ci" line; PutArc drops an arc without radius or
  // flatness.
  PutArc(a.Cx, a.Cy, a.R, a.StartAngle, a.EndAngle, a.Flatness, a.Tilt);
}

void WriteTextEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                  std::int32_t newTextColor, std::int32_t newTextCc) {
  const TJwwEntText& t = At(Texts, index);
  PutPlace(t, newLayerGroup, newLayer);
  // A text has no line type or width to write; its colour travels with the text kind, so
  // newTextColor is used here and not the line colour override.
  PutTextAttrs(t, newTextColor, newTextCc);
  PutZFlags(t.ZFlags);
  PutText(t.TextType, t.Text, t.X, t.Y, t.Dx, t.Dy);
}

void WritePointEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                   std::int32_t newColor, std::int32_t newLineWidth) {
  const TJwwEntPoint& p = At(Points, index);
  PutPlace(p, newLayerGroup, newLayer);
  // Points and markers set their colour through the point colour, which the model tracks apart
  // from the line colour, and they write a line width but no line type.
  PutPointColor(Pick(newColor, p.Color), 0);
  PutLineWidth(Pick(newLineWidth, p.LineWidth));
  PutZFlags(p.ZFlags);
  PutPoint(p.X, p.Y);
}

void WriteMarkerEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newLineWidth) {
  const TJwwEntMarker& m = At(Markers, index);
  PutPlace(m, newLayerGroup, newLayer);
  PutPointColor(Pick(newColor, m.Color), 0);
  PutLineWidth(Pick(newLineWidth, m.LineWidth));
  PutZFlags(m.ZFlags);
  // PutMarker corrects an unknown kind or a scale near zero, so the record's values are passed as
  // they are.
  PutMarker(m.MarkKind, m.X, m.Y, m.Scale, m.Angle);
}

void WriteDimEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                 std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth,
                 std::int32_t newTextColor, std::int32_t newTextCc) {
  const TJwwEntDim& d = At(Dims, index);
  const TJwwEntLine& ln = d.DimLine;
  const TJwwEntText& t = d.DimText;
  // A dimension draws on three records: layer and z flags come from the dimension itself, colour,
  // line type and width from its measured line, and the text attributes from its text.
  PutLineAttrs(d, ln, newLayerGroup, newLayer, newColor, newLineType, newLineWidth);
  PutTextAttrs(t, newTextColor, newTextCc);
  PutZFlags(d.ZFlags);
  PutDim(t.Text, ln.X1, ln.Y1, ln.X2, ln.Y2, t.X, t.Y, t.Dx, t.Dy);
}

void WriteSolid2Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor, std::int32_t newLineWidth) {
  const TJwwEntSolid2& s = At(Solids2, index);
  PutSolidAttrs(s, s.RgbColor, newLayerGroup, newLayer, newColor, newRgbColor);
  // Among the solids only this kind and "se" write a line width, which is why only these two take
  // newLineWidth.
  PutLineWidth(Pick(newLineWidth, s.LineWidth));
  PutZFlags(s.ZFlags);
  PutSolid2(s.X1, s.Y1, s.X2, s.Y2);
}

void WriteSolid3Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor) {
  const TJwwEntSolid3& s = At(Solids3, index);
  // Colour or RGB value, never both, is chosen in PutSolidAttrs; the corners then go out in stored
  // order.
  PutSolidAttrs(s, s.RgbColor, newLayerGroup, newLayer, newColor, newRgbColor);
  PutZFlags(s.ZFlags);
  PutSolid3(s.X1, s.Y1, s.X2, s.Y2, s.X3, s.Y3);
}

void WriteSolid4Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor) {
  const TJwwEntSolid4& s = At(Solids4, index);
  PutSolidAttrs(s, s.RgbColor, newLayerGroup, newLayer, newColor, newRgbColor);
  PutZFlags(s.ZFlags);
  PutSolid4(s.X1, s.Y1, s.X2, s.Y2, s.X3, s.Y3, s.X4, s.Y4);
}

void WriteScEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor) {
  const TJwwEntSc& s = At(Scs, index);
  PutSolidAttrs(s, s.RgbColor, newLayerGroup, newLayer, newColor, newRgbColor);
  PutZFlags(s.ZFlags);
  // The code leads the arguments although the record stores it last.
  PutSc(s.Code, s.V1, s.V2, s.V3, s.V4, s.V5, s.V6, s.V7);
}

void WriteSeEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor, std::int32_t newLineWidth) {
  // Se records share the type of Sc records but live in their own array, so an index from a kind
  // 13 entry is valid only for Ses.
  const TJwwEntSe& s = At(Ses, index);
  PutSolidAttrs(s, s.RgbColor, newLayerGroup, newLayer, newColor, newRgbColor);
  PutLineWidth(Pick(newLineWidth, s.LineWidth));
  PutZFlags(s.ZFlags);
  PutSe(s.Code, s.V1, s.V2, s.V3, s.V4, s.V5, s.V6, s.V7);
}

void WriteSoEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor) {
  const TJwwEntSo& s = At(Sos, index);
  PutSolidAttrs(s, s.RgbColor, newLayerGroup, newLayer, newColor, newRgbColor);
  PutZFlags(s.ZFlags);
  // "so" and "sg" carry eight values and no code.
  PutSo(s.V1, s.V2, s.V3, s.V4, s.V5, s.V6, s.V7, s.V8);
}

void WriteSgEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor) {
  const TJwwEntSg& s = At(Sgs, index);
  PutSolidAttrs(s, s.RgbColor, newLayerGroup, newLayer, newColor, newRgbColor);
  PutZFlags(s.ZFlags);
  PutSg(s.V1, s.V2, s.V3, s.V4, s.V5, s.V6, s.V7, s.V8);
}

// Writes the whole drawing. An override of -1 keeps each entity's own value, so -1 throughout
// reproduces the attributes as read; statusControl may be null, which leaves out the progress
// captions.
void WriteAll(std::int32_t newLayerGroup, std::int32_t newLayer, std::int32_t newColor,
              std::int32_t newLineType, std::int32_t newLineWidth, std::int32_t newTextColor,
              std::int32_t newTextCc, std::int32_t newRgbColor, TStatusControl* statusControl) {
  if (BzFlag)
    OutLine("bz");
  // Lives outside the loop so that a polyline can stay open across several entries.
  std::int32_t openPlGroup = 0;
  const std::int32_t count = EntCount;
  for (std::int32_t i = 0; i < count; ++i) {
    // True at 0, 100, 200 and so on, so an Escape already held at the start stops the pass before
    // the first entity.
    if (i % kPollEvery == 0) {
      if (statusControl != nullptr)
        statusControl->SetCaptionNow(ProgressCaption(i));
      if (EscapeHeld()) {
        DiscardOutput();
        // Leaves the loop, not the function, so the two layer calls at the end still run.
        break;
      }
    }
    const TJwwEntRef& ref = At(EntList, i);
    const std::int32_t n = ref.Index;
    // Each case passes only the overrides its kind can use; a new kind needs a case here or its
    // entries are skipped.
    switch (ref.Kind) {
    case kKindLine:
      WriteLineEnt(n, i, openPlGroup, newLayerGroup, newLayer, newColor, newLineType, newLineWidth);
      break;
    case kKindCircle:
      WriteCircleEnt(n, newLayerGroup, newLayer, newColor, newLineType, newLineWidth);
      break;
    case kKindArc:
      WriteArcEnt(n, newLayerGroup, newLayer, newColor, newLineType, newLineWidth);
      break;
    case kKindText:
      WriteTextEnt(n, newLayerGroup, newLayer, newTextColor, newTextCc);
      break;
    case kKindPoint:
      WritePointEnt(n, newLayerGroup, newLayer, newColor, newLineWidth);
      break;
    case kKindMarker:
      WriteMarkerEnt(n, newLayerGroup, newLayer, newColor, newLineWidth);
      break;
    case kKindDim:
      WriteDimEnt(n, newLayerGroup, newLayer, newColor, newLineType, newLineWidth, newTextColor,
                  newTextCc);
      break;
    case kKindSolid2:
      WriteSolid2Ent(n, newLayerGroup, newLayer, newColor, newRgbColor, newLineWidth);
      break;
    case kKindSolid3:
      WriteSolid3Ent(n, newLayerGroup, newLayer, newColor, newRgbColor);
      break;
    case kKindSolid4:
      WriteSolid4Ent(n, newLayerGroup, newLayer, newColor, newRgbColor);
      break;
    case kKindSc:
      WriteScEnt(n, newLayerGroup, newLayer, newColor, newRgbColor);
      break;
    case kKindSe:
      WriteSeEnt(n, newLayerGroup, newLayer, newColor, newRgbColor, newLineWidth);
      break;
    case kKindSo:
      WriteSoEnt(n, newLayerGroup, newLayer, newColor, newRgbColor);
      break;
    case kKindSg:
      WriteSgEnt(n, newLayerGroup, newLayer, newColor, newRgbColor);
      break;
    // A skipped entry still counts as the next entry for WriteLineEnt: between two segments of one
    // polyline it closes the bracket, and the second segment opens a new one.
    default: // taken out, blocks, unknown codes
      break;
    }
  }
  // Ends on the first layer group and layer seen in the input, so the entities' layers or the
  // overrides do not stay in force after the pass.
  PutLayerGroup(InitLayerGroup);
  PutLayer(InitLayer);
}

} // namespace JwwGaibu
