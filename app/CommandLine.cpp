/*
 * Carries out the OK conversion from command-line arguments and returns an exit status with the
 * texts to print, printing nothing itself. Run collects the options as text, then checks shape and
 * scale, and only then hands a marker kind, a number and a path to Convert, the one step that
 * touches the exchange file. Bad arguments therefore leave the file as it was. Convert works on
 * the drawing model that JwwGaibu holds for the whole program, so its calls must keep their order.
 */
#include "CommandLine.h"

#include <cstdint>
#include <optional>

#include "JwwGaibu.h"
#include "MarkerConversion.h"
#include "MarkerShapes.h"

namespace CommandLine {

namespace {

// The shapes' captions as one text, "＊ ○ ・ ＋ □ △ ×".
std::string ShapeList() {
  std::string list;
  for (const std::string_view caption : MarkerShapes::kCaptions)
    list.append(list.empty() ? "" : " ").append(caption);
  return list;
}

std::string Usage() {
  return "Usage: pimoro --shape K --scale S [--file PATH]\n"
         "       pimoro --help | --version\n"
         "Turns every point of the exchange file into a marker of shape K and scale S,\n"
         "gives every marker already there the same shape and scale, and writes the\n"
         "file back headed by \"hd\", as OK in the dialog does. Without arguments the\n"
         "dialog opens.\n"
         "\n"
         "  --shape K    1 to 7, or the shape itself: " +
         ShapeList() +
         "\n"
         "  --scale S    a number above zero, read as the dialog reads its scale box\n"
         "  --file PATH  the exchange file (default: JWC_TEMP.TXT beside the program)\n"
         "  --help       this text\n"
         "  --version    the program's name and version\n"
         "\n"
         "Exit status: 0 written, 1 the file could not be read or written, 2 bad arguments\n"
         "(the file is then left as it was).\n";
}

// The options as typed, not yet checked. An unset one was not given, whereas "--scale=" sets an
// empty text, which goes on to ReadScale.
struct TOptions {
  std::optional<std::string> Shape, Scale, File;
};

TOutcome Failure(int exitCode, std::string_view message) {
  return {exitCode, {}, "pimoro: " + std::string(message) + "\n"};
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The marker kind of "1".."7" or of a shape's caption.
std::optional<std::int32_t> MarkKindOf(std::string_view shape) {
  // Index 2 matches "3" or "・" and gives kind -3. The length test keeps out texts such as "10",
  // which begins with a valid digit; "8" matches no index and falls through to nullopt.
  for (std::size_t i = 0; i < MarkerShapes::kCaptions.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    if (shape == MarkerShapes::kCaptions[i] ||
        (shape.size() == 1 && shape[0] == static_cast<char>('1' + index)))
      return MarkerShapes::MarkKindOf(index);
  }
  return std::nullopt;
}

// Only for a refused scale: whatever is not Overflow gets the second text, so Ok must not come
// here.
std::string ScaleProblem(MarkerConversion::TScaleResult result) {
  return result == MarkerConversion::TScaleResult::Overflow
             ? "is beyond the range of a double"
             : "is not a number the markers can carry: give one above 0.00000001";
}

// Reads the file, converts as OK does and writes the file back.
TOutcome Convert(std::int32_t markKind, double scale, const std::string& path) {
  JwwGaibu::RemoveLeftovers(path);
  JwwGaibu::InitDrawing();
  const JwwGaibu::TReadResult read = JwwGaibu::ReadExchangeFileResult(path);
  JwwGaibu::ResetOutputState();
  // Nothing has been written yet, so a missing file is not created by this run.
  if (read == JwwGaibu::TReadResult::Missing) {
    JwwGaibu::FreeDrawing();
    return Failure(kExitFileFailed, "there is no exchange file " + Quoted(path));
  }
  // As the dialog does, a selection not read to its end is answered with "hq": the drawing stays.
  const bool written = read == JwwGaibu::TReadResult::Complete
                           ? MarkerConversion::RunOkConversion(markKind, scale, nullptr, path) ==
                                 MarkerConversion::TOkResult::Written
                           : JwwGaibu::WriteExchangeFile(path);
  // Both results are held in locals by now, so the model can go before the failure returns below.
  JwwGaibu::FreeDrawing();
  // Must come before the check of the read: that message says the file holds "hq", which is true
  // only once the write has succeeded.
  if (!written)
    return Failure(kExitFileFailed, "cannot write the exchange file " + Quoted(path));
  if (read != JwwGaibu::TReadResult::Complete)
    return Failure(kExitFileFailed, "cannot read the exchange file " + Quoted(path) +
                                        " to its end; it now holds \"hq\"");
  return {};
}

} // namespace

TOutcome Run(std::span<const std::string> args, std::string_view defaultPath) {
  TOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Acts at once, so "--shape 9 --help" still prints the help, while an unknown argument ahead
    // of it is reported first.
    if (arg == "--help")
      return {kExitWritten, Usage(), {}};
    if (arg == "--version")
      return {kExitWritten, "pimoro " PIMORO_VERSION "\n", {}};
    // Splits at the first "=" only, so a path may contain more of them. Without one, find gives
    // npos and substr returns the whole argument as the name.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    std::optional<std::string>* slot = name == "--shape"   ? &options.Shape
                                       : name == "--scale" ? &options.Scale
                                       : name == "--file"  ? &options.File
                                                           : nullptr;
    if (slot == nullptr)
      return Failure(kExitBadArguments, "unknown argument " + Quoted(arg) + "; see pimoro --help");
    if (slot->has_value())
      return Failure(kExitBadArguments, std::string(name) + " is given twice");
    // "--shape=3" carries its value; "--shape 3" takes the next argument whatever it looks like,
    // and ++i keeps the loop from reading that value as an option.
    if (equals != std::string_view::npos)
      *slot = std::string(arg.substr(equals + 1));
    else if (i + 1 < args.size())
      *slot = args[++i];
    else
      return Failure(kExitBadArguments, std::string(name) + " needs a value");
  }
  if (!options.Shape)
    return Failure(kExitBadArguments, "--shape is missing; see pimoro --help");
  if (!options.Scale)
    return Failure(kExitBadArguments, "--scale is missing; see pimoro --help");
  const std::optional<std::int32_t> markKind = MarkKindOf(*options.Shape);
  if (!markKind)
    return Failure(kExitBadArguments, "unknown shape " + Quoted(*options.Shape) +
                                          ": give 1 to 7 or one of " + ShapeList());
  double scale = 0.0;
  // ReadScale sets scale only when the result is Ok, so the 0.0 above never reaches Convert.
  const auto scaleResult = MarkerConversion::ReadScale(*options.Scale, scale);
  if (scaleResult != MarkerConversion::TScaleResult::Ok)
    return Failure(kExitBadArguments, "the scale " + Quoted(*options.Scale) + " " +
                                          std::string(ScaleProblem(scaleResult)));
  return Convert(*markKind, scale, options.File ? *options.File : std::string(defaultPath));
}

} // namespace CommandLine
