// The integer shortcuts of the number conversions against independent exact references, over the
// values where a shortcut and the general path could part: decade edges, 15 and 16 digits, ties.
#include "MyFunc.h"
#include "ReferenceRounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The number text of v built from printf's correctly rounded 18 digits, rounded to 15 with a
// 16th digit of 5 or more going up.
std::string ReferenceText(double v) {
  if (v == 0 || !std::isfinite(v))
    return "0";
  const auto [digits, e] = ReferenceRounding::Round15(v);
  const auto k = static_cast<int>(digits.size());
  std::string text = v < 0 ? "-" : "";
  if (e >= -3 && e <= 0) {
    text += "0." + std::string(static_cast<std::size_t>(-e), '0') + digits;
  } else if (e >= 1 && e <= 15) {
    if (k <= e) {
      text += digits + std::string(static_cast<std::size_t>(e - k), '0');
    } else {
      text += digits.substr(0, static_cast<std::size_t>(e)) + "." +
              digits.substr(static_cast<std::size_t>(e));
    }
  } else {
    text += digits.substr(0, 1);
    if (k > 1) {
      text += '.';
      text += digits.substr(1);
    }
    text += 'E';
    text += std::to_string(e - 1);
  }
  return text;
}

void ExpectFormatsLikeReference(double v) {
  for (const double x : {v, -v}) {
    const std::string want = ReferenceText(x);
    ASSERT_EQ(MyFunc::FormatReal(x), want) << std::hexfloat << x;
  }
}

// v and its neighbours up to three steps away on each side.
void ExpectNeighbourhood(double v) {
  double up = v;
  double down = v;
  ExpectFormatsLikeReference(v);
  for (int i = 0; i < 3; ++i) {
    up = std::nextafter(up, std::numeric_limits<double>::infinity());
    down = std::nextafter(down, 0.0);
    ExpectFormatsLikeReference(up);
    ExpectFormatsLikeReference(down);
  }
}

double Parse(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

TEST(FormatRealPaths, PowersOfTenAndTheirNeighbours) {
  for (int p = -6; p <= 18; ++p) {
    SCOPED_TRACE(p);
    ExpectNeighbourhood(Parse("1e" + std::to_string(p)));
    // just below the next decade: 15 nines round up, 16 nines and more too
    for (int nines = 14; nines <= 17; ++nines)
      ExpectNeighbourhood(Parse("0." + std::string(static_cast<std::size_t>(nines), '9') + "e" +
                                std::to_string(p + 1)));
  }
}

TEST(FormatRealPaths, EveryBinaryExponentOfTheShortcutRange) {
  std::mt19937_64 random(7);
  for (int e = -14; e <= 53; ++e) {
    SCOPED_TRACE(e);
    const double low = std::ldexp(1.0, e);
    ExpectNeighbourhood(low);
    ExpectNeighbourhood(std::nextafter(std::ldexp(1.0, e + 1), 0.0));
    for (int i = 0; i < 2000; ++i) {
      const std::uint64_t mantissa = random() & ((std::uint64_t{1} << 52) - 1);
      ExpectFormatsLikeReference(
          std::bit_cast<double>(std::bit_cast<std::uint64_t>(low) | mantissa));
    }
  }
}

TEST(FormatRealPaths, TiesAndNearTiesAtTheFifteenthDigit) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    // 15 digits, then a 16th of 4, 5 or 6 and maybe more, at every decade of the range and beyond
    std::string digits = std::to_string(100000000000000 + random() % 900000000000000);
    digits += static_cast<char>('4' + random() % 3);
    if (i % 2 == 0)
      digits += std::to_string(random() % 1000);
    const int p = static_cast<int>(random() % 24) - 6;
    const double v = Parse(digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(p));
    SCOPED_TRACE(digits);
    ExpectNeighbourhood(v);
  }
}

