// Checks on the number text conversions, shared by the number fuzz target.
#pragma once

#include <cstdint>
#include <string_view>

namespace PimoroFuzz {

// StrToIntSafe, StrToFloatSafe and the text cleaning on arbitrary bytes: no crash, a read real is
// finite, and a text of the number form reads as the correctly rounded value.
void CheckAnyText(std::string_view text);

// FormatReal gives at most 15 significant digits, the 15-digit rounding of v, which reads back
// to the same text; only the top of the range reads back as an overflow.
void CheckReal(double v);

// FormatInt and FormatHex read back through StrToIntSafe to n.
void CheckInt(std::int32_t n);

} // namespace PimoroFuzz
