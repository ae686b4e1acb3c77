// The line reading of the exchange file on its own, for the library and its tests.
#pragma once

#include "ExchangeFile.h"

#include <string_view>

namespace JwwGaibu {

// Hands every line of the file at path (UTF-8) to sink, in file order; the same rules and
// results as ReadExchangeFile.
bool ReadExchangeLines(std::string_view path, void (*sink)(std::string_view line));
TReadResult ReadExchangeLinesResult(std::string_view path, void (*sink)(std::string_view line));

struct TModel;

// The reads and the write of the exchange file on a given model: the file at path, or the lines
// of bytes in memory read as a file holding them would be, on the same threads and in the same
// chunks.
TReadOutcome ReadExchangeFileOutcome(TModel& m, std::string_view path);
TReadOutcome ReadExchangeBytes(TModel& m, std::string_view bytes);
bool WriteAllToExchangeFile(TModel& m, std::string_view path, const TOverrides& overrides,
                            TStatusControl* statusControl);

} // namespace JwwGaibu
