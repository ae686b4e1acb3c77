// The form layer without a screen: state kept in memory, input given by Scripted.h.
#include "Scripted.h"

#include "BackEnd.h"
#include "Dpi.h"

namespace Forms {

// Keeps forms and controls as records in memory, so form code can run and be checked without a
// window. An edit or button holds a reference to its form's record, where it writes the focus and
// the default or cancel role; the Scripted input functions read those roles to decide whose
// handler runs. Answers about the screen, pointer and keys come from one shared TPlatform, which
// keeps its values until they are set again or Reset is called. Handlers run directly inside the
// call that causes them. Run shows the first form and then drops all forms without waiting, so
// input during a run has to come from within a handler.
TApplication Application;

namespace {

struct TPlatform {
  std::string ExeName;
  TPoint Cursor;
  bool EscapeHeld = false;
  std::int32_t FrameWidth = 6;
  std::int32_t FrameHeight = 29;
  std::int32_t Dpi = kDesignDpi;
  // No edge anywhere near: every window fits.
  TRect WorkArea{-1'000'000, -1'000'000, 2'000'000, 2'000'000};
  std::vector<std::string> Messages;
  std::function<bool(std::string_view)> RetryAnswer;
};

// The function-local static is built at the first call, so it is ready even for a caller that runs
// during static initialisation.
TPlatform& Platform() {
  static TPlatform platform;
  return platform;
}

} // namespace

struct TForm::TImpl {
  std::string Caption;
  std::int32_t Left = 0, Top = 0, ClientWidth = 0, ClientHeight = 0;
  bool Visible = false;
  bool Closed = false;
  // Only the address is compared, never followed, so an untyped pointer is enough.
  const void* Focus = nullptr;
  // The form does not own these buttons; the pointers are set by the buttons themselves and are
  // null while no button has the role.
  TButton* DefaultButton = nullptr;
  TButton* CancelButton = nullptr;
};

TForm::TForm() : Impl(std::make_unique<TImpl>()) {}
TForm::~TForm() = default;
std::string TForm::CreationFailure() const {
  return {};
}
void TForm::SetCaption(std::string_view caption) {
  Impl->Caption = caption;
}
// The size is stored in design pixels; Width and Height scale it at each call, so a later change
// of dpi takes effect.
void TForm::SetClientSize(std::int32_t width, std::int32_t height) {
  Impl->ClientWidth = width;
  Impl->ClientHeight = height;
}
// Looks have no counterpart in memory, so colour, font and icon are dropped.
void TForm::SetColor(TColor) {}
void TForm::SetFont(std::string_view, std::int32_t) {}
void TForm::SetIcon(const TIconImage&) {}
std::int32_t TForm::Left() const {
  return Impl->Left;
}
std::int32_t TForm::Top() const {
  return Impl->Top;
}
void TForm::SetLeft(std::int32_t left) {
  Impl->Left = left;
}
void TForm::SetTop(std::int32_t top) {
  Impl->Top = top;
}
// Only the client part is scaled; the frame is added as it is. A scaled client width of 300 with
// the default frame gives 306.
std::int32_t TForm::Width() const {
  return ScaleValue(Impl->ClientWidth) + Platform().FrameWidth;
}
std::int32_t TForm::Height() const {
  return ScaleValue(Impl->ClientHeight) + Platform().FrameHeight;
}
std::int32_t TForm::ScaleValue(std::int32_t designPixels) const {
  return ScaleToDpi(designPixels, Platform().Dpi);
}

// OnShow runs while the form is still invisible and may call Close. The check of Closed comes
// after it for that reason: a form closed by its own handler must not turn visible.
void TForm::Show() {
  if (OnShow)
    OnShow();
  if (!Impl->Closed)
    Impl->Visible = true;
}

void TForm::Close() {
  if (Impl->Closed)
    return;
  // Set before OnClose runs, so a Close from inside the handler returns at once and the handler
  // runs a single time. The form still counts as visible during the handler.
  Impl->Closed = true;
  if (OnClose)
    OnClose();
  Impl->Visible = false;
}

struct TLabel::TImpl {
  std::string Caption;
  std::vector<std::string> Painted;
};

TLabel::TLabel(TForm&) : Impl(std::make_unique<TImpl>()) {}
TLabel::~TLabel() = default;
void TLabel::SetBounds(TRect) {}
// A new caption alone leaves no entry in Painted; a test sees it there only after Repaint.
void TLabel::SetCaption(std::string_view caption) {
  Impl->Caption = caption;
}
std::string TLabel::Caption() const {
  return Impl->Caption;
}
void TLabel::SetAlignment(TAlignment) {}
void TLabel::SetColor(TColor) {}
void TLabel::Repaint() {
  Impl->Painted.push_back(Impl->Caption);
}
void TLabel::SetCaptionNow(std::string_view text) {
  SetCaption(text);
  Repaint();
}

struct TRadioGroup::TImpl {
  std::vector<std::string> Items;
  // -1 means that no item is selected.
  std::int32_t Index = -1;
};

TRadioGroup::TRadioGroup(TForm&) : Impl(std::make_unique<TImpl>()) {}
TRadioGroup::~TRadioGroup() = default;
void TRadioGroup::SetBounds(TRect) {}
void TRadioGroup::SetCaption(std::string_view) {}
void TRadioGroup::SetColumns(std::int32_t) {}
void TRadioGroup::SetItems(std::vector<std::string> items) {
  Impl->Items = std::move(items);
}
std::int32_t TRadioGroup::ItemIndex() const {
  return Impl->Index;
}
void TRadioGroup::SetItemIndex(std::int32_t index) {
  Impl->Index = index;
}

struct TEdit::TImpl {
  // The form's record, not a copy: focus set by one edit replaces that of another on the same
  // form. The record must outlive any use of this reference.
  TForm::TImpl& Form;
  std::string Text;
  std::int32_t MaxLength = 0; // 0: no limit
  bool AllSelected = false;
};

TEdit::TEdit(TForm& owner) : Impl(std::make_unique<TImpl>(TImpl{TBackEnd::Of(owner), {}})) {}
TEdit::~TEdit() = default;
void TEdit::SetBounds(TRect) {}
// Text set by the program raises no OnChange and is not cut at MaxLength; both happen in Type.
void TEdit::SetText(std::string_view text) {
  Impl->Text = text;
  Impl->AllSelected = false;
}
std::string TEdit::Text() const {
  return Impl->Text;
}
void TEdit::DisableIme() {}
void TEdit::SetMaxLength(std::int32_t characters) {
  Impl->MaxLength = characters;
}
void TEdit::SetFocus() {
  Impl->Form.Focus = this;
}
void TEdit::SelectAll() {
  Impl->AllSelected = true;
}

struct TButton::TImpl {
  TForm::TImpl& Form;
};

TButton::TButton(TForm& owner) : Impl(std::make_unique<TImpl>(TImpl{TBackEnd::Of(owner)})) {}
TButton::~TButton() = default;
void TButton::SetBounds(TRect) {}
void TButton::SetCaption(std::string_view) {}
// The role is a single pointer in the form, so the button that claims it last is the one
// PressEnter clicks.
void TButton::SetDefault(bool isDefault) {
  Impl->Form.DefaultButton = isDefault ? this : nullptr;
}
void TButton::SetCancel(bool isCancel) {
  Impl->Form.CancelButton = isCancel ? this : nullptr;
}

bool TApplication::Initialize() {
  return true;
}
void TApplication::SetTitle(std::string_view title) {
  Title_ = title;
}
std::string TApplication::Title() const {
  return Title_;
}

// Show returns as soon as OnShow is done, and the forms go right after it. Whatever a test wants
// to see of a form has to be read before that.
void TApplication::Run() {
  if (!Forms_.empty())
    Forms_.front()->Show();
  Forms_.clear();
}

std::string TApplication::ExeName() const {
  return Platform().ExeName;
}

TPoint CursorPos() {
  return Platform().Cursor;
}
TRect WorkAreaAt(TPoint) {
  return Platform().WorkArea;
}
bool EscapeHeld() {
  return Platform().EscapeHeld;
}
void ShowMessage(std::string_view text) {
  Platform().Messages.emplace_back(text);
}
bool AskRetry(std::string_view text) {
  Platform().Messages.emplace_back(text);
  // A copy: the answer may set the next one.
  const auto answer = Platform().RetryAnswer;
  return answer && answer(text);
}

namespace Scripted {

// Assigns to the existing object, so a reference obtained from Messages stays valid and now shows
// an empty list.
void Reset() {
  Platform() = TPlatform{};
}
void SetExeName(std::string path) {
  Platform().ExeName = std::move(path);
}
void SetCursorPos(TPoint pos) {
  Platform().Cursor = pos;
}
void SetEscapeHeld(bool held) {
  Platform().EscapeHeld = held;
}
void SetFrameWidth(std::int32_t width) {
  Platform().FrameWidth = width;
}
void SetFrameHeight(std::int32_t height) {
  Platform().FrameHeight = height;
}
void SetWorkArea(TRect area) {
  Platform().WorkArea = area;
}

void SetPixelsPerInch(std::int32_t dpi) {
  Platform().Dpi = dpi;
}
const std::vector<std::string>& Messages() {
  return Platform().Messages;
}
void SetRetryAnswer(std::function<bool(std::string_view text)> answer) {
  Platform().RetryAnswer = std::move(answer);
}
const std::vector<std::string>& Painted(const TLabel& label) {
  return TBackEnd::Of(label).Painted;
}
bool Visible(const TForm& form) {
  return TBackEnd::Of(form).Visible;
}
bool Focused(const TEdit& edit) {
  const TEdit::TImpl& impl = TBackEnd::Of(edit);
  return impl.Form.Focus == &edit;
}
bool AllSelected(const TEdit& edit) {
  return TBackEnd::Of(edit).AllSelected;
}

void Type(TEdit& edit, std::string_view text) {
  TEdit::TImpl& impl = TBackEnd::Of(edit);
  std::string typed = impl.AllSelected ? std::string(text) : impl.Text + std::string(text);
  if (impl.MaxLength > 0) {
    // Counted in characters: a UTF-8 character starts at every byte but 10xxxxxx.
    std::int32_t characters = 0;
    for (const char c : typed)
      characters += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
    if (characters > impl.MaxLength) {
      impl.Form.Focus = &edit;
      if (edit.OnRefused)
        edit.OnRefused();
      return;
    }
  }
  impl.Text = std::move(typed);
  impl.AllSelected = false;
  impl.Form.Focus = &edit;
  if (edit.OnChange)
    edit.OnChange();
}

// Input is delivered whatever the form's state, as queued window messages can be.
void Click(TButton& button) {
  if (button.OnClick)
    button.OnClick();
}

// Without a default button, Enter does nothing.
void PressEnter(TForm& form) {
  if (TButton* button = TBackEnd::Of(form).DefaultButton; button != nullptr)
    Click(*button);
}

// With a cancel button, the form closes only if that button's handler closes it.
void PressEscape(TForm& form) {
  if (TButton* button = TBackEnd::Of(form).CancelButton; button != nullptr)
    Click(*button);
  else
    form.Close();
}

// Goes straight to Close, even when the form has a cancel button.
void CloseBox(TForm& form) {
  form.Close();
}

} // namespace Scripted

} // namespace Forms
