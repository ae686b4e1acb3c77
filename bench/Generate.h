// A reproducible exchange file that looks like a real selection, for measuring the tool.
#pragma once

#include <cstdint>
#include <string>

namespace PimoroBench {

// What Generate wrote.
struct TGenerated {
  std::int64_t Entities = 0; // entity records the reader makes of the file
  std::int64_t Lines = 0;    // file lines
  std::int64_t Bytes = 0;    // file size
};

// Writes about entities entity records (Shift_JIS, CR LF) to path from a fixed seed; the
// same arguments always give the same bytes. Throws std::runtime_error when path cannot be
// written.
TGenerated Generate(const std::string& path, std::int64_t entities, std::uint64_t seed);

} // namespace PimoroBench
