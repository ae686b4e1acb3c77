// The checks of the values a drawing is handed, one field at a time, for the C API's header and
// tables as for CheckRecord.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace JwwGaibu {

// A text of any length: the reader keeps such a field whole.
inline constexpr std::size_t kAnyLength = std::string_view::npos;

// Each throws EBadValue naming prefix and field when the value cannot read back as itself.
void CheckText(std::string_view prefix, std::string_view field, std::string_view bytes,
               std::size_t maxBytes);
void CheckLayerNumber(std::string_view prefix, std::string_view field, std::int32_t value);
void CheckFinite(std::string_view prefix, std::string_view field, double value);

} // namespace JwwGaibu
