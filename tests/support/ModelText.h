// The drawing model as text, in the views the tests compare: the whole model (Dump), the records
// readable (Records), what the writer carries (Written), and the variables one by one.
#pragma once

#include "Model.h"
#include "model/ModelDetail.h"

#include "OutputBuffer.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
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
  TWriter& operator()(std::int32_t n) { return (*this)(std::int64_t{n}); }
  TWriter& operator()(std::size_t n) { return (*this)(static_cast<std::int64_t>(n)); }
  TWriter& operator()(const std::string& s) { return (*this)(std::string_view(s)); }
  template <class T> TWriter& operator()(const std::vector<T>& values) {
    (*this)(values.size());
    for (const T& v : values)
      (*this)(static_cast<std::conditional_t<std::is_same_v<T, bool>, bool, const T&>>(v));
    return *this;
  }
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

// Every field of a record, by a short name: the seven attributes, then the kind's own fields in
// order; f(name, value), a dimension's line and text as f(name, record). The one list of the
// records' fields that every view below is made from.
template <class F> void Fields(const TJwwEntAttr& a, F&& f) {
  f("hhp", a.HhpNo);
  f("lg", a.LayerGroup);
  f("ly", a.Layer);
  f("c", a.Color);
  f("lt", a.LineType);
  f("lw", a.LineWidth);
  f("z", a.ZFlags);
}
template <class F> void Fields(const TJwwEntLine& r, F&& f) {
  f("pl", r.PlGroup), f("x1", r.X1), f("y1", r.Y1), f("x2", r.X2), f("y2", r.Y2);
}
template <class F> void Fields(const TJwwEntCircle& r, F&& f) {
  f("cx", r.Cx), f("cy", r.Cy), f("r", r.R);
}
template <class F> void Fields(const TJwwEntArc& r, F&& f) {
  f("cx", r.Cx), f("cy", r.Cy), f("r", r.R), f("start", r.StartAngle), f("end", r.EndAngle);
  f("flat", r.Flatness), f("tilt", r.Tilt);
}
template <class F> void Fields(const TJwwEntText& r, F&& f) {
  f("type", r.TextType), f("cc", r.TextCc), f("kind", r.TextKind), f("w", r.TextWidth);
  f("h", r.TextHeight), f("s", r.TextSpacing), f("x", r.X), f("y", r.Y), f("dx", r.Dx);
  f("dy", r.Dy), f("font", r.FontName), f("text", r.Text);
}
template <class F> void Fields(const TJwwEntPoint& r, F&& f) {
  f("x", r.X), f("y", r.Y);
}
template <class F> void Fields(const TJwwEntMarker& r, F&& f) {
  f("x", r.X), f("y", r.Y), f("scale", r.Scale), f("angle", r.Angle), f("mark", r.MarkKind);
}
template <class F> void Fields(const TJwwEntDim& r, F&& f) {
  f("line", r.DimLine), f("text", r.DimText);
}
template <class F> void Fields(const TJwwEntBlk& r, F&& f) {
  f("x", r.X), f("y", r.Y), f("name", r.BlockName);
}
template <class F> void Fields(const TJwwEntSolid2& r, F&& f) {
  f("rgb", r.RgbColor), f("x1", r.X1), f("y1", r.Y1), f("x2", r.X2), f("y2", r.Y2);
}
template <class F> void Fields(const TJwwEntSolid3& r, F&& f) {
  f("rgb", r.RgbColor), f("x1", r.X1), f("y1", r.Y1), f("x2", r.X2), f("y2", r.Y2);
  f("x3", r.X3), f("y3", r.Y3);
}
template <class F> void Fields(const TJwwEntSolid4& r, F&& f) {
  f("rgb", r.RgbColor), f("x1", r.X1), f("y1", r.Y1), f("x2", r.X2), f("y2", r.Y2);
  f("x3", r.X3), f("y3", r.Y3), f("x4", r.X4), f("y4", r.Y4);
}
template <class F> void Fields(const TJwwEntSc& r, F&& f) {
  f("rgb", r.RgbColor), f("v1", r.V1), f("v2", r.V2), f("v3", r.V3), f("v4", r.V4);
  f("v5", r.V5), f("v6", r.V6), f("v7", r.V7), f("code", r.Code);
}
template <class F> void Fields(const TJwwEntSo& r, F&& f) {
  f("rgb", r.RgbColor), f("v1", r.V1), f("v2", r.V2), f("v3", r.V3), f("v4", r.V4);
  f("v5", r.V5), f("v6", r.V6), f("v7", r.V7), f("v8", r.V8);
}

