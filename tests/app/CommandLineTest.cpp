// The command line against the dialog: the same file for the same shape and scale, and every
// argument it refuses with its message, its status and the file left as it was.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "CommandLine.h"
#include "MarkerShapes.h"
#include "Scripted.h"
#include "TempDir.h"
#include "Unit1.h"

namespace {

namespace Scripted = Forms::Scripted;

// Points, a marker to re-scale, a line and a circle, on a few attributes.
constexpr std::string_view kSelection =
    "lg0\r\nly1\r\npn2\r\npt 10 20\r\npt 5 5 2 45 3\r\nlc3\r\n0 0 100 0\r\nci 50 50 25\r\n"
    "ly2\r\npt 30.5 -40\r\n";

// Fixture that puts the dialog and the command line on one exchange file in a temporary folder, so
// their results can be compared byte for byte. A run that succeeds overwrites its own input, so a
// test writes the selection again before each further run.
class CommandLineTest : public ::testing::Test {
protected:
  // The dialog finds this same file by itself: it looks in the folder of the exe name set in
  // DialogWrites, and that name lies in Dir too.
  std::string Exchange() const { return Dir.File("JWC_TEMP.TXT"); }
  void WriteInput(std::string_view bytes) const { WriteBytes(Exchange(), std::string(bytes)); }
  std::string Output() const { return ReadBytes(Exchange()); }

  // The file the dialog leaves after OK with this item and scale text.
  std::string DialogWrites(std::int32_t item, std::string_view scale) {
    // Whatever an earlier run left in the file is replaced first, and before the form exists,
    // because the form has read its input by the time it is shown.
    WriteInput(kSelection);
    Scripted::Reset();
    // Set before the form is made, since the dialog takes its folder, and with it the exchange
    // file, from the exe name.
    Scripted::SetExeName(Dir.File("pimoro"));
    TForm1 form;
    form.Show();
    form.RadioGroup1.SetItemIndex(item);
    form.Edit1.SetText(scale);
    Scripted::PressEnter(form);
    // A refused scale would leave the dialog open and the file unchanged, and the bytes returned
    // would then be the input instead of a conversion. The hidden form shows that OK went through.
    EXPECT_FALSE(Scripted::Visible(form));
    return Output();
  }

  // Gives no language, so the default of CommandLine::Run applies. Tests that check messages in
  // both languages call CommandLine::Run directly. Exchange() is the path used when the arguments
  // hold no --file.
  CommandLine::TOutcome Run(std::vector<std::string> args) const {
    return CommandLine::Run(args, Exchange());
  }

  // gtest builds a new fixture object for each test, so tests do not see each other's exchange
  // file.
  TTempDir Dir;
};

// The scale texts the dialog's tests convert with.
constexpr std::string_view kScales[] = {"1", "0.25", "2", "3", "2.5", "0.5", "1e2", "00.75"};

TEST_F(CommandLineTest, EveryShapeByNumberAndByCharacterWritesTheDialogsFile) {
  // The radio group counts from 0 and --shape from 1: item 6 is "7" on the command line, or its
  // caption "×". Seven items, eight scales and two spellings make 112 command line runs against 56
  // dialog runs.
  for (std::int32_t item = 0; item < 7; ++item) {
    const std::string number = std::to_string(item + 1);
    const std::string caption(MarkerShapes::kCaptions[static_cast<std::size_t>(item)]);
    for (const std::string_view scale : kScales) {
      const std::string want = DialogWrites(item, scale);
      for (const std::string& shape : {number, caption}) {
        SCOPED_TRACE("--shape " + shape + " --scale " + std::string(scale));
        // DialogWrites, and then the run with the other spelling, left a converted file here.
        // Without a fresh selection the second conversion would start from the output of the
        // first.
        WriteInput(kSelection);
        const CommandLine::TOutcome outcome =
            Run({"--shape", shape, "--scale", std::string(scale)});
        EXPECT_EQ(outcome.ExitCode, CommandLine::kExitWritten);
        // A successful run is silent on both streams; the exit code alone reports it.
        EXPECT_EQ(outcome.Out, "");
        EXPECT_EQ(outcome.Err, "");
        EXPECT_EQ(Output(), want);
      }
    }
  }
}

TEST_F(CommandLineTest, ArgumentsInAnyOrderAndWithEqualsSigns) {
  // Item 6 is shape 7, "×", so the three argument lists below ask for one and the same conversion.
  // The last one names with --file the path that Run passes as the default anyway.
  const std::string want = DialogWrites(6, "2.5");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--scale", "2.5", "--shape", "7"},
           {"--shape=×", "--scale=2.5"},
           {"--file", Exchange(), "--shape", "×", "--scale", "2.5"},
       }) {
    SCOPED_TRACE(testing::PrintToString(args));
    WriteInput(kSelection);
    EXPECT_EQ(Run(args).ExitCode, CommandLine::kExitWritten);
    EXPECT_EQ(Output(), want);
  }
}

