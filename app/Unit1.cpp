#include "Unit1.h"

#include <string_view>

#include "ExchangePath.h"
#include "IconPixels.h"
#include "JwwGaibu.h"
#include "MarkerConversion.h"
#include "MarkerShapes.h"
#include "MyFunc.h"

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

void TForm1::FormShow() {
  const Forms::TPoint pointer = Forms::CursorPos();
  SetLeft(pointer.X - Width() / 2);
  SetTop(pointer.Y - ScaleValue(Layout::kPointerBelowTop));
  JwwGaibu::InitDrawing();
  ExeDir = ExchangePath::FolderOf(Forms::Application.ExeName());
  JwwGaibu::RemoveLeftovers(ExeDir + std::string(ExchangePath::kFileName));
  // A missing file is an empty selection; a read that stopped early must not be written back.
  ReadComplete = JwwGaibu::ReadExchangeFileResult(ExeDir + std::string(ExchangePath::kFileName)) !=
                 JwwGaibu::TReadResult::Incomplete;
  JwwGaibu::ResetOutputState();
  State = TState::Waiting;
}

void TForm1::FormClose() {
  if (State != TState::Waiting && State != TState::Written)
    return;
  // OK has written the file already; every other close answers with what the buffer holds.
  if (State == TState::Waiting)
    JwwGaibu::WriteExchangeFile(ExeDir + std::string(ExchangePath::kFileName));
  State = TState::Closed;
  JwwGaibu::FreeDrawing();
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
    return;
  case MarkerConversion::TScaleResult::Refused:
    return;
  case MarkerConversion::TScaleResult::Ok:
    break;
  }
  State = TState::Converting;
  TEscapeCache::Begin();
  (void)MarkerConversion::RunOkConversion(markKind, scale, &Status,
                                          ExeDir + std::string(ExchangePath::kFileName));
  State = TState::Written;
  Close();
}

void TForm1::Button2Click() {
  Close();
}
