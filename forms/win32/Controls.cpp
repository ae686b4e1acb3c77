// The controls on Win32: standard static, button and edit windows on the form.
#include "Win32Forms.h"

#include <imm.h>

#include <algorithm>

namespace Forms {

namespace {

// Radio items: insets from the frame's left and right edges, and the margin kept free below them.
constexpr std::int32_t kRadioInsetX = 8;
constexpr std::int32_t kRadioInsetRight = 2;
constexpr std::int32_t kRadioMarginBottom = 5;

// Measures with the control's own font; the DC gets its previous font back before it is released.
std::int32_t FontHeight(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(hwnd, dc);
  return metrics.tmHeight;
}

// Changes the style word only and leaves the drawing alone; a caller whose bits alter the look
// must invalidate the window itself.
void SetStyleBits(HWND hwnd, LONG_PTR bits, bool on) {
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  SetWindowLongPtrW(hwnd, GWL_STYLE, on ? style | bits : style & ~bits);
}

// Clearing the handle makes a second call do nothing, so SetColor and the destructor can both use
// it.
void ReleaseBrush(Win32::TControlImpl& control) {
  if (control.Brush != nullptr) {
    DeleteObject(control.Brush);
    control.Brush = nullptr;
  }
}

} // namespace

struct TLabel::TImpl : Win32::TControlImpl {
  TImpl() = default;
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;
  // The window goes first, while the brush and font it may still use exist.
  ~TImpl() override {
    Win32::DestroyChild(*this);
    ReleaseBrush(*this);
    if (Fitted != nullptr) {
      DeleteObject(Fitted);
    }
  }
  void Layout() override {
    TControlImpl::Layout();
    Fit();
  }
  // The form's font, or a smaller one where the caption would not fit the label's width.
  void Fit();

  HFONT Fitted = nullptr; // the smaller font, when the label has one
};

// Measures the caption with the form's font and then with ever smaller copies until it fits or
// reaches the lower limit. At 96 dpi a font of height -12 is tried at 12, 11, 10, 9 and 8 pixels,
// and the last is used even if the caption is still too wide. Runs after every caption change and
// every layout, as both can change the answer.
void TLabel::TImpl::Fit() {
  if (Hwnd == nullptr || Form == nullptr || Form->Font == nullptr) {
    return;
  }
  const std::wstring text = Win32::Widen(Win32::WindowTextUtf8(Hwnd));
  RECT client{};
  GetClientRect(Hwnd, &client);
  const LONG room = client.right - Form->Scale(2);
  LOGFONTW font{};
  GetObjectW(Form->Font, sizeof font, &font);
  const LONG smallest = -Form->Scale(8);
  HFONT use = Form->Font;
  HFONT made = nullptr;
  HDC dc = GetDC(Hwnd);
  for (;;) {
    HGDIOBJ previous = SelectObject(dc, use);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The font must be out of the DC before the next round can delete it.
    SelectObject(dc, previous);
    if (size.cx <= room || font.lfHeight >= smallest) {
      break;
    }
    ++font.lfHeight; // heights are negative: one pixel smaller
    if (made != nullptr) {
      DeleteObject(made);
    }
    made = CreateFontIndirectW(&font);
    use = made;
  }
  ReleaseDC(Hwnd, dc);
  // The control gets the new font before the old one is deleted, so it never holds a dead handle.
  SendMessageW(Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(use), TRUE);
  if (Fitted != nullptr) {
    DeleteObject(Fitted);
  }
  // Null when the form's font fits. The label owns only the smaller copy, so the form's font is
  // never deleted here.
  Fitted = made;
}

TLabel::TLabel(TForm& owner) : Impl(std::make_unique<TImpl>()) {
  // SS_CENTERIMAGE centres the line vertically, and SS_NOPREFIX shows an ampersand as it is
  // instead of underlining the next letter.
  Win32::CreateChild(owner, L"STATIC", WS_GROUP | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0, *Impl);
}

TLabel::~TLabel() = default;

void TLabel::SetBounds(TRect bounds) {
  Win32::PlaceChild(*Impl, bounds);
}

void TLabel::SetCaption(std::string_view caption) {
  Win32::SetWindowTextUtf8(Impl->Hwnd, caption);
  Impl->Fit();
}

std::string TLabel::Caption() const {
  return Win32::WindowTextUtf8(Impl->Hwnd);
}

void TLabel::SetAlignment(TAlignment alignment) {
  // SS_LEFT is zero, so setting it alone could not undo SS_CENTER; the type bits are cleared
  // first. SS_CENTERIMAGE and SS_NOPREFIX lie outside the mask and stay.
  SetStyleBits(Impl->Hwnd, SS_TYPEMASK, false);
  SetStyleBits(Impl->Hwnd, alignment == TAlignment::Center ? SS_CENTER : SS_LEFT, true);
  InvalidateRect(Impl->Hwnd, nullptr, TRUE);
}

void TLabel::SetColor(TColor color) {
  ReleaseBrush(*Impl);
  Impl->Color = Win32::ToColorRef(color);
  Impl->Brush = CreateSolidBrush(Impl->Color);
  InvalidateRect(Impl->Hwnd, nullptr, TRUE);
}

void TLabel::Repaint() {
  InvalidateRect(Impl->Hwnd, nullptr, TRUE);
  // Paints at once rather than at the next turn of the message loop, so a new caption shows even
  // while the caller keeps the thread busy.
  UpdateWindow(Impl->Hwnd);
}

void TLabel::SetCaptionNow(std::string_view text) {
  SetCaption(text);
  Repaint();
}

// One radio item; selecting it by mouse or keyboard makes it the group's selection.
struct TRadioItem : Win32::TControlImpl {
  TRadioItem(TRadioGroup::TImpl& group, std::int32_t index) : Group(group), Index(index) {}
  TRadioItem(const TRadioItem&) = delete;
  TRadioItem& operator=(const TRadioItem&) = delete;
  ~TRadioItem() override { Win32::DestroyChild(*this); }
  void Command(UINT code) override;

