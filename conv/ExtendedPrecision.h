// The x87 unit at extended precision for the results the file fixes in it, whatever precision
// the calling thread set (Mono and many Windows hosts set double precision).
#pragma once

#include <cstdint>

namespace MyFunc {

// While it lives, the x87 unit rounds to a 64-bit mantissa and to nearest; the thread's own
// control word comes back at its end. Nothing where there is no x87 unit.
class TExtendedPrecision {
public:
  TExtendedPrecision() noexcept {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ __volatile__("fnstcw %0" : "=m"(Saved_));
    const auto word = static_cast<std::uint16_t>((Saved_ & ~0x0F00u) | 0x0300u);
    Changed_ = word != Saved_;
    if (Changed_)
      __asm__ __volatile__("fldcw %0" : : "m"(word));
#endif
  }
  ~TExtendedPrecision() {
#if defined(__i386__) || defined(__x86_64__)
    if (Changed_)
      __asm__ __volatile__("fldcw %0" : : "m"(Saved_));
#endif
  }
  TExtendedPrecision(const TExtendedPrecision&) = delete;
  TExtendedPrecision& operator=(const TExtendedPrecision&) = delete;

private:
  std::uint16_t Saved_ = 0;
  bool Changed_ = false;
};

// Keeps the compiler from moving arithmetic on v across it: v goes through memory here.
template <class T> inline void Pin(T& v) noexcept {
#if defined(__i386__) || defined(__x86_64__)
  __asm__ __volatile__("" : "+m"(v));
#else
  (void)v;
#endif
}

// f(args...) computed at extended precision: the arguments and the result pass through memory
// inside the guard, so that the arithmetic stays between the setting and the restoring.
template <class F, class... TArgs> auto Extended(F f, TArgs... args) noexcept {
  const TExtendedPrecision guard;
  (Pin(args), ...);
  auto result = f(args...);
  Pin(result);
  return result;
}

} // namespace MyFunc
