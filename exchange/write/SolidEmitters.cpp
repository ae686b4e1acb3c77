#include "ExtendedPrecision.h"
#include "Writer.h"
#include "write/EmitLine.h"
#include "write/Emitter.h"

namespace JwwGaibu {

namespace {

// "sc" and "se": seven values, then the code, which must be one of the kind's accepted codes.
void OutCodedSolid(TEmitter& e, std::string_view word, bool codeAccepted, std::int32_t code,
                   double v1, double v2, double v3, double v4, double v5, double v6, double v7) {
  if (!codeAccepted || IsNotPositive(v3) || IsNearZero(v4))
    return;
  TEmitLine(word).Real(v1).Real(v2).Real(v3).Real(v4).Real(v5).Real(v6).Real(v7).Int(code).Out(e);
}

// "so" and "sg": the eighth value must be positive and below the third.
void OutEightValueSolid(TEmitter& e, std::string_view word, double v1, double v2, double v3,
                        double v4, double v5, double v6, double v7, double v8) {
  const bool notBelow = MyFunc::Extended(
      [](double a, double b) {
        return static_cast<long double>(a) >= static_cast<long double>(b) - kEmitTolerance;
      },
      v8, v3);
  if (IsNotPositive(v3) || IsNotPositive(v8) || IsNearZero(v4) || notBelow)
    return;
  TEmitLine(word).Real(v1).Real(v2).Real(v3).Real(v4).Real(v5).Real(v6).Real(v7).Real(v8).Out(e);
}

} // namespace

void PutSolid2(TEmitter& e, double x1, double y1, double x2, double y2) {
  if (!Coincide(x1, y1, x2, y2))
    TEmitLine("sl").Real(x1).Real(y1).Real(x2).Real(y2).Out(e);
}

void PutSolid3(TEmitter& e, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (Coincide(x1, y1, x2, y2) || Coincide(x2, y2, x3, y3) || Coincide(x3, y3, x1, y1))
    return;
  TEmitLine("sl").Real(x1).Real(y1).Real(x2).Real(y2).Real(x3).Real(y3).Out(e);
}

void PutSolid4(TEmitter& e, double x1, double y1, double x2, double y2, double x3, double y3,
               double x4, double y4) {
  if (Coincide(x1, y1, x2, y2))
    PutSolid3(e, x1, y1, x3, y3, x4, y4);
  else if (Coincide(x1, y1, x3, y3))
    return;
  else if (Coincide(x1, y1, x4, y4))
    PutSolid3(e, x1, y1, x2, y2, x3, y3);
  else if (Coincide(x2, y2, x3, y3))
    PutSolid3(e, x1, y1, x2, y2, x4, y4);
  else if (Coincide(x2, y2, x4, y4))
    return;
  else if (Coincide(x3, y3, x4, y4))
    PutSolid3(e, x1, y1, x2, y2, x3, y3);
  else
    TEmitLine("sl").Real(x1).Real(y1).Real(x2).Real(y2).Real(x3).Real(y3).Real(x4).Real(y4).Out(e);
}

void PutSc(TEmitter& e, std::int32_t code, double v1, double v2, double v3, double v4, double v5,
           double v6, double v7) {
  const bool accepted = code == 100 || code == 5 || code == 0 || code == -1;
  OutCodedSolid(e, "sc", accepted, code, v1, v2, v3, v4, v5, v6, v7);
}

void PutSe(TEmitter& e, std::int32_t code, double v1, double v2, double v3, double v4, double v5,
           double v6, double v7) {
  OutCodedSolid(e, "se", code == 100 || code == 0, code, v1, v2, v3, v4, v5, v6, v7);
}

void PutSo(TEmitter& e, double v1, double v2, double v3, double v4, double v5, double v6, double v7,
           double v8) {
  OutEightValueSolid(e, "so", v1, v2, v3, v4, v5, v6, v7, v8);
}

void PutSg(TEmitter& e, double v1, double v2, double v3, double v4, double v5, double v6, double v7,
           double v8) {
  OutEightValueSolid(e, "sg", v1, v2, v3, v4, v5, v6, v7, v8);
}

void PutSolid2(double x1, double y1, double x2, double y2) {
  PutSolid2(TModelEmitter().Get(), x1, y1, x2, y2);
}
void PutSolid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  PutSolid3(TModelEmitter().Get(), x1, y1, x2, y2, x3, y3);
}
void PutSolid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
               double y4) {
  PutSolid4(TModelEmitter().Get(), x1, y1, x2, y2, x3, y3, x4, y4);
}
void PutSc(std::int32_t code, double v1, double v2, double v3, double v4, double v5, double v6,
           double v7) {
  PutSc(TModelEmitter().Get(), code, v1, v2, v3, v4, v5, v6, v7);
}
void PutSe(std::int32_t code, double v1, double v2, double v3, double v4, double v5, double v6,
           double v7) {
  PutSe(TModelEmitter().Get(), code, v1, v2, v3, v4, v5, v6, v7);
}
void PutSo(double v1, double v2, double v3, double v4, double v5, double v6, double v7, double v8) {
  PutSo(TModelEmitter().Get(), v1, v2, v3, v4, v5, v6, v7, v8);
}
void PutSg(double v1, double v2, double v3, double v4, double v5, double v6, double v7, double v8) {
  PutSg(TModelEmitter().Get(), v1, v2, v3, v4, v5, v6, v7, v8);
}

} // namespace JwwGaibu
