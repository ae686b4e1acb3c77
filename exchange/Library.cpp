/*
 * Limits the thread count to the allowed range and builds the exchange file's path beside a given
 * program.
 */
#include "Library.h"

#include "threads/Threads.h"

#include <algorithm>
#include <filesystem>

namespace JwwGaibu {

void SetThreads(std::int32_t count) {
  SetThreadCount(std::clamp(count, 0, kMaxThreads));
}

std::string ExchangeFileBeside(std::string_view programPath) {
  constexpr std::string_view kSeparators =
      std::filesystem::path::preferred_separator == '/' ? "/" : "\\/";
  // The separator stays with the folder: "/opt/a" gives "/opt/" plus the file name, and a path
  // without one gives the bare name.
  const std::size_t separator = programPath.find_last_of(kSeparators);
  const std::string_view folder = separator == std::string_view::npos
                                      ? std::string_view()
                                      : programPath.substr(0, separator + 1);
  return std::string(folder).append(kExchangeFileName);
}

} // namespace JwwGaibu
