// The command line against the dialog: the same file for the same shape and scale, and every
// argument it refuses with its message, its status and the file left as it was.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

class CommandLineTest : public ::testing::Test {
protected:
  std::string Exchange() const { return Dir.File("JWC_TEMP.TXT"); }
  void WriteInput(std::string_view bytes) const { WriteBytes(Exchange(), std::string(bytes)); }
  std::string Output() const { return ReadBytes(Exchange()); }

  // The file the dialog leaves after OK with this item and scale text.
  std::string DialogWrites(std::int32_t item, std::string_view scale) {
    WriteInput(kSelection);
    Scripted::Reset();
    Scripted::SetExeName(Dir.File("pimoro"));
    TForm1 form;
    form.Show();
    form.RadioGroup1.SetItemIndex(item);
    form.Edit1.SetText(scale);
    Scripted::PressEnter(form);
    EXPECT_FALSE(Scripted::Visible(form));
    return Output();
  }

  CommandLine::TOutcome Run(std::vector<std::string> args) const {
    return CommandLine::Run(args, Exchange());
  }

  TTempDir Dir;
};

// The scale texts the dialog's tests convert with.
constexpr std::string_view kScales[] = {"1", "0.25", "2", "3", "2.5", "0.5", "1e2", "00.75"};

TEST_F(CommandLineTest, EveryShapeByNumberAndByCharacterWritesTheDialogsFile) {
  for (std::int32_t item = 0; item < 7; ++item) {
    const std::string number = std::to_string(item + 1);
    const std::string caption(MarkerShapes::kCaptions[static_cast<std::size_t>(item)]);
    for (const std::string_view scale : kScales) {
      const std::string want = DialogWrites(item, scale);
      for (const std::string& shape : {number, caption}) {
        SCOPED_TRACE("--shape " + shape + " --scale " + std::string(scale));
        WriteInput(kSelection);
        const CommandLine::TOutcome outcome =
            Run({"--shape", shape, "--scale", std::string(scale)});
        EXPECT_EQ(outcome.ExitCode, CommandLine::kExitWritten);
        EXPECT_EQ(outcome.Out, "");
        EXPECT_EQ(outcome.Err, "");
        EXPECT_EQ(Output(), want);
      }
    }
  }
}

TEST_F(CommandLineTest, ArgumentsInAnyOrderAndWithEqualsSigns) {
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

struct BadCase {
  std::vector<std::string> Args;
  std::string_view Err;
};
const BadCase kBadCases[] = {
    {{"--shape", "8", "--scale", "1"},
     "pimoro: unknown shape \"8\": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×\n"},
    {{"--shape", "0", "--scale", "1"},
     "pimoro: unknown shape \"0\": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×\n"},
    {{"--shape", "・・", "--scale", "1"},
     "pimoro: unknown shape \"・・\": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×\n"},
    {{"--shape=", "--scale", "1"},
     "pimoro: unknown shape \"\": give 1 to 7 or one of ＊ ○ ・ ＋ □ △ ×\n"},
    {{"--shape", "1", "--scale", "0"},
     "pimoro: the scale \"0\" is not a number the markers can carry: give one above 0.00000001\n"},
    {{"--shape", "1", "--scale", "-1"},
     "pimoro: the scale \"-1\" is not a number the markers can carry: give one above "
     "0.00000001\n"},
    {{"--shape", "1", "--scale", ""},
     "pimoro: the scale \"\" is not a number the markers can carry: give one above 0.00000001\n"},
    {{"--shape", "1", "--scale", "abc"},
     "pimoro: the scale \"abc\" is not a number the markers can carry: give one above "
     "0.00000001\n"},
    {{"--shape", "1", "--scale", "-0"},
     "pimoro: the scale \"-0\" is not a number the markers can carry: give one above "
     "0.00000001\n"},
    {{"--shape", "1", "--scale", "2.5 "},
     "pimoro: the scale \"2.5 \" is not a number the markers can carry: give one above "
     "0.00000001\n"},
    {{"--shape", "1", "--scale", "1e-9"},
     "pimoro: the scale \"1e-9\" is not a number the markers can carry: give one above "
     "0.00000001\n"},
    {{"--shape", "1", "--scale", "1e400"},
     "pimoro: the scale \"1e400\" is beyond the range of a double\n"},
    {{"--scale", "1"}, "pimoro: --shape is missing; see pimoro --help\n"},
    {{"--shape", "1"}, "pimoro: --scale is missing; see pimoro --help\n"},
    {{"--shape", "1", "--scale"}, "pimoro: --scale needs a value\n"},
    {{"--shape", "1", "--shape", "2", "--scale", "1"}, "pimoro: --shape is given twice\n"},
    {{"7"}, "pimoro: unknown argument \"7\"; see pimoro --help\n"},
    {{"-h"}, "pimoro: unknown argument \"-h\"; see pimoro --help\n"},
    {{"--Shape", "1", "--scale", "1"}, "pimoro: unknown argument \"--Shape\"; see pimoro --help\n"},
};

TEST_F(CommandLineTest, BadArgumentsSayWhyAndLeaveTheFileAlone) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    WriteInput(kSelection);
    const CommandLine::TOutcome outcome = Run(c.Args);
    EXPECT_EQ(outcome.ExitCode, CommandLine::kExitBadArguments);
    EXPECT_EQ(outcome.Err, c.Err);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(Output(), kSelection);
  }
}