using CommandLine::TLanguage;

// "the scale ... cannot be used: " and the rule, as the help gives it.
std::string Refused(std::string_view scale) {
  return "pimoro: the scale \"" + std::string(scale) +
         "\" cannot be used: " + std::string(CommandLine::kScaleRuleEnglish) + "\n";
}

// One refused command line and the whole error text expected for it, final line end included. Rows
// that leave Language out expect English.
struct BadCase {
  std::vector<std::string> Args;
  std::string Err;
  TLanguage Language = TLanguage::English;
};
// Near neighbours get different answers. An empty scale is a value that breaks the rule, while
// --scale as the last argument has no value at all. "--shape=" is an unknown shape with an empty
// name. 0.000000009999999 lies just under the limit of 1e-8 and is refused by the rule, while
// 1e400 overflows a double and has its own message.
const BadCase kBadCases[] = {
    {{"--shape", "8", "--scale", "1"},
     "pimoro: unknown shape \"8\": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×\n"},
    {{"--shape", "0", "--scale", "1"},
     "pimoro: unknown shape \"0\": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×\n"},
    {{"--shape", "・・", "--scale", "1"},
     "pimoro: unknown shape \"・・\": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×\n"},
    {{"--shape=", "--scale", "1"},
     "pimoro: unknown shape \"\": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×\n"},
    {{"--shape", "1", "--scale", "0"}, Refused("0")},
    {{"--shape", "1", "--scale", "-1"}, Refused("-1")},
    {{"--shape", "1", "--scale", ""}, Refused("")},
    {{"--shape", "1", "--scale", "abc"}, Refused("abc")},
    {{"--shape", "1", "--scale", "-0"}, Refused("-0")},
    {{"--shape", "1", "--scale", "2.5 "}, Refused("2.5 ")},
    {{"--shape", "1", "--scale", "2,5"}, Refused("2,5")},
    {{"--shape", "1", "--scale", "１．５"}, Refused("１．５")},
    {{"--shape", "1", "--scale", "1e-9"}, Refused("1e-9")},
    {{"--shape", "1", "--scale", "0.000000009999999"}, Refused("0.000000009999999")},
    {{"--shape", "1", "--scale", "1e400"},
     "pimoro: the scale \"1e400\" is too large to calculate with: " +
         std::string(CommandLine::kScaleRuleEnglish) + "\n"},
    {{"--scale", "1"}, "pimoro: --shape is missing; see pimoro --help\n"},
    {{"--shape", "1"}, "pimoro: --scale is missing; see pimoro --help\n"},
    {{"--shape", "1", "--scale"}, "pimoro: --scale needs a value\n"},
    {{"--shape", "1", "--shape", "2", "--scale", "1"}, "pimoro: --shape is given twice\n"},
    {{"7"}, "pimoro: unknown argument \"7\"; see pimoro --help\n"},
    {{"-H"}, "pimoro: unknown argument \"-H\"; see pimoro --help\n"},
    {{"--Shape", "1", "--scale", "1"}, "pimoro: unknown argument \"--Shape\"; see pimoro --help\n"},
    {{"--shape", "8", "--scale", "1"},
     "pimoro: 形「8」はありません。1～7 か ＊ ○ ・ ＋ □ △ × のどれかを指定してください\n",
     TLanguage::Japanese},
    {{"--shape", "1", "--scale", "2,5"},
     "pimoro: 倍率「2,5」は使えません。" + std::string(CommandLine::kScaleRuleJapanese) + "\n",
     TLanguage::Japanese},
    {{"--shape", "1", "--scale", "1e400"},
     "pimoro: 倍率「1e400」は大きすぎて計算できません。" +
         std::string(CommandLine::kScaleRuleJapanese) + "\n",
     TLanguage::Japanese},
    {{"--shape", "1"},
     "pimoro: --scale がありません。pimoro --help をご覧ください\n",
     TLanguage::Japanese},
    {{"--shape", "1", "--scale"}, "pimoro: --scale のあとに値がありません\n", TLanguage::Japanese},
    {{"--shape", "1", "--shape", "2", "--scale", "1"},
     "pimoro: --shape が二度指定されています\n",
     TLanguage::Japanese},
    {{"-s"},
     "pimoro: 「-s」という引数はありません。pimoro --help をご覧ください\n",
     TLanguage::Japanese},
};

