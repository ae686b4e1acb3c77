// Helpers of the reader and writer tests: exchange text into a fresh model, the order list and
// the output buffer as text.
#pragma once

#include "ExchangeFile.h"
#include "Model.h"
#include "ModelDetail.h"
#include "Reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace JwwGaibu {

// Hands text to ParseLine, one line per '\n', into the model as it stands.
inline void ReadMore(std::string_view text) {
  for (;;) {
    const std::size_t end = text.find('\n');
    ParseLine(text.substr(0, end));
    if (end == std::string_view::npos)
      return;
    text.remove_prefix(end + 1);
  }
}

// InitDrawing, then the text line by line.
inline void Read(std::string_view text) {
  InitDrawing();
  ReadMore(text);
}

// The order list as "kind.index" entries separated by blanks, e.g. "2.0 1.0 2.1".
inline std::string OrderText() {
  std::string s;
  for (std::int32_t i = 0; i < EntCount; ++i) {
    const TJwwEntRef& e = EntList[static_cast<std::size_t>(i)];
    if (!s.empty())
      s += ' ';
    s += std::to_string(e.Kind) + '.' + std::to_string(e.Index);
  }
  return s;
}

// The buffered output lines.
inline std::vector<std::string> Buffered() {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < OutCount; ++i)
    out.emplace_back(OutLines[i]);
  return out;
}

// The count of a kind's array; 0 for a kind without one.
inline std::int32_t KindCount(std::int32_t kind) {
  std::int32_t n = 0;
  ForEachKind([&](auto k, const auto&, std::int32_t count) {
    if (k == kind)
      n = count;
  });
  return n;
}

// Every variable of the model, with the sizes of its arrays, by name as text: a snapshot.
inline std::map<std::string, std::string> ModelState() {
  std::map<std::string, std::string> s;
  const auto put = [&s](const std::string& name, const auto& value) {
    s[name] = ::testing::PrintToString(value);
  };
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
  return s;
}

// Every entry of kind 1..15 refers to an index below its kind's count.
inline ::testing::AssertionResult OrderListValid() {
  for (std::int32_t i = 0; i < EntCount; ++i) {
    const TJwwEntRef& e = EntList[static_cast<std::size_t>(i)];
    if (e.Kind >= 1 && e.Kind <= 15 && (e.Index < 0 || e.Index >= KindCount(e.Kind)))
      return ::testing::AssertionFailure() << "entry " << i << " is " << OrderText();
  }
  return ::testing::AssertionSuccess();
}

} // namespace JwwGaibu
