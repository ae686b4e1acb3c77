// The whole drawing model as text, every record and every state variable, reals as their bits:
// two reads gave the same model exactly when their texts are equal.
#pragma once

#include "Model.h"
#include "ModelDetail.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ModelText {

class TWriter {
public:
  TWriter& operator()(std::int64_t n) {
    Text += std::to_string(n);
    Text += ' ';
    return *this;
  }
  TWriter& operator()(bool b) { return (*this)(std::int64_t{b}); }
  TWriter& operator()(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Text += std::to_string(bits);
    Text += ' ';
    return *this;
  }
  TWriter& operator()(std::string_view s) {
    (*this)(static_cast<std::int64_t>(s.size()));
    Text += s;
    Text += ' ';
    return *this;
  }
  TWriter& Line(std::string_view name) {
    Text += '\n';
    Text += name;
    Text += ": ";
    return *this;
  }
  std::string Text;
};

using namespace JwwGaibu;

inline void Attr(TWriter& w, const TJwwEntAttr& a) {
  w(std::int64_t{a.HhpNo})(std::int64_t{a.LayerGroup})(std::int64_t{a.Layer})(std::int64_t{
      a.Color})(std::int64_t{a.LineType})(std::int64_t{a.LineWidth})(std::int64_t{a.ZFlags});
}

inline void Rec(TWriter& w, const TJwwEntLine& r) {
  Attr(w, r);
  w(std::int64_t{r.PlGroup})(r.X1)(r.Y1)(r.X2)(r.Y2);
}
inline void Rec(TWriter& w, const TJwwEntCircle& r) {
  Attr(w, r);
  w(r.Cx)(r.Cy)(r.R);
}
inline void Rec(TWriter& w, const TJwwEntArc& r) {
  Attr(w, r);
  w(r.Cx)(r.Cy)(r.R)(r.StartAngle)(r.EndAngle)(r.Flatness)(r.Tilt);
}
inline void Rec(TWriter& w, const TJwwEntText& r) {
  Attr(w, r);
  w(std::int64_t{r.TextType})(std::int64_t{r.TextCc})(std::int64_t{r.TextKind})(r.TextWidth)(
      r.TextHeight)(r.TextSpacing)(r.X)(r.Y)(r.Dx)(r.Dy)(r.FontName)(r.Text);
}
inline void Rec(TWriter& w, const TJwwEntPoint& r) {
  Attr(w, r);
  w(r.X)(r.Y);
}
inline void Rec(TWriter& w, const TJwwEntMarker& r) {
  Attr(w, r);
  w(r.X)(r.Y)(r.Scale)(r.Angle)(std::int64_t{r.MarkKind});
}
inline void Rec(TWriter& w, const TJwwEntDim& r) {
  Attr(w, r);
  Rec(w, r.DimLine);
  Rec(w, r.DimText);
}
inline void Rec(TWriter& w, const TJwwEntBlk& r) {
  Attr(w, r);
  w(r.X)(r.Y)(r.BlockName);
}
inline void Rec(TWriter& w, const TJwwEntSolid2& r) {
  Attr(w, r);
  w(std::int64_t{r.RgbColor})(r.X1)(r.Y1)(r.X2)(r.Y2);
}
inline void Rec(TWriter& w, const TJwwEntSolid3& r) {
  Attr(w, r);
  w(std::int64_t{r.RgbColor})(r.X1)(r.Y1)(r.X2)(r.Y2)(r.X3)(r.Y3);
}
inline void Rec(TWriter& w, const TJwwEntSolid4& r) {
  Attr(w, r);
  w(std::int64_t{r.RgbColor})(r.X1)(r.Y1)(r.X2)(r.Y2)(r.X3)(r.Y3)(r.X4)(r.Y4);
}
inline void Rec(TWriter& w, const TJwwEntSc& r) {
  Attr(w, r);
  w(std::int64_t{r.RgbColor})(r.V1)(r.V2)(r.V3)(r.V4)(r.V5)(r.V6)(r.V7)(std::int64_t{r.Code});
}
inline void Rec(TWriter& w, const TJwwEntSo& r) {
  Attr(w, r);
  w(std::int64_t{r.RgbColor})(r.V1)(r.V2)(r.V3)(r.V4)(r.V5)(r.V6)(r.V7)(r.V8);
}

// The array's length (the block rule) and its first count records.
template <class T>
void Array(TWriter& w, std::string_view name, const std::vector<T>& a, std::int32_t count) {
  w.Line(name)(static_cast<std::int64_t>(a.size()))(std::int64_t{count});
  for (std::int32_t i = 0; i < count && static_cast<std::size_t>(i) < a.size(); ++i) {
    w.Text += "\n  ";
    Rec(w, a[static_cast<std::size_t>(i)]);
  }
}

inline std::string Dump() {
  TWriter w;
  ForEachKind([&w](auto kind, const auto& array, std::int32_t count) {
    Array(w, "kind " + std::to_string(kind()), array, count);
  });
  w.Line("EntList")(static_cast<std::int64_t>(EntList.size()))(std::int64_t{EntCount});
  for (std::int32_t i = 0; i < EntCount && static_cast<std::size_t>(i) < EntList.size(); ++i) {
    const TJwwEntRef& r = EntList[static_cast<std::size_t>(i)];
    w(std::int64_t{r.Kind})(std::int64_t{r.Index});
  }
  w.Line("header")(HkValue)(FileParam)(PaperWidth)(PaperHeight)(BzFlag);
  for (const double v : LayerGroupScales)
    w(v);
  for (const double v : HnValues)
    w(v);
  for (const TJwwTextPreset& p : TextPresets)
    w(p.Width)(p.Height)(p.Spacing)(std::int64_t{p.Color});
  w.Line("init")(std::int64_t{InitLayerGroup})(std::int64_t{InitLayer})(
      std::int64_t{InitLineColor})(std::int64_t{InitLineType})(std::int64_t{InitLineWidth})(
      std::int64_t{InitTextKind})(std::int64_t{InitTextColor})(
      InitTextWidth)(InitTextHeight)(InitTextSpacing)(InitFontName);
  w.Line("hp")(std::int64_t{HpCount});
  for (const TJwwHp& h : HpPoints)
    w(std::int64_t{h.Used})(h.X)(h.Y)(std::int64_t{h.HpKind});
  w.Line("layers");
  for (const std::int32_t v : LayerGroupValues)
    w(std::int64_t{v});
  for (const std::string& s : LayerGroupNames)
    w(s);
  for (const std::int32_t v : LayerValues)
    w(std::int64_t{v});
  for (const std::string& s : LayerNames)
    w(s);
  w.Line("fresh")(FreshLayerGroup)(
      FreshLayer)(FreshLineColor)(FreshLineType)(FreshLineWidth)(FreshTextKind)(FreshTextCc)(FreshFontName)(FreshPointColor)(FreshRgbColor);
  w.Line("current")(std::int64_t{CurHhpNo})(std::int64_t{CurLayerGroup})(std::int64_t{CurLayer})(
      std::int64_t{CurLineColor})(std::int64_t{CurLineType})(std::int64_t{CurLineWidth})(
      std::int64_t{CurTextKind})(std::int64_t{CurTextColor})(std::int64_t{CurTextCc})(
      std::int64_t{CurZFlags})(std::int64_t{CurPointColor})(std::int64_t{CurRgbColor})(
      CurTextWidth)(CurTextHeight)(CurTextSpacing)(CurFontName);
  w.Line("modes")(std::int64_t{PlGroupCount})(InPolyline)(InDimension);
  Rec(w, PendingDimLine);
  return w.Text;
}

} // namespace ModelText
