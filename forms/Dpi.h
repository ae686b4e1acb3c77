// Display scale: the layout is given in pixels at 96 dpi and shown at the display's dpi.
#pragma once

#include <cstdint>

namespace Forms {

constexpr std::int32_t kDesignDpi = 96;

// A length at 96 dpi in pixels at dpi, halves rounded away from zero as Win32's MulDiv does.
constexpr std::int32_t ScaleToDpi(std::int32_t value, std::int32_t dpi) {
  const std::int64_t scaled = std::int64_t{value} * dpi;
  const std::int64_t half = kDesignDpi / 2;
  return static_cast<std::int32_t>((scaled >= 0 ? scaled + half : scaled - half) / kDesignDpi);
}

} // namespace Forms
