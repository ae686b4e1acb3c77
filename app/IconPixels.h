// The program's icon, 16 × 16 in 16 colours: the window icon and the Windows .ico share it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace IconPixels {

struct TRgb {
  std::uint8_t R = 0, G = 0, B = 0;
};

inline constexpr std::int32_t kWidth = 16;
inline constexpr std::int32_t kHeight = 16;

// The standard 16-colour palette, in its usual order.
inline constexpr std::array<TRgb, 16> kPalette = {{{0, 0, 0},
                                                   {128, 0, 0},
                                                   {0, 128, 0},
                                                   {128, 128, 0},
                                                   {0, 0, 128},
                                                   {128, 0, 128},
                                                   {0, 128, 128},
                                                   {192, 192, 192},
                                                   {128, 128, 128},
                                                   {255, 0, 0},
                                                   {0, 255, 0},
                                                   {255, 255, 0},
                                                   {0, 0, 255},
                                                   {255, 0, 255},
                                                   {0, 255, 255},
                                                   {255, 255, 255}}};

inline constexpr std::uint8_t kBlack = 0, kRed = 9, kGreen = 10, kBlue = 12;

// A red square, a blue arrow pointing down to the right, a green star-shaped marker.
// clang-format off
inline constexpr std::array<std::string_view, kHeight> kPicture = {
    "................",
    ".RRRR...........",
    ".RRRR...........",
    ".RRRR...........",
    ".RRRR...........",
    ".....B..B.......",
    "......B.B.......",
    ".......BB.......",
    ".....BBBB.......",
    ".........G..G..G",
    "..........G.G.G.",
    "...........GGG..",
    ".........GGGGGGG",
    "...........GGG..",
    "..........G.G.G.",
    ".........G..G..G",
};
// clang-format on

constexpr std::uint8_t IndexOf(char c) {
  return c == 'R' ? kRed : c == 'G' ? kGreen : c == 'B' ? kBlue : kBlack;
}

// Palette indices, row by row from the top left.
inline constexpr std::array<std::uint8_t, kWidth* kHeight> kPixels = [] {
  std::array<std::uint8_t, kWidth * kHeight> pixels{};
  for (std::size_t row = 0; row < kHeight; ++row)
    for (std::size_t col = 0; col < kWidth; ++col)
      pixels[row * kWidth + col] = IndexOf(kPicture[row][col]);
  return pixels;
}();

} // namespace IconPixels
