// Building one output line in place, and the writer's tolerance tests; private to the writer.
#pragma once

#include "ExtendedPrecision.h"
#include "MyFunc.h"
#include "OutputBuffer.h"
#include "Writer.h"
#include "write/Emitter.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace JwwGaibu {

// One line built in a stack buffer: glued pieces, or fields each after one blank.
class TEmitLine {
public:
  explicit TEmitLine(std::string_view word = {}) { Raw(word); }
  TEmitLine(const TEmitLine&) = delete;
  TEmitLine& operator=(const TEmitLine&) = delete;

  // Appends bytes as they are; what does not fit is dropped (OutLine cuts far below the room).
  TEmitLine& Raw(std::string_view bytes) {
    const std::size_t n = bytes.size() < Room() ? bytes.size() : Room();
    for (std::size_t k = 0; k < n; ++k)
      *End_++ = bytes[k];
    return *this;
  }
  // Appends an integer glued to what stands before it ("lc" then 5 gives "lc5").
  TEmitLine& RawInt(std::int32_t n) {
    End_ = MyFunc::FormatIntTo(End_, n);
    return *this;
  }
  // Appends an integer field.
  TEmitLine& Int(std::int32_t n) { return Blank().RawInt(n); }
  // Appends a real field.
  TEmitLine& Real(double v) {
    Blank();
    End_ = MyFunc::FormatRealTo(End_, v);
    return *this;
  }
  // Ends a command line that carries a text: the next buffered line is joined onto it.
  TEmitLine& OpenQuote() { return Raw(" \""); }

  std::string_view View() const { return {Buf_, static_cast<std::size_t>(End_ - Buf_)}; }
  void Out(TEmitter& e) const { e.Line(View()); }

private:
  // Ample for the longest line built: a word and nine numbers, or a word and a 255-byte name.
  static constexpr std::size_t kCapacity = 512;
  // Real and RawInt write without a room check, so the widest numeric line must fit outright.
  static_assert(kCapacity >= 4 + 9 * (1 + MyFunc::kRealTextMax));

  std::size_t Room() const { return kCapacity - static_cast<std::size_t>(End_ - Buf_); }
  TEmitLine& Blank() {
    if (End_ != Buf_)
      *End_++ = ' ';
    return *this;
  }

  char Buf_[kCapacity];
  char* End_ = Buf_;
};

// |v| <= tolerance.
inline bool IsNearZero(double v) {
  return std::fabs(static_cast<long double>(v)) <= kEmitTolerance;
}

// A radius (or any value that must be positive) at or below the tolerance, negatives included.
inline bool IsNotPositive(double v) {
  return static_cast<long double>(v) <= kEmitTolerance;
}

// Both coordinates differ by strictly less than the tolerance.
inline bool Coincide(double x1, double y1, double x2, double y2) {
  return MyFunc::Extended(
      [](double ax, double ay, double bx, double by) {
        return std::fabs(static_cast<long double>(bx) - static_cast<long double>(ax)) <
                   kEmitTolerance &&
               std::fabs(static_cast<long double>(by) - static_cast<long double>(ay)) <
                   kEmitTolerance;
      },
      x1, y1, x2, y2);
}

} // namespace JwwGaibu