TEST_F(CommandLineTest, BadArgumentsSayWhyAndLeaveTheFileAlone) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    // Written anew for each case, so that a case which did change the file fails alone and does
    // not upset the ones after it.
    WriteInput(kSelection);
    const CommandLine::TOutcome outcome = CommandLine::Run(c.Args, Exchange(), c.Language);
    EXPECT_EQ(outcome.ExitCode, CommandLine::kExitBadArguments);
    EXPECT_EQ(outcome.Err, c.Err);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(Output(), kSelection);
  }
}

// The smallest scales the writer keeps, "1e-8" itself among them: the double nearest to it lies
// just above the writer's tolerance, as the rule's "at least" says.
TEST_F(CommandLineTest, TheSmallestScaleOfTheRuleIsAccepted) {
  for (const std::string scale : {"0.00000001", "1e-8", "1E-8", "0.0000000100000001"}) {
    SCOPED_TRACE(scale);
    WriteInput(kSelection);
    const CommandLine::TOutcome outcome = Run({"--shape", "1", "--scale", scale});
    EXPECT_EQ(outcome.ExitCode, CommandLine::kExitWritten) << outcome.Err;
    // The selection begins with "lg0", so a leading "hd" shows that the file was rewritten. The
    // rest of the output is not compared here.
    EXPECT_TRUE(Output().starts_with("hd\r\n"));
  }
}

// Blanks and line ends as one blank, so a rule wrapped in the help compares with the message's.
std::string OneLine(std::string_view text) {
  // A blank is added only after a character that is not one: "a\n  b" becomes "a b", and leading
  // blanks vanish. One blank can remain at the end, which does no harm because callers search
  // within the result.
  std::string joined;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank)
      joined += c;
    else if (!joined.empty() && joined.back() != ' ')
      joined += ' ';
  }
  return joined;
}

// The width of a line in a console: full-width characters (three UTF-8 bytes here) take two.
std::size_t Columns(std::string_view line) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    // The lead byte gives the length of the UTF-8 sequence, and the loop steps over the whole of
    // it. "＊ ×" is 3 + 1 + 2 bytes and counts 2 + 1 + 1 = 4 columns: "×" has two bytes and counts
    // as one column. The text must be valid UTF-8, starting at a character.
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    columns += bytes >= 3 ? 2 : 1;
    i += bytes;
  }
  return columns;
}

// What the help must hold for one argument and language. FirstLine is matched at the very start,
// with a line end after it. Rule and Shapes are searched for in the text joined by OneLine, so
// they must be written with single blanks between words.
struct HelpCase {
  std::string Arg;
  TLanguage Language;
  std::string_view FirstLine, Rule, Shapes;
};
// English names the shapes in words too, for a console that cannot show their characters.
constexpr std::string_view kEnglishShapes =
    "1 ＊ asterisk, 2 ○ circle, 3 ・ dot, 4 ＋ plus, 5 □ square, 6 △ triangle, 7 × cross";
const HelpCase kHelpCases[] = {
    {"--help", TLanguage::English, "Usage: pimoro --shape K --scale S [--file PATH] [--verbose]",
     CommandLine::kScaleRuleEnglish, kEnglishShapes},
    {"-h", TLanguage::English, "Usage: pimoro --shape K --scale S [--file PATH] [--verbose]",
     CommandLine::kScaleRuleEnglish, kEnglishShapes},
    {"/?", TLanguage::English, "Usage: pimoro --shape K --scale S [--file PATH] [--verbose]",
     CommandLine::kScaleRuleEnglish, kEnglishShapes},
    {"--help", TLanguage::Japanese, "使い方: pimoro --shape K --scale S [--file PATH] [--verbose]",
     CommandLine::kScaleRuleJapanese, "＊ ○ ・ ＋ □ △ ×"},
    {"/?", TLanguage::Japanese, "使い方: pimoro --shape K --scale S [--file PATH] [--verbose]",
     CommandLine::kScaleRuleJapanese, "＊ ○ ・ ＋ □ △ ×"},
};

