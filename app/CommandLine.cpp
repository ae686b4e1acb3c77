/*
 * Turns an argument list into an exit status and the texts for the two output streams, without
 * printing anything itself. Run first parses and checks the arguments, so a bad one ends the run
 * before the exchange file is touched; Convert then reads, converts and writes that file. The
 * drawing is not passed between these steps: it lives in the library, so InitDrawing must come
 * before the read and FreeDrawing after the last use. The identity of the file that was read goes
 * along to each write, which can then tell when another file has taken its place. TWords carries
 * the chosen language through the helpers that build messages.
 */
#include "CommandLine.h"

#include <cstdint>
#include <filesystem>
#include <optional>

#include "JwwGaibu.h"
#include "MarkerConversion.h"
#include "MarkerShapes.h"

namespace CommandLine {

namespace {

// The shapes' captions as one text, "＊ ○ ・ ＋ □ △ ×".
std::string ShapeList() {
  std::string list;
  // The separator is chosen before the caption is appended, so the first caption gets none and the
  // list has no space at either end.
  for (const std::string_view caption : MarkerShapes::kCaptions)
    list.append(list.empty() ? "" : " ").append(caption);
  return list;
}

// Every text the command line prints, in both languages; Say picks one.
struct TWords {
  TLanguage Language;
  // One of the two texts may be empty, which is how differing word order is handled: English puts
  // "there is no exchange file " before the quoted path, Japanese puts its verb after it, and each
  // passes "" for the other's place.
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

// The shapes come from the caption table, but the range 1 to 7, the exit statuses and the scale
// rule are written out here, the rule wrapped by hand. A change to the table's length, the kExit
// constants or the kScaleRule texts has to be repeated in both languages.
std::string Usage(const TWords& w) {
  return w.Say("Usage: pimoro --shape K --scale S [--file PATH]\n"
               "       pimoro --help | --version\n"
               "Turns every point of the exchange file into a marker of shape K and scale S,\n"
               "gives every marker already there the same shape and scale, and writes the\n"
               "file back headed by \"hd\", as OK in the dialog does. Without arguments the\n"
               "dialog opens.\n"
               "\n"
               "  --shape K    1 to 7, or the shape itself: ",
               "使い方: pimoro --shape K --scale S [--file PATH]\n"
               "        pimoro --help | --version\n"
               "交換ファイルの点をすべて形 K、倍率 S の点マーカに変え、すでにある点マーカも\n"
               "同じ形と倍率にそろえて、先頭に \"hd\" を付けて書き戻します（画面の OK と\n"
               "同じ変換です）。引数がなければ画面を開きます。\n"
               "\n"
               "  --shape K    1～7、または形の文字: ") +
         ShapeList() +
         w.Say("\n"
               "  --scale S    the size of the markers, as a multiple of their usual size;\n"
               "               the scale must be a number of at least 0.00000001, written with\n"
               "               the digits 0-9 and a full stop (.) as the decimal mark\n"
               "  --file PATH  the exchange file (default: JWC_TEMP.TXT beside the program)\n"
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
               "  --help       この説明（-h、/? でも）\n"
               "  --version    プログラムの名前と版\n"
               "\n"
               "終了コード: 0 書き込み済み、1 ファイルを読めなかった・書けなかった、\n"
               "2 引数の誤り（ファイルはそのまま）\n");
}

// An empty optional means the option was not given, which differs from one given with an empty
// value: "--shape=" counts as given and is later refused as an unknown shape, not reported as
// missing.
struct TOptions {
  std::optional<std::string> Shape, Scale, File;
};

// Adds the program's name and the line end, so callers pass the bare message. Standard output
// stays empty.
TOutcome Failure(int exitCode, std::string_view message) {
  return {exitCode, {}, "pimoro: " + std::string(message) + "\n"};
}

// The marker kind of "1".."7" or of a shape's caption.
std::optional<std::int32_t> MarkKindOf(std::string_view shape) {
  for (std::size_t i = 0; i < MarkerShapes::kCaptions.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    // A digit counts only when it is the whole text, so "03" matches nothing. It is one above the
    // table index: "3" is met at i = 2, and that index, not the digit, is translated into the
    // marker kind.
    if (shape == MarkerShapes::kCaptions[i] ||
        (shape.size() == 1 && shape[0] == static_cast<char>('1' + index)))
      return MarkerShapes::MarkKindOf(index);
  }
  return std::nullopt;
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  // Viewing the bytes as char8_t makes the path constructor decode them as UTF-8; plain char would
  // mean the ANSI code page on Windows.
  const auto begin = reinterpret_cast<const char8_t*>(path.data());
  // With the error_code overload a failed query gives false instead of throwing, so a file that
  // cannot be examined counts as not there.
  return std::filesystem::is_regular_file(std::filesystem::path(begin, begin + path.size()), error);
}

// After a failed write: what the CAD program will find at path.
std::string WhatIsLeft(const TWords& w, const std::string& path) {
  // Looks at the disk at the moment of the call, so it has to run after the failed write, not
  // before it.
  return IsRegularFile(path)
             ? w.Say("the file still holds the selection as it was, so the drawing stays as it is",
                     "ファイルは選択図形のままで、図形は変わりません")
             : w.Say("no file is left there, and the drawing is not changed",
                     "ファイルは残っていません。図形は変わりません");
}

// Another file took the place of the one read: the run leaves it alone.
std::string NotTheFileRead(const TWords& w, const std::string& path) {
  return w.Quoted(path) +
         w.Say(" is no longer the file that was read (another file was put in its place): the "
               "result was not written, and that file is left as it is",
               "は読み込んだファイルではなくなっていました（別のファイルに替わっています）。結果は"
               "書き込まず、そのファイルはそのままにしました");
}

// Why a read stopped, in brackets, where the library knows it.
std::string WhyNotRead(const TWords& w, JwwGaibu::TReadErrorKind kind) {
  switch (kind) {
  case JwwGaibu::TReadErrorKind::NumberTooLarge:
    return w.Say(" (a number in it is too large)", "（大きすぎる数があります）");
  case JwwGaibu::TReadErrorKind::OutOfMemory:
    return w.Say(" (not enough memory)", "（メモリが足りません）");
  // The other kinds add no reason, and the message simply goes on after the statement that the
  // read failed.
  default:
    return "";
  }
}

// Reads the file, converts as OK does and writes the file back.
TOutcome Convert(const TWords& w, std::int32_t markKind, double scale, const std::string& path) {
  using JwwGaibu::TReadErrorKind;
  JwwGaibu::RemoveLeftovers(path);
  JwwGaibu::InitDrawing();
  // Besides the result, the outcome holds the cause of a failure and the file's identity, which
  // both writes below need.
  const JwwGaibu::TReadOutcome read = JwwGaibu::ReadExchangeFileOutcome(path);
  JwwGaibu::ResetOutputState();
  // These two cases are settled before the "hq" answer: writing it would create a file where there
  // was none, or send text into a pipe or device.
  if (read.Kind == TReadErrorKind::Missing || read.Kind == TReadErrorKind::NotRegular) {
    JwwGaibu::FreeDrawing();
    return Failure(kExitFileFailed,
                   read.Kind == TReadErrorKind::Missing
                       ? w.Say("there is no exchange file ", "交換ファイル") + w.Quoted(path) +
                             w.Say("", "がありません")
                       : w.Quoted(path) +
                             w.Say(" is a pipe or a device, not a file: the selection could not "
                                   "be read, and nothing was written there",
                                   "はファイルではなく、パイプかデバイスです。選択図形を読み込め"
                                   "ず、何も書き込みませんでした"));
  }
  if (read.Result != JwwGaibu::TReadResult::Complete) {
    // As the dialog does, a selection not read to its end is answered with "hq": the drawing stays.
    const JwwGaibu::TWriteResult answered = JwwGaibu::WriteExchangeFileOver(path, read.File);
    JwwGaibu::FreeDrawing();
    // WhatIsLeft would mislead here, since the file now at the path is not the one that held the
    // selection.
    if (answered == JwwGaibu::TWriteResult::NotTheRead)
      return Failure(kExitFileFailed, NotTheFileRead(w, path));
    const bool written = answered == JwwGaibu::TWriteResult::Written;
    const std::string notRead =
        w.Say("the selection in ", "") + w.Quoted(path) +
        w.Say(" could not be read to its end", "の選択図形を最後まで読み込めませんでした") +
        WhyNotRead(w, read.Kind);
    return Failure(kExitFileFailed,
                   written ? notRead + w.Say("; the file now holds \"hq\", so the drawing stays "
                                             "as it is",
                                             "。ファイルは hq になり、図形は変わりません")
                           : notRead +
                                 w.Say(", and \"hq\" could not be written into it; ",
                                       "。hq も書き込めませんでした。") +
                                 WhatIsLeft(w, path));
  }
  // The null status means no captions are shown. Passing the identity selects the writes that
  // check for a replaced file, for the result as well as for an "hq" after memory runs out.
  const MarkerConversion::TOkResult result =
      MarkerConversion::RunOkConversion(markKind, scale, nullptr, path, &read.File);
  // When memory ran out, RunOkConversion has already freed the drawing, so this is then a second
  // call.
  JwwGaibu::FreeDrawing();
  switch (result) {
  case MarkerConversion::TOkResult::Written:
    // The default outcome is kExitWritten with both texts empty: a successful conversion prints
    // nothing.
    return {};
  case MarkerConversion::TOkResult::WriteFailed:
    return Failure(kExitFileFailed, w.Say("the result could not be written into ", "結果を") +
                                        w.Quoted(path) + w.Say("; ", "に書き込めませんでした。") +
                                        WhatIsLeft(w, path));
  case MarkerConversion::TOkResult::OutOfMemory:
    return Failure(kExitFileFailed, w.Say("there was not enough memory to convert the selection; ",
                                          "メモリが足りず、変換できませんでした。") +
                                        w.Quoted(path) +
                                        w.Say(" now holds \"hq\", so the drawing stays as it is",
                                              "は hq になり、図形は変わりません"));
  // Leaves the switch for the return at the end, which so also gives the function a value after
  // the last case.
  case MarkerConversion::TOkResult::OutOfMemoryNotWritten:
    break;
  case MarkerConversion::TOkResult::NotTheFileRead:
    return Failure(kExitFileFailed, NotTheFileRead(w, path));
  }
  return Failure(kExitFileFailed,
                 w.Say("there was not enough memory to convert the selection, nor to write "
                       "\"hq\" into ",
                       "メモリが足りず、変換できませんでした。hq も") +
                     w.Quoted(path) + w.Say("; ", "に書き込めませんでした。") +
                     WhatIsLeft(w, path));
}

} // namespace

TLanguage LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    // An empty variable is passed over like an unset one, but the first filled one decides even
    // against Japanese: LC_ALL "C" with LANG "ja_JP.UTF-8" gives English.
    if (value == nullptr || *value == '\0')
      continue;
    const std::string_view name(value);
    // "ja" must be the whole language code: "ja_JP.UTF-8" and "ja" match, "jav" does not. The size
    // test comes before name[2], which a two-letter name does not have.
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
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Help and version end the run as soon as they are reached. Values are checked only after the
    // loop, so "--shape 9 --help" prints the help, while an unknown argument ahead of it is
    // reported first.
    if (arg == "--help" || arg == "-h" || arg == "/?")
      return {kExitWritten, Usage(w), {}};
    if (arg == "--version")
      return {kExitWritten, "pimoro " PIMORO_VERSION "\n", {}};
    // Only the first "=" splits, so "--file=a=b" names the file "a=b". Without one, substr takes
    // the whole argument as the name.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    std::optional<std::string>* slot = name == "--shape"   ? &options.Shape
                                       : name == "--scale" ? &options.Scale
                                       : name == "--file"  ? &options.File
                                                           : nullptr;
    if (slot == nullptr)
      return Failure(kExitBadArguments, w.Say("unknown argument ", "") + w.Quoted(arg) +
                                            w.Say("", "という引数はありません") + w.SeeHelp());
    // Tested before the value is stored, so a repeated option is refused even when both values
    // agree.
    if (slot->has_value())
      return Failure(kExitBadArguments,
                     std::string(name) + w.Say(" is given twice", " が二度指定されています"));
    // The separate form takes the next argument whatever it looks like and steps over it: in
    // "--file --help" the path is "--help" and no help is printed.
    if (equals != std::string_view::npos)
      *slot = std::string(arg.substr(equals + 1));
    else if (i + 1 < args.size())
      *slot = args[++i];
    else
      return Failure(kExitBadArguments,
                     std::string(name) + w.Say(" needs a value", " のあとに値がありません"));
  }
  // Only these two are required, and the shape is reported first when both are missing. Past this
  // loop both optionals can be dereferenced.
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
  // ReadScale sets scale only for Ok, and the other results return, so the initial 0.0 never
  // reaches Convert.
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
  // defaultPath serves only when --file was not given; an empty value given to --file is passed on
  // as it is.
  return Convert(w, *markKind, scale, options.File ? *options.File : std::string(defaultPath));
}

} // namespace CommandLine
