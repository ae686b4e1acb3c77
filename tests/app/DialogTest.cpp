// The marker dialog on the scripted back end: placement, every way of closing, OK's conversion.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MyFunc.h"
#include "Scripted.h"
#include "TempDir.h"
#include "Unit1.h"

namespace {

namespace Scripted = Forms::Scripted;

constexpr std::string_view kOnePoint = "lg0\r\nly1\r\npt 10 20\r\n";

class DialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    Scripted::Reset();
    Scripted::SetExeName(Dir.File("pimoro"));
  }

  void WriteInput(std::string_view bytes) { WriteBytes(Exchange(), std::string(bytes)); }
  std::string Output() const { return ReadBytes(Exchange()); }
  std::string Exchange() const { return Dir.File("JWC_TEMP.TXT"); }

  TForm1& Open() {
    Form = std::make_unique<TForm1>();
    Form->Show();
    return *Form;
  }

  TTempDir Dir;
  std::unique_ptr<TForm1> Form;
};

TEST_F(DialogTest, OpensWithDefaultsAndTheProgramFolder) {
  TForm1& form = Open();
  EXPECT_EQ(form.RadioGroup1.ItemIndex(), 2);
  EXPECT_EQ(form.Edit1.Text(), "1");
  EXPECT_EQ(form.Label1.Caption(), "");
  EXPECT_EQ(form.ExeDir, (Dir.Path() / "").string());
  EXPECT_TRUE(Scripted::Visible(form));
}

struct PlacementCase {
  Forms::TPoint Pointer;
  std::int32_t Frame; // outer width = 312 scaled to Dpi + Frame
  std::int32_t Dpi;
  std::int32_t Left, Top;
};
constexpr PlacementCase kPlacements[] = {
    {{500, 300}, 6, 96, 500 - 159, 296},
    {{0, 0}, 0, 96, -156, -4},
    {{0, 2}, 7, 96, -159, -2}, // 319 / 2 rounds toward zero
    {{-40, -10}, 9, 96, -40 - 160, -14},
    // 390 + 6 wide, 4 pixels become 5
    {{500, 300}, 6, 120, 500 - 198, 295},
    // 468 + 7 wide, 4 pixels become 6
    {{500, 300}, 7, 144, 500 - 237, 294},
    // 624 + 6 wide, 4 pixels become 8
    {{500, 300}, 6, 192, 500 - 315, 292},
};

TEST_F(DialogTest, CentresOnThePointerFourPixelsAboveIt) {
  for (const auto& c : kPlacements) {
    SCOPED_TRACE(std::to_string(c.Frame) + " frame, " + std::to_string(c.Dpi) + " dpi");
    Scripted::SetCursorPos(c.Pointer);
    Scripted::SetFrameWidth(c.Frame);
    Scripted::SetPixelsPerInch(c.Dpi);
    TForm1& form = Open();
    EXPECT_EQ(form.Left(), c.Left);
    EXPECT_EQ(form.Top(), c.Top);
    form.Close();
  }
}

struct WorkAreaCase {
  const char* Name;
  Forms::TRect Area;
  Forms::TPoint Pointer;
  std::int32_t Dpi;
  std::int32_t Left, Top;
};
// Outer size 318 x 179 at 96 dpi (6 and 29 of frame), 475 x 254 at 144 dpi (7 and 29).
constexpr Forms::TRect kScreen{0, 0, 1024, 768};
constexpr WorkAreaCase kWorkAreas[] = {
    {"middle: as placed", kScreen, {512, 384}, 96, 353, 380},
    {"just fits at the right", kScreen, {865, 384}, 96, 706, 380},
    {"right edge", kScreen, {1023, 384}, 96, 706, 380},
    {"left edge", kScreen, {0, 384}, 96, 0, 380},
    {"just fits at the left", kScreen, {159, 384}, 96, 0, 380},
    {"top edge", kScreen, {512, 0}, 96, 353, 0},
    {"bottom edge", kScreen, {512, 767}, 96, 353, 589},
    {"top left corner", kScreen, {0, 0}, 96, 0, 0},
    {"top right corner", kScreen, {1023, 0}, 96, 706, 0},
    {"bottom left corner", kScreen, {0, 767}, 96, 0, 589},
    {"bottom right corner", kScreen, {1023, 767}, 96, 706, 589},
    {"bottom right corner at 144 dpi", kScreen, {1023, 767}, 144, 549, 514},
    {"beside a bar at the top, second monitor", {1280, 40, 1920, 1040}, {1290, 41}, 96, 1280, 40},
    {"second monitor, its bottom right", {1280, 40, 1920, 1040}, {3199, 1079}, 96, 2882, 901},
    {"second monitor, inside", {1280, 40, 1920, 1040}, {2000, 500}, 96, 1841, 496},
    {"larger than the work area: its top left stays", {100, 50, 200, 100}, {150, 100}, 96, 100, 50},
    {"larger, pointer far off", {100, 50, 200, 100}, {900, 900}, 96, 100, 50},
};

