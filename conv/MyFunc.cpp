#include "MyFunc.h"

#include "ByteRules.h"
#include "ExtendedPrecision.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <system_error>

namespace MyFunc {

namespace {

constexpr bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

constexpr bool IsHexDigit(char c) noexcept {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

const char* SkipBlanks(const char* p, const char* end) noexcept {
  while (p != end && *p == ' ')
    ++p;
  return p;
}

// Powers of ten that are doubles exactly; one multiplication or division by them rounds once.
constexpr std::array<double, 23> kExactPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Every integer up to this is a double exactly.
constexpr std::uint64_t kExactIntMax = std::uint64_t{1} << 53;
// Exponents are read up to this magnitude; beyond, only the exact path decides.
constexpr std::int64_t kScaleCap = 1'000'000'000;
// Digits that fit a 64-bit integer whatever they are.
constexpr std::ptrdiff_t kIntDigits = 19;

// Adds a digit to the integer of the digits; it wraps only beyond kIntDigits, unused then.
const char* TakeDigits(const char* p, const char* end, std::uint64_t& digits) noexcept {
  for (; p != end && IsDigit(*p); ++p)
    digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  return p;
}

constexpr std::array<std::uint64_t, 18> kPow10Int = [] {
  std::array<std::uint64_t, 18> t{};
  std::uint64_t p = 1;
  for (std::uint64_t& x : t) {
    x = p;
    p *= 10;
  }
  return t;
}();

// The bytes from p to end, at most 8, as a word whose lowest byte is *p and whose bytes past end
// are zero; at least 8 bytes of the text end at end.
std::uint64_t WordAt(const char* p, const char* end) noexcept {
  std::uint64_t w = 0;
  if (end - p >= 8) {
    std::memcpy(&w, p, 8);
    return w;
  }
  if (p == end)
    return 0;
  // The last 8 bytes of the text, those before p shifted out.
  std::memcpy(&w, end - 8, 8);
  return w >> (8 * (8 - (end - p)));
}

// The digits at the front of word w, their value and count, with no branch per digit.
std::uint64_t LeadingDigits(std::uint64_t w, int& count) noexcept {
  std::uint64_t v = w - kEveryByte * '0';
  // A byte below '0' or above '9' sets its high bit in one of the two; the lowest one is exact.
  const std::uint64_t marks = ((w + kEveryByte * (0x80 - '9' - 1)) | v) & kHighBits;
  count = std::countr_zero(marks) / 8;
  if (count == 0)
    return 0;
  // The digits moved to the top, zeros before them; then pairs, fours and all eight combined.
  v <<= 64 - 8 * count;
  v = (v * 10 + (v >> 8)) & 0x00FF'00FF'00FF'00FF;
  v = (v * 100 + (v >> 16)) & 0x0000'FFFF'0000'FFFF;
  return (v * 10000 + (v >> 32)) & 0xFFFF'FFFF;
}

// Powers of ten that the 64-bit mantissa of an x87 extended double holds exactly.
constexpr int kExtendedPow10Max = 27;
constexpr std::array<long double, kExtendedPow10Max + 1> kExtendedPow10 = [] {
  std::array<long double, kExtendedPow10Max + 1> t{};
  long double p = 1;
  for (long double& x : t) {
    x = p;
    p *= 10;
  }
  return t;
}();

// True when long double arithmetic rounds to a 64-bit mantissa on this thread just now: the type
// is the x87 format and the precision control (set per thread) is extended.
bool RoundsToSixtyFourBits() noexcept {
  if constexpr (std::numeric_limits<long double>::digits != 64 ||
                std::endian::native != std::endian::little) {
    return false;
  } else {
    volatile long double one = 1;
    return one + 0x1p-63L != one;
  }
}

// digits * 10^scale for up to 19 digits: one extended operation rounds the exact value to 64
// bits, and rounding that on to 53 bits is the correct rounding unless it fell on a midpoint of
// two doubles (its low 11 bits 10000000000); false then, and where the type cannot do it.
bool ScaleExtended(std::uint64_t digits, std::int64_t scale, double& value) noexcept {
  if (scale < -kExtendedPow10Max || scale > kExtendedPow10Max || !RoundsToSixtyFourBits())
    return false;
  const auto m = static_cast<long double>(digits);
  const long double p = kExtendedPow10[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
  const long double q = scale < 0 ? m / p : m * p;
  std::uint64_t mantissa = 0;
  std::memcpy(&mantissa, &q, sizeof mantissa);
  if ((mantissa & 0x7FF) == 0x400)
    return false;
  value = static_cast<double>(q);
  return true;
}

// ReadShortDecimal for a text of 1 to 7 bytes, taken into a word byte by byte: no copy through
// memory and no branch on the length.
bool ReadShortWord(std::string_view text, double& value) noexcept {
  const auto n = static_cast<std::ptrdiff_t>(text.size());
  std::uint64_t w = 0;
  for (std::ptrdiff_t i = 0; i < 7; ++i) {
    const auto byte =
        static_cast<unsigned char>(text[static_cast<std::size_t>(std::min(i, n - 1))]);
    w |= std::uint64_t{i < n ? byte : 0u} << (8 * i);
  }
  const bool negative = (w & 0xFF) == '-';
  const bool sign = negative || (w & 0xFF) == '+';
  w >>= 8 * sign;
  int intCount = 0;
  const std::uint64_t whole = LeadingDigits(w, intCount);
  const std::uint64_t rest = w >> (8 * intCount);
  const bool point = (rest & 0xFF) == '.';
  int fracCount = 0;
  const std::uint64_t fraction = LeadingDigits(rest >> (8 * point), fracCount);
  if (sign + intCount + point + fracCount != n || intCount + fracCount == 0)
    return false;
  const auto scale = static_cast<std::size_t>(fracCount);
  value = static_cast<double>(whole * kPow10Int[scale] + fraction) / kExactPow10[scale];
  value = negative ? -value : value;
  return true;
}

// The value of a text of a sign, up to 8 digits, a point and up to 16 digits (19 digits in all
// at most); false for any other text and for a midpoint, which the general reading takes.
bool ReadShortDecimal(std::string_view text, double& value) noexcept {
  if (std::endian::native != std::endian::little || text.empty() || text.size() > 26)
    return false;
  if (text.size() < 8)
    return ReadShortWord(text, value);
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  int intCount = 0;
  int fracCount = 0;
  std::uint64_t digits = LeadingDigits(WordAt(p, end), intCount);
  p += intCount;
  if (p != end && *p == '.') {
    ++p;
    const std::uint64_t fraction = LeadingDigits(WordAt(p, end), fracCount);
    digits = digits * kPow10Int[static_cast<std::size_t>(fracCount)] + fraction;
    p += fracCount;
    // A second word of fraction digits, taken only while all the digits fit 64 bits.
    if (fracCount == 8 && p != end) {
      int moreCount = 0;
      const std::uint64_t more = LeadingDigits(WordAt(p, end), moreCount);
      if (intCount + fracCount + moreCount > kIntDigits)
        return false;
      digits = digits * kPow10Int[static_cast<std::size_t>(moreCount)] + more;
      fracCount += moreCount;
      p += moreCount;
    }
  }
  if (p != end || intCount + fracCount == 0)
    return false;
  if (digits > kExactIntMax) {
    if (!ScaleExtended(digits, -fracCount, value))
      return false;
  } else {
    const auto m = static_cast<double>(digits);
    value = fracCount == 0 ? m : m / kExactPow10[static_cast<std::size_t>(fracCount)];
  }
  if (negative)
    value = -value;
  return true;
}

// Beyond these decimal exponents of the leading digit a value is out of the double range for sure.
constexpr std::int64_t kSurelyOverflow = 309;
constexpr std::int64_t kSurelyUnderflow = -325;
// Saturation bound for exponents: far outside the double range, far from int64 overflow.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 60;

// Decimal exponent of the first nonzero digit of a validated real, saturated; false when all
// digits are zero.
bool LeadingExponent(const char* intBegin, const char* intEnd, const char* fracBegin,
                     const char* fracEnd, const char* expBegin, const char* expEnd,
                     std::int64_t& result) noexcept {
  std::int64_t exponent = 0;
  if (expBegin != expEnd) {
    const bool negative = *expBegin == '-';
    const char* digits = (*expBegin == '-' || *expBegin == '+') ? expBegin + 1 : expBegin;
    const auto [ptr, ec] = std::from_chars(digits, expEnd, exponent);
    if (ec != std::errc{} || exponent > kExponentCap)
      exponent = kExponentCap;
    if (negative)
      exponent = -exponent;
  }
  const auto nonZero = [](char c) { return c != '0'; };
  if (const char* lead = std::find_if(intBegin, intEnd, nonZero); lead != intEnd) {
    result = exponent + (intEnd - lead - 1);
    return true;
  }
  if (const char* lead = std::find_if(fracBegin, fracEnd, nonZero); lead != fracEnd) {
    result = exponent - (lead - fracBegin + 1);
    return true;
  }
  return false;
}

// Significant digits d1..dk and the exponent E of the value 0.d1..dk * 10^E.
struct Decimal {
  std::array<char, 24> digits;
  int count;
  int exponent;
};

// Scientific to_chars text ("d[.ddd]e±x") into digits and E.
void SplitScientific(const char* text, const char* end, Decimal& d) noexcept {
  const char* e = std::find(text, end, 'e');
  d.count = 0;
  for (const char* p = text; p != e; ++p)
    if (*p != '.')
      d.digits[static_cast<std::size_t>(d.count++)] = *p;
  const char* exp = e + 1;
  if (*exp == '+')
    ++exp;
  int sciExponent = 0;
  std::from_chars(exp, end, sciExponent);
  d.exponent = sciExponent + 1;
}

constexpr int kRealDigits = 15;

// A 128-bit value in two words, without a compiler's own 128-bit type (32-bit targets have none).
struct TWide {
  std::uint64_t Low, High;
};

// w shifted right by 0 to 15 bytes, without a branch: the text's layout varies from number to
// number.
constexpr TWide ShiftRightBytes(TWide w, int bytes) noexcept {
  const bool far = bytes >= 8;
  const std::uint64_t low = far ? w.High : w.Low;
  const std::uint64_t high = far ? 0 : w.High;
  const int bits = 8 * (bytes & 7);
  // (high << 1) << (63 - bits) is high << (64 - bits) with no shift by 64 when bits is 0.
  return {(low >> bits) | ((high << 1) << (63 - bits)), high >> bits};
}

// The range RoundExact covers: decimal exponents of the leading digit from -3 to 14.
constexpr int kExactLowDecade = -3;
constexpr double kExactLow = 1e-3;
constexpr double kExactHigh = 1e15;
constexpr std::array<double, 19> kDecades = {1e-3, 1e-2, 1e-1, 1e0,  1e1, 1e2, 1e3,
                                             1e4,  1e5,  1e6,  1e7,  1e8, 1e9, 1e10,
                                             1e11, 1e12, 1e13, 1e14, 1e15};

// ceil(999 * 2^s / 2000) for each s: a fraction f * 2^-s of the 15th digit's unit makes the
// 18-digit rounding (halves to even) end in 500 or more exactly when f reaches it.
constexpr std::array<std::uint64_t, 64> kRoundUpAt = [] {
  std::array<std::uint64_t, 64> t{};
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 999;
  for (std::uint64_t& x : t) {
    x = quotient + static_cast<std::uint64_t>(remainder != 0);
    quotient = 2 * quotient + 2 * remainder / 2000;
    remainder = 2 * remainder % 2000;
  }
  return t;
}();

// The 15 digits m of a value (10^14 <= m < 10^15) and E with the value ~ 0.m * 10^E; returned in
// registers, not through memory, since the text's layout waits for both.
struct TRounded {
  std::uint64_t Digits;
  int Exponent;
};

// The 15 digits of v in [kExactLow, kExactHigh). v = M * 2^-s exactly, so x = v * 10^(15 - E) is
// M * 10^(15 - E) * 2^-s; m is floor(x), plus one when the rest reaches kRoundUpAt[s] * 2^-s.
TRounded RoundExact(double v) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & (kExactIntMax / 2 - 1)) | kExactIntMax / 2;
  const int shift = 1075 - biased; // from 3 to 62 in this range
  // floor(log10 v): from the binary exponent (1233 / 4096 just below log10 2), then one step.
  const int low = ((biased - 1023) * 1233) >> 12;
  const bool up = v >= kDecades[static_cast<std::size_t>(low + 1 - kExactLowDecade)];
  const int exponent = low + 1 + up;
  // The scales of both decades are at hand before the comparison: the products need not wait.
  const auto scale = static_cast<std::size_t>(14 - low);
  const auto upScale = scale - (scale != 0);
  const double product = up ? v * kExactPow10[upScale] : v * kExactPow10[scale];
  const std::uint64_t exact = up ? mantissa * kPow10Int[upScale] : mantissa * kPow10Int[scale];
  // The product in doubles is x rounded to nearest, and x < 2^50: its whole part is floor(x), or
  // floor(x) + 1 when x lies within 1/16 below an integer. The exact rest x - whole in units of
  // 2^-s then lies in [-2^s, 2^s), and the low 64 bits of the exact difference hold it.
  auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(product));
  auto rest = exact - (whole << shift);
  const std::uint64_t over = 0 - (rest >> 63);
  whole += over;
  rest += over & (std::uint64_t{1} << shift);
  const std::uint64_t m = whole + (rest >= kRoundUpAt[static_cast<std::size_t>(shift)]);
  if (m == kPow10Int[15])
    return {kPow10Int[14], exponent + 1};
  return {m, exponent};
}

// The 15 digits of v finite, positive and outside RoundExact's range; kept out of line, away from
// the common numbers.
[[gnu::noinline]] TRounded RoundFar(double v) noexcept {
  Decimal d{};
  std::array<char, 40> buf{};
  const char* end =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific).ptr;
  SplitScientific(buf.data(), end, d);
  // Short round-trip digits of a normal double are its 15-digit rounding; subnormals are coarser.
  if (d.count > kRealDigits || v < std::numeric_limits<double>::min()) {
    end = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, 17)
              .ptr;
    SplitScientific(buf.data(), end, d);
    d.count = kRealDigits;
    if (d.digits[kRealDigits] >= '5') {
      int i = kRealDigits - 1;
      while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
        d.digits[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0) {
        ++d.digits[static_cast<std::size_t>(i)];
      } else {
        d.digits[0] = '1';
        d.count = 1;
        ++d.exponent;
      }
    }
  }
  std::uint64_t m = 0;
  for (int i = 0; i < kRealDigits; ++i)
    m = m * 10 +
        static_cast<std::uint64_t>(i < d.count ? d.digits[static_cast<std::size_t>(i)] - '0' : 0);
  return {m, d.exponent};
}

