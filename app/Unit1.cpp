#include "Unit1.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "ExchangePath.h"
#include "IconPixels.h"
#include "JwwGaibu.h"
#include "MarkerConversion.h"
#include "MarkerShapes.h"
#include "MyFunc.h"
#include "WorkArea.h"

namespace {

// The dialog's layout, in client pixels at 96 dpi; the form shows it scaled to the display.
namespace Layout {
constexpr std::int32_t kClientWidth = 312;
constexpr std::int32_t kClientHeight = 150;
constexpr std::int32_t kDesignLeft = 192;
constexpr std::int32_t kDesignTop = 107;
constexpr Forms::TRect kLabel1{0, 130, 312, 20};
constexpr Forms::TRect kLabel2{8, 68, 52, 13};
constexpr Forms::TRect kRadioGroup1{0, 0, 313, 49};
constexpr Forms::TRect kEdit1{72, 64, 73, 21};
constexpr Forms::TRect kButton1{184, 64, 121, 25};
constexpr Forms::TRect kButton2{184, 96, 123, 25};
constexpr std::int32_t kRadioColumns = 7;
constexpr std::int32_t kFontHeight = 13;
// The dialog's top edge stands this far above the pointer.
constexpr std::int32_t kPointerBelowTop = 4;
} // namespace Layout

constexpr Forms::TColor kFormColor{166, 202, 240};
constexpr Forms::TColor kStatusColor{138, 185, 236};
constexpr std::string_view kFontName = "ＭＳ ゴシック";
constexpr std::string_view kIncompleteReadMessage =
    "選択された図形を最後まで読み込めませんでした。図面は変更せずにそのままにします。";
constexpr std::string_view kOutOfMemoryMessage =
    "メモリが足りなくなりました。図面は変更せずにそのままにします。";
// Short enough for the status line at the dialog's own font size, where a full stop stays a full
// stop.
constexpr std::string_view kScaleHint = "倍率は 0.00000001 以上を半角数字と「.」で入力";
constexpr std::int32_t kScaleMaxLength = 255;
// What a failed write says: what went wrong, then what the exchange file now holds.
constexpr std::string_view kNotWritten = "結果をファイルに書き込めませんでした。";
constexpr std::string_view kOutOfMemoryNotWritten =
    "メモリが足りなくなり、ファイルにも書き込めませんでした。";
constexpr std::string_view kFileKept =
    "ファイルには CAD が書き出した選択図形がそのまま残っています。図面は変更されません。";
constexpr std::string_view kFileGone = "ファイルは残っていません。図面は変更されません。";
constexpr std::string_view kNotTheFileRead =
    "読み込んだ後で交換ファイルが別のファイルに替わっていたため、結果を書き込まず、そのファイルも"
    "そのままにしました。";

bool Exists(const std::string& utf8Path) {
  std::error_code ec;
  return std::filesystem::exists(
      std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())), ec);
}

constexpr auto kIconPalette = [] {
  std::array<Forms::TColor, IconPixels::kPalette.size()> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = {IconPixels::kPalette[i].R, IconPixels::kPalette[i].G, IconPixels::kPalette[i].B};
  return palette;
}();

} // namespace

TForm1::TForm1() {
  SetCaption("ピモロ");
  SetLeft(Layout::kDesignLeft);
  SetTop(Layout::kDesignTop);
  SetClientSize(Layout::kClientWidth, Layout::kClientHeight);
  SetColor(kFormColor);
  SetFont(kFontName, Layout::kFontHeight);
  SetIcon({IconPixels::kWidth, IconPixels::kHeight, kIconPalette, IconPixels::kPixels});

  Label1.SetBounds(Layout::kLabel1);
  Label1.SetAlignment(Forms::TAlignment::Center);
  Label1.SetColor(kStatusColor);

  Label2.SetBounds(Layout::kLabel2);
  Label2.SetCaption("倍　率：");

  RadioGroup1.SetBounds(Layout::kRadioGroup1);
  RadioGroup1.SetCaption("点マーカの種類");
  RadioGroup1.SetColumns(Layout::kRadioColumns);
  RadioGroup1.SetItems({MarkerShapes::kCaptions.begin(), MarkerShapes::kCaptions.end()});
  RadioGroup1.SetItemIndex(MarkerShapes::kDefaultIndex);

  Edit1.SetBounds(Layout::kEdit1);
  Edit1.SetText("1");
  Edit1.DisableIme();
  Edit1.SetMaxLength(kScaleMaxLength);
  // The hint of a refused scale stands until the user changes the text.
  Edit1.OnChange = [this] {
    if (State == TState::Waiting)
      Label1.SetCaption("");
  };

  Button1.SetBounds(Layout::kButton1);
  Button1.SetCaption("OK(&Y)");
  Button1.SetDefault(true);
  Button1.OnClick = [this] { Button1Click(); };

  Button2.SetBounds(Layout::kButton2);
  Button2.SetCaption("キャンセル(&N)");
  Button2.SetCancel(true);
  Button2.OnClick = [this] { Button2Click(); };

  OnShow = [this] { FormShow(); };
  OnClose = [this] { FormClose(); };
  JwwGaibu::SetEscapeProbe(&TEscapeCache::Held);
}

