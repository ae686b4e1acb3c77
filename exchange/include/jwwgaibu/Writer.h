// The writer: attribute, geometry and solid emitters and the output pass.
#pragma once

#include <cstdint>
#include <string_view>

namespace JwwGaibu {

// The writer's one tolerance, compared in extended precision: a length, radius or scale at or
// below it counts as zero or missing.
inline constexpr long double kEmitTolerance = 1e-8L;

// A control that shows the progress text of the output pass; the UI layer implements it.
class TStatusControl {
public:
  // Sets the caption (UTF-8) and repaints the control before returning; a control may hold the
  // repaint back while captions come faster than a person can see them.
  virtual void SetCaptionNow(std::string_view text) = 0;
  // The last caption of a phase has been set: a repaint held back is done now.
  virtual void EndOfPhase() {}

protected:
  ~TStatusControl() = default;
};

// The platform's answer to "is Escape held down right now".
using TEscapeProbe = bool (*)();
// Sets the probe the output pass polls; null means Escape is never held.
void SetEscapeProbe(TEscapeProbe probe);

// Mode 1 of the colour emitters: 1..9 kept, above 9 raised by 91, 0 or less the initial colour.
std::int32_t MapLineColor(std::int32_t n);
// Mode 1 of PutLineType: 1..9 kept, 10..18 raised by 1, above by 12, 0 or less the initial type.
std::int32_t MapLineType(std::int32_t n);

// Attribute emitters: each writes its command only when the attribute changes (or is fresh).
// "lg" in hexadecimal; a layer group written makes the next layer fresh.
void PutLayerGroup(std::int32_t value);
// "ly" in hexadecimal.
void PutLayer(std::int32_t value);
// "lc"; mode 1 translates the colour with MapLineColor.
void PutLineColor(std::int32_t colour, std::int32_t mode);
// "lt"; mode 1 translates the type with MapLineType.
void PutLineType(std::int32_t lineType, std::int32_t mode);
// "lw"; -1 is the initial width, values outside 0..30000 become 0.
void PutLineWidth(std::int32_t width);
// "cn" with a preset kind 1..10, or "cn0" with width, height, spacing and colour for kind 0.
void PutTextKind(std::int32_t kind, std::int32_t colour, std::int32_t mode, double width,
                 double height, double spacing);
// "cc"; values outside 0..8 become 0.
void PutTextCc(std::int32_t cc);
// The font line; an empty name or "<>" stands for the initial font name.
void PutFontName(std::string_view name);
// "pn", the colour of points and markers; mode 1 translates it with MapLineColor.
void PutPointColor(std::int32_t colour, std::int32_t mode);
// "lc10" with an RGB value; values outside 0..0xFFFFFF become 0.
void PutRgbColor(std::int32_t rgb);
// "z1".."z5" for the bits set, every time ("z4" only without "z5").
void PutZFlags(std::int32_t flags);

// Geometry emitters: an entity's lines, whole or, when degenerate, nothing.
// A line of four numbers; nothing when its ends coincide.
void PutLineCoords(double x1, double y1, double x2, double y2);
// "pl", the start of a polyline.
void PutPlStart();
// "#", the end of a polyline.
void PutPlEnd();
// "pt" with two numbers.
void PutPoint(double x, double y);
// "pt" with five values; a kind outside -7..11 becomes -3, a scale of zero 1.
void PutMarker(std::int32_t kind, double x, double y, double scale, double angle);
// "ci" with three numbers; nothing without a positive radius.
void PutCircle(double cx, double cy, double r);
// "ci" with seven numbers; nothing without a positive radius or with a flatness of zero.
void PutArc(double cx, double cy, double r, double startAngle, double endAngle, double flatness,
            double tilt);
// The text command of textType 0..9 ("ch", "cv", ...); nothing for a blank text or no direction.
void PutText(std::int32_t textType, std::string_view text, double x, double y, double dx,
             double dy);
// "msg", the dimension line and its "cs" text; a blank text becomes the measured length.
void PutDim(std::string_view text, double x1, double y1, double x2, double y2, double tx, double ty,
            double tdx, double tdy);

// Solid emitters: a solid whole or, when degenerate, nothing.
// "sl" with two corners; nothing when they coincide.
void PutSolid2(double x1, double y1, double x2, double y2);
// "sl" with three corners; nothing when two of them coincide.
void PutSolid3(double x1, double y1, double x2, double y2, double x3, double y3);
// "sl" with four corners; three when two neighbours coincide, nothing when opposite ones do.
void PutSolid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
               double y4);
