#include "MyFunc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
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

void DropTrailingZeros(Decimal& d) noexcept {
  while (d.count > 1 && d.digits[static_cast<std::size_t>(d.count - 1)] == '0')
    --d.count;
}

constexpr int kRealDigits = 15;

__extension__ using TUint128 = unsigned __int128;

constexpr std::array<std::uint64_t, 18> kPow10Int = [] {
  std::array<std::uint64_t, 18> t{};
  std::uint64_t p = 1;
  for (std::uint64_t& x : t) {
    x = p;
    p *= 10;
  }
  return t;
}();

// The range RoundExact covers: decimal exponents of the leading digit from -3 to 14.
constexpr int kExactLowDecade = -3;
constexpr double kExactLow = 1e-3;
constexpr double kExactHigh = 1e15;
constexpr std::array<double, 19> kDecades = {1e-3, 1e-2, 1e-1, 1e0,  1e1, 1e2, 1e3,
                                             1e4,  1e5,  1e6,  1e7,  1e8, 1e9, 1e10,
                                             1e11, 1e12, 1e13, 1e14, 1e15};

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (std::size_t i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The count lowest decimal digits of n, leading zeros included, written backwards from end.
void PutDigits(char* end, std::uint32_t n, int count) noexcept {
  for (; count >= 2; count -= 2) {
    const std::size_t pair = n % 100 * 2;
    n /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (count > 0)
    *--end = static_cast<char>('0' + n % 10);
}

// v in [kExactLow, kExactHigh): v = M * 2^-s exactly, so v * 10^(17 - p) is an exact 128-bit
// fraction; it is rounded to 18 digits (halves to even), then to 15 (a 16th digit of 5 up).
Decimal RoundExact(double v) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & (kExactIntMax / 2 - 1)) | kExactIntMax / 2;
  const int shift = 1075 - biased; // from 3 to 62 in this range
  // floor(log10 v): from the binary exponent (1233 / 4096 just below log10 2), then one step.
  int decade = ((biased - 1023) * 1233) >> 12;
  if (v >= kDecades[static_cast<std::size_t>(decade + 1 - kExactLowDecade)])
    ++decade;
  const TUint128 scaled =
      TUint128{mantissa} * kPow10Int[static_cast<std::size_t>(14 - decade)] * 1000;
  auto r18 = static_cast<std::uint64_t>(scaled >> shift);
  const TUint128 rest = scaled - (TUint128{r18} << shift);
  const TUint128 half = TUint128{1} << (shift - 1);
  if (rest > half || (rest == half && (r18 & 1) != 0))
    ++r18;
  std::uint64_t m = r18 / 1000;
  if (r18 % 1000 >= 500)
    ++m;
  Decimal d{};
  d.exponent = decade + 1;
  if (m == kPow10Int[15]) {
    m = kPow10Int[14];
    ++d.exponent;
  }
  // 15 digits as 7 and 8, each small enough for 32-bit arithmetic.
  constexpr std::uint64_t kLow8 = 100'000'000;
  PutDigits(d.digits.data() + 7, static_cast<std::uint32_t>(m / kLow8), 7);
  PutDigits(d.digits.data() + kRealDigits, static_cast<std::uint32_t>(m % kLow8), 8);
  d.count = kRealDigits;
  DropTrailingZeros(d);
  return d;
}

// v finite and positive, rounded to at most 15 significant digits.
Decimal RoundReal(double v) noexcept {
  if (v >= kExactLow && v < kExactHigh)
    return RoundExact(v);
  Decimal d{};
  std::array<char, 40> buf{};
  const char* end =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific).ptr;
  SplitScientific(buf.data(), end, d);
  // Short round-trip digits of a normal double are its 15-digit rounding; subnormals are coarser.
  if (d.count <= kRealDigits && v >= std::numeric_limits<double>::min()) {
    DropTrailingZeros(d);
    return d;
  }
  end =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, 17).ptr;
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
  DropTrailingZeros(d);
  return d;
}

char* Fill(char* out, int count, char c) noexcept {
  for (; count > 0; --count)
    *out++ = c;
  return out;
}

char* CopyDigits(char* out, const Decimal& d, int from, int to) noexcept {
  for (int i = from; i < to; ++i)
    *out++ = d.digits[static_cast<std::size_t>(i)];
  return out;
}

// Byte classes of Shift_JIS text as the cleaning sees it.
enum ByteClass : unsigned char { kKept, kDropped, kLead };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> table{};
  for (std::size_t b = 0; b < table.size(); ++b) {
    if (b <= 0x20)
      table[b] = kDropped;
    else if ((b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFD))
      table[b] = kLead;
    else
      table[b] = kKept;
  }
  return table;
}();

// Calls keep(first, length) for each character CleanText keeps, until keep returns false.
template <class Keep> void ForEachKept(std::string_view text, Keep keep) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    switch (kByteClasses[b]) {
    case kDropped:
      ++i;
      break;
    case kKept:
      if (!keep(i, std::size_t{1}))
        return;
      ++i;
      break;
    case kLead:
      if (i + 1 == n) {
        // A lead byte cut off at the end of the text still counts as visible.
        keep(i, std::size_t{1});
        return;
      }
      if (!(b == 0x81 && text[i + 1] == 0x40) && !keep(i, std::size_t{2}))
        return;
      i += 2;
      break;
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

double StrToFloatSafe(std::string_view text) {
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
  // Non-finite values have no number text; "0" keeps the written file readable.
  if (v == 0 || !std::isfinite(v)) {
    *out++ = '0';
    return out;
  }
  if (v < 0) {
    *out++ = '-';
    v = -v;
  }
  const Decimal d = RoundReal(v);
  const int e = d.exponent;
  if (e >= -3 && e <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = Fill(out, -e, '0');
    return CopyDigits(out, d, 0, d.count);
  }
  if (e >= 1 && e <= 15) {
    const int whole = std::min(e, d.count);
    out = CopyDigits(out, d, 0, whole);
    out = Fill(out, e - whole, '0');
    if (d.count > e) {
      *out++ = '.';
      out = CopyDigits(out, d, e, d.count);
    }
    return out;
  }
  *out++ = d.digits[0];
  if (d.count > 1) {
    *out++ = '.';
    out = CopyDigits(out, d, 1, d.count);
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
  const long double dx = static_cast<long double>(x2) - static_cast<long double>(x1);
  const long double dy = static_cast<long double>(y2) - static_cast<long double>(y1);
  return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

} // namespace MyFunc
