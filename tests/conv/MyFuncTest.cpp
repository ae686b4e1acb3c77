/*
 * Checks number conversion in both directions, the stripping of blanks from text with two-byte
 * characters, and the distance of two points. Fixed tables hold inputs with their exact results,
 * and the integer and the real reader run over the same table. Random sweeps then compare the
 * written text with an independent reference and read it back, so a fault in a reader can also
 * fail a writer's test. The generators have fixed seeds, so a failing value comes up again on the
 * next run.
 */
#include "MyFunc.h"
#include "ReferenceRounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace {

// About 4.94e-324. Half of it is the limit for reading: 2.4703282292062328e-324 lies just above
// the half and rounds up to this value, while the same text ending in 7 lies just below and gives
// 0.
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

// One text with the result of both readers. Text a reader can't take gives 0, not an error; reals
// too large throw instead and have their own table, kOverflowTexts.
struct ReadCase {
  std::string_view text;
  std::int32_t wantInt;
  double wantFloat;
};

// Leading spaces are skipped, but a tab or anything behind the number spoils the text. Hex after
// $, x or 0x is read by the integer reader only; it fills 32 bits, so $FFFFFFFF is -1 and
// $100000000 is already too long. A sign before a hex prefix is accepted without effect: -$10
// gives 16. Text with a point or an exponent is no integer, even 1e3.
constexpr ReadCase kReadCases[] = {
    {"42", 42, 42},
    {"   42", 42, 42},
    {"42 ", 0, 0},
    {"\t5", 0, 0},
    {"+7", 7, 7},
    {"007", 7, 7},
    {"-0", 0, -0.0},
    {"2.5", 0, 2.5},
    {"1e3", 0, 1000},
    {"1E-3", 0, 0.001},
    {"$1F", 31, 0},
    {"0x1f", 31, 0},
    {"x10", 16, 0},
    {"-$10", 16, 0},
    {"$FFFFFFFF", -1, 0},
    {"$100000000", 0, 0},
    {"$", 0, 0},
    {"0x", 0, 0},
    {"x", 0, 0},
    {"2147483647", 2147483647, 2147483647},
    {"2147483648", 0, 2147483648.0},
    {"-2147483648", -2147483647 - 1, -2147483648.0},
    {"", 0, 0},
    {".", 0, 0},
    {".5", 0, 0.5},
    {"5.", 0, 5},
    {"1,5", 0, 0},
    {"1e", 0, 0},
    {"1.5.3", 0, 0},
    {"1e-400", 0, 0},
    // Beyond the table of the format: signs, prefixes and stray characters.
    {"   ", 0, 0},
    {"-", 0, 0},
    {"+", 0, 0},
    {"- 5", 0, 0},
    {"+-5", 0, 0},
    {"--5", 0, 0},
    {" -12", -12, -12},
    {"1 2", 0, 0},
    {"-2147483649", 0, -2147483649.0},
    {"+2147483648", 0, 2147483648.0},
    {"4294967295", 0, 4294967295.0},
    {"99999999999999999999", 0, 1e20},
    {"0", 0, 0},
    {"0X1F", 31, 0},
    {"X1f", 31, 0},
    {"+$10", 16, 0},
    {"  $7FFFFFFF", 2147483647, 0},
    {"$80000000", -2147483647 - 1, 0},
    {"$0000000000000000FF", 255, 0},
    {"$ 1", 0, 0},
    {"$1G", 0, 0},
    {"$-1", 0, 0},
    {"$0x10", 0, 0},
    {"0x-1", 0, 0},
    {"0F", 0, 0},
    {"$1F ", 0, 0},
    {"+.5", 0, 0.5},
    {"-.5", 0, -0.5},
    {"-5.", 0, -5},
    {"e5", 0, 0},
    {".e5", 0, 0},
    {"1e+5", 0, 1e5},
    {"1E+05", 0, 1e5},
    {"  -2.5E-3", 0, -0.0025},
    {"1e5.5", 0, 0},
    {"1..5", 0, 0},
    {"1ee5", 0, 0},
    {"1e--5", 0, 0},
    {"1e+", 0, 0},
    {"1e 5", 0, 0},
    {"1e5 ", 0, 0},
    {"inf", 0, 0},
    {"nan", 0, 0},
    {"0x10p0", 0, 0},
    {"1d5", 0, 0},
    {"0.1", 0, 0.1},
    {"9007199254740993", 0, 9007199254740992.0},
    {"9007199254740995", 0, 9007199254740996.0},
    {"1.7976931348623157e308", 0, DBL_MAX},
    {"2.2250738585072014E-308", 0, DBL_MIN},
    {"4.9e-324", 0, kDenormMin},
    {"2.4703282292062328e-324", 0, kDenormMin},
    {"2.4703282292062327e-324", 0, 0},
    {"-1e-400", 0, -0.0},
    {"0e999999999999999999999", 0, 0},
    {"1e-99999999999999999999999", 0, 0},
    {"1e0000000000000000000000005", 0, 1e5},
    {"0.0001e312", 0, 1e308},
    // One below the halfway point between the largest double and the next power of two.
    {"17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797"
     "75872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548"
     "45817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711"
     "559699508093042880177904174497791",
     0, DBL_MAX},
};

