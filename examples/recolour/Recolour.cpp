/*
 * Turns command-line words into a set of attribute overrides and rewrites one exchange file with
 * them. ParseArguments touches no file: it matches flags against a table and returns a request
 * that holds overrides and a path, an error text, or the wish for help. Transform takes those
 * overrides and works on the library's shared drawing, so its steps run between InitDrawing and
 * FreeDrawing. It writes to the path it read from, which replaces the input.
 */
#include "Recolour.h"

#include <charconv>
#include <limits>

#include <jwwgaibu/JwwGaibu.h>

namespace Recolour {

const std::string_view kUsage =
    "Usage: recolour [--line-colour N] [--line-type N] [--line-width N] [--layer-group G]\n"
    "                [--layer L] [--text-colour N] [--file PATH]\n"
    "Writes every entity of the exchange file back with the named attributes replaced,\n"
    "headed by \"hd\". G and L are 0 to 15; the other values are 0 or more. The line colour\n"
    "is also the point colour of points and markers. PATH defaults to JWC_TEMP.TXT beside\n"
    "the program.\n";

namespace {

constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::max();

// The member pointer lets one loop in ParseArguments store the value of whichever flag matched.
struct TFlag {
  std::string_view Name;
  std::int32_t TOverrides::*Field;
  std::int32_t Max;
};
constexpr TFlag kFlags[] = {
    {"--layer-group", &TOverrides::LayerGroup, 15},
    {"--layer", &TOverrides::Layer, 15},
    {"--line-colour", &TOverrides::LineColor, kAny},
    {"--line-type", &TOverrides::LineType, kAny},
    {"--line-width", &TOverrides::LineWidth, kAny},
    {"--text-colour", &TOverrides::TextColor, kAny},
};

// A whole decimal number from 0 to max, or -1.
std::int32_t ReadValue(std::string_view text, std::int32_t max) {
  // from_chars takes no leading blank or "+", and leaves value at -1 when it fails. For "3x" it
  // reads 3 but stops at the "x", so the test of end refuses the text.
  std::int32_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= max
             ? value
             : -1;
}

} // namespace

TRequest ParseArguments(std::span<const std::string_view> args, std::string_view defaultPath) {
  TRequest request;
  request.Path = defaultPath;
  bool anyOverride = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help") {
      request.Help = true;
      return request;
    }
    // Tested before the index moves on to the value, so args[++i] stays inside the span.
    if (i + 1 == args.size()) {
      request.Error = "unknown argument or missing value: " + std::string(args[i]);
      return request;
    }
    const std::string_view value = args[++i];
    if (args[i - 1] == "--file") {
      request.Path = value;
      // A path is no override: "--file X" alone still ends in the error below the loop.
      continue;
    }
    const TFlag* flag = nullptr;
    for (const TFlag& f : kFlags)
      if (f.Name == args[i - 1])
        flag = &f;
    if (flag == nullptr) {
      request.Error = "unknown argument: " + std::string(args[i - 1]);
      return request;
    }
    // A refused value leaves -1 here, the same number that means "keep", so the error text is what
    // tells the two apart. A repeated flag overwrites its earlier value.
    request.Overrides.*flag->Field = ReadValue(value, flag->Max);
    if (request.Overrides.*flag->Field < 0) {
      request.Error = std::string(flag->Name) + " takes a number from 0 to " +
                      std::to_string(flag->Max) + ", not " + std::string(value);
      return request;
    }
    anyOverride = true;
  }
  if (!anyOverride)
    request.Error = "name at least one attribute to replace; see recolour --help";
  return request;
}

TResult Transform(const TOverrides& o, const std::string& path) {
  using namespace JwwGaibu;
  InitDrawing();
  if (!ReadExchangeFile(path)) {
    FreeDrawing();
    return TResult::NotRead;
  }
  ResetOutputState();
  OutLine("hd");
  // The text "cc" value and the RGB colour of solids keep their own values.
  WriteAll(o.LayerGroup, o.Layer, o.LineColor, o.LineType, o.LineWidth, o.TextColor, -1, 0,
           nullptr);
  // Kept in a variable because the drawing has to be freed on either outcome.
  const bool written = WriteExchangeFile(path);
  FreeDrawing();
  return written ? TResult::Written : TResult::NotWritten;
}

} // namespace Recolour
