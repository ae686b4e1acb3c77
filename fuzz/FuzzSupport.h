// What the fuzz targets share: a failing check, a scratch folder, and the checks on the tool's
// written file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace PimoroFuzz {

// Prints what failed and aborts, so that libFuzzer and ctest both see a crash.
[[noreturn]] void Fail(std::string_view what, std::string_view detail);

inline void Check(bool ok, std::string_view what, std::string_view detail = {}) {
  if (!ok)
    Fail(what, detail);
}

// Path of a file in this process's scratch folder, which is removed at exit.
std::string ScratchFile(std::string_view name);

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size);
std::string ReadBytes(const std::string& path);

// The largest double's 15-digit text, which reads back beyond the double range.
inline constexpr std::string_view kTopOfRange = "1.79769313486232E308";

// Every file line holds at most 255 bytes, but a text command joined with its text: a command
// part ending in a double quote and a text part, each at most 255 bytes.
void CheckLineLengths(std::string_view file);

// The file's bytes read back line by line to their end, or stop only at a line that carries
// kTopOfRange.
void CheckReadsBack(std::string_view file);

} // namespace PimoroFuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