TEST(StrToIntSafe, Table) {
  for (const auto& c : kReadCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MyFunc::StrToIntSafe(c.text), c.wantInt);
  }
}

TEST(StrToFloatSafe, Table) {
  for (const auto& c : kReadCases) {
    SCOPED_TRACE(c.text);
    const double got = MyFunc::StrToFloatSafe(c.text);
    EXPECT_EQ(got, c.wantFloat);
    // -0.0 == 0.0 holds, so the comparison above can't tell them apart. The sign must survive even
    // when the value underflows, as in -1e-400.
    EXPECT_EQ(std::signbit(got), std::signbit(c.wantFloat));
  }
}

// Range is judged on the whole value: in 100e307 neither part is too large alone, but together
// they make 1e309. The last text differs from the one that reads as DBL_MAX in kReadCases only in
// its final digit, 2 against 1.
constexpr std::string_view kOverflowTexts[] = {
    "1e400",
    "-1e400",
    "1e99999999999999999999999999",
    "100e307",
    // The largest doubles write as this text, which no longer reads back.
    "1.79769313486232E308",
    // Exactly halfway to the next power of two: ties go to even, which is infinity.
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797"
    "75872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548"
    "45817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711"
    "559699508093042880177904174497792",
};

TEST(StrToFloatSafe, OverflowThrows) {
  for (const auto text : kOverflowTexts) {
    SCOPED_TRACE(text);
    EXPECT_THROW(MyFunc::StrToFloatSafe(text), MyFunc::EFloatOverflow);
  }
  // Catching the standard type checks that EFloatOverflow derives from it; otherwise the exception
  // would leave the test and fail it.
  try {
    MyFunc::StrToFloatSafe("1e400");
    FAIL() << "no exception";
  } catch (const std::overflow_error& e) {
    // The view compares the characters; two char pointers would compare addresses.
    EXPECT_EQ(std::string_view(e.what()), MyFunc::kFloatOverflowMessage);
  }
}

