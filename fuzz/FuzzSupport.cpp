/*
 * Gives the fuzz targets their scratch files and the checks on a written exchange file. A target
 * writes its input with WriteBytes, runs the tool and takes the result back with ReadBytes, then
 * passes it to the line length and read-back checks. A broken check ends in Fail, which aborts the
 * process so that the fuzzer keeps the input.
 */
#include "FuzzSupport.h"

#include "JwwGaibu.h"
#include "MyFunc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace PimoroFuzz {

namespace {

struct TScratch {
  std::filesystem::path Dir;
  TScratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pimoro-fuzz.XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
    if (mkdtemp(tmpl.data()) == nullptr)
      Fail("cannot create a scratch folder", tmpl);
    Dir = tmpl;
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

} // namespace

void Fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty())
    std::fprintf(stderr, "  at: \"%.*s\"\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

std::string ScratchFile(std::string_view name) {
  // One folder serves the whole process and is removed at normal exit; an abort leaves it behind.
  static const TScratch scratch;
  return (scratch.Dir / name).string();
}

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Flushing brings out write errors that the buffer would still hide.
  Check(static_cast<bool>(out.flush()), "cannot write the scratch file", path);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Check(static_cast<bool>(in), "cannot open the written file", path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckLineLengths(std::string_view file) {
  constexpr std::size_t kMax = JwwGaibu::kMaxOutLineBytes;
  while (!file.empty()) {
    const std::size_t end = file.find("\r\n");
    const std::string_view line = file.substr(0, end);
    file.remove_prefix(end == std::string_view::npos ? file.size() : end + 2);
    if (line.size() <= kMax)
      continue;
    bool joined = false;
    // An overlong line passes if a quote ends a first part and both parts fit the limit. For 300
    // bytes and a limit of 255, k runs from 45 to 255; above 510 bytes no split exists.
    for (std::size_t k = line.size() - kMax; k <= kMax && !joined; ++k)
      joined = line[k - 1] == '"';
    Check(joined, "an output line longer than 255 bytes that is not a joined text line", line);
  }
}

void CheckReadsBack(std::string_view file) {
  JwwGaibu::InitDrawing();
  std::string line;
  bool whole = true;
  // The file layer's line rules: LF ends a line, CR is dropped, Ctrl-Z at a line start ends all.
  for (std::size_t i = 0; i < file.size() && whole;) {
    const std::size_t end = std::min(file.find('\n', i), file.size());
    line.clear();
    for (std::size_t k = i; k < end; ++k)
      if (file[k] != '\r')
        line += file[k];
    i = end + 1;
    if (!line.empty() && line.front() == '\x1A')
      break;
    try {
      JwwGaibu::ParseLine(line);
    } catch (const MyFunc::EFloatOverflow&) {
      // Stops at the overflowing line, which is accepted only if it contains kTopOfRange.
      whole = false;
    }
  }
  JwwGaibu::FreeDrawing();
  Check(whole || line.find(kTopOfRange) != std::string::npos, "the written file does not read back",
        line);
}

} // namespace PimoroFuzz
