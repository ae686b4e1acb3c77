#include "CommandLine.h"

#include <array>
#include <cstdint>
#include <optional>

#include "JwwGaibu.h"
#include "MarkerConversion.h"
#include "MarkerShapes.h"
#include "Session.h"

namespace CommandLine {

namespace {

// The shapes' captions as one text, "＊ ○ ・ ＋ □ △ ×".
std::string ShapeList() {
  std::string list;
  for (const std::string_view caption : MarkerShapes::kCaptions)
    list.append(list.empty() ? "" : " ").append(caption);
  return list;
}

// The shapes' names, for a console that cannot show their characters.
constexpr std::array<std::string_view, 7> kShapeNames = {"asterisk", "circle",   "dot",  "plus",
                                                         "square",   "triangle", "cross"};
static_assert(kShapeNames.size() == MarkerShapes::kCaptions.size());

// "1 ＊ asterisk, 2 ○ circle, ...", lines of the help's second column.
std::string NamedShapes() {
  std::string list;
  for (std::size_t i = 0; i < kShapeNames.size(); ++i)
    list.append(i == 0   ? ""
                : i == 4 ? ",\n               "
                         : ", ")
        .append(std::to_string(i + 1) + " ")
        .append(MarkerShapes::kCaptions[i])
        .append(" ")
        .append(kShapeNames[i]);
  return list;
}

// Every text the command line prints, in both languages; Say picks one.
struct TWords {
  TLanguage Language;
  std::string Say(std::string_view english, std::string_view japanese) const {
    return std::string(Language == TLanguage::Japanese ? japanese : english);
  }
  std::string Quoted(std::string_view text) const {
    return Say("\"", "「") + std::string(text) + Say("\"", "」");
  }
  std::string ScaleRule() const { return Say(kScaleRuleEnglish, kScaleRuleJapanese); }
  std::string SeeHelp() const {
    return Say("; see pimoro --help", "。pimoro --help をご覧ください");
  }
};

std::string Usage(const TWords& w) {
  return w.Say("Usage: pimoro --shape K --scale S [--file PATH] [--verbose]\n"
               "       pimoro --help | --version\n"
               "Turns every point of the exchange file into a marker of shape K and scale S,\n"
               "gives every marker already there the same shape and scale, and writes the\n"
               "file back headed by \"hd\", as OK in the dialog does. Without arguments the\n"
               "dialog opens.\n"
               "\n"
               "  --shape K    1 to 7, or the shape itself:\n"
               "               ",
               "使い方: pimoro --shape K --scale S [--file PATH] [--verbose]\n"
               "        pimoro --help | --version\n"
               "交換ファイルの点をすべて形 K、倍率 S の点マーカに変え、すでにある点マーカも\n"
               "同じ形と倍率にそろえて、先頭に \"hd\" を付けて書き戻します（画面の OK と\n"
               "同じ変換です）。引数がなければ画面を開きます。\n"
               "\n"
               "  --shape K    1～7、または形の文字: ") +
         (w.Language == TLanguage::Japanese ? ShapeList() : NamedShapes()) +
         w.Say("\n"
               "  --scale S    the size of the markers, as a multiple of their usual size;\n"
               "               the scale must be a number of at least 0.00000001, written with\n"
               "               the digits 0-9 and a full stop (.) as the decimal mark\n"
               "  --file PATH  the exchange file (default: JWC_TEMP.TXT beside the program)\n"
               "  --verbose    one line on standard output saying what was written\n"
               "  --help       this text (also -h or /?)\n"
               "  --version    the program's name and version\n"
               "\n"
               "Exit status: 0 written, 1 the file could not be read or written, 2 bad arguments\n"
               "(the file is then left as it was).\n",
               "\n"
               "  --scale S    点マーカの大きさ（ふつうの大きさの何倍か）。\n"
               "               倍率は 0.00000001 以上の数を半角の数字と「.」で入れてください\n"
               "  --file PATH  交換ファイル（指定しなければプログラムと同じフォルダの\n"
               "               JWC_TEMP.TXT）\n"
               "  --verbose    書き込んだ内容を標準出力に 1 行で表示\n"
               "  --help       この説明（-h、/? でも）\n"
               "  --version    プログラムの名前と版\n"
               "\n"
               "終了コード: 0 書き込み済み、1 ファイルを読めなかった・書けなかった、\n"
               "2 引数の誤り（ファイルはそのまま）\n");
}

struct TOptions {
  std::optional<std::string> Shape, Scale, File;
};

TOutcome Failure(int exitCode, std::string_view message) {
  return {exitCode, {}, "pimoro: " + std::string(message) + "\n"};
}

// The marker kind of "1".."7" or of a shape's caption.
std::optional<std::int32_t> MarkKindOf(std::string_view shape) {
  for (std::size_t i = 0; i < MarkerShapes::kCaptions.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    if (shape == MarkerShapes::kCaptions[i] ||
        (shape.size() == 1 && shape[0] == static_cast<char>('1' + index)))
      return MarkerShapes::MarkKindOf(index);
  }
  return std::nullopt;
}

// Reads the file, converts as OK does and writes the file back.
TOutcome Convert(const TWords& w, std::int32_t markKind, double scale, std::string_view scaleText,
                 const std::string& path, bool verbose) {
  Session::TRun run(path);
  run.Read();
  const Session::TEnding& read = run.ReadFailure();
  // Where the dialog would open on an empty selection, the command line has nothing to convert.
  if (read.Kind == Session::TKind::Missing)
    return Failure(kExitFileFailed, Messages::Ending(read, path, w.Language));
  const std::int32_t points = JwwGaibu::PointCount;
  const std::int32_t markers = JwwGaibu::MarkerCount;
  const Session::TEnding ending = run.Ok(markKind, scale, nullptr);
  if (ending.Failed())
    return Failure(kExitFileFailed, Messages::Ending(ending, path, w.Language));
  if (!verbose)
    return {};
  const std::string shape(MarkerShapes::kCaptions[static_cast<std::size_t>(-markKind - 1)]);
  return {kExitWritten,
          w.Say("pimoro: wrote ", "pimoro: ") + w.Quoted(path) +
              w.Say(": \"hd\" and the selection, " + std::to_string(points) +
                        " points turned into markers " + shape + " of scale " +
                        std::string(scaleText) + ", " + std::to_string(markers) +
                        " markers given that shape and scale\n",
                    "に書き込みました: hd と選択図形。点 " + std::to_string(points) + " 個を形 " +
                        shape + "、倍率 " + std::string(scaleText) +
                        " の点マーカにし、もとからの点マーカ " + std::to_string(markers) +
                        " 個も同じ形と倍率にしました\n"),
          {}};
}

} // namespace

TLanguage LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value == nullptr || *value == '\0')
      continue;
    const std::string_view name(value);
    return name.starts_with("ja") && (name.size() == 2 || name[2] == '_' || name[2] == '.' ||
                                      name[2] == '@' || name[2] == '-')
               ? TLanguage::Japanese
               : TLanguage::English;
  }
  return TLanguage::English;
}