TEST(FormatRealPaths, FifteenAndSixteenDigitValues) {
  for (const double v :
       {123456789012345.0, 999999999999999.0, 999999999999999.4, 999999999999999.5,
        999999999999999.6, 1000000000000005.0, 0.001, 0.0009999999999999999, 0.00099999999999999955,
        0.0010000000000000002, 0.12345678901234549, 0.12345678901234551, 0.3928800328847325,
        0.004296665639527175, 0.09833958388578605, 5e-324, DBL_MIN, DBL_MAX})
    ExpectNeighbourhood(v);
}

TEST(FormatRealPaths, RandomDecimalsOfTheFileKind) {
  std::mt19937_64 random(13);
  for (int i = 0; i < 200000; ++i) {
    const auto decimals = static_cast<int>(random() % 13);
    const std::string text = std::to_string(random() % 50000) + "." +
                             std::to_string(random() % 1000000000000 + 1000000000000)
                                 .substr(1, static_cast<std::size_t>(decimals));
    ExpectFormatsLikeReference(Parse(text));
  }
}

TEST(FormatRealPaths, LogUniformValues) {
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> exponent(-5.0, 17.0);
  for (int i = 0; i < 200000; ++i)
    ExpectFormatsLikeReference(std::pow(10.0, exponent(random)));
}

TEST(FormatRealPaths, DecimalsOfUpToFifteenDigitsAtEveryDecade) {
  // Values nearest a decimal of at most 15 digits take the short way; their neighbours do not.
  std::mt19937_64 random(23);
  for (int p = -4; p <= 16; ++p) {
    SCOPED_TRACE(p);
    for (int i = 0; i < 2000; ++i) {
      const auto length = 1 + static_cast<std::size_t>(random() % 15);
      std::string digits = std::to_string(1 + random() % 9);
      while (digits.size() < length)
        digits += static_cast<char>('0' + random() % 10);
      ExpectNeighbourhood(
          Parse(digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(p)));
    }
  }
}

struct DecidedCase {
  double value;
  std::string_view text;
};

// Values whose text the integer rounding decides at an edge of its reasoning, with the texts of an
// exact rational rounding.
constexpr DecidedCase kDecidedCases[] = {
    // the product in doubles rounds up to the next integer: the whole part is one too many
    {0x1.3333333333333p-2, "0.3"},
    {0x1.2c84333333333p+15, "38466.1"},
    {0x1.b694cc3061c0ep+22, "7185715.0472479"},
    {0x1.cbe991a14570ap+36, "123456789012.34"},
    // the rest of the 15th digit's unit just below 0.4995, then at or above it and below 0.5
    {0x1.ee8543e92c4f8p-10, "0.00188644625658823"},
    {0x1.b33aa9db0ededp-10, "0.00166026746479886"},
    {0x1.ae04106255c06p-4, "0.104984344482872"},
    {0x1.ab59d9cc77385p-4, "0.104333735252523"},
    {0x1.df4b877ec796ep+3, "14.9779698825993"},
    {0x1.ef8c0ee62788dp+3, "15.4858469481663"},
    {0x1.1ba4ada4fb80ap+13, "9076.58478733526"},
    {0x1.2f0fef08444d3p+13, "9697.99171498643"},
    {0x1.069dc9b0989f4p+30, "1101492844.14904"},
    {0x1.fc38f151c36a4p+30, "2131639380.44084"},
    // a rest of exactly one half, at the top binade, and carries into the next decade
    {0x1.6bcc41e900020p+46, "100000000000001"},
    {0x1.c6bf52633fffcp+49, "1E15"},
    {0x1.c6bf52633ffffp+49, "1E15"},
    {0x1.9999999999999p-4, "0.1"},
    {0x1.7d783ffffffffp+26, "100000000"},
    // the lowest binade of the range
    {0x1.0624dd2f1a9fcp-10, "0.001"},
    {0x1.0624dd2f1a9fdp-10, "0.001"},
    // the point after 7, 8 and 14 digits; as many digits as the whole part, or one more; 8 and 9
    // digits, where the count moves to the second word
    {0x1.2d687cccccccdp+20, "1234567.8"},
    {0x1.78c29dccccccdp+23, "12345678.9"},
    {0x1.674e79c5fe500p+43, "12345678901234.5"},
    {0x1.78c29c0000000p+23, "12345678"},
    {0x1.d6f3454000000p+26, "123456789"},
    {0x1.6bcc41e900000p+46, "100000000000000"},
    {0x1.000001ad7f29bp+0, "1.0000001"},
    {0x1.0000002af31dcp+0, "1.00000001"},
    {0x1.2d687ccccccf8p+20, "1234567.80000001"},
    {0x1.312d000000036p+23, "10000000.0000001"},
    {0x1.02e85be1804dfp-13, "0.0001234567890123"},
};

