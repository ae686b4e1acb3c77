#include "Unit1.h"

#include <string>
#include <string_view>

#include "IconPixels.h"
#include "JwwGaibu.h"
#include "Library.h"
#include "MarkerConversion.h"
#include "MarkerShapes.h"
#include "Messages.h"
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
// Short enough for the status line at the dialog's own font size, where a full stop stays a full
// stop.
constexpr std::string_view kScaleHint = "倍率は 0.00000001 以上を半角数字と「.」で入力";
constexpr std::int32_t kScaleMaxLength = 255;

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
  // Text too long for the box is refused whole, never cut into another number.
  Edit1.OnRefused = [this] {
    if (State == TState::Waiting)
      Label1.SetCaptionNow(kScaleHint);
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

void TForm1::FormShow() {
  // Centred on the pointer, then moved the least that brings the whole frame on the screen.
  const Forms::TPoint pointer = Forms::CursorPos();
  const Forms::TRect placed{pointer.X - Width() / 2,
                            pointer.Y - ScaleValue(Layout::kPointerBelowTop), Width(), Height()};
  const Forms::TPoint onScreen = Forms::MoveInside(placed, Forms::WorkAreaAt(pointer));
  SetLeft(onScreen.X);
  SetTop(onScreen.Y);
  const std::string exchangeFile = JwwGaibu::ExchangeFileBeside(Forms::Application.ExeName());
  ExeDir = exchangeFile.substr(0, exchangeFile.size() - JwwGaibu::kExchangeFileName.size());
  // A missing file is an empty selection; a read that failed says why at OK.
  Run = std::make_unique<Session::TRun>(exchangeFile);
  Run->Read();
  State = TState::Waiting;
}

void TForm1::FormClose() {
  if (State != TState::Waiting && State != TState::Written)
    return;
  // OK has written the file already; every other close answers "hq".
  const bool answer = State == TState::Waiting;
  State = TState::Closed;
  if (answer)
    Tell(Run->Cancel());
  Run.reset(); // frees the model
}

void TForm1::Tell(const Session::TEnding& ending) const {
  if (const std::string text = Messages::Ending(ending, Run->Path(), Messages::TLanguage::Japanese);
      !text.empty())
    Forms::ShowMessage(text);
}

void TForm1::RefuseScale() {
  Label1.SetCaptionNow(kScaleHint);
  Edit1.SetFocus();
  Edit1.SelectAll();
}

void TForm1::Button1Click() {
  if (State != TState::Waiting)
    return;
  if (!Run->ReadWhole()) {
    State = TState::Written;
    Tell(Run->Ok(0, 0.0, nullptr)); // converts nothing: the file gets "hq", the drawing stays
    Close();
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
  Session::TEnding ending = Run->Ok(markKind, scale, &Status);
  // The work is over: a message must not stand before a status line that says it goes on.
  if (ending.Failed())
    Label1.SetCaptionNow("");
  // Another program holds the file: the user may wait for it and write again.
  while (ending.Retryable()) {
    if (!Forms::AskRetry(
            Messages::Ending(ending, Run->Path(), Messages::TLanguage::Japanese, true))) {
      ending = {}; // the box said what the file holds and that the drawing stays as it is
      break;
    }
    TEscapeCache::Begin();
    ending = Run->WriteAgain(&Status);
    if (ending.Failed())
      Label1.SetCaptionNow("");
  }
  State = TState::Written;
  Tell(ending);
  Close();
}

void TForm1::Button2Click() {
  Close();
}