TEST_F(CommandLineTest, HelpInTheUsersLanguageGivesTheScaleRuleOfTheMessages) {
  for (const HelpCase& c : kHelpCases) {
    SCOPED_TRACE(c.Arg);
    WriteInput(kSelection);
    // The arguments lack --scale, which would be an error by itself; a request for help takes
    // precedence over it.
    const CommandLine::TOutcome help =
        CommandLine::Run(std::vector<std::string>{"--shape", "1", c.Arg}, Exchange(), c.Language);
    // The success status is the same constant as for a conversion, although nothing is written
    // here; the check of the file at the end of the loop confirms that.
    EXPECT_EQ(help.ExitCode, CommandLine::kExitWritten);
    EXPECT_EQ(help.Err, "");
    EXPECT_TRUE(help.Out.starts_with(std::string(c.FirstLine) + "\n")) << help.Out;
    EXPECT_NE(OneLine(help.Out).find(c.Shapes), std::string::npos) << help.Out;
    EXPECT_NE(OneLine(help.Out).find(c.Rule), std::string::npos) << help.Out;
    // A scale of 0 is refused with the rule in its message, so this ties the wording of help and
    // error together in each language.
    const CommandLine::TOutcome refusal = CommandLine::Run(
        std::vector<std::string>{"--shape", "1", "--scale", "0"}, Exchange(), c.Language);
    EXPECT_NE(refusal.Err.find(c.Rule), std::string::npos) << refusal.Err;
    for (std::size_t at = 0, end = 0; at < help.Out.size(); at = end + 1) {
      end = help.Out.find('\n', at);
      const std::string_view line = std::string_view(help.Out).substr(at, end - at);
      // Measured in columns, not bytes: 40 full-width characters fill 80 columns but take 120
      // bytes.
      EXPECT_LE(Columns(line), 80u) << line;
    }
    for (const std::string_view jargon : {"double", "beyond the range"})
      EXPECT_EQ(help.Out.find(jargon), std::string::npos) << jargon;
    EXPECT_EQ(Output(), kSelection);
  }
}

TEST_F(CommandLineTest, VersionWritesNothing) {
  WriteInput(kSelection);
  // Neither --shape nor --scale is given, and their absence is not reported as an error.
  const CommandLine::TOutcome version = Run({"--version"});
  EXPECT_EQ(version.ExitCode, CommandLine::kExitWritten);
  EXPECT_TRUE(version.Out.starts_with("pimoro ")) << version.Out;
  EXPECT_EQ(version.Err, "");
  EXPECT_EQ(Output(), kSelection);
}

// The values of the three locale variables in order of precedence. A null pointer stands for a
// variable that is not set, and "" for one that is set but empty.
struct LocaleCase {
  const char *LcAll, *LcMessages, *Lang;
  TLanguage Want;
};
// An empty value is passed over like an unset one, but "C" counts as set: with LcAll "C" the
// answer is English even though both others say Japanese. The language code must match as a whole,
// so "jam_JM" is not Japanese, while "ja" needs neither country nor encoding.
constexpr LocaleCase kLocales[] = {
    {nullptr, nullptr, nullptr, TLanguage::English},
    {nullptr, nullptr, "ja_JP.UTF-8", TLanguage::Japanese},
    {nullptr, nullptr, "ja", TLanguage::Japanese},
    {nullptr, nullptr, "ja_JP.eucJP", TLanguage::Japanese},
    {nullptr, nullptr, "en_US.UTF-8", TLanguage::English},
    {nullptr, nullptr, "jam_JM", TLanguage::English},
    {nullptr, nullptr, "C", TLanguage::English},
    {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", TLanguage::Japanese},
    {nullptr, "C", "ja_JP.UTF-8", TLanguage::English},
    {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", TLanguage::English},
    {"ja_JP.UTF-8", "C", "en_GB", TLanguage::Japanese},
    {"", "", "ja_JP.UTF-8", TLanguage::Japanese},
    {"", "en_GB.UTF-8", "ja_JP.UTF-8", TLanguage::English},
};

TEST(CommandLineLanguage, TheFirstLocaleVariableSetDecides) {
  for (const LocaleCase& c : kLocales) {
    // Null pointers are replaced before the strings are built, because a std::string must not be
    // constructed from a null pointer.
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>{
        c.LcAll ? c.LcAll : "(unset)", c.LcMessages ? c.LcMessages : "(unset)",
        c.Lang ? c.Lang : "(unset)"}));
    EXPECT_EQ(CommandLine::LanguageOfLocale(c.LcAll, c.LcMessages, c.Lang), c.Want);
  }
}