// Two million digits, far more than a double or a fixed buffer holds. Digits and exponent have to
// be weighed together, since either alone would be out of range.
TEST(StrToFloatSafe, HugeTexts) {
  constexpr std::size_t kLength = 2'000'000;
  const std::string zeros(kLength, '0');
  const std::string nines(kLength, '9');
  const std::string n = std::to_string(kLength);
  const std::string n1 = std::to_string(kLength + 1);

  EXPECT_EQ(MyFunc::StrToFloatSafe("1" + zeros + "e-" + n), 1);
  // The 1 stands at place kLength + 1 behind the point, so the exponent needs one more than the
  // number of zeros to bring it back to 1.
  EXPECT_EQ(MyFunc::StrToFloatSafe("0." + zeros + "1e" + n1), 1);
  EXPECT_EQ(MyFunc::StrToFloatSafe(zeros + "25e-1"), 2.5);
  // The nines lie closer to 1 than to the largest double below it.
  EXPECT_EQ(MyFunc::StrToFloatSafe("0." + nines), 1);
  EXPECT_EQ(MyFunc::StrToFloatSafe("0." + zeros + "1"), 0);
  EXPECT_THROW(MyFunc::StrToFloatSafe("1" + zeros), MyFunc::EFloatOverflow);
  // The same digits as the overflow above, but the trailing space makes the text invalid, and that
  // wins: 0 and no exception.
  EXPECT_EQ(MyFunc::StrToFloatSafe("1" + zeros + " "), 0);

  // A digit far behind the point decides a tie.
  EXPECT_EQ(MyFunc::StrToFloatSafe("9007199254740993." + zeros), 9007199254740992.0);
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and alone goes to the even one,
  // ...992. The final 1 lifts it above the half, so ...994 is right; a reader that drops late
  // digits would miss it.
  EXPECT_EQ(MyFunc::StrToFloatSafe("9007199254740993." + zeros + "1"), 9007199254740994.0);

  // Leading zeros of an exponent don't count towards its size.
  EXPECT_EQ(MyFunc::StrToFloatSafe("1e" + zeros + "5"), 1e5);
  EXPECT_EQ(MyFunc::StrToFloatSafe("1e-" + nines), 0);
  EXPECT_THROW(MyFunc::StrToFloatSafe("1e+" + nines), MyFunc::EFloatOverflow);
  // Zero stays zero under any exponent, so this must not throw as 1e+ with the same nines does.
  EXPECT_EQ(MyFunc::StrToFloatSafe("0e" + nines), 0);

  EXPECT_EQ(MyFunc::StrToIntSafe("$" + zeros + "FF"), 255);
  EXPECT_EQ(MyFunc::StrToIntSafe(zeros + "42"), 42);
  EXPECT_EQ(MyFunc::StrToIntSafe(nines), 0);
}

struct RealCase {
  double value;
  std::string_view text;
};

// At most 15 significant digits, without trailing zeros. Values from 0.0001 up to below 1E15 are
// written out, others take an exponent without a plus sign. Rounding comes before that choice:
// 999999999999999.9 becomes 1E15. Negative zero loses its sign.
constexpr RealCase kRealCases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1, "1"},
    {-2.5, "-2.5"},
    {100, "100"},
    {1189, "1189"},
    {0.1, "0.1"},
    {1.0 / 3, "0.333333333333333"},
    {2.0 / 3, "0.666666666666667"},
    {0.30000000000000004, "0.3"},
    {0.05, "0.05"},
    {0.0001, "0.0001"},
    {0.00001, "1E-5"},
    {0.000015, "1.5E-5"},
    {-1.5E-10, "-1.5E-10"},
    {123456789.123456789, "123456789.123457"},
    {123456789012345, "123456789012345"},
    {1E15, "1E15"},
    {999999999999999.9, "1E15"},
    {1000000000000005, "1.00000000000001E15"},
    {1234567890123456, "1.23456789012346E15"},
    {1E100, "1E100"},
    // Notation boundaries and the longest texts.
    {5, "5"},
    {0.5, "0.5"},
    {0.005, "0.005"},
    {123.456, "123.456"},
    {1E16, "1E16"},
    {-123456789012345, "-123456789012345"},
    {-0.000123456789012345, "-0.000123456789012345"},
    {-1.23456789012345E-308, "-1.23456789012345E-308"},
    {1.5E300, "1.5E300"},
    {DBL_MAX, "1.79769313486232E308"},
    {DBL_MIN, "2.2250738585072E-308"},
    {kDenormMin, "4.94065645841247E-324"},
    // A carry out of the first digit can move the text into positional notation.
    {9.999999999999999e-05, "0.0001"},
    {0.0009999999999999998, "0.001"},
    // Rounding to 18 digits first turns a 16th digit 4 followed by 99 into a 5.
    {0.3928800328847325, "0.392880032884733"},
    {0.004296665639527175, "0.00429666563952718"},
    {0.09833958388578605, "0.098339583885786"},
};