  TRadioGroup::TImpl& Group;
  std::int32_t Index;
};

struct TRadioGroup::TImpl : Win32::TControlImpl {
  explicit TImpl(TForm& owner) : Owner(owner) {}
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;
  ~TImpl() override {
    // Members are destroyed after this body, so without the explicit clear the frame's window
    // would go before its items' windows.
    Items.clear();
    Win32::DestroyChild(*this);
  }

  void Layout() override {
    TControlImpl::Layout();
    Arrange();
  }
  void Arrange() const;
  void Select(std::int32_t index);

  TForm& Owner;
  std::vector<std::unique_ptr<TRadioItem>> Items;
  std::int32_t Columns = 1;
  // -1 for no selection, otherwise an index into Items.
  std::int32_t Selected = -1;
};

void TRadioItem::Command(UINT code) {
  // A keyboard focus change (arrow keys) selects; a mouse press selects through its click.
  const bool byKeyboard = code == BN_SETFOCUS && GetKeyState(VK_LBUTTON) >= 0;
  if (code == BN_CLICKED || byKeyboard) {
    Group.Select(Index);
  }
}

// Places the items column by column in equal cells below the frame's caption. Five items in two
// columns make (5 + 2 - 1) / 2 = 3 rows: items 0 to 2 fill the first column, 3 and 4 the second.
// In a frame 210 wide at 96 dpi each cell is (210 - 8 - 2) / 2 = 100 wide.
void TRadioGroup::TImpl::Arrange() const {
  if (Items.empty()) {
    return;
  }
  const auto count = static_cast<std::int32_t>(Items.size());
  // Needs at least one item, or the upper bound would fall below the lower; hence the early return
  // above.
  const std::int32_t columns = std::clamp(Columns, 1, count);
  const std::int32_t rows = (count + columns - 1) / columns;
  const std::int32_t captionHeight = FontHeight(Hwnd) + Form->Scale(1);
  const std::int32_t insetX = Form->Scale(kRadioInsetX);
  const std::int32_t cellWidth =
      (Form->Scale(Bounds.Width) - insetX - Form->Scale(kRadioInsetRight)) / columns;
  const std::int32_t cellHeight =
      (Form->Scale(Bounds.Height) - captionHeight - Form->Scale(kRadioMarginBottom)) / rows;
  for (std::int32_t i = 0; i < count; ++i) {
    Win32::MoveChild(Items[static_cast<std::size_t>(i)]->Hwnd,
                     {Form->Scale(Bounds.Left) + insetX + i / rows * cellWidth,
                      Form->Scale(Bounds.Top) + captionHeight + i % rows * cellHeight, cellWidth,
                      cellHeight});
  }
}

// The one place that sets the check marks, whether the change comes from the user, SetItemIndex or
// SetItems. An index of -1 unchecks every item.
void TRadioGroup::TImpl::Select(std::int32_t index) {
  Selected = index;
  for (const auto& item : Items) {
    const bool on = item->Index == index;
    SendMessageW(item->Hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    // Tab enters the group at its selected item, or at the first when none is.
    SetStyleBits(item->Hwnd, WS_TABSTOP, on || (index < 0 && item->Index == 0));
  }
}

TRadioGroup::TRadioGroup(TForm& owner) : Impl(std::make_unique<TImpl>(owner)) {
  Win32::CreateChild(owner, L"BUTTON", WS_GROUP | BS_GROUPBOX, 0, *Impl);
}

TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::SetBounds(TRect bounds) {
  Win32::PlaceChild(*Impl, bounds);
}

void TRadioGroup::SetCaption(std::string_view caption) {
  Win32::SetWindowTextUtf8(Impl->Hwnd, caption);
}

void TRadioGroup::SetColumns(std::int32_t columns) {
  // Kept as given and limited to the item count on each arrangement, so the columns may be set
  // before the items.
  Impl->Columns = columns;
  Impl->Arrange();
}

// Replaces all items: the old windows are destroyed first, then the new ones are created, put in
// order and arranged.
void TRadioGroup::SetItems(std::vector<std::string> items) {
  Impl->Items.clear();
  HWND after = Impl->Hwnd;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto item = std::make_unique<TRadioItem>(*Impl, static_cast<std::int32_t>(i));
    // Starts a new group at the first item, apart from the frame's, so that the arrow keys move
    // among the items.
    const DWORD group = i == 0 ? WS_GROUP : 0;
    // BS_RADIOBUTTON does not check itself, which leaves the marks to Select. BS_NOTIFY is what
    // makes the button send BN_SETFOCUS, needed for selection by keyboard.
    Win32::CreateChild(Impl->Owner, L"BUTTON", group | BS_RADIOBUTTON | BS_NOTIFY, 0, *item);
    Win32::SetWindowTextUtf8(item->Hwnd, items[i]);
    // Right behind the frame in the z-order, which is also the tab order.
    SetWindowPos(item->Hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = item->Hwnd;
    Impl->Items.push_back(std::move(item));
  }
  Impl->Arrange();
  // The selection survives where its index still exists: with two new items, index 1 stays and
  // index 2 becomes -1.
  Impl->Select(Impl->Selected < static_cast<std::int32_t>(items.size()) ? Impl->Selected : -1);
}

std::int32_t TRadioGroup::ItemIndex() const {
  return Impl->Selected;
}

void TRadioGroup::SetItemIndex(std::int32_t index) {
  const auto count = static_cast<std::int32_t>(Impl->Items.size());
  // Any index outside the list clears the selection: with three items, 2 is taken, while 3 and -5
  // become -1.
  Impl->Select(index >= 0 && index < count ? index : -1);
}

struct TEdit::TImpl : Win32::TControlImpl {
  explicit TImpl(TEdit& owner) : Owner(owner) {}
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;
  ~TImpl() override { Win32::DestroyChild(*this); }
  bool Transparent() const override { return false; }
  void Command(UINT code) override {
    if (code == EN_CHANGE && !Setting && Owner.OnChange) {
      Owner.OnChange();
    } else if (code == EN_MAXTEXT) { // typing at the limit; the control keeps its text
      Refuse();
    }
  }
  void Refuse() const {
    MessageBeep(MB_OK);
    if (Owner.OnRefused) {
      Owner.OnRefused();
    }
  }
  // Whether the clipboard's text, pasted as the control pastes it, would go beyond the limit.
  bool PasteTooLong() const {
    if (MaxLength <= 0 || !OpenClipboard(Hwnd)) {
      return false;
    }
    std::size_t pasted = 0;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
      if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data)); text != nullptr) {
        const std::wstring_view all(text);
        pasted = std::min(all.find_first_of(L"\r\n"), all.size()); // one line, as pasted
        GlobalUnlock(data);
      }
    }
    // Closed before the answer is given, because the control opens the clipboard itself when the
    // paste goes ahead.
    CloseClipboard();
    DWORD from = 0, to = 0;
    SendMessageW(Hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    const auto kept = static_cast<std::size_t>(GetWindowTextLengthW(Hwnd)) - (to - from);
    return kept + pasted > static_cast<std::size_t>(MaxLength);
  }

  TEdit& Owner;
  bool Setting = false; // SetText's own change is not the user's
  std::int32_t MaxLength = 0;
};