TEST_F(DialogTest, MovesTheLeastThatKeepsTheWholeFrameInTheWorkArea) {
  for (const auto& c : kWorkAreas) {
    SCOPED_TRACE(c.Name);
    Scripted::SetWorkArea(c.Area);
    Scripted::SetCursorPos(c.Pointer);
    Scripted::SetFrameWidth(c.Dpi == 96 ? 6 : 7);
    Scripted::SetFrameHeight(29);
    Scripted::SetPixelsPerInch(c.Dpi);
    TForm1& form = Open();
    EXPECT_EQ(form.Left(), c.Left);
    EXPECT_EQ(form.Top(), c.Top);
    form.Close();
  }
}

using Closer = void (*)(TForm1&);
struct CloseCase {
  const char* Name;
  Closer Close;
};
const CloseCase kClosers[] = {
    {"cancel button", [](TForm1& f) { Scripted::Click(f.Button2); }},
    {"escape", [](TForm1& f) { Scripted::PressEscape(f); }},
    {"close box", [](TForm1& f) { Scripted::CloseBox(f); }},
};

TEST_F(DialogTest, EveryCancelWritesHq) {
  for (const auto& c : kClosers) {
    for (const bool withFile : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (withFile ? " with file" : " without file"));
      std::filesystem::remove(Exchange());
      if (withFile)
        WriteInput(kOnePoint);
      TForm1& form = Open();
      c.Close(form);
      EXPECT_FALSE(Scripted::Visible(form));
      EXPECT_EQ(Output(), "hq\r\n");
    }
  }
}

// Short enough for the status line at the dialog's own font size, where a full stop stays a full
// stop.
constexpr std::string_view kScaleHint = "倍率は 0.00000001 以上を半角数字と「.」で入力";

// The writer takes a scale at or below 1e-8 for a missing one: those are refused as 0 is. A
// trailing blank, as a paste can leave it, makes the text no number; so do a decimal comma and
// full-width digits.
constexpr const char* kRefusedScales[] = {
    "2,5", "１．５", "3 ",   "-1",     "0",      "abc",  "0.000000001",          "",
    "0.0", "-0",     "1e-9", "1e-300", "5e-324", "2.5 ", "9.999999999999999e-9", "1e400",
};

// Refused, the dialog stays as it was but for the status line, which says what the scale must be,
// and the box, which has the focus with its text selected; the next change of the text clears the
// line, and OK then converts as it would have. A scale beyond a double's range keeps its message.
TEST_F(DialogTest, ARefusedScaleSaysWhyAndSelectsTheBox) {
  for (const char* text : kRefusedScales) {
    for (const bool correct : {true, false}) {
      SCOPED_TRACE(std::string(text) + (correct ? ", then corrected" : ", then cancelled"));
      Scripted::Reset();
      Scripted::SetExeName(Dir.File("pimoro"));
      WriteInput(kOnePoint);
      TForm1& form = Open();
      form.Edit1.SetText(text);
      const bool overflow = std::string_view(text) == "1e400";
      for (const auto& ok : {+[](TForm1& f) { Scripted::Click(f.Button1); },
                             +[](TForm1& f) { Scripted::PressEnter(f); }}) {
        ok(form);
        EXPECT_TRUE(Scripted::Visible(form));
        EXPECT_EQ(form.Label1.Caption(), kScaleHint);
        ASSERT_FALSE(Scripted::Painted(form.Label1).empty());
        EXPECT_EQ(Scripted::Painted(form.Label1).back(), kScaleHint);
        EXPECT_TRUE(Scripted::Focused(form.Edit1));
        EXPECT_TRUE(Scripted::AllSelected(form.Edit1));
        EXPECT_EQ(form.Edit1.Text(), text);
        EXPECT_EQ(Output(), kOnePoint);
      }
      if (overflow) {
        const std::vector<std::string> twice(2, std::string(MyFunc::kFloatOverflowMessage));
        EXPECT_EQ(Scripted::Messages(), twice);
      } else {
        EXPECT_TRUE(Scripted::Messages().empty());
      }
      if (correct) {
        Scripted::Type(form.Edit1, "2"); // replaces the selected text
        EXPECT_EQ(form.Label1.Caption(), "");
        Scripted::PressEnter(form);
        EXPECT_FALSE(Scripted::Visible(form));
        EXPECT_EQ(Output(), "hd\r\nlg0\r\nly1\r\npn1\r\nlw0\r\npt 10 20 2 0 -3\r\n");
      } else {
        Scripted::Click(form.Button2);
        EXPECT_EQ(Output(), "hq\r\n");
      }
    }
  }
}

