/*
 * Checks the MyFunc number conversions against results got another way: std::from_chars,
 * std::to_chars and ReferenceRounding. Arbitrary text enters through CheckAnyText, which hands a
 * real that reads without overflow on to CheckReal, so one input exercises reading, formatting and
 * reading back. Whole numbers go through CheckInt. A mismatch ends the process in Check with the
 * offending text, and nothing is kept between calls.
 */
#include "NumberChecks.h"

#include "FuzzSupport.h"
#include "MyFunc.h"
#include "ReferenceRounding.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace PimoroFuzz {

namespace {

// Counts from the first to the last nonzero digit, so zeros at either end are left out and inner
// ones count: "-0.00120" gives 2, "1.05E10" gives 3, and a zero gives 0.
std::size_t SignificantDigits(std::string_view t) {
  if (!t.empty() && t.front() == '-')
    t.remove_prefix(1);
  // The exponent's digits must not count; without an 'E', find gives npos and substr keeps the
  // whole text.
  t = t.substr(0, t.find('E'));
  std::string digits;
  for (const char c : t)
    if (c != '.')
      digits += c;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos)
    return 0;
  const std::size_t last = digits.find_last_not_of('0');
  return last - first + 1;
}

// The value v's text stands for: v's magnitude rounded to 18 significant digits, then to 15 with
// a 16th digit of 5 or more rounding up; false when that is beyond the double range.
bool FifteenDigitValue(double v, double& value) {
  if (v == 0) {
    value = v;
    return true;
  }
  // The digits go behind "0.", so e counts from a point before the first digit: digits "15" with e
  // 1 make "0.15e1", which is 1.5. The sign is put back below.
  const auto [digits, e] = ReferenceRounding::Round15(v);
  const std::string text = "0." + digits + "e" + std::to_string(e);
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range)
    return false;
  Check(ec == std::errc{}, "the reference text does not read", text);
  if (v < 0)
    value = -value;
  return true;
}

// The text without its leading blanks and sign when it has the form of a real number: digits with
// a point among or after them, or a point and digits, then maybe "e" or "E", a sign and digits.
bool NumberBody(std::string_view t, std::string_view& body, bool& negative) {
  while (!t.empty() && t.front() == ' ')
    t.remove_prefix(1);
  negative = !t.empty() && t.front() == '-';
  if (!t.empty() && (t.front() == '-' || t.front() == '+'))
    t.remove_prefix(1);
  // Taken before the digits are consumed, and without the sign because from_chars accepts no
  // leading '+'.
  body = t;
  const auto digits = [&t] {
    std::size_t n = 0;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9')
      ++n;
    t.remove_prefix(n);
    return n;
  };
  std::size_t mantissa = digits();
  if (!t.empty() && t.front() == '.') {
    t.remove_prefix(1);
    mantissa += digits();
  }
  if (mantissa == 0)
    return false;
  if (!t.empty() && (t.front() == 'e' || t.front() == 'E')) {
    t.remove_prefix(1);
    if (!t.empty() && (t.front() == '-' || t.front() == '+'))
      t.remove_prefix(1);
    if (digits() == 0)
      return false;
  }
  return t.empty();
}

// StrToFloatSafe of a text of the number form reads what from_chars reads, the correctly rounded
// value, and beyond the double range throws or gives a zero; any other text reads as 0.
void CheckReadsLikeFromChars(std::string_view text) {
  std::string_view body;
  bool negative = false;
  if (!NumberBody(text, body, negative)) {
    // Comparing the bits also rules out -0, which == would let pass.
    Check(std::bit_cast<std::uint64_t>(MyFunc::StrToFloatSafe(text)) == 0,
          "a text not of the number form does not read as 0", text);
    return;
  }
  double want = 0;
  const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), want);
  double got = 0;
  try {
    got = MyFunc::StrToFloatSafe(text);
  } catch (const MyFunc::EFloatOverflow&) {
    Check(ec == std::errc::result_out_of_range, "a real in the double range threw", text);
    return;
  }
  // from_chars reports overflow and underflow alike, so "-1e-400" arrives here and must have read
  // as -0. want holds no result in this case and must not be compared.
  if (ec == std::errc::result_out_of_range) {
    Check(got == 0 && std::signbit(got) == negative, "a real out of the double range read", text);
    return;
  }
  Check(ec == std::errc{} && ptr == body.data() + body.size(), "from_chars refused a real", text);
  if (negative)
    want = -want;
  Check(std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want),
        "a real does not read as the correctly rounded value", text);
}