TEST(FormatRealPaths, DecidedAtTheEdges) {
  for (const auto& c : kDecidedCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MyFunc::FormatReal(c.value), c.text);
    EXPECT_EQ(MyFunc::FormatReal(-c.value), "-" + std::string(c.text));
  }
}

// The correctly rounded value of a well-formed text, from the library's own reader.
double ReferenceRead(std::string_view text) {
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+')
    text.remove_prefix(1);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  EXPECT_EQ(ec, std::errc{}) << text;
  EXPECT_EQ(ptr, text.data() + text.size()) << text;
  return negative ? -v : v;
}

void ExpectReadsLikeReference(const std::string& text) {
  const double got = MyFunc::StrToFloatSafe(text);
  const double want = ReferenceRead(text);
  ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << text;
}

// The digits with a decimal point at every place, with and without a sign and an exponent.
void ExpectEveryPointPlacement(const std::string& digits, const std::vector<int>& exponents) {
  for (std::size_t at = 0; at <= digits.size(); ++at) {
    const std::string mantissa = digits.substr(0, at) + "." + digits.substr(at);
    for (const std::string& m : {mantissa, digits}) {
      if (m == ".")
        continue;
      for (const std::string_view sign : {"", "-", "+"}) {
        ExpectReadsLikeReference(std::string(sign) + m);
        for (const int e : exponents)
          ExpectReadsLikeReference(std::string(sign) + m + "e" + std::to_string(e));
      }
    }
  }
}

TEST(StrToFloatSafePaths, AroundTheLargestExactInteger) {
  const std::vector<int> exponents = {-23, -22, -1, 0, 1, 22, 23};
  for (const char* digits :
       {"9007199254740991", "9007199254740992", "9007199254740993", "9007199254740994",
        "9007199254740995", "18014398509481985", "999999999999999", "9999999999999999",
        "1000000000000000", "10000000000000000000", "9999999999999999999", "1", "0", "5",
        "0000000000000000001", "00000000000000000001"})
    ExpectEveryPointPlacement(digits, exponents);
}

TEST(StrToFloatSafePaths, PowersOfTenAtTheEdgeOfExactness) {
  for (int e = -40; e <= 40; ++e) {
    std::string exp = "e";
    exp += std::to_string(e);
    for (const char* m : {"1", "3", "9007199254740993", "4503599627370497", "123456789012345678"})
      ExpectReadsLikeReference(m + exp);
    ExpectReadsLikeReference("0." + std::string(static_cast<std::size_t>(e + 40), '0') + "7");
  }
}

TEST(StrToFloatSafePaths, ZerosKeepTheirSign) {
  for (const char* text : {"0", "-0", "+0", "-0.0", "-.0", "-0.", "-0e5", "-0e-30", "0e400",
                           "-00000000000000000000.000000000000000000000"}) {
    SCOPED_TRACE(text);
    const double got = MyFunc::StrToFloatSafe(text);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(std::signbit(got), text[0] == '-');
  }
}

TEST(StrToFloatSafePaths, RandomTextsOfUpToTwentyDigits) {
  std::mt19937_64 random(19);
  for (int i = 0; i < 300000; ++i) {
    const auto length = 1 + static_cast<std::size_t>(random() % 20);
    std::string digits;
    for (std::size_t j = 0; j < length; ++j)
      digits += static_cast<char>('0' + random() % 10);
    const std::size_t at = random() % (length + 1);
    std::string text = random() % 2 ? "-" : "";
    text += digits.substr(0, at);
    text += '.';
    text += digits.substr(at);
    if (random() % 3 == 0) {
      text += 'e';
      text += std::to_string(static_cast<int>(random() % 61) - 30);
    }
    ExpectReadsLikeReference(text);
  }
}

