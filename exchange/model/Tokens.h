// The tokens of one exchange-file line, and the room the reader keeps for splitting lines.
#pragma once

#include "MyFunc.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace JwwGaibu {

inline constexpr std::int32_t kMaxTokens = 32;

// How a rule reads a number from token 0, the command token.
using THead = std::int32_t (*)(std::string_view t0);

// The tokens of one line: views into the line itself or into the tokenizer's buffer.
struct TTokens {
  std::array<std::string_view, kMaxTokens> T{};
  std::int32_t Count = 0;
  // True when the tokenizer saw no equals sign in token 0; false when it did, or was not asked.
  bool NoEquals = false;
  std::string_view operator[](std::int32_t i) const { return T[static_cast<std::size_t>(i)]; }
  double Real(std::int32_t i) const {
    return MyFunc::StrToFloatSafe(T[static_cast<std::size_t>(i)]);
  }
  // Token i (from 1) as an integer.
  std::int32_t Int(std::int32_t i) const {
    return MyFunc::StrToIntSafe(T[static_cast<std::size_t>(i)]);
  }
  // Token 0 as head reads it.
  std::int32_t Head(THead head) const { return head(T[0]); }
};

// What ParseLine keeps from line to line: token bytes when some of a line's bytes are dropped,
// and the last line's tokens, of which each line clears only those that were set.
struct TLineScratch {
  std::string Bytes;
  TTokens Tokens;
};

} // namespace JwwGaibu
