// The library's own settings and helpers: version, threads, the file beside the program, text.
#pragma once

#include "JwwGaibuVersion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace JwwGaibu {

// The number of threads reads and writes use, the calling one included (at most 16); 0 goes back
// to the default: PIMORO_THREADS when set, else the machine's hardware threads, at most 16.
void SetThreads(std::int32_t count);

// The exchange file's name, as the CAD program gives it.
inline constexpr std::string_view kExchangeFileName = "JWC_TEMP.TXT";

// The full path (UTF-8) of "JWC_TEMP.TXT" in the folder of the running program's own file, where
// the CAD program puts the exchange file; empty when the system does not tell the program's path.
std::string ExchangeFileBesideProgram();

// The path of "JWC_TEMP.TXT" in the folder of the file at programPath (UTF-8): its folder part up
// to the last separator ("/", or "\\" and "/" on Windows), then the name.
std::string ExchangeFileBeside(std::string_view programPath);

// Shift_JIS bytes (code page 932) as UTF-8; nothing when they are not Shift_JIS.
std::optional<std::string> SjisToUtf8(std::string_view sjis);
// UTF-8 as Shift_JIS bytes; nothing when the text is not UTF-8 or has a character Shift_JIS lacks.
std::optional<std::string> Utf8ToSjis(std::string_view utf8);

} // namespace JwwGaibu