std::string TForm1::ExchangeFile() const {
  return ExeDir + std::string(ExchangePath::kFileName);
}

void TForm1::FormShow() {
  // Centred on the pointer, then moved the least that brings the whole frame on the screen.
  const Forms::TPoint pointer = Forms::CursorPos();
  const Forms::TRect placed{pointer.X - Width() / 2,
                            pointer.Y - ScaleValue(Layout::kPointerBelowTop), Width(), Height()};
  const Forms::TPoint onScreen = Forms::MoveInside(placed, Forms::WorkAreaAt(pointer));
  SetLeft(onScreen.X);
  SetTop(onScreen.Y);
  JwwGaibu::InitDrawing();
  ExeDir = ExchangePath::FolderOf(Forms::Application.ExeName());
  JwwGaibu::RemoveLeftovers(ExeDir + std::string(ExchangePath::kFileName));
  // A missing file is an empty selection; a read that stopped early must not be written back.
  const JwwGaibu::TReadOutcome read = JwwGaibu::ReadExchangeFileOutcome(ExchangeFile());
  ReadComplete = read.Result != JwwGaibu::TReadResult::Incomplete;
  FileRead = read.File;
  JwwGaibu::ResetOutputState();
  State = TState::Waiting;
}

void TForm1::FormClose() {
  if (State != TState::Waiting && State != TState::Written)
    return;
  // OK has written the file already; every other close answers with what the buffer holds.
  const bool answer = State == TState::Waiting;
  State = TState::Closed;
  if (answer) {
    switch (JwwGaibu::WriteExchangeFileOver(ExchangeFile(), FileRead)) {
    case JwwGaibu::TWriteResult::Written:
      break;
    case JwwGaibu::TWriteResult::Failed:
      TellWriteFailed(kNotWritten);
      break;
    case JwwGaibu::TWriteResult::NotTheRead:
      Forms::ShowMessage(kNotTheFileRead);
      break;
    }
  }
  JwwGaibu::FreeDrawing();
}

void TForm1::TellWriteFailed(std::string_view before) const {
  Forms::ShowMessage(std::string(before) +
                     std::string(Exists(ExchangeFile()) ? kFileKept : kFileGone));
}

void TForm1::RefuseScale() {
  Label1.SetCaptionNow(kScaleHint);
  Edit1.SetFocus();
  Edit1.SelectAll();
}

void TForm1::Button1Click() {
  if (State != TState::Waiting)
    return;
  if (!ReadComplete) {
    Forms::ShowMessage(kIncompleteReadMessage);
    Close(); // the buffer is empty: the file gets "hq" and the drawing stays as it was
    return;
  }
  const std::int32_t markKind = MarkerShapes::MarkKindOf(RadioGroup1.ItemIndex());
  double scale = 0.0;
  switch (MarkerConversion::ReadScale(Edit1.Text(), scale)) {
  case MarkerConversion::TScaleResult::Overflow:
    Forms::ShowMessage(MyFunc::kFloatOverflowMessage);
    RefuseScale();
    return;
  case MarkerConversion::TScaleResult::Refused:
    RefuseScale();
    return;
  case MarkerConversion::TScaleResult::Ok:
    break;
  }
  State = TState::Converting;
  TEscapeCache::Begin();
  const auto result =
      MarkerConversion::RunOkConversion(markKind, scale, &Status, ExchangeFile(), &FileRead);
  State = TState::Written;
  switch (result) {
  case MarkerConversion::TOkResult::Written:
    break;
  case MarkerConversion::TOkResult::WriteFailed:
    TellWriteFailed(kNotWritten);
    break;
  case MarkerConversion::TOkResult::OutOfMemory: // the file holds "hq"
    Forms::ShowMessage(kOutOfMemoryMessage);
    break;
  case MarkerConversion::TOkResult::OutOfMemoryNotWritten:
    TellWriteFailed(kOutOfMemoryNotWritten);
    break;
  case MarkerConversion::TOkResult::NotTheFileRead:
    Forms::ShowMessage(kNotTheFileRead);
    break;
  }
  Close();
}

void TForm1::Button2Click() {
  Close();
}
