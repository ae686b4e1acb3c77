// The exchange file as a whole: reading it line by line, writing the output buffer back.
#pragma once

#include "OutputBuffer.h"

#include <string_view>

namespace JwwGaibu {

// How a read of the exchange file ended.
enum class TReadResult {
  Complete,   // every line was read
  Missing,    // nothing at the path, or a folder: nothing was read
  Incomplete, // not a regular file, unreadable, or stopped by an error: what came before stays
};

// Hands every line of the file at path (UTF-8) to ParseLine; false when missing, unreadable or
// stopped by an error.
bool ReadExchangeFile(std::string_view path);

// ReadExchangeFile, telling a missing file from a read that did not finish.
TReadResult ReadExchangeFileResult(std::string_view path);

// Replaces the file at path (UTF-8) with the output buffer ("hq" when empty), whole or not at
// all; false on failure, after which no file is left at the path. Only a regular file is replaced.
bool WriteExchangeFile(std::string_view path);

} // namespace JwwGaibu