// The 8 decimal digits of n < 10^8, leading zeros included, as the bytes of a word whose lowest
// byte is the first digit: four-digit halves in 32-bit lanes, then pairs in 16-bit lanes, then
// digits in bytes, each split by a multiplication that is exact for the lane's range.
std::uint64_t DigitWord(std::uint32_t n) noexcept {
  std::uint64_t x = (n / 10000) | (std::uint64_t{n % 10000} << 32);
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000'007F'0000'007F;
  x = hundreds | ((x - hundreds * 100) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F'000F'000F'000F;
  x = tens | ((x - tens * 10) << 8);
  return x + 0x3030'3030'3030'3030;
}

// The text of 15 digits, lowest byte first, and how many remain without the trailing zeros.
struct TDigits {
  TWide Text;
  int Count;
};

// m with 10^14 <= m < 10^15; the byte after the digits is 0.
TDigits DigitsOf(std::uint64_t m) noexcept {
  constexpr std::uint64_t kLow8 = 100'000'000;
  constexpr std::uint64_t kZeros = 0x3030'3030'3030'3030;
  // m / 10^8 has 7 digits: its word's leading '0' is shifted out.
  const std::uint64_t high = DigitWord(static_cast<std::uint32_t>(m / kLow8));
  const std::uint64_t low = DigitWord(static_cast<std::uint32_t>(m % kLow8));
  const std::uint64_t first = (high >> 8) | (low << 56);
  const std::uint64_t second = low >> 8;
  // The last digit other than '0' is the highest byte left nonzero once '0' is taken away.
  const std::uint64_t firstLeft = first ^ kZeros;
  const std::uint64_t secondLeft = (second ^ kZeros) & 0x00FF'FFFF'FFFF'FFFF;
  // Worked out without a branch, since the count varies from number to number: the first digit
  // is never '0', and a byte of ones below the second word stands for none of its digits.
  const auto firstBytes = static_cast<int>(std::bit_width(firstLeft | 1) + 7) / 8;
  const auto secondBytes = static_cast<int>(std::bit_width((secondLeft << 8) | 0xFF) - 1) / 8;
  const int count = std::max(firstBytes, secondBytes + 8 * (secondBytes != 0));
  return {{first, second}, count};
}

// The 16 bytes of text at out, lowest first.
void PutText(char* out, TWide text) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &text.Low, 8);
    std::memcpy(out + 8, &text.High, 8);
  } else {
    for (int i = 0; i < 16; ++i)
      out[i] = static_cast<char>(ShiftRightBytes(text, i).Low);
  }
}