bool IsTopOfRange(std::string_view t) {
  if (!t.empty() && t.front() == '-')
    t.remove_prefix(1);
  return t == kTopOfRange;
}

} // namespace

// The integer read is only run for a crash; its value is not checked. An overflow of the real may
// pass silently below because CheckReadsLikeFromChars has already checked that it was due.
void CheckAnyText(std::string_view text) {
  static_cast<void>(MyFunc::StrToIntSafe(text));
  CheckReadsLikeFromChars(text);
  try {
    const double v = MyFunc::StrToFloatSafe(text);
    Check(std::isfinite(v), "StrToFloatSafe gave a value that is not finite", text);
    CheckReal(v);
  } catch (const MyFunc::EFloatOverflow&) {
  }
  Check(MyFunc::IsBlankText(text) == MyFunc::CleanText(text).empty(),
        "IsBlankText and CleanText disagree", text);
}

void CheckReal(double v) {
  const std::string t = MyFunc::FormatReal(v);
  std::array<char, MyFunc::kRealTextMax> buf{};
  Check(std::string_view(buf.data(), MyFunc::FormatRealTo(buf.data(), v)) == t,
        "FormatRealTo and FormatReal disagree", t);
  // Infinities and NaN have no 15-digit reference, so for them only the agreement of the two
  // formatters counts.
  if (!std::isfinite(v))
    return;
  Check(SignificantDigits(t) <= 15, "more than 15 significant digits", t);
  double want = 0;
  const bool inRange = FifteenDigitValue(v, want);
  double back = 0;
  try {
    back = MyFunc::StrToFloatSafe(t);
  } catch (const MyFunc::EFloatOverflow&) {
    // Rounding up can carry the largest doubles past the range: 1.7976931348623157E308 becomes
    // 1.79769313486232E308. Only that text, with either sign, may overflow, and only when the
    // reference did too.
    Check(!inRange && IsTopOfRange(t), "a formatted value reads back as an overflow", t);
    return;
  }
  Check(inRange, "a value beyond the range read back", t);
  Check(back == want, "the text is not the 15-digit rounding of the value", t);
  Check(MyFunc::FormatReal(back) == t, "the text does not format back to itself", t);
}

void CheckInt(std::int32_t n) {
  const std::string dec = MyFunc::FormatInt(n);
  std::array<char, 16> buf{};
  Check(std::string_view(buf.data(), std::to_chars(buf.data(), buf.data() + buf.size(), n).ptr) ==
            dec,
        "FormatInt is not the decimal text", dec);
  Check(MyFunc::StrToIntSafe(dec) == n, "FormatInt does not read back", dec);
  Check(MyFunc::StrToIntSafe("  " + dec) == n, "leading blanks change the integer", dec);
  const std::string hex = MyFunc::FormatHex(n, 1);
  Check(MyFunc::StrToIntSafe("$" + hex) == n, "FormatHex does not read back", hex);
  Check(MyFunc::StrToIntSafe("0x" + MyFunc::FormatHex(n, 8)) == n,
        "eight-digit FormatHex does not read back", hex);
  // A double holds a 32-bit integer exactly, and its ten digits at most fit in 15, so this
  // comparison and the next can be exact.
  Check(MyFunc::StrToFloatSafe(dec) == static_cast<double>(n), "an integer reads as another real",
        dec);
  Check(MyFunc::FormatReal(static_cast<double>(n)) == dec,
        "a whole number's real text is not its integer text", dec);
}

} // namespace PimoroFuzz
