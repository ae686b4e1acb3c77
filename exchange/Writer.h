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
  // Sets the caption (UTF-8) and repaints the control before returning.
  virtual void SetCaptionNow(std::string_view text) = 0;

protected:
  ~TStatusControl() = default;
};

// The platform's answer to "is Escape held down right now".
using TEscapeProbe = bool (*)();
// Sets the probe the output pass polls; null means Escape is never held.
void SetEscapeProbe(TEscapeProbe probe);

// Translations of colour and line-type numbers (mode 1 of the emitters).
std::int32_t MapLineColor(std::int32_t n);
std::int32_t MapLineType(std::int32_t n);

// Attribute emitters: each writes its command only when the attribute changes.
void PutLayerGroup(std::int32_t value);
void PutLayer(std::int32_t value);
void PutLineColor(std::int32_t colour, std::int32_t mode);
void PutLineType(std::int32_t lineType, std::int32_t mode);
void PutLineWidth(std::int32_t width);
void PutTextKind(std::int32_t kind, std::int32_t colour, std::int32_t mode, double width,
                 double height, double spacing);
void PutTextCc(std::int32_t cc);
void PutFontName(std::string_view name);
void PutPointColor(std::int32_t colour, std::int32_t mode);
void PutRgbColor(std::int32_t rgb);
void PutZFlags(std::int32_t flags);

// Geometry emitters: an entity's lines, whole or, when degenerate, nothing.
void PutLineCoords(double x1, double y1, double x2, double y2);
void PutPlStart();
void PutPlEnd();
void PutPoint(double x, double y);
void PutMarker(std::int32_t kind, double x, double y, double scale, double angle);
void PutCircle(double cx, double cy, double r);
void PutArc(double cx, double cy, double r, double startAngle, double endAngle, double flatness,
            double tilt);
void PutText(std::int32_t textType, std::string_view text, double x, double y, double dx,
             double dy);
void PutDim(std::string_view text, double x1, double y1, double x2, double y2, double tx, double ty,
            double tdx, double tdy);

// Solid emitters.
void PutSolid2(double x1, double y1, double x2, double y2);
void PutSolid3(double x1, double y1, double x2, double y2, double x3, double y3);
void PutSolid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
               double y4);
void PutSc(std::int32_t code, double v1, double v2, double v3, double v4, double v5, double v6,
           double v7);
void PutSe(std::int32_t code, double v1, double v2, double v3, double v4, double v5, double v6,
           double v7);
void PutSo(double v1, double v2, double v3, double v4, double v5, double v6, double v7, double v8);
void PutSg(double v1, double v2, double v3, double v4, double v5, double v6, double v7, double v8);

// Per-kind writers of the output pass.
void WriteLineEnt(std::int32_t index, std::int32_t entPos, std::int32_t& openPlGroup,
                  std::int32_t newLayerGroup, std::int32_t newLayer, std::int32_t newColor,
                  std::int32_t newLineType, std::int32_t newLineWidth);
void WriteCircleEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth);
void WriteArcEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                 std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth);
void WriteTextEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                  std::int32_t newTextColor, std::int32_t newTextCc);
void WritePointEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                   std::int32_t newColor, std::int32_t newLineWidth);
void WriteMarkerEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newLineWidth);
void WriteDimEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                 std::int32_t newColor, std::int32_t newLineType, std::int32_t newLineWidth,
                 std::int32_t newTextColor, std::int32_t newTextCc);
void WriteSolid2Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor, std::int32_t newLineWidth);
void WriteSolid3Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor);
void WriteSolid4Ent(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                    std::int32_t newColor, std::int32_t newRgbColor);
void WriteScEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor);
void WriteSeEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor, std::int32_t newLineWidth);
void WriteSoEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor);
void WriteSgEnt(std::int32_t index, std::int32_t newLayerGroup, std::int32_t newLayer,
                std::int32_t newColor, std::int32_t newRgbColor);

// The output pass: the whole model into the output buffer, in input order; -1 (or, for layer
// group and layer, any value outside 0..15) keeps each entity's own attribute.
void WriteAll(std::int32_t newLayerGroup, std::int32_t newLayer, std::int32_t newColor,
              std::int32_t newLineType, std::int32_t newLineWidth, std::int32_t newTextColor,
              std::int32_t newTextCc, std::int32_t newRgbColor, TStatusControl* statusControl);

} // namespace JwwGaibu
