// Where the exchange file lies: beside the program's own file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ExchangePath {

inline constexpr std::string_view kFileName = "JWC_TEMP.TXT";

// Windows takes "/" as well as its own separator.
inline constexpr std::string_view kSeparators =
    std::filesystem::path::preferred_separator == '/' ? "/" : "\\/";

// The folder part of a file's path, with its trailing separator; empty when there is none.
inline std::string FolderOf(std::string_view path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  return separator == std::string_view::npos ? std::string()
                                             : std::string(path.substr(0, separator + 1));
}

} // namespace ExchangePath
