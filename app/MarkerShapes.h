// The seven marker shapes, as the dialog lists them and as the command line names them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace MarkerShapes {

// The shapes' captions (UTF-8), in the order of their marker kinds -1 to -7.
inline constexpr std::array<std::string_view, 7> kCaptions = {"＊", "○", "・", "＋", "□", "△", "×"};

// The shape selected when the dialog opens, "・".
inline constexpr std::int32_t kDefaultIndex = 2;

// The marker kind that the shape at index (from 0) writes.
constexpr std::int32_t MarkKindOf(std::int32_t index) {
  return -(index + 1);
}

} // namespace MarkerShapes
