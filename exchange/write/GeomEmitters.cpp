/*
 * Turns geometry values into output lines: degenerate shapes are dropped by the tolerance tests,
 * the rest are built in a TEmitLine and sent wherever the TEmitter points. The followed attributes
 * are neither read nor changed here, so a caller sets them beforehand. The overloads without a
 * TEmitter run the same code on the model's own state.
 */
#include "Model.h"
#include "Writer.h"
#include "write/EmitLine.h"
#include "write/Emitter.h"

#include <iterator>

namespace JwwGaibu {

namespace {

// A type outside the table, negative included, falls back to the first command.
std::string_view TextWord(std::int32_t textType) {
  return textType >= 0 && textType < static_cast<std::int32_t>(std::size(kTextCommands))
             ? kTextCommands[static_cast<std::size_t>(textType)]
             : kTextCommands[0];
}

// The command line with its numbers, then the text on a buffered line of its own.
void OutTextLines(TEmitter& e, std::string_view word, std::string_view text, double x, double y,
                  double dx, double dy) {
  // Nothing may come between these two lines, because the open quote takes the very next one as
  // its text.
  TEmitLine(word).Real(x).Real(y).Real(dx).Real(dy).OpenQuote().Out(e);
  e.Line(text);
}

// The length of the dimension line to 8 decimals, halves upward.
double DimLength(double x1, double y1, double x2, double y2) {
  return MyFunc::Extended(
      [](double length) {
        const auto d = static_cast<long double>(length);
        // With a tolerance of 1e-8, 1.234567896 becomes 123456790.1 after the half is added, is
        // cut to 123456790 and ends as 1.2345679.
        return static_cast<double>(std::trunc(d / kEmitTolerance + 0.5L) * kEmitTolerance);
      },
      MyFunc::Distance(x1, y1, x2, y2));
}

} // namespace

void PutLineCoords(TEmitter& e, double x1, double y1, double x2, double y2) {
  if (!Coincide(x1, y1, x2, y2))
    TEmitLine().Real(x1).Real(y1).Real(x2).Real(y2).Out(e);
}

void PutPlStart(TEmitter& e) {
  e.Line("pl");
}

void PutPlEnd(TEmitter& e) {
  e.Line("#");
}

void PutPoint(TEmitter& e, double x, double y) {
  TEmitLine("pt").Real(x).Real(y).Out(e);
}

void PutMarker(TEmitter& e, std::int32_t kind, double x, double y, double scale, double angle) {
  // Kinds -7 and 11 still pass; -8 and 12 become -3.
  if (kind < -7 || kind > 11)
    kind = -3;
  if (IsNearZero(scale))
    scale = 1;
  TEmitLine("pt").Real(x).Real(y).Real(scale).Real(angle).Int(kind).Out(e);
}

void PutCircle(TEmitter& e, double cx, double cy, double r) {
  if (!IsNotPositive(r))
    TEmitLine("ci").Real(cx).Real(cy).Real(r).Out(e);
}

void PutArc(TEmitter& e, double cx, double cy, double r, double startAngle, double endAngle,
            double flatness, double tilt) {
  // A negative radius is dropped, but a negative flatness passes unless it is within the tolerance
  // of zero.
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
      .Out(e);
}

void PutText(TEmitter& e, std::int32_t textType, std::string_view text, double x, double y,
             double dx, double dy) {
  if ((IsNearZero(dx) && IsNearZero(dy)) || MyFunc::IsBlankText(text))
    return;
  OutTextLines(e, TextWord(textType), text, x, y, dx, dy);
}

void PutDim(TEmitter& e, std::string_view text, double x1, double y1, double x2, double y2,
            double tx, double ty, double tdx, double tdy) {
  // Tested before the first line goes out, so that a rejected dimension leaves no stray "msg"
  // behind.
  if (Coincide(x1, y1, x2, y2) || (IsNearZero(tdx) && IsNearZero(tdy)))
    return;
  e.Line("msg");
  TEmitLine().Real(x1).Real(y1).Real(x2).Real(y2).Out(e);
  // Declared outside the if because text may become a view of its buffer, which must live until
  // OutTextLines has run.
  TEmitLine length;
  if (MyFunc::IsBlankText(text))
    text = length.Real(DimLength(x1, y1, x2, y2)).View();
  OutTextLines(e, "cs", text, tx, ty, tdx, tdy);
}

void PutLineCoords(double x1, double y1, double x2, double y2) {
  // The temporary lives until the end of the full expression, so its destructor puts the state
  // back after the line is written.
  PutLineCoords(TModelEmitter().Get(), x1, y1, x2, y2);
}
void PutPlStart() {
  PutPlStart(TModelEmitter().Get());
}
void PutPlEnd() {
  PutPlEnd(TModelEmitter().Get());
}
void PutPoint(double x, double y) {
  PutPoint(TModelEmitter().Get(), x, y);
}
void PutMarker(std::int32_t kind, double x, double y, double scale, double angle) {
  PutMarker(TModelEmitter().Get(), kind, x, y, scale, angle);
}
void PutCircle(double cx, double cy, double r) {
  PutCircle(TModelEmitter().Get(), cx, cy, r);
}
void PutArc(double cx, double cy, double r, double startAngle, double endAngle, double flatness,
            double tilt) {
  PutArc(TModelEmitter().Get(), cx, cy, r, startAngle, endAngle, flatness, tilt);
}
void PutText(std::int32_t textType, std::string_view text, double x, double y, double dx,
             double dy) {
  PutText(TModelEmitter().Get(), textType, text, x, y, dx, dy);
}
void PutDim(std::string_view text, double x1, double y1, double x2, double y2, double tx, double ty,
            double tdx, double tdy) {
  PutDim(TModelEmitter().Get(), text, x1, y1, x2, y2, tx, ty, tdx, tdy);
}

} // namespace JwwGaibu
