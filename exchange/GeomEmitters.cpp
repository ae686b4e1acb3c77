/*
 * Writes the geometry lines of the exchange text, each command word followed by its numbers in a
 * fixed order. Shapes that would draw nothing, such as a line with coinciding ends or a blank
 * text, are dropped without a line. The coordinate lines of a polyline have no command word, so
 * PutPlStart and PutPlEnd must enclose them.
 */
#include "EmitLine.h"
#include "Writer.h"

#include <array>

namespace JwwGaibu {

namespace {

constexpr std::array<std::string_view, 10> kTextWords = {"ch", "cv", "cs", "cr", "co",
                                                         "cp", "ct", "ck", "cz", "c2"};

// A type outside the table falls back to "ch": 9 gives "c2", while 10 and -1 give "ch".
std::string_view TextWord(std::int32_t textType) {
  return textType >= 0 && textType < static_cast<std::int32_t>(kTextWords.size())
             ? kTextWords[static_cast<std::size_t>(textType)]
             : kTextWords[0];
}

// The command line with its numbers, then the text on a buffered line of its own.
void OutTextLines(std::string_view word, std::string_view text, double x, double y, double dx,
                  double dy) {
  TEmitLine(word).Real(x).Real(y).Real(dx).Real(dy).OpenQuote().Out();
  OutLine(text);
}

// The length of the dimension line to 8 decimals, halves upward.
double DimLength(double x1, double y1, double x2, double y2) {
  const auto d = static_cast<long double>(MyFunc::Distance(x1, y1, x2, y2));
  // A distance is not negative, so adding a half and truncating rounds it: 1.234567896 becomes
  // 123456789.6 steps, then 123456790, then 1.23456790.
  return static_cast<double>(std::trunc(d / kEmitTolerance + 0.5L) * kEmitTolerance);
}

} // namespace

void PutLineCoords(double x1, double y1, double x2, double y2) {
  if (!Coincide(x1, y1, x2, y2))
    TEmitLine().Real(x1).Real(y1).Real(x2).Real(y2).Out();
}

void PutPlStart() {
  OutLine("pl");
}

void PutPlEnd() {
  OutLine("#");
}

void PutPoint(double x, double y) {
  TEmitLine("pt").Real(x).Real(y).Out();
}

void PutMarker(std::int32_t kind, double x, double y, double scale, double angle) {
  // A kind outside -7..11 is written as -3, and a scale near zero as 1, so a marker is never
  // dropped.
  if (kind < -7 || kind > 11)
    kind = -3;
  if (IsNearZero(scale))
    scale = 1;
  TEmitLine("pt").Real(x).Real(y).Real(scale).Real(angle).Int(kind).Out();
}

void PutCircle(double cx, double cy, double r) {
  if (!IsNotPositive(r))
    TEmitLine("ci").Real(cx).Real(cy).Real(r).Out();
}

void PutArc(double cx, double cy, double r, double startAngle, double endAngle, double flatness,
            double tilt) {
  // A flatness near zero would squash the arc into a line, so it is dropped like one without a
  // radius.
  if (IsNotPositive(r) || IsNearZero(flatness))
    return;
  TEmitLine("ci")
      .Real(cx)
      .Real(cy)
      .Real(r)
      .Real(startAngle)
      .Real(endAngle)
      .Real(flatness)
      .Real(tilt)
      .Out();
}

void PutText(std::int32_t textType, std::string_view text, double x, double y, double dx,
             double dy) {
  // With both direction parts near zero the text has no direction to run in.
  if ((IsNearZero(dx) && IsNearZero(dy)) || MyFunc::IsBlankText(text))
    return;
  OutTextLines(TextWord(textType), text, x, y, dx, dy);
}

void PutDim(std::string_view text, double x1, double y1, double x2, double y2, double tx, double ty,
            double tdx, double tdy) {
  if (Coincide(x1, y1, x2, y2) || (IsNearZero(tdx) && IsNearZero(tdy)))
    return;
  // The order matters: "msg" opens the dimension for the reader, then come the measured line and
  // the text.
  OutLine("msg");
  TEmitLine().Real(x1).Real(y1).Real(x2).Real(y2).Out();
  // Declared outside the if because text may view its characters until OutTextLines has run.
  TEmitLine length;
  if (MyFunc::IsBlankText(text))
    text = length.Real(DimLength(x1, y1, x2, y2)).View();
  OutTextLines("cs", text, tx, ty, tdx, tdy);
}

} // namespace JwwGaibu
