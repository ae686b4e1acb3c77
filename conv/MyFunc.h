// Number text of the exchange file, text cleaning and distance.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace MyFunc {

// Raised by StrToFloatSafe for a well-formed number beyond the largest finite double.
class EFloatOverflow : public std::overflow_error {
public:
  EFloatOverflow();
};

// The message of EFloatOverflow, UTF-8.
inline constexpr std::string_view kFloatOverflowMessage = "浮動小数点数のオーバーフロー";

// Longest text FormatRealTo can produce ("-1.23456789012345E-308" is 22 bytes).
inline constexpr std::size_t kRealTextMax = 32;

// Decimal or "$"/"x"/"0x" hexadecimal 32-bit integer; 0 for any other text.
std::int32_t StrToIntSafe(std::string_view text) noexcept;

// Decimal real, correctly rounded; 0 for any other text; throws EFloatOverflow above the double
// range.
double StrToFloatSafe(std::string_view text);

// Decimal digits with a leading "-" for negatives.
std::string FormatInt(std::int32_t n);

// Upper-case hexadecimal of the 32-bit pattern, left-padded with "0" to minDigits.
std::string FormatHex(std::int32_t n, std::int32_t minDigits);

// At most 15 significant digits, positional for exponents -3..15, else "dE[-]n".
std::string FormatReal(double v);

// FormatReal into out (room for kRealTextMax bytes); returns the end of the text.
char* FormatRealTo(char* out, double v) noexcept;

// FormatInt into out (room for 11 bytes); returns the end of the text.
char* FormatIntTo(char* out, std::int32_t n) noexcept;

// The text without blanks, full-width blanks and control characters (Shift_JIS aware).
std::string CleanText(std::string_view text);

// True when CleanText(text) would be empty, without building it.
bool IsBlankText(std::string_view text) noexcept;

// Distance between two points, computed in extended precision.
double Distance(double x1, double y1, double x2, double y2);

} // namespace MyFunc