TEST_F(CommandLineTest, AJapaneseFolderNameInTheFilePath) {
  const std::string want = DialogWrites(0, "3");
  // u8path reads the literal as UTF-8, whatever the narrow encoding of the platform is.
  const std::filesystem::path folder = Dir.Path() / std::filesystem::u8path("ピモロ 点マーカ");
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "JWC_TEMP.TXT").string();
  WriteBytes(path, std::string(kSelection));
  // The default path still holds the dialog's output, and the file in the subfolder holds the
  // selection. If --file were ignored, the subfolder's file would stay unconverted and the
  // comparison below would fail.
  EXPECT_EQ(Run({"--shape", "＊", "--scale", "3", "--file", path}).ExitCode,
            CommandLine::kExitWritten);
  EXPECT_EQ(ReadBytes(path), want);
}

TEST_F(CommandLineTest, AMissingFileIsNamedAndNotMade) {
  // The folder "none" does not exist either, so neither it nor the file may be created on the way
  // to the error.
  const std::string path = Dir.File("none/JWC_TEMP.TXT");
  const CommandLine::TOutcome outcome = Run({"--shape", "1", "--scale", "1", "--file", path});
  EXPECT_EQ(outcome.ExitCode, CommandLine::kExitFileFailed);
  EXPECT_EQ(outcome.Err, "pimoro: there is no exchange file \"" + path + "\"\n");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CommandLineTest, ASelectionNotReadToItsEndIsAnsweredWithHq) {
  // A number beyond a double stops reading in the middle, as in the dialog.
  WriteInput("pt 1 2\r\n0 0 10 10\r\npt 1e400 5\r\npt 3 4\r\nci 0 0 5\r\n");
  // The arguments are valid, so the failure comes from the file and has the file status, not the
  // one for bad arguments.
  const CommandLine::TOutcome outcome = Run({"--shape", "1", "--scale", "1"});
  EXPECT_EQ(outcome.ExitCode, CommandLine::kExitFileFailed);
  EXPECT_TRUE(outcome.Err.starts_with("pimoro: the selection in \"" + Exchange() +
                                      "\" could not be read to its end"))
      << outcome.Err;
  EXPECT_NE(outcome.Err.find(": a number in it is too large; the file now holds \"hq\", so the "
                             "drawing stays as it is; "),
            std::string::npos)
      << outcome.Err;
  // The point and the line ahead of the bad number are not converted on their own. The whole file
  // becomes "hq", the same answer the dialog writes on cancel.
  EXPECT_EQ(Output(), "hq\r\n");
}

// A pipe at the path is never opened: nothing is read, nothing written, and the user is told
// that the selection could not be read.
TEST_F(CommandLineTest, APipeAtThePathIsASelectionThatCouldNotBeRead) {
  const std::string path = Dir.File("JWC_TEMP.TXT");
  // An ASSERT, since without the pipe the checks below would be testing a missing file. Nobody
  // holds the other end, so an ordinary blocking open would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  for (const auto& [language, want] :
       {std::pair{TLanguage::English,
                  "pimoro: the selection in \"" + path +
                      "\" could not be read: it is a pipe or a device, not a file; nothing was "
                      "written there, and the drawing is not changed; remove what stands there "
                      "and run pimoro again\n"},
        std::pair{TLanguage::Japanese,
                  "pimoro: ファイルではなくパイプかデバイスのため、ファイル「" + path +
                      "」の選択図形を読み込めませんでした。何も書き込んでいません。図面は変更され"
                      "ません。それを取り除いてから、もう一度実行してください。\n"}}) {
    const CommandLine::TOutcome outcome = CommandLine::Run(
        std::vector<std::string>{"--shape", "1", "--scale", "1", "--file", path}, path, language);
    EXPECT_EQ(outcome.ExitCode, CommandLine::kExitFileFailed);
    EXPECT_EQ(outcome.Err, want);
    // Checked after each language, so the second round meets the pipe again and not a regular file
    // put in its place.
    EXPECT_TRUE(std::filesystem::is_fifo(path));
  }
}

} // namespace
