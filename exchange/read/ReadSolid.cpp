// Rules of the solid commands: "sl" cleaned of coincident corners, "sc", "se", "so", "sg".
#include "Model.h"
#include "MyFunc.h"
#include "read/ReadTarget.h"
#include "read/ReaderDetail.h"

#include <cmath>

namespace JwwGaibu {

namespace {

struct TPt {
  double X, Y;
};

// The token at i is X and the one after it Y. Token 0 is the command, so corners start at tokens
// 1, 3, 5 and 7.
TPt ReadPt(const TTokens& tk, std::int32_t i) {
  return {tk.Real(i), tk.Real(i + 1)};
}

// Corners closer than this in both coordinates are one corner.
constexpr double kSameCorner = 1e-10;

// The limit holds per axis and is inclusive. It doesn't chain: X values 0, 0.8e-10 and 1.6e-10
// match neighbour to neighbour, but the first and last differ.
bool Same(const TPt& a, const TPt& b) {
  return std::fabs(a.X - b.X) <= kSameCorner && std::fabs(a.Y - b.Y) <= kSameCorner;
}

template <class M> void AddSolid2(M& m, const TPt& p1, const TPt& p2) {
  TJwwEntSolid2& s = Append<kKindSolid2>(m);
  // The colour isn't among the stamp fields, so it is copied here. In a chunk that has not set it
  // yet, this is the guessed start value, mended by MergeChunk.
  s.RgbColor = m.CurRgbColor;
  s.X1 = p1.X;
  s.Y1 = p1.Y;
  s.X2 = p2.X;
  s.Y2 = p2.Y;
  // Must come after Append: a chunk's record is stamped with the z flags there, and this clears
  // them for the next entity.
  EndEntity(m);
}

template <class M> void AddSolid3(M& m, const TPt& p1, const TPt& p2, const TPt& p3) {
  TJwwEntSolid3& s = Append<kKindSolid3>(m);
  s.RgbColor = m.CurRgbColor;
  s.X1 = p1.X;
  s.Y1 = p1.Y;
  s.X2 = p2.X;
  s.Y2 = p2.Y;
  s.X3 = p3.X;
  s.Y3 = p3.Y;
  EndEntity(m);
}

template <class M>
void AddSolid4(M& m, const TPt& p1, const TPt& p2, const TPt& p3, const TPt& p4) {
  TJwwEntSolid4& s = Append<kKindSolid4>(m);
  s.RgbColor = m.CurRgbColor;
  s.X1 = p1.X;
  s.Y1 = p1.Y;
  s.X2 = p2.X;
  s.Y2 = p2.Y;
  s.X3 = p3.X;
  s.Y3 = p3.Y;
  s.X4 = p4.X;
  s.Y4 = p4.Y;
  EndEntity(m);
}

// "sc" and "se": seven reals and a code.
template <std::int32_t Kind, class M> void AddScSe(M& m, const TTokens& tk) {
  double v[7];
  for (std::int32_t i = 0; i < 7; ++i)
    v[i] = tk.Real(i + 1);
  // Both kinds must store TJwwEntSc for this reference to bind.
  TJwwEntSc& s = Append<Kind>(m);
  s.RgbColor = m.CurRgbColor;
  s.V1 = v[0];
  s.V2 = v[1];
  s.V3 = v[2];
  s.V4 = v[3];
  s.V5 = v[4];
  s.V6 = v[5];
  s.V7 = v[6];
  s.Code = tk.Int(8);
  EndEntity(m);
}

// "so" and "sg": eight reals.
template <std::int32_t Kind, class M> void AddSoSg(M& m, const TTokens& tk) {
  double v[8];
  for (std::int32_t i = 0; i < 8; ++i)
    v[i] = tk.Real(i + 1);
  TJwwEntSo& s = Append<Kind>(m);
  s.RgbColor = m.CurRgbColor;
  s.V1 = v[0];
  s.V2 = v[1];
  s.V3 = v[2];
  s.V4 = v[3];
  s.V5 = v[4];
  s.V6 = v[5];
  s.V7 = v[6];
  s.V8 = v[7];
  EndEntity(m);
}

template <class M> void Solid2(M& m, const TTokens& tk) {
  const TPt p1 = ReadPt(tk, 1), p2 = ReadPt(tk, 3);
  AddSolid2(m, p1, p2);
}

template <class M> void Solid3(M& m, const TTokens& tk) {
  const TPt p1 = ReadPt(tk, 1), p2 = ReadPt(tk, 3), p3 = ReadPt(tk, 5);
  // When all three corners coincide the first test wins and a two-corner record of no length is
  // kept, so the line still yields an entity.
  if (Same(p1, p2))
    AddSolid2(m, p1, p3);
  else if (Same(p2, p3))
    AddSolid2(m, p1, p2);
  else
    AddSolid3(m, p1, p2, p3);
}

template <class M> void Solid4(M& m, const TTokens& tk) {
  const TPt p1 = ReadPt(tk, 1), p2 = ReadPt(tk, 3), p3 = ReadPt(tk, 5), p4 = ReadPt(tk, 7);
  // Collapses to two corners are tried before those to three, as a single matching pair would also
  // catch them. With corners (0,0), (0,0), (4,0), (4,0) the third test gives a segment from (0,0)
  // to (4,0); the p4 test, if first, would give a triangle with a doubled corner.
  if (Same(p1, p2) && Same(p1, p3))
    AddSolid2(m, p1, p4);
  else if (Same(p2, p3) && Same(p2, p4))
    AddSolid2(m, p1, p2);
  else if (Same(p1, p2) && Same(p3, p4))
    AddSolid2(m, p1, p3);
  else if (Same(p4, p1) || Same(p4, p2) || Same(p4, p3))
    AddSolid3(m, p1, p2, p3);
  else if (Same(p3, p1) || Same(p3, p2))
    AddSolid3(m, p1, p2, p4);
  else if (Same(p2, p1))
    AddSolid3(m, p1, p3, p4);
  else
    AddSolid4(m, p1, p2, p3, p4);
}

template <class M> void Sc(M& m, const TTokens& tk) {
  AddScSe<kKindSc>(m, tk);
}
template <class M> void Se(M& m, const TTokens& tk) {
  AddScSe<kKindSe>(m, tk);
}
template <class M> void So(M& m, const TTokens& tk) {
  AddSoSg<kKindSo>(m, tk);
}
template <class M> void Sg(M& m, const TTokens& tk) {
  AddSoSg<kKindSg>(m, tk);
}

} // namespace

// Each line instantiates its template for the model and for a chunk, so a body may use only what
// both offer. The names must match the command table's rows, whose token counts cover every token
// read above.
JWWGAIBU_RULE_AHEAD(Solid2)
JWWGAIBU_RULE_AHEAD(Solid3)
JWWGAIBU_RULE_AHEAD(Solid4)
JWWGAIBU_RULE_AHEAD(Sc)
JWWGAIBU_RULE_AHEAD(Se)
JWWGAIBU_RULE_AHEAD(So)
JWWGAIBU_RULE_AHEAD(Sg)

} // namespace JwwGaibu
