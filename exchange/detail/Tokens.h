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
  // The text of a text line as its record keeps it, made ahead, or null; the rule may move it away.
  std::string* StoredText = nullptr;
  // Tokens already read as reals (RealMask) or integers (IntMask), bit i for token i, whose values
  // stand at Reals[i]; no token is read both ways.
  std::uint32_t RealMask = 0;
  std::uint32_t IntMask = 0;
  const double* Reals = nullptr;
  std::string_view operator[](std::int32_t i) const { return T[static_cast<std::size_t>(i)]; }
  // Token i as a real: the value read ahead when there is one, else read now (and may throw).
  double Real(std::int32_t i) const {
    if ((RealMask >> i & 1) == 0)
      return MyFunc::StrToFloatSafe(T[static_cast<std::size_t>(i)]);
    return Reals[i];
  }
  // Token i (from 1) as an integer, the value read ahead when there is one.
  std::int32_t Int(std::int32_t i) const {
    if ((IntMask >> i & 1) == 0)
      return MyFunc::StrToIntSafe(T[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(Reals[i]);
  }
  // Token 0 as head reads it: the value read ahead (IntMask bit 0) when there is one, which the
  // reader reads with the same head.
  std::int32_t Head(THead head) const {
    if ((IntMask & 1) == 0)
      return head(T[0]);
    return static_cast<std::int32_t>(Reals[0]);
  }
};

// What ParseLine keeps from line to line: token bytes when some of a line's bytes are dropped,
// and the last line's tokens, of which each line clears only those that were set.
struct TLineScratch {
  std::string Bytes;
  TTokens Tokens;
};

} // namespace JwwGaibu
