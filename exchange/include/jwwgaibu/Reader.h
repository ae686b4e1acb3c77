// The reader: one line of the exchange file into the drawing model.
#pragma once

#include <string_view>

namespace JwwGaibu {

// Reads one line of the exchange file (without its line end) into the drawing model.
void ParseLine(std::string_view line);

} // namespace JwwGaibu