// "sc" with seven values and a code of 100, 5, 0 or -1.
void PutSc(std::int32_t code, double v1, double v2, double v3, double v4, double v5, double v6,
           double v7);
// "se" with seven values and a code of 100 or 0.
void PutSe(std::int32_t code, double v1, double v2, double v3, double v4, double v5, double v6,
           double v7);
// "so" with eight values, the eighth positive and below the third.
void PutSo(double v1, double v2, double v3, double v4, double v5, double v6, double v7, double v8);
// "sg" with eight values, the eighth positive and below the third.
void PutSg(double v1, double v2, double v3, double v4, double v5, double v6, double v7, double v8);

// Per-kind writers of the output pass, with the overrides of WriteAll that concern their kind.
// Lines[index] with its attributes, and "pl" or "#" where its polyline begins or ends.
void WriteLineEnt(std::int32_t index, std::int32_t entPos, std::int32_t& openPlGroup,
                  std::int32_t newLayerGroup, std::int32_t newLayer, std::int32_t newColor,
                  std::int32_t newLineType, std::int32_t newLineWidth);
// Circles[index] with its attributes.
void WriteCircleEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth);
// Arcs[index] with its attributes.
void WriteArcEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                 std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth);
// Texts[index] with its attributes and font.
void WriteTextEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                  std::int32_t newTextColor, std::int32_t newTextCc);
// Points[index] with its attributes.
void WritePointEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                   std::int32_t newColor, std::int32_t newLineWidth);
// Markers[index] with its attributes.
void WriteMarkerEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newLineWidth);
// Dims[index]: the line attributes from its line, the text attributes from its text.
void WriteDimEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                 std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth,
                 std::int32_t newTextColor, std::int32_t newTextCc);
// Solids2[index]; colour 10 writes the RGB colour.
void WriteSolid2Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor, std::int32_t newLineWidth);
// Solids3[index]; colour 10 writes the RGB colour.
void WriteSolid3Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor);
// Solids4[index]; colour 10 writes the RGB colour.
void WriteSolid4Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor);
// Scs[index]; colour 10 writes the RGB colour.
void WriteScEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor);
// Ses[index]; colour 10 writes the RGB colour.
void WriteSeEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor, std::int32_t newLineWidth);
// Sos[index]; colour 10 writes the RGB colour.
void WriteSoEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor);
// Sgs[index]; colour 10 writes the RGB colour.
void WriteSgEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor);

// The output pass: the whole model into the output buffer, in input order; -1 (or, for layer
// group and layer, any value outside 0..15) keeps each entity's own attribute.
void WriteAll(std::int32_t newLayerGroup, std::int32_t newLayer, std::int32_t newColor,
              std::int32_t newLineType, std::int32_t newLineWidth, std::int32_t newTextColor,
              std::int32_t newTextCc, std::int32_t newRgbColor, TStatusControl* statusControl);

// The overrides of WriteAll by name; every field left at kKeep keeps each entity's own value.
struct TOverrides {
  static constexpr std::int32_t kKeep = -1;
  std::int32_t LayerGroup = kKeep; // 0..15, else kept
  std::int32_t Layer = kKeep;      // 0..15, else kept
  std::int32_t LineColor = kKeep;
  std::int32_t LineType = kKeep;
  std::int32_t LineWidth = kKeep;
  std::int32_t TextColor = kKeep;
  std::int32_t TextCc = kKeep;
  std::int32_t RgbColor = 0; // used only with a line colour of 10
};

// WriteAll with the overrides by name.
void WriteAll(const TOverrides& overrides, TStatusControl* statusControl);

} // namespace JwwGaibu
