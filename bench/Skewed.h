// Exchange files of the kinds that cost the reader the most memory for their size.
#pragma once

#include <cstdint>
#include <string>

namespace PimoroBench {

// Writes about bytes bytes of one kind to path: "points" (the shortest point lines), "dims"
// (dimensions of three short lines), "texts" (short text lines after one font name of 255 bytes)
// or "skewed" (points for the first hundredth, then long lines no command takes). False for an
// unknown kind; throws std::runtime_error when path cannot be written.
bool GenerateSkewed(const std::string& kind, const std::string& path, std::int64_t bytes);

} // namespace PimoroBench
