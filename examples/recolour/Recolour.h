// An example transform on the exchange library: every entity written back with the attributes
// that the command line names replaced.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Recolour {

// The output pass's overrides; -1 keeps each entity's own attribute.
struct TOverrides {
  std::int32_t LayerGroup = -1;
  std::int32_t Layer = -1;
  std::int32_t LineColor = -1; // also the point colour of points and markers
  std::int32_t LineType = -1;
  std::int32_t LineWidth = -1;
  std::int32_t TextColor = -1;
};

// What the arguments ask for; Error is empty when they are good.
struct TRequest {
  TOverrides Overrides;
  std::string Path;
  bool Help = false;
  std::string Error;
};

// Reads "--line-colour N" and the other flags; defaultPath is the file used without --file.
TRequest ParseArguments(std::span<const std::string_view> args, std::string_view defaultPath);

enum class TResult { Written, NotRead, NotWritten };

// Reads the file at path and writes it back headed by "hd" with the overrides applied; a file
// that cannot be read is left as it was.
TResult Transform(const TOverrides& overrides, const std::string& path);

// The help text.
extern const std::string_view kUsage;

} // namespace Recolour