// Calls keep(first, length) for each character CleanText keeps, until keep returns false.
template <class Keep> void ForEachKept(std::string_view text, Keep keep) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::uint8_t cls = kByteClass[b];
    if (cls & kLeadByte) {
      if (i + 1 == n) {
        // A lead byte cut off at the end of the text still counts as visible.
        keep(i, std::size_t{1});
        return;
      }
      if (!(b == 0x81 && text[i + 1] == 0x40) && !keep(i, std::size_t{2}))
        return;
      i += 2;
    } else if (cls & kUnseenByte) {
      ++i;
    } else {
      if (!keep(i, std::size_t{1}))
        return;
      ++i;
    }
  }
}

} // namespace

EFloatOverflow::EFloatOverflow() : std::overflow_error(std::string(kFloatOverflowMessage)) {}

std::int32_t StrToIntSafe(std::string_view text) noexcept {
  const char* p = SkipBlanks(text.data(), text.data() + text.size());
  const char* end = text.data() + text.size();
  const char* sign = p;
  if (p != end && (*p == '-' || *p == '+'))
    ++p;
  const char* body = p;
  if (p != end && *p == '$')
    ++p;
  else if (p != end && (*p == 'x' || *p == 'X'))
    ++p;
  else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    p += 2;
  if (p != body) {
    if (p == end || !IsHexDigit(*p))
      return 0;
    std::uint32_t pattern = 0;
    const auto [ptr, ec] = std::from_chars(p, end, pattern, 16);
    if (ec != std::errc{} || ptr != end)
      return 0;
    return static_cast<std::int32_t>(pattern);
  }
  if (p == end || !IsDigit(*p))
    return 0;
  // from_chars takes a "-" but not a "+".
  const char* first = *sign == '-' ? sign : p;
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(first, end, value);
  if (ec != std::errc{} || ptr != end)
    return 0;
  return value;
}

