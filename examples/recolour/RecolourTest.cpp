// The transform on small exchange files: which attribute lines each flag changes, and the
// arguments it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "Recolour.h"

namespace {

class RecolourTest : public ::testing::Test {
protected:
  RecolourTest() {
    std::random_device random;
    Dir = std::filesystem::temp_directory_path() / ("recolour-" + std::to_string(random()));
    std::filesystem::create_directories(Dir);
  }
  ~RecolourTest() override { std::filesystem::remove_all(Dir); }

  std::string Path() const { return (Dir / "JWC_TEMP.TXT").string(); }
  void Write(std::string_view bytes) const { std::ofstream(Path(), std::ios::binary) << bytes; }
  std::string Read() const {
    std::ifstream in(Path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path Dir;
};

// A line, a circle, a point and a preset text on layer group 1, layer 2.
constexpr std::string_view kDrawing =
    "lg1\r\nly2\r\nlc3\r\nlt2\r\nlw1\r\npn4\r\n"
    "0 0 10 10\r\nci 5 5 2\r\npt 1 1\r\ncn3\r\nch 0 0 1 0 \"abc\r\n";
// The text's "cc" value and its font, "<ＭＳ ゴシック>" in Shift_JIS, then the text itself.
const std::string kTextTail =
    "cc0\r\ncn\"$<\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e>\r\nch 0 0 1 0 \"abc\r\n";

struct Case {
  std::vector<std::string_view> Args;
  std::string Want;
};
const Case kCases[] = {
    {{"--line-colour", "5"},
     std::string(
         "hd\r\nlg1\r\nly2\r\nlc5\r\nlt2\r\nlw1\r\n0 0 10 10\r\nci 5 5 2\r\npn5\r\npt 1 1\r\n"
         "cn3\r\n") +
         kTextTail},
    {{"--line-type", "4", "--line-width", "6"},
     std::string(
         "hd\r\nlg1\r\nly2\r\nlc3\r\nlt4\r\nlw6\r\n0 0 10 10\r\nci 5 5 2\r\npn4\r\npt 1 1\r\n"
         "cn3\r\n") +
         kTextTail},
    // The pass ends on the input's first layer group and layer again.
    {{"--layer-group", "12", "--layer", "0"},
     std::string(
         "hd\r\nlgC\r\nly0\r\nlc3\r\nlt2\r\nlw1\r\n0 0 10 10\r\nci 5 5 2\r\npn4\r\npt 1 1\r\n"
         "cn3\r\n") +
         kTextTail + "lg1\r\nly2\r\n"},
    // A text colour puts the preset text into the explicit size form, with preset 3's sizes.
    {{"--text-colour", "7"},
     std::string(
         "hd\r\nlg1\r\nly2\r\nlc3\r\nlt2\r\nlw1\r\n0 0 10 10\r\nci 5 5 2\r\npn4\r\npt 1 1\r\n"
         "cn0 3 3 0 7\r\n") +
         kTextTail},
};

TEST_F(RecolourTest, EachFlagReplacesItsAttributeForEveryEntity) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    Write(kDrawing);
    const Recolour::TRequest request = Recolour::ParseArguments(c.Args, Path());
    ASSERT_EQ(request.Error, "");
    EXPECT_EQ(Recolour::Transform(request.Overrides, request.Path), Recolour::TResult::Written);
    EXPECT_EQ(Read(), c.Want);
  }
}

struct BadCase {
  std::vector<std::string_view> Args;
  std::string_view Error;
};
const BadCase kBadCases[] = {
    {{}, "name at least one attribute to replace; see recolour --help"},
    {{"--layer", "16"}, "--layer takes a number from 0 to 15, not 16"},
    {{"--line-colour", "-1"}, "--line-colour takes a number from 0 to 2147483647, not -1"},
    {{"--line-width", "3x"}, "--line-width takes a number from 0 to 2147483647, not 3x"},
    {{"--colour", "3"}, "unknown argument: --colour"},
    {{"--line-type"}, "unknown argument or missing value: --line-type"},
};

TEST_F(RecolourTest, BadArgumentsAreRefusedWithTheirReason) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    EXPECT_EQ(Recolour::ParseArguments(c.Args, Path()).Error, c.Error);
  }
}

TEST_F(RecolourTest, AFileThatCannotBeReadIsLeftAlone) {
  // "1e400" is beyond a double: reading stops there and the file keeps its bytes.
  Write("pt 1 2\r\npt 1e400 5\r\n");
  const Recolour::TOverrides overrides{.LineColor = 2};
  EXPECT_EQ(Recolour::Transform(overrides, Path()), Recolour::TResult::NotRead);
  EXPECT_EQ(Read(), "pt 1 2\r\npt 1e400 5\r\n");
  std::filesystem::remove(Path());
  EXPECT_EQ(Recolour::Transform(overrides, Path()), Recolour::TResult::NotRead);
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

} // namespace