template <class T> constexpr bool kIsRecord = std::is_base_of_v<TJwwEntAttr, T>;

// Calls f(kind, record) for every entry of the order list of a kind with an array.
template <class F> void ForEachEntry(F&& f) {
  for (std::int32_t i = 0; i < EntCount && static_cast<std::size_t>(i) < EntList.size(); ++i) {
    const TJwwEntRef& r = EntList[static_cast<std::size_t>(i)];
    ForEachKind([&](auto kind, const auto& array, std::int32_t) {
      if (r.Kind == kind && r.Index >= 0 && static_cast<std::size_t>(r.Index) < array.size())
        f(r, array[static_cast<std::size_t>(r.Index)]);
    });
  }
}

// The record's attributes and own fields, exactly.
template <class T> void Rec(TWriter& w, const T& r) {
  const auto put = [&w](std::string_view, const auto& v) {
    using V = std::remove_cvref_t<decltype(v)>;
    if constexpr (kIsRecord<V>)
      Rec(w, v);
    else if constexpr (std::is_same_v<V, std::int32_t>)
      w(std::int64_t{v});
    else
      w(v);
  };
  Fields(static_cast<const TJwwEntAttr&>(r), put);
  Fields(r, put);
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

// Every variable of the model outside the records, with the sizes of its arrays: f(name, value).
template <class F> void ForEachVariable(F&& put) {
  const auto at = [](const char* name, std::size_t i) {
    return std::string(name) + "[" + std::to_string(i) + "]";
  };
  ForEachKind([&](auto kind, const auto& array, std::int32_t count) {
    put("count of kind " + std::to_string(kind()), count);
    put("array size of kind " + std::to_string(kind()), array.size());
  });
  put("EntCount", EntCount);
  put("EntList.size", EntList.size());
  put("OutCount", OutCount);
  put("HkValue", HkValue);
  put("FileParam", FileParam);
  for (std::size_t i = 0; i < std::size(LayerGroupScales); ++i)
    put(at("LayerGroupScales", i), LayerGroupScales[i]);
  put("PaperWidth", PaperWidth);
  put("PaperHeight", PaperHeight);
  for (std::size_t i = 0; i < std::size(TextPresets); ++i) {
    const TJwwTextPreset& p = TextPresets[i];
    put(at("TextPresets", i), std::vector<double>{p.Width, p.Height, p.Spacing, 1.0 * p.Color});
  }
  put("BzFlag", BzFlag);
  for (std::size_t i = 0; i < std::size(HnValues); ++i)
    put(at("HnValues", i), HnValues[i]);
  put("InitLayerGroup", InitLayerGroup);
  put("InitLayer", InitLayer);
  put("InitLineColor", InitLineColor);
  put("InitLineType", InitLineType);
  put("InitLineWidth", InitLineWidth);
  put("InitTextKind", InitTextKind);
  put("InitTextColor", InitTextColor);
  put("InitTextWidth", InitTextWidth);
  put("InitTextHeight", InitTextHeight);
  put("InitTextSpacing", InitTextSpacing);
  put("InitFontName", InitFontName);
  put("HpPoints.size", HpPoints.size());
  for (std::size_t i = 0; i < HpPoints.size(); ++i) {
    const TJwwHp& h = HpPoints[i];
    put(at("HpPoints", i), std::vector<double>{1.0 * h.Used, h.X, h.Y, 1.0 * h.HpKind});
  }
  put("HpCount", HpCount);
  put("LayerGroupValues", LayerGroupValues);
  put("LayerGroupNames", LayerGroupNames);
  put("LayerValues", LayerValues);
  put("LayerNames", LayerNames);
  put("Fresh",
      std::vector<bool>{FreshLayerGroup, FreshLayer, FreshLineColor, FreshLineType, FreshLineWidth,
                        FreshTextKind, FreshTextCc, FreshFontName, FreshPointColor, FreshRgbColor});
  put("CurHhpNo", CurHhpNo);
  put("CurLayerGroup", CurLayerGroup);
  put("CurLayer", CurLayer);
  put("CurLineColor", CurLineColor);
  put("CurLineType", CurLineType);
  put("CurLineWidth", CurLineWidth);
  put("CurTextKind", CurTextKind);
  put("CurTextColor", CurTextColor);
  put("CurTextCc", CurTextCc);
  put("CurZFlags", CurZFlags);
  put("CurPointColor", CurPointColor);
  put("CurRgbColor", CurRgbColor);
  put("CurTextWidth", CurTextWidth);
  put("CurTextHeight", CurTextHeight);
  put("CurTextSpacing", CurTextSpacing);
  put("CurFontName", CurFontName);
  put("PlGroupCount", PlGroupCount);
  put("InPolyline", InPolyline);
  put("InDimension", InDimension);
  const TJwwEntLine& d = PendingDimLine;
  put("PendingDimLine attributes",
      std::vector<std::int32_t>{d.HhpNo, d.LayerGroup, d.Layer, d.Color, d.LineType, d.LineWidth,
                                d.ZFlags, d.PlGroup});
  put("PendingDimLine", std::vector<double>{d.X1, d.Y1, d.X2, d.Y2});
}

// The whole model, every record and every variable, reals as their bits: two reads gave the
// same model exactly when their texts are equal.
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
  ForEachVariable([&w](const std::string& name, const auto& value) { w.Line(name)(value); });
  return w.Text;
}

