// Helpers of the reader and writer tests: exchange text into a fresh model, the order list and
// the output buffer as text.
#pragma once

#include "ExchangeFile.h"
#include "Model.h"
#include "ModelText.h"
#include "Reader.h"
#include "model/ModelDetail.h"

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
  ModelText::ForEachVariable([&s](const std::string& name, const auto& value) {
    s[name] = ::testing::PrintToString(value);
  });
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