// The exact decimal of the midpoint between v and the next double up, to 19 significant digits
// cut short, and one unit in the 19th digit on either side: the texts whose extended quotient
// lands nearest a midpoint.
TEST(StrToFloatSafePaths, NineteenDigitsAroundMidpointsOfDoubles) {
  std::mt19937_64 random(53);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::ldexp(1.0 + static_cast<double>(random() % (1u << 30)) / (1u << 30),
                                static_cast<int>(random() % 120) - 60);
    const long double mid =
        (static_cast<long double>(v) +
         static_cast<long double>(std::nextafter(v, std::numeric_limits<double>::infinity()))) /
        2;
    char text[64];
    std::snprintf(text, sizeof text, "%.18Le", mid);
    const std::string sci = text;
    const std::string digits = sci.substr(0, 1) + sci.substr(2, 18);
    const int exponent = std::atoi(sci.c_str() + sci.find('e') + 1);
    const unsigned long long m = std::stoull(digits);
    for (const unsigned long long d : {m - 1, m, m + 1}) {
      const std::string ds = std::to_string(d);
      const int point = 1 + exponent;
      if (point >= 1 && point <= 8)
        ExpectReadsLikeReference(ds.substr(0, static_cast<std::size_t>(point)) + "." +
                                 ds.substr(static_cast<std::size_t>(point)));
      ExpectReadsLikeReference(ds + "e" + std::to_string(exponent - 18));
    }
  }
}

TEST(StrToFloatSafePaths, ShortcutStillChecksTheWholeText) {
  for (const char* text : {"1 ", " 1.5x", "1e", "1e+", "1.5.3", "1,5", "--1", "+-1", ".", ".e1",
                           "1e1.5", "12345678901234567890x", "\t1"})
    EXPECT_EQ(MyFunc::StrToFloatSafe(text), 0) << text;
  EXPECT_EQ(MyFunc::StrToFloatSafe("   12.5e1"), 125);
}

// A decimal with an optional sign and point after leading blanks: what reads as a number when a
// text has no exponent.
bool IsPlainDecimal(std::string_view t) {
  while (!t.empty() && t.front() == ' ')
    t.remove_prefix(1);
  if (!t.empty() && (t.front() == '-' || t.front() == '+'))
    t.remove_prefix(1);
  int digits = 0;
  int points = 0;
  for (const char c : t) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  return digits > 0 && points <= 1;
}

TEST(StrToFloatSafePaths, EveryByteAtEveryPlaceOfShortTexts) {
  // Texts around the quick paths' edges: 8 to 18 bytes, under 8 bytes, fractions of 9 to 16
  // digits and the 19 digits that 64 bits hold.
  for (const char* base : {"1234567.",
                           "-1234.567",
                           "12345678.12345678",
                           "-12345678.12345678",
                           "+0.000000012",
                           "123456789",
                           "87654321.9",
                           "1.23456789",
                           "7",
                           "-40559",
                           "+1.5",
                           ".25",
                           "3.",
                           "-.0",
                           "1234567",
                           "12345.123456789",
                           "-1.1234567890123456",
                           "12345678.12345678901",
                           "-123.4567890123456789",
                           "9007199.254740993",
                           "1.0000000000000000",
                           "-12345678.1234567890123456",
                           "10000000.0000000000000001"}) {
    for (std::size_t at = 0; at < std::string_view(base).size(); ++at) {
      for (int b = 0; b < 256; ++b) {
        if (b == 'e' || b == 'E')
          continue;
        std::string text = base;
        text[at] = static_cast<char>(b);
        SCOPED_TRACE(text);
        if (IsPlainDecimal(text)) {
          std::string_view t = text;
          while (t.front() == ' ')
            t.remove_prefix(1);
          ExpectReadsLikeReference(std::string(t));
          ASSERT_EQ(MyFunc::StrToFloatSafe(text), MyFunc::StrToFloatSafe(t));
        } else {
          ASSERT_EQ(MyFunc::StrToFloatSafe(text), 0);
        }
      }
    }
  }
}

} // namespace