TEST_F(CommandLineTest, HelpAndVersionWriteNothing) {
  WriteInput(kSelection);
  const CommandLine::TOutcome help = Run({"--shape", "1", "--help"});
  EXPECT_EQ(help.ExitCode, CommandLine::kExitWritten);
  EXPECT_TRUE(help.Out.starts_with("Usage: pimoro --shape K --scale S [--file PATH]\n"));
  EXPECT_NE(help.Out.find("＊ ○ ・ ＋ □ △ ×"), std::string::npos);
  const CommandLine::TOutcome version = Run({"--version"});
  EXPECT_EQ(version.ExitCode, CommandLine::kExitWritten);
  EXPECT_TRUE(version.Out.starts_with("pimoro ")) << version.Out;
  EXPECT_EQ(help.Err + version.Err, "");
  EXPECT_EQ(Output(), kSelection);
}

TEST_F(CommandLineTest, AJapaneseFolderNameInTheFilePath) {
  const std::string want = DialogWrites(0, "3");
  const std::filesystem::path folder = Dir.Path() / std::filesystem::u8path("ピモロ 点マーカ");
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "JWC_TEMP.TXT").string();
  WriteBytes(path, std::string(kSelection));
  EXPECT_EQ(Run({"--shape", "＊", "--scale", "3", "--file", path}).ExitCode,
            CommandLine::kExitWritten);
  EXPECT_EQ(ReadBytes(path), want);
}

TEST_F(CommandLineTest, AMissingFileIsNamedAndNotMade) {
  const std::string path = Dir.File("none/JWC_TEMP.TXT");
  const CommandLine::TOutcome outcome = Run({"--shape", "1", "--scale", "1", "--file", path});
  EXPECT_EQ(outcome.ExitCode, CommandLine::kExitFileFailed);
  EXPECT_EQ(outcome.Err, "pimoro: there is no exchange file \"" + path + "\"\n");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CommandLineTest, ASelectionNotReadToItsEndIsAnsweredWithHq) {
  // A number beyond a double stops reading in the middle, as in the dialog.
  WriteInput("pt 1 2\r\n0 0 10 10\r\npt 1e400 5\r\npt 3 4\r\nci 0 0 5\r\n");
  const CommandLine::TOutcome outcome = Run({"--shape", "1", "--scale", "1"});
  EXPECT_EQ(outcome.ExitCode, CommandLine::kExitFileFailed);
  EXPECT_EQ(outcome.Err, "pimoro: cannot read the exchange file \"" + Exchange() +
                             "\" to its end; it now holds \"hq\"\n");
  EXPECT_EQ(Output(), "hq\r\n");
}

} // namespace