namespace {

// The window procedure the edits had before EditProc replaced it; every message not refused goes
// on to it.
WNDPROC EditClassProc = nullptr;

// The edit control refuses a paste too long for it whole, where its own would cut it.
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PASTE) {
    if (auto* control =
            reinterpret_cast<Win32::TControlImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        control != nullptr) {
      // The cast holds because only TEdit's constructor installs EditProc, so the control behind
      // the window is a TEdit::TImpl.
      const auto& edit = static_cast<const TEdit::TImpl&>(*control);
      if (edit.PasteTooLong()) {
        edit.Refuse();
        return 0;
      }
    }
  }
  return CallWindowProcW(EditClassProc, hwnd, message, wParam, lParam);
}

} // namespace

TEdit::TEdit(TForm& owner) : Impl(std::make_unique<TImpl>(*this)) {
  if (HWND hwnd = Win32::CreateChild(owner, L"EDIT", WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL,
                                     WS_EX_CLIENTEDGE, *Impl);
      hwnd != nullptr) {
    EditClassProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  }
}

TEdit::~TEdit() = default;

void TEdit::SetBounds(TRect bounds) {
  Win32::PlaceChild(*Impl, bounds);
}

void TEdit::SetText(std::string_view text) {
  // The control sends EN_CHANGE while its text is being set, so the flag must be up around the
  // call to keep OnChange quiet.
  Impl->Setting = true;
  Win32::SetWindowTextUtf8(Impl->Hwnd, text);
  Impl->Setting = false;
}