TEST(FormatReal, Table) {
  for (const auto& c : kRealCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MyFunc::FormatReal(c.value), c.text);
    // The longest text of the table, -1.23456789012345E-308, takes 22 characters. The length comes
    // from the returned end, so the test relies on no terminating zero.
    char buf[MyFunc::kRealTextMax];
    const char* end = MyFunc::FormatRealTo(buf, c.value);
    EXPECT_EQ(std::string_view(buf, static_cast<std::size_t>(end - buf)), c.text);
  }
}

// The readers take neither "inf" nor "nan", so a word for these values would not read back as a
// number anyway.
TEST(FormatReal, NonFiniteWritesZero) {
  EXPECT_EQ(MyFunc::FormatReal(std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_EQ(MyFunc::FormatReal(std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(MyFunc::FormatReal(-std::numeric_limits<double>::infinity()), "0");
}

// Digits without leading and trailing zeros, then the exponent of the first: "-0.0125" gives
// "125e-2".
std::string Canonical(std::string_view text) {
  // The sign is dropped here and compared separately in the sweep. The text must not be empty.
  if (text.front() == '-')
    text.remove_prefix(1);
  int exponent = 0;
  if (const auto e = text.find('E'); e != std::string_view::npos) {
    exponent = std::stoi(std::string(text.substr(e + 1)));
    text = text.substr(0, e);
  }
  const auto point = text.find('.');
  // The number of digits before the point; without a point, all of them.
  const auto whole = static_cast<int>(point == std::string_view::npos ? text.size() : point);
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
               [](char c) { return c != '.'; });
  // There must be a digit other than 0, or this finds nothing and the exponent below is
  // meaningless. The sweep therefore leaves out zero.
  const auto first = digits.find_first_not_of('0');
  digits.erase(0, first);
  digits.erase(digits.find_last_not_of('0') + 1);
  // For "0.0125" the digits were 00125, whole is 1 and first is 2, so 0 + 1 - 1 - 2 gives -2. For
  // "1.5E-5" it is -5 + 1 - 1 - 0 = -5.
  return digits + "e" + std::to_string(exponent + whole - 1 - static_cast<int>(first));
}

// |v| rounded to 15 significant digits by the reference, in Canonical form.
std::string ReferenceRound15(double v) {
  // The reference's E is one more than the exponent of the first digit, hence the subtraction.
  const auto r = ReferenceRounding::Round15(v);
  return r.Digits + "e" + std::to_string(r.E - 1);
}

// Leading zeros don't count, trailing ones do: "0.0125" has 3 and "100" has 3. The exponent is cut
// off first so that its digits stay out.
int SignificantDigits(std::string_view text) {
  text = text.substr(0, text.find('E'));
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
               [](char c) { return c >= '0' && c <= '9'; });
  const auto first = digits.find_first_not_of('0');
  return first == std::string::npos ? 0 : static_cast<int>(digits.size() - first);
}

TEST(FormatReal, RandomDoublesSweep) {
  // Above this the 15-digit text exceeds the largest double and reads back as overflow.
  constexpr double kLargestReadable = 1.79769313486231e308;
  constexpr std::uint64_t kMantissaBits = (std::uint64_t{1} << 52) - 1;
  std::mt19937_64 random(20240601);
  std::uniform_real_distribution<double> ordinary(-10000.0, 10000.0);
  for (int i = 0; i < 300'000; ++i) {
    double v = 0;
    // A quarter ordinary values, a quarter subnormals, and half arbitrary bit patterns, which
    // spread over the whole range of exponents.
    switch (i % 4) {
    case 0:
      v = ordinary(random);
      break;
    case 1:
      // Only the sign and the 52 mantissa bits are kept. With an exponent field of zero the result
      // is subnormal or zero.
      v = std::bit_cast<double>(random() & (kMantissaBits | std::uint64_t{1} << 63));
      break;
    default:
      v = std::bit_cast<double>(random());
    }
    // Infinities and NaN write "0", zero has no first digit for Canonical, and larger values would
    // throw when read back.
    if (v == 0 || !std::isfinite(v) || std::fabs(v) > kLargestReadable)
      continue;
    const std::string text = MyFunc::FormatReal(v);
    SCOPED_TRACE(text);
    ASSERT_LE(SignificantDigits(text), 15);
    ASSERT_LE(text.size(), MyFunc::kRealTextMax);
    ASSERT_EQ(text.front() == '-', v < 0);
    ASSERT_EQ(Canonical(text), ReferenceRound15(v));
    // Comparing with v would fail, since 15 digits can't tell all doubles apart. What must hold is
    // that the text read and written again stays the same.
    ASSERT_EQ(MyFunc::FormatReal(MyFunc::StrToFloatSafe(text)), text);
  }
}

struct IntCase {
  std::int32_t value;
  std::string_view text;
};

// The smallest value is written as a difference because 2147483648 doesn't fit an int, and the
// minus sign is not part of the literal.
constexpr IntCase kIntCases[] = {
    {0, "0"},
    {42, "42"},
    {-1, "-1"},
    {1000, "1000"},
    {2147483647, "2147483647"},
    {-2147483647 - 1, "-2147483648"},
};

TEST(FormatInt, Table) {
  for (const auto& c : kIntCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MyFunc::FormatInt(c.value), c.text);
    // Exactly the length of "-2147483648", with no room for a terminating zero.
    char buf[11];
    const char* end = MyFunc::FormatIntTo(buf, c.value);
    EXPECT_EQ(std::string_view(buf, static_cast<std::size_t>(end - buf)), c.text);
  }
}

struct HexCase {
  std::int32_t value;
  std::int32_t minDigits;
  std::string_view text;
};

// Negative values show their 32 bits. minDigits only pads, always with zeros: -1 at 10 digits
// gives 00FFFFFFFF, not more Fs. Longer numbers are never cut, and zero or a negative minimum
// still writes one digit.
constexpr HexCase kHexCases[] = {
    {10, 1, "A"},
    {0, 1, "0"},
    {255, 1, "FF"},
    {-1, 1, "FFFFFFFF"},
    {-2147483647 - 1, 1, "80000000"},
    {0xABCDEF, 1, "ABCDEF"},
    {10, 4, "000A"},
    {-1, 10, "00FFFFFFFF"},
    {5, 0, "5"},
    {5, -3, "5"},
    {0, 0, "0"},
};

TEST(FormatHex, Table) {
  for (const auto& c : kHexCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MyFunc::FormatHex(c.value, c.minDigits), c.text);
  }
}

