// The byte rules of exchange-file text, shared by the number text, text cleaning and the reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace MyFunc {

// True for the first byte of a double-byte character: 0x80..0x9F and 0xE0..0xFD.
constexpr bool IsLeadByte(unsigned char c) {
  return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFD);
}

// Flags of a byte; a byte without any is kept as it is everywhere.
enum : std::uint8_t {
  kLeadByte = 1,  // first byte of a double-byte character
  kBreakByte = 2, // ends a token while splitting: blank or tab
  kDropByte = 4,  // never kept in a token: control bytes, 0xFE, 0xFF
  // may make a token's bytes differ from the line's: lead bytes, dropped bytes but the tab, '"'
  // and '='
  kSpecialByte = 8,
  kUnseenByte = 16, // dropped by text cleaning: the blank and control bytes
};

inline constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t c = 0; c < t.size(); ++c) {
    std::uint8_t f = 0;
    if (IsLeadByte(static_cast<unsigned char>(c)))
      f |= kLeadByte;
    if (c == ' ' || c == '\t')
      f |= kBreakByte;
    if (c < 0x20 || c >= 0xFE)
      f |= kDropByte;
    // a tab stays a plain break as long as splitting is on, which it is without these bytes
    if (((f & (kLeadByte | kDropByte)) != 0 || c == '"' || c == '=') && c != '\t')
      f |= kSpecialByte;
    if (c <= 0x20)
      f |= kUnseenByte;
    t[c] = f;
  }
  return t;
}();

// Eight bytes at a time: a word with 1 in every byte, and the high bit of every byte.
inline constexpr std::uint64_t kEveryByte = 0x0101'0101'0101'0101;
inline constexpr std::uint64_t kHighBits = kEveryByte * 0x80;

// The high bit of each byte of w below limit (1..0x80); exact up to the first such byte.
constexpr std::uint64_t BytesBelow(std::uint64_t w, std::uint64_t limit) {
  return (w - kEveryByte * limit) & ~w & kHighBits;
}

} // namespace MyFunc