std::string TEdit::Text() const {
  return Win32::WindowTextUtf8(Impl->Hwnd);
}

void TEdit::DisableIme() {
  // With no input context the window takes keys directly, without IME composition.
  ImmAssociateContextEx(Impl->Hwnd, nullptr, 0);
}

void TEdit::SetMaxLength(std::int32_t characters) {
  // Zero or less means no limit of ours: PasteTooLong then lets every paste through, and
  // EM_SETLIMITTEXT with 0 restores the control's own maximum. Text already in the control is not
  // cut.
  Impl->MaxLength = std::max(characters, 0);
  SendMessageW(Impl->Hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(std::max(characters, 0)), 0);
}

// The global qualifier picks the system function; the plain name would find this member.
void TEdit::SetFocus() {
  ::SetFocus(Impl->Hwnd);
}

void TEdit::SelectAll() {
  SendMessageW(Impl->Hwnd, EM_SETSEL, 0, -1);
}

struct TButton::TImpl : Win32::TControlImpl {
  explicit TImpl(TButton& owner) : Owner(owner) {}
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;
  ~TImpl() override { Win32::DestroyChild(*this); }
  void Command(UINT code) override {
    if (code == BN_CLICKED && Owner.OnClick) {
      Owner.OnClick();
    }
  }
  bool Transparent() const override { return false; }
  // Enter and Escape find their buttons by the ids IDOK and IDCANCEL. A button has one id, so
  // making it the cancel button ends its being the default, and the reverse.
  void SetId(int id) const { SetWindowLongPtrW(Hwnd, GWLP_ID, id); }

  TButton& Owner;
};

TButton::TButton(TForm& owner) : Impl(std::make_unique<TImpl>(*this)) {
  Win32::CreateChild(owner, L"BUTTON", WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, *Impl);
}

TButton::~TButton() = default;

void TButton::SetBounds(TRect bounds) {
  Win32::PlaceChild(*Impl, bounds);
}

void TButton::SetCaption(std::string_view caption) {
  Win32::SetWindowTextUtf8(Impl->Hwnd, caption);
}

void TButton::SetDefault(bool isDefault) {
  if (isDefault) {
    Impl->SetId(IDOK);
  } else if (GetDlgCtrlID(Impl->Hwnd) == IDOK) {
    Impl->SetId(0);
  }
  // The id decides which button Enter presses, so the default look is worked out again for the
  // present focus.
  if (TForm* form = Win32::FormOfWindow(Impl->Hwnd); form != nullptr) {
    TBackEnd::Of(*form).UpdateDefaultLook(GetFocus());
  }
}

void TButton::SetCancel(bool isCancel) {
  if (isCancel) {
    Impl->SetId(IDCANCEL);
  } else if (GetDlgCtrlID(Impl->Hwnd) == IDCANCEL) {
    Impl->SetId(0);
  }
}

} // namespace Forms
