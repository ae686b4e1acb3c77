// Rules of the solid commands: "sl" cleaned of coincident corners, "sc", "se", "so", "sg".
#include "Model.h"
#include "MyFunc.h"
#include "ReaderDetail.h"

#include <cmath>

namespace JwwGaibu {

namespace {

struct TPt {
  double X, Y;
};

// Token 0 is the command, so the corners start at tokens 1, 3, 5 and 7.
TPt ReadPt(const TTokens& tk, std::int32_t i) {
  return {tk.Real(i), tk.Real(i + 1)};
}

// Corners closer than this in both coordinates are one corner.
constexpr double kSameCorner = 1e-10;

// The limit is inclusive and applies to each axis by itself: a gap of 5e-11 in both X and Y is one
// corner, but 2e-10 in X alone makes two.
bool Same(const TPt& a, const TPt& b) {
  return std::fabs(a.X - b.X) <= kSameCorner && std::fabs(a.Y - b.Y) <= kSameCorner;
}

void AddSolid2(const TPt& p1, const TPt& p2) {
  TJwwEntSolid2& s = AppendEnt(kKindSolid2, Solids2, Solid2Count);
  // The RGB value is copied whatever line colour is in force; it is the one last given with colour
  // 10.
  s.RgbColor = CurRgbColor;
  s.X1 = p1.X;
  s.Y1 = p1.Y;
  s.X2 = p2.X;
  s.Y2 = p2.Y;
  // Clears the z flags and ends any polyline or dimension, so it comes after the record is filled.
  EndEntity();
}

void AddSolid3(const TPt& p1, const TPt& p2, const TPt& p3) {
  TJwwEntSolid3& s = AppendEnt(kKindSolid3, Solids3, Solid3Count);
  s.RgbColor = CurRgbColor;
  s.X1 = p1.X;
  s.Y1 = p1.Y;
  s.X2 = p2.X;
  s.Y2 = p2.Y;
  s.X3 = p3.X;
  s.Y3 = p3.Y;
  EndEntity();
}

void AddSolid4(const TPt& p1, const TPt& p2, const TPt& p3, const TPt& p4) {
  TJwwEntSolid4& s = AppendEnt(kKindSolid4, Solids4, Solid4Count);
  s.RgbColor = CurRgbColor;
  s.X1 = p1.X;
  s.Y1 = p1.Y;
  s.X2 = p2.X;
  s.Y2 = p2.Y;
  s.X3 = p3.X;
  s.Y3 = p3.Y;
  s.X4 = p4.X;
  s.Y4 = p4.Y;
  EndEntity();
}

// "sc" and "se": seven reals and a code.
void AddScSe(const TTokens& tk, std::int32_t kind, std::vector<TJwwEntSc>& array,
             std::int32_t& count) {
  // The reals are converted before AppendEnt, so one that throws leaves no partly filled record
  // behind.
  double v[7];
  for (std::int32_t i = 0; i < 7; ++i)
    v[i] = tk.Real(i + 1);
  TJwwEntSc& s = AppendEnt(kind, array, count);
  s.RgbColor = CurRgbColor;
  s.V1 = v[0];
  s.V2 = v[1];
  s.V3 = v[2];
  s.V4 = v[3];
  s.V5 = v[4];
  s.V6 = v[5];
  s.V7 = v[6];
  s.Code = tk.Int(8);
  EndEntity();
}

// "so" and "sg": eight reals.
void AddSoSg(const TTokens& tk, std::int32_t kind, std::vector<TJwwEntSo>& array,
             std::int32_t& count) {
  double v[8];
  for (std::int32_t i = 0; i < 8; ++i)
    v[i] = tk.Real(i + 1);
  TJwwEntSo& s = AppendEnt(kind, array, count);
  s.RgbColor = CurRgbColor;
  s.V1 = v[0];
  s.V2 = v[1];
  s.V3 = v[2];
  s.V4 = v[3];
  s.V5 = v[4];
  s.V6 = v[5];
  s.V7 = v[6];
  s.V8 = v[7];
  EndEntity();
}

} // namespace

void RuleSolid2(const TTokens& tk) {
  const TPt p1 = ReadPt(tk, 1), p2 = ReadPt(tk, 3);
  AddSolid2(p1, p2);
}

void RuleSolid3(const TTokens& tk) {
  const TPt p1 = ReadPt(tk, 1), p2 = ReadPt(tk, 3), p3 = ReadPt(tk, 5);
  // A repeated corner turns the triangle into a two-point solid. With p1 and p2 at one place, p1
  // and p3 are kept.
  if (Same(p1, p2))
    AddSolid2(p1, p3);
  else if (Same(p2, p3))
    AddSolid2(p1, p2);
  else
    AddSolid3(p1, p2, p3);
}

void RuleSolid4(const TTokens& tk) {
  const TPt p1 = ReadPt(tk, 1), p2 = ReadPt(tk, 3), p3 = ReadPt(tk, 5), p4 = ReadPt(tk, 7);
  // The two-corner cases must be tested first. With p1 = p2 and p3 = p4, the later test of p4
  // against p3 would also match and give a three-corner solid with p1 and p2 coincident.
  if (Same(p1, p2) && Same(p1, p3))
    AddSolid2(p1, p4);
  else if (Same(p2, p3) && Same(p2, p4))
    AddSolid2(p1, p2);
  else if (Same(p1, p2) && Same(p3, p4))
    AddSolid2(p1, p3);
  else if (Same(p4, p1) || Same(p4, p2) || Same(p4, p3))
    AddSolid3(p1, p2, p3);
  else if (Same(p3, p1) || Same(p3, p2))
    AddSolid3(p1, p2, p4);
  else if (Same(p2, p1))
    AddSolid3(p1, p3, p4);
  else
    AddSolid4(p1, p2, p3, p4);
}

void RuleSc(const TTokens& tk) {
  // "sc" and "se" share a record type but fill separate arrays with their own counts; "so" and
  // "sg" do the same.
  AddScSe(tk, kKindSc, Scs, ScCount);
}
void RuleSe(const TTokens& tk) {
  AddScSe(tk, kKindSe, Ses, SeCount);
}
void RuleSo(const TTokens& tk) {
  AddSoSg(tk, kKindSo, Sos, SoCount);
}
void RuleSg(const TTokens& tk) {
  AddSoSg(tk, kKindSg, Sgs, SgCount);
}

} // namespace JwwGaibu