namespace {

// Any text StrToFloatSafe takes, by the general rules; kept out of line, away from the common
// numbers.
[[gnu::noinline]] double ReadAnyReal(std::string_view text) {
  const char* end = text.data() + text.size();
  const char* p = SkipBlanks(text.data(), end);
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+'))
    ++p;
  const char* number = p;
  std::uint64_t digits = 0; // all mantissa digits as an integer, exact up to kIntDigits of them
  const char* intBegin = p;
  const char* intEnd = p = TakeDigits(p, end, digits);
  const char* fracBegin = p;
  const char* fracEnd = p;
  if (p != end && *p == '.') {
    fracBegin = p + 1;
    fracEnd = p = TakeDigits(fracBegin, end, digits);
  }
  if (intBegin == intEnd && fracBegin == fracEnd)
    return 0;
  const char* expBegin = p;
  std::int64_t exponent = 0; // saturated at kScaleCap, where the exact path takes over
  if (p != end && (*p == 'e' || *p == 'E')) {
    expBegin = ++p;
    const bool expNegative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
      ++p;
    const char* expDigits = p;
    for (; p != end && IsDigit(*p); ++p)
      exponent = std::min(exponent * 10 + (*p - '0'), kScaleCap);
    if (p == expDigits)
      return 0;
    if (expNegative)
      exponent = -exponent;
  }
  if (p != end)
    return 0;

  // Both the digits and the power of ten are exact doubles: one operation rounds correctly.
  const std::int64_t scale = exponent - (fracEnd - fracBegin);
  constexpr auto kMaxScale = static_cast<std::int64_t>(kExactPow10.size()) - 1;
  const std::ptrdiff_t digitCount = (intEnd - intBegin) + (fracEnd - fracBegin);
  if (digitCount <= kIntDigits && digits <= kExactIntMax && exponent > -kScaleCap &&
      exponent < kScaleCap && scale >= -kMaxScale && scale <= kMaxScale) {
    const auto m = static_cast<double>(digits);
    const double value = scale >= 0 ? m * kExactPow10[static_cast<std::size_t>(scale)]
                                    : m / kExactPow10[static_cast<std::size_t>(-scale)];
    return negative ? -value : value;
  }
  if (double value = 0; digitCount <= kIntDigits && digits != 0 && exponent > -kScaleCap &&
                        exponent < kScaleCap && ScaleExtended(digits, scale, value))
    return negative ? -value : value;

  const double zero = negative ? -0.0 : 0.0;
  std::int64_t leading = 0;
  if (!LeadingExponent(intBegin, intEnd, fracBegin, fracEnd, expBegin, end, leading))
    return zero;
  if (leading >= kSurelyOverflow)
    throw EFloatOverflow();
  if (leading <= kSurelyUnderflow)
    return zero;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(number, end, value);
  // libstdc++ reports underflow and overflow alike as result_out_of_range.
  if (ec == std::errc::result_out_of_range) {
    if (leading >= 0)
      throw EFloatOverflow();
    return zero;
  }
  if (ec != std::errc{} || ptr != end)
    return 0;
  return negative ? -value : value;
}

} // namespace

