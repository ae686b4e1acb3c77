// The line reading of the exchange file on its own, for the library and its tests.
#pragma once

#include "ExchangeFile.h"

#include <string_view>

namespace JwwGaibu {

// Hands every line of the file at path (UTF-8) to sink, in file order; the same rules and
// results as ReadExchangeFile.
bool ReadExchangeLines(std::string_view path, void (*sink)(std::string_view line));
TReadResult ReadExchangeLinesResult(std::string_view path, void (*sink)(std::string_view line));

} // namespace JwwGaibu