std::string Repeat(std::string_view text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i)
    all += text;
  return all;
}

// Text longer than the box takes is refused whole with the scale hint, never cut into another
// number; the box keeps what it held.
TEST_F(DialogTest, TextLongerThanTheScaleBoxTakesIsRefusedWithTheHint) {
  struct LengthCase {
    const char* Name;
    std::string Held, Typed, Kept;
  };
  const LengthCase cases[] = {
      {"255 digits", "1", Repeat("7", 255), Repeat("7", 255)},
      {"256 digits", "1", Repeat("7", 256), "1"},
      {"a paste of 300 digits", "2.5", Repeat("7", 300), "2.5"},
      {"a paste of 10 MB", "1", Repeat("7", 10'000'000), "1"},
      {"full-width characters count one each", "1", Repeat("１", 256), "1"},
      {"one more at the end of 255", Repeat("7", 255), "", Repeat("7", 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted::Reset();
    Scripted::SetExeName(Dir.File("pimoro"));
    WriteInput(kOnePoint);
    TForm1& form = Open();
    form.Edit1.SetText(c.Held);
    if (c.Typed.empty()) {
      Scripted::Type(form.Edit1, "7"); // appended: the box is full
    } else {
      form.Edit1.SelectAll();
      Scripted::Type(form.Edit1, c.Typed);
    }
    EXPECT_EQ(form.Edit1.Text(), c.Kept);
    const bool refused = c.Kept != c.Typed;
    EXPECT_EQ(form.Label1.Caption(), refused ? kScaleHint : "");
    EXPECT_TRUE(Scripted::Visible(form));
    EXPECT_TRUE(Scripted::Messages().empty());
    Scripted::PressEnter(form);
    if (c.Kept.size() < 10) { // the scale it held is the one OK takes
      EXPECT_NE(Output().find("pt 10 20 " + c.Kept + " 0 -3\r\n"), std::string::npos) << Output();
    }
    form.Close();
  }
}

struct OkCase {
  const char* Name;
  std::string_view Input;
  std::int32_t Item;
  const char* Scale;
  std::string_view Want;
};
// Every case's output is the whole file: "hd", then the pass in list order with each entity's
// changed attributes, the converted points last, then the closing layer group and layer.
const OkCase kOkCases[] = {
    {"defaults", kOnePoint, 2, "1", "hd\r\nlg0\r\nly1\r\npn1\r\nlw0\r\npt 10 20 1 0 -3\r\n"},
    {"first item", kOnePoint, 0, "1", "hd\r\nlg0\r\nly1\r\npn1\r\nlw0\r\npt 10 20 1 0 -1\r\n"},
    {"last item", kOnePoint, 6, "0.25", "hd\r\nlg0\r\nly1\r\npn1\r\nlw0\r\npt 10 20 0.25 0 -7\r\n"},
    {"marker re-scaled", "pt 1 2 5 30 2\r\n", 4, "2",
     "hd\r\nlg0\r\nly0\r\npn1\r\nlw0\r\npt 1 2 2 0 -5\r\n"},
    {"points after the rest, in their order",
     "lc3\r\npt 1 1\r\n0 0 10 10\r\npt 2 2\r\npt 3 3 1 0 -2\r\n", 2, "1",
     "hd\r\nlg0\r\nly0\r\nlc3\r\nlt1\r\nlw0\r\n0 0 10 10\r\npn1\r\npt 3 3 1 0 -3\r\n"
     "pt 1 1 1 0 -3\r\npt 2 2 1 0 -3\r\n"},
    {"point attributes kept", "lg2\r\nly3\r\npn5\r\nlw4\r\nz1\r\npt 1 2\r\n", 2, "3",
     "hd\r\nlg2\r\nly3\r\npn5\r\nlw4\r\nz1\r\npt 1 2 3 0 -3\r\n"},
    {"no exchange file", "", 2, "1", "hd\r\nlg0\r\nly0\r\n"},
    {"smallest scale the writer keeps", kOnePoint, 2, "1e-8",
     "hd\r\nlg0\r\nly1\r\npn1\r\nlw0\r\npt 10 20 1E-8 0 -3\r\n"},
};

TEST_F(DialogTest, OkConvertsPointsAndWritesTheDrawing) {
  for (const auto& c : kOkCases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Exchange());
    if (!c.Input.empty())
      WriteInput(c.Input);
    TForm1& form = Open();
    form.RadioGroup1.SetItemIndex(c.Item);
    form.Edit1.SetText(c.Scale);
    Scripted::PressEnter(form);
    EXPECT_FALSE(Scripted::Visible(form));
    EXPECT_EQ(Output(), c.Want);
  }
}

// A read that stopped early: OK says so, converts nothing, and the file gets "hq"; where even that
// cannot be written, the same message says so too.
void ExpectOkRefusesTheDrawing(TForm1& form, bool answerWritten = true) {
  form.Edit1.SetText("2");
  Scripted::PressEnter(form);
  ASSERT_EQ(Scripted::Messages().size(), 1u);
  EXPECT_EQ(Scripted::Messages()[0].find("hq も書き込めませんでした") == std::string::npos,
            answerWritten)
      << Scripted::Messages()[0];
  EXPECT_NE(Scripted::Messages()[0].find("読み込めませんでした"), std::string::npos);
  EXPECT_FALSE(Scripted::Visible(form));
  EXPECT_TRUE(Scripted::Painted(form.Label1).empty());
}

struct IncompleteCase {
  const char* Name;
  void (*Prepare)(const std::string& exchange);
  bool AnswerWritten = true; // false where not even "hq" can be written
};
const IncompleteCase kIncompleteReads[] = {
    {"overflow in the middle",
     [](const std::string& p) {
       WriteBytes(p, "pt 1 2\r\n0 0 10 10\r\npt 1e400 5\r\npt 3 4\r\nci 0 0 5\r\n");
     }},
    // stat says regular file and every read of it fails; a kernel's file is never written either
    {"a read that fails",
     [](const std::string& p) { std::filesystem::create_symlink("/proc/self/mem", p); }, false},
};

TEST_F(DialogTest, OkAfterAnIncompleteReadWritesHq) {
  for (const auto& c : kIncompleteReads) {
    SCOPED_TRACE(c.Name);
    Scripted::Reset();
    Scripted::SetExeName(Dir.File("pimoro"));
    std::filesystem::remove(Exchange());
    c.Prepare(Exchange());
    TForm1& form = Open();
    ExpectOkRefusesTheDrawing(form, c.AnswerWritten);
    std::filesystem::remove(Exchange()); // the link, not /proc/self/mem
    EXPECT_EQ(Output(), "");
  }
}

TEST_F(DialogTest, OkAfterAnOverflowInTheMiddleLeavesHqInTheFile) {
  kIncompleteReads[0].Prepare(Exchange());
  ExpectOkRefusesTheDrawing(Open());
  EXPECT_EQ(Output(), "hq\r\n");
}

TEST_F(DialogTest, AFifoAsTheExchangeFileNeitherBlocksNorIsReplaced) {
  ASSERT_EQ(::mkfifo(Exchange().c_str(), 0600), 0);
  ExpectOkRefusesTheDrawing(Open()); // never written, so no "hq" failed either
  struct stat st {};
  ASSERT_EQ(::stat(Exchange().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
rlim_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    if (key == "VmSize:") {
      rlim_t kib = 0;
      status >> kib;
      return kib << 10;
    }
  }
  return 0;
}

// Running out of memory while reading: in a child process with its address space capped.
TEST_F(DialogTest, OkAfterRunningOutOfMemoryWritesHq) {
  std::string big;
  for (int i = 0; i < 400'000; ++i)
    big += "pt " + std::to_string(i) + " 1\r\n";
  WriteInput(big);
  EXPECT_EXIT(
      {
        rlimit lim{};
        getrlimit(RLIMIT_AS, &lim);
        lim.rlim_cur = AddressSpaceInUse() + (16u << 20); // far below what the points take
        setrlimit(RLIMIT_AS, &lim);
        TForm1& form = Open();
        form.Edit1.SetText("2");
        Scripted::PressEnter(form);
        const bool ok =
            Scripted::Messages().size() == 1 && !Scripted::Visible(form) && Output() == "hq\r\n";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Running out of memory after the read, in the conversion: a message, the dialog closes, "hq".
TEST_F(DialogTest, RunningOutOfMemoryInTheConversionSaysSoAndWritesHq) {
  std::string big;
  for (int i = 0; i < 400'000; ++i)
    big += "pt " + std::to_string(i) + " 1\r\n";
  WriteInput(big);
  EXPECT_EXIT(
      {
        // The markers' arrays from fresh mappings, not from the heap the read left free nor from
        // the room the reader's threads' heaps have mapped.
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        TForm1& form = Open();
        malloc_trim(0);
        rlimit lim{};
        getrlimit(RLIMIT_AS, &lim);
        lim.rlim_cur = AddressSpaceInUse() + (1u << 20); // far below what the markers take
        setrlimit(RLIMIT_AS, &lim);
        form.Edit1.SetText("2");
        Scripted::PressEnter(form);
        const auto& shown = Scripted::Messages();
        const bool ok = shown.size() == 1 && shown[0].starts_with("メモリが足りなくなり") &&
                        !Scripted::Visible(form) && Output() == "hq\r\n";
        if (!ok)
          std::cerr << shown.size() << " messages, the first: " << (shown.empty() ? "" : shown[0])
                    << "; file: " << Output().substr(0, 20);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(DialogTest, StatusLineShowsEachStageAsItHappens) {
  WriteInput(kOnePoint);
  TForm1& form = Open();
  Scripted::Click(form.Button1);
  // The point's old entry, now taken out, still counts in the pass's total.
  const std::vector<std::string> want = {"点マーカ変更中です", "ピモロ変更中です",
                                         "処理中(ESC:中断)：1／2", "ファイル生成中です"};
  EXPECT_EQ(Scripted::Painted(form.Label1), want);
}

TEST_F(DialogTest, EscapeHeldAtTheFirstCheckLeavesOnlyTheClosingLayerLines) {
  WriteInput(kOnePoint);
  TForm1& form = Open();
  Scripted::SetEscapeHeld(true);
  Scripted::Click(form.Button1);
  EXPECT_FALSE(Scripted::Visible(form));
  EXPECT_EQ(Scripted::Painted(form.Label1).back(), "ファイル生成中です");
  EXPECT_EQ(Output(), "lg0\r\nly1\r\n");
}

TEST_F(DialogTest, InputAfterTheCloseChangesNothing) {
  for (const auto& first : {+[](TForm1& f) { Scripted::Click(f.Button1); },
                            +[](TForm1& f) { Scripted::Click(f.Button2); }}) {
    WriteInput(kOnePoint);
    TForm1& form = Open();
    first(form);
    const std::string written = Output();
    const auto painted = Scripted::Painted(form.Label1).size();
    Scripted::Click(form.Button1);
    Scripted::PressEnter(form);
    Scripted::PressEscape(form);
    Scripted::CloseBox(form);
    Scripted::Click(form.Button2);
    EXPECT_EQ(Output(), written);
    EXPECT_EQ(Scripted::Painted(form.Label1).size(), painted);
  }
}

// What every back end promises of a form's show and close, here on the scripted one.
TEST(Form, ClosesOnceAndIsNotShownWhenItsShowHandlerClosedIt) {
  Scripted::Reset();
  Forms::TForm form;
  int closes = 0;
  form.OnClose = [&closes] { ++closes; };
  form.OnShow = [&form] { form.Close(); };
  form.Show();
  EXPECT_FALSE(Scripted::Visible(form));
  form.Close();
  Scripted::CloseBox(form);
  EXPECT_EQ(closes, 1);
}

} // namespace
