#include "MyFunc.h"

#include <algorithm>
#include <array>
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

const char* SkipDigits(const char* p, const char* end) noexcept {
  while (p != end && IsDigit(*p))
    ++p;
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

// v finite and positive, rounded to at most 15 significant digits.
Decimal RoundReal(double v) noexcept {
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
  const char* intBegin = p;
  const char* intEnd = p = SkipDigits(p, end);
  const char* fracBegin = p;
  const char* fracEnd = p;
  if (p != end && *p == '.') {
    fracBegin = p + 1;
    fracEnd = p = SkipDigits(fracBegin, end);
  }
  if (intBegin == intEnd && fracBegin == fracEnd)
    return 0;
  const char* expBegin = p;
  if (p != end && (*p == 'e' || *p == 'E')) {
    expBegin = ++p;
    if (p != end && (*p == '-' || *p == '+'))
      ++p;
    const char* digits = p;
    p = SkipDigits(p, end);
    if (p == digits)
      return 0;
  }
  if (p != end)
    return 0;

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