// One line per order-list entry: "kind.index: " and the seven attributes, then after "|" the
// kind's own fields; reals as a stream prints them, texts in brackets, a dimension's line and
// text on lines of their own below it.
inline std::string Records() {
  std::ostringstream s;
  const auto value = [&s](const auto& v) {
    using V = std::remove_cvref_t<decltype(v)>;
    if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, TFontName>)
      s << '[' << v << ']';
    else
      s << v;
  };
  const auto record = [&](const auto& self, const auto& r) -> void {
    bool first = true;
    Fields(static_cast<const TJwwEntAttr&>(r), [&](std::string_view, const auto& v) {
      s << (first ? "" : " ");
      first = false;
      value(v);
    });
    s << " |";
    Fields(r, [&](std::string_view, const auto& v) {
      if constexpr (kIsRecord<std::remove_cvref_t<decltype(v)>>) {
        s << "\n  ";
        self(self, v);
      } else {
        s << ' ';
        value(v);
      }
    });
  };
  ForEachEntry([&](const TJwwEntRef& e, const auto& r) {
    s << e.Kind << '.' << e.Index << ": ";
    record(record, r);
    s << '\n';
  });
  return s.str();
}

// What the writer carries of each entity, by name, one line per entry: a model written and read
// again has the same. The writer writes no "hhp", a line type only for the kinds drawn with lines,
// a width only where the kind has one, an RGB value only with colour 10, no block, and of a
// dimension only its line's colour, type, width and ends and its text's own fields and colour.
inline std::string Written() {
  std::ostringstream s;
  s.precision(17);
  s << "bz" << BzFlag << '\n';
  const auto writes = [](std::int32_t kind, std::string_view name, std::int32_t colour) {
    const bool lined = kind == kKindLine || kind == kKindCircle || kind == kKindArc;
    if (kind == kKindBlk || name == "hhp" || (name == "rgb" && colour != 10))
      return false;
    if (name == "lt")
      return lined;
    if (name == "lw")
      return lined || kind == kKindPoint || kind == kKindMarker || kind == kKindSolid2 ||
             kind == kKindSe;
    return true;
  };
  ForEachEntry([&](const TJwwEntRef& e, const auto& r) {
    s << e.Kind;
    const auto put = [&](std::string_view name, const auto& v) {
      using V = std::remove_cvref_t<decltype(v)>;
      if constexpr (std::is_same_v<V, TJwwEntLine>) { // the dimension's line
        s << " c" << v.Color << " lt" << v.LineType << " lw" << v.LineWidth;
        Fields(v, [&](std::string_view n, const auto& x) {
          if (n != "pl")
            s << ' ' << n << x;
        });
      } else if constexpr (std::is_same_v<V, TJwwEntText>) { // the dimension's text
        s << " c" << v.Color;
        Fields(v, [&](std::string_view n, const auto& x) { s << ' ' << n << '[' << x << ']'; });
      } else if (e.Kind != kKindDim || name == "lg" || name == "ly" || name == "z" ||
                 name == "line" || name == "text") {
        if (writes(e.Kind, name, r.Color))
          s << ' ' << name << '[' << v << ']';
      }
    };
    Fields(static_cast<const TJwwEntAttr&>(r), put);
    Fields(r, put);
    s << '\n';
  });
  return s.str();
}

} // namespace ModelText