TOutcome Run(std::span<const std::string> args, std::string_view defaultPath, TLanguage language) {
  const TWords w{language};
  TOptions options;
  bool verbose = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h" || arg == "/?")
      return {kExitWritten, Usage(w), {}};
    if (arg == "--version")
      return {kExitWritten, "pimoro " PIMORO_VERSION "\n", {}};
    if (arg == "--verbose") {
      verbose = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    std::optional<std::string>* slot = name == "--shape"   ? &options.Shape
                                       : name == "--scale" ? &options.Scale
                                       : name == "--file"  ? &options.File
                                                           : nullptr;
    if (slot == nullptr)
      return Failure(kExitBadArguments, w.Say("unknown argument ", "") + w.Quoted(arg) +
                                            w.Say("", "という引数はありません") + w.SeeHelp());
    if (slot->has_value())
      return Failure(kExitBadArguments,
                     std::string(name) + w.Say(" is given twice", " が二度指定されています"));
    if (equals != std::string_view::npos)
      *slot = std::string(arg.substr(equals + 1));
    else if (i + 1 < args.size())
      *slot = args[++i];
    else
      return Failure(kExitBadArguments,
                     std::string(name) + w.Say(" needs a value", " のあとに値がありません"));
  }
  for (const auto& [value, name] :
       {std::pair{&options.Shape, "--shape"}, {&options.Scale, "--scale"}})
    if (!*value)
      return Failure(kExitBadArguments, name + w.Say(" is missing", " がありません") + w.SeeHelp());
  const std::optional<std::int32_t> markKind = MarkKindOf(*options.Shape);
  if (!markKind)
    return Failure(kExitBadArguments,
                   w.Say("unknown shape ", "形") + w.Quoted(*options.Shape) +
                       w.Say(": give 1 to 7 or one of ", "はありません。1～7 か ") + ShapeList() +
                       w.Say("", " のどれかを指定してください"));
  double scale = 0.0;
  switch (MarkerConversion::ReadScale(*options.Scale, scale)) {
  case MarkerConversion::TScaleResult::Ok:
    break;
  case MarkerConversion::TScaleResult::Refused:
    return Failure(kExitBadArguments, w.Say("the scale ", "倍率") + w.Quoted(*options.Scale) +
                                          w.Say(" cannot be used: ", "は使えません。") +
                                          w.ScaleRule());
  case MarkerConversion::TScaleResult::Overflow:
    return Failure(kExitBadArguments,
                   w.Say("the scale ", "倍率") + w.Quoted(*options.Scale) +
                       w.Say(" is too large to calculate with: ", "は大きすぎて計算できません。") +
                       w.ScaleRule());
  }
  return Convert(w, *markKind, scale, *options.Scale,
                 options.File ? *options.File : std::string(defaultPath), verbose);
}

} // namespace CommandLine
