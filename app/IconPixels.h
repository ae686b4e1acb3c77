// The program's icon: 16 × 16 in 16 colours, the window icon and the first picture of the Windows
// .ico, and the same design as shapes, from which the .ico's true-colour sizes are drawn.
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

// The design as shapes, in the units of the 16 × 16 grid (a pixel's centre at +0.5): boxes
// filled whole, strokes one unit wide between the centres of their end pixels, on a black tile.
struct TBox {
  float Left, Top, Right, Bottom;
  std::uint8_t Colour;
};
struct TStroke {
  float X0, Y0, X1, Y1;
  std::uint8_t Colour;
};
inline constexpr std::array<TBox, 2> kBoxes = {{
    {1, 1, 5, 5, kRed},       // the square
    {11, 11, 14, 14, kGreen}, // the marker's heart
}};
inline constexpr std::array<TStroke, 7> kStrokes = {{
    {5.5F, 5.5F, 8.5F, 8.5F, kBlue}, // the arrow's shaft and its two barbs
    {8.5F, 5.5F, 8.5F, 8.5F, kBlue},
    {5.5F, 8.5F, 8.5F, 8.5F, kBlue},
    {9.5F, 12.5F, 15.5F, 12.5F, kGreen}, // the marker's four rays
    {12.5F, 9.5F, 12.5F, 15.5F, kGreen},
    {9.5F, 9.5F, 15.5F, 15.5F, kGreen},
    {15.5F, 9.5F, 9.5F, 15.5F, kGreen},
}};

// The true-colour sizes in the .ico, 32 bits with alpha; at 16 the picture above is taken as it is.
inline constexpr std::array<std::int32_t, 8> kTrueColourSizes = {16, 20, 24, 32, 40, 48, 64, 256};

} // namespace IconPixels