TEST(FormatInt, RandomIntsRoundTrip) {
  std::mt19937 random(7);
  for (int i = 0; i < 300'000; ++i) {
    const auto n = static_cast<std::int32_t>(random());
    const std::string text = MyFunc::FormatInt(n);
    ASSERT_EQ(text, std::to_string(n));
    ASSERT_EQ(MyFunc::StrToIntSafe(text), n) << text;
    const std::string hex = MyFunc::FormatHex(n, 1);
    // The prefix is needed, or hex text made of decimal digits alone would read as a decimal
    // number. Negative values come back because the reader takes all 32 bits: FFFFFFFF is -1.
    ASSERT_EQ(MyFunc::StrToIntSafe(std::string("$").append(hex)), n) << hex;
  }
}

// A regional decimal comma must not leak into the number text.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3, not the digit: groups of three, which would turn 1234567 into
  // 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

TEST(Conversions, IgnoreLocale) {
  // The new locale owns the facet and deletes it, so there is no delete here.
  const std::locale saved =
      std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  // The C functions have a locale of their own. If this one isn't installed the call returns null
  // and changes nothing, and the test goes on with the C++ locale alone.
  const bool cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  EXPECT_EQ(MyFunc::FormatReal(-2.5), "-2.5");
  EXPECT_EQ(MyFunc::FormatReal(1234567.25), "1234567.25");
  EXPECT_EQ(MyFunc::FormatInt(1234567), "1234567");
  EXPECT_EQ(MyFunc::StrToFloatSafe("2.5"), 2.5);
  EXPECT_EQ(MyFunc::StrToFloatSafe("2,5"), 0);
  if (cLocale)
    std::setlocale(LC_ALL, "C");
  // The locale is global to the process and must be put back for later tests. The checks above are
  // EXPECTs, which don't leave the function early.
  std::locale::global(saved);
}