double StrToFloatSafe(std::string_view text) {
  if (double value = 0; ReadShortDecimal(text, value))
    return value;
  return ReadAnyReal(text);
}

std::string FormatInt(std::int32_t n) {
  std::array<char, 11> buf{};
  return std::string(buf.data(), FormatIntTo(buf.data(), n));
}

char* FormatIntTo(char* out, std::int32_t n) noexcept {
  return std::to_chars(out, out + 11, n).ptr;
}

std::string FormatHex(std::int32_t n, std::int32_t minDigits) {
  std::array<char, 8> buf{};
  char* end =
      std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<std::uint32_t>(n), 16).ptr;
  for (char* p = buf.data(); p != end; ++p)
    if (*p >= 'a')
      *p = static_cast<char>(*p - 'a' + 'A');
  const auto length = static_cast<std::int32_t>(end - buf.data());
  std::string result(static_cast<std::size_t>(std::max(minDigits - length, 0)), '0');
  result.append(buf.data(), end);
  return result;
}

char* FormatRealTo(char* out, double v) noexcept {
  // Positive doubles order as their bit patterns: one comparison picks the common numbers.
  constexpr auto kInfinity = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity());
  constexpr auto kLow = std::bit_cast<std::uint64_t>(kExactLow);
  constexpr auto kHigh = std::bit_cast<std::uint64_t>(kExactHigh);
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  // Non-finite values have no number text; "0" keeps the written file readable.
  if (magnitude == 0 || magnitude >= kInfinity) {
    *out = '0';
    return out + 1;
  }
  // The sign is stored always and kept for a negative v: a branch on it would be a coin toss.
  *out = '-';
  out += bits >> 63;
  v = std::bit_cast<double>(magnitude);
  const TRounded r = magnitude - kLow < kHigh - kLow ? RoundExact(v) : RoundFar(v);
  const int e = r.Exponent;
  const TDigits d = DigitsOf(r.Digits);
  // Whole 16-byte stores: what lands past the end is within the room and overwritten later.
  if (e >= 1 && e <= 14) {
    // The whole part is the first e digits, zeros included when the digits run out; the point
    // and the rest are written in any case and kept when digits remain.
    PutText(out, d.Text);
    out[e] = '.';
    PutText(out + e + 1, ShiftRightBytes(d.Text, e));
    return out + std::max(e, d.Count + (d.Count > e));
  }
  if (e >= -3 && e <= 0) {
    std::memcpy(out, "0.000", 5);
    out += 2 - e;
    PutText(out, d.Text);
    return out + d.Count;
  }
  if (e == 15) {
    PutText(out, d.Text);
    return out + e;
  }
  *out++ = static_cast<char>(d.Text.Low);
  if (d.Count > 1) {
    *out++ = '.';
    PutText(out, ShiftRightBytes(d.Text, 1));
    out += d.Count - 1;
  }
  *out++ = 'E';
  return std::to_chars(out, out + 5, e - 1).ptr;
}

std::string FormatReal(double v) {
  std::array<char, kRealTextMax> buf{};
  return std::string(buf.data(), FormatRealTo(buf.data(), v));
}

std::string CleanText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  ForEachKept(text, [&](std::size_t at, std::size_t length) {
    result.append(text, at, length);
    return true;
  });
  return result;
}

bool IsBlankText(std::string_view text) noexcept {
  bool blank = true;
  ForEachKept(text, [&](std::size_t, std::size_t) {
    blank = false;
    return false;
  });
  return blank;
}

double Distance(double x1, double y1, double x2, double y2) {
  return Extended(
      [](double ax, double ay, double bx, double by) {
        const long double dx = static_cast<long double>(bx) - static_cast<long double>(ax);
        const long double dy = static_cast<long double>(by) - static_cast<long double>(ay);
        return static_cast<double>(std::sqrt(dx * dx + dy * dy));
      },
      x1, y1, x2, y2);
}

} // namespace MyFunc