struct CleanCase {
  std::string_view text;
  std::string_view clean;
};

// Bytes up to 0x20 and the two-byte blank 81 40 go; other pairs stay whole, even with a blank as
// second byte, as in 81 20. A lead byte at the end stays too. The sv suffix keeps zero bytes in
// the view, and the split literal stops \x00 from taking the A as another hex digit.
constexpr CleanCase kCleanCases[] = {
    {"", ""},
    {"A B", "AB"},
    {" \t\r\n\x81\x40 \x01\x1F\x81\x40", ""},
    {"\x00"
     "A"sv,
     "A"},
    {"\x82\xA0\x20\x41", "\x82\xA0\x41"},
    {"\x81\x20", "\x81\x20"},
    {"\x81\x40", ""},
    {"\x81\x40\x81\x40X", "X"},
    {"AB\x82", "AB\x82"},
    {"\x82", "\x82"},
    {" \x81\x40\xE0", "\xE0"},
    {"\x7F\xA0\xDF\xFE\xFF", "\x7F\xA0\xDF\xFE\xFF"},
    {"\x80\x00"sv, "\x80\x00"sv},
    {"\xFD\x0A", "\xFD\x0A"},
    {"\xE0\x40\x9F\x40", "\xE0\x40\x9F\x40"},
    // The walk stays in step: here 0x81 is the second byte of a pair, 0x40 a single "@".
    {"\x9F\x81\x40", "\x9F\x81\x40"},
    {"\xDF\x40", "\xDF\x40"},
};

TEST(CleanText, Table) {
  for (const auto& c : kCleanCases) {
    // Control bytes and zeros are printed as escapes, so the trace stays readable.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(MyFunc::CleanText(c.text), c.clean);
    EXPECT_EQ(MyFunc::IsBlankText(c.text), c.clean.empty());
  }
}

TEST(CleanText, AllBytePairs) {
  // The ranges of first bytes are spelled out again here, so the test doesn't lean on the code it
  // checks.
  const auto isLead = [](unsigned b) {
    return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFD);
  };
  const auto single = [](unsigned b) {
    return b <= 0x20 ? std::string() : std::string(1, static_cast<char>(b));
  };
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      const std::string text{static_cast<char>(a), static_cast<char>(b)};
      std::string want;
      // After a single byte, b starts anew; if it is a lead byte it has no partner and is kept, so
      // 20 81 leaves 81. After a lead byte both stay, except for 81 40, where want remains empty.
      if (!isLead(a))
        want = single(a) + (isLead(b) ? std::string(1, static_cast<char>(b)) : single(b));
      else if (a != 0x81 || b != 0x40)
        want = text;
      ASSERT_EQ(MyFunc::CleanText(text), want) << a << " " << b;
      ASSERT_EQ(MyFunc::IsBlankText(text), want.empty()) << a << " " << b;
    }
  }
}

struct DistanceCase {
  double x1, y1, x2, y2;
  double want;
};

// Tiny values have the same trouble from the other end: the square of 3e-300 underflows to 0, and
// a plain root of the sum would give 0 instead of 5e-300.
constexpr DistanceCase kDistanceCases[] = {
    {0, 0, 3, 4, 5},
    {1.5, -2, 1.5, -2, 0},
    {-1, -1, 2, 3, 5},
    {3, 4, 0, 0, 5},
    // Squares beyond the double range still give the right distance.
    {0, 0, 3e300, 4e300, 5e300},
    {1e200, 0, -1e200, 0, 2e200},
    {0, 0, 3e-300, 4e-300, 5e-300},
};

TEST(Distance, Table) {
  for (const auto& c : kDistanceCases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    // Allows a difference of four units in the last place, as scaled calculations may round
    // differently.
    EXPECT_DOUBLE_EQ(MyFunc::Distance(c.x1, c.y1, c.x2, c.y2), c.want);
  }
}

} // namespace
