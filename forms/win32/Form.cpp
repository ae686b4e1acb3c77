// The form on Win32: a fixed-frame window that runs its controls like a dialog.
#include "Win32Forms.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Forms {

namespace {

constexpr wchar_t kFormClass[] = L"PimoroForm";
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// Faces tried in turn when the requested one is not installed.
constexpr std::array<const wchar_t*, 3> kFallbackFaces = {L"MS Gothic", L"IPAGothic",
                                                          L"Noto Sans Mono CJK JP"};

// Forms stand in the order they were constructed: the constructor appends and the destructor
// erases. The order matters, because Close ends the program's message loop when the front form
// closes.
std::vector<TForm*>& LiveForms() {
  static std::vector<TForm*> forms;
  return forms;
}

// CreateWindowExW passes the TImpl through lpCreateParams, and WM_NCCREATE stores it with the
// handle, so messages sent during creation already find a valid Hwnd. Messages that come before
// that, or after ~TImpl has cleared the slot, go to DefWindowProcW.
LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<TForm::TImpl*>(create->lpCreateParams)->Hwnd = hwnd;
  }
  auto* form = reinterpret_cast<TForm::TImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return form->HandleMessage(message, wParam, lParam);
}

// The static initialiser registers the class once, however many forms are made. Its result is not
// reported here: without the class, CreateWindowExW fails in the constructor and the failure is
// recorded there.
void RegisterFormClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = FormWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kFormClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  static_cast<void>(registered);
}

// A named callback: 32-bit Windows calls it as stdcall, which a lambda cannot be.
int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Zero stops the enumeration, as one match is enough.
  return 0;
}

// DEFAULT_CHARSET lets the face match whatever character sets it supports. The copy stops one
// short of LF_FACESIZE, so the zeroed structure keeps its terminator.
bool FaceInstalled(const std::wstring& face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// Null for a child whose slot is not set yet or has been cleared by DestroyChild, so callers test
// the result.
Win32::TControlImpl* ControlOf(HWND hwnd) {
  return reinterpret_cast<Win32::TControlImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Asks the control itself instead of reading its style. Check boxes and radio buttons answer with
// neither flag, and a push button answers with one or the other depending on whether it is now the
// default.
bool IsPushButton(HWND hwnd) {
  const auto code = SendMessageW(hwnd, WM_GETDLGCODE, 0, 0);
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

} // namespace

namespace Win32 {

TForm* FormOfWindow(HWND hwnd) {
  // GA_ROOT follows parents but not owners, so the walk from a control ends at its form and does
  // not go on to the application window.
  HWND root = GetAncestor(hwnd, GA_ROOT);
  const auto& forms = LiveForms();
  const auto found = std::find_if(forms.begin(), forms.end(), [root](const TForm* form) {
    return TBackEnd::Of(*form).Hwnd == root;
  });
  return found == forms.end() ? nullptr : *found;
}

// HiddenWithApp marks just the forms this function hid, so a form that was already invisible stays
// so on restore. A form closed in between loses its mark but is not shown.
void ShowFormsWithApp(bool show) {
  for (TForm* form : LiveForms()) {
    TForm::TImpl& impl = TBackEnd::Of(*form);
    if (!show && !impl.Closed && IsWindowVisible(impl.Hwnd)) {
      impl.HiddenWithApp = true;
      ShowWindow(impl.Hwnd, SW_HIDE);
    } else if (show && impl.HiddenWithApp) {
      impl.HiddenWithApp = false;
      if (!impl.Closed) {
        ShowWindow(impl.Hwnd, SW_SHOW);
      }
    }
  }
}

HWND VisibleFormWindow() {
  for (const TForm* form : LiveForms()) {
    const TForm::TImpl& impl = TBackEnd::Of(*form);
    if (!impl.Closed && IsWindowVisible(impl.Hwnd)) {
      return impl.Hwnd;
    }
  }
  return nullptr;
}

UINT WindowDpi(HWND hwnd) {
  // Windows 10 1607 and later; looked up here so that the program still starts on Windows 7.
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow =
      reinterpret_cast<TGetDpiForWindow>(reinterpret_cast<void (*)()>(
          GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(hwnd); dpi != 0) {
      return dpi;
    }
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : static_cast<UINT>(kDesignDpi);
}

// Works from the 96 dpi bounds, not from the present pixels, so rounding does not build up over
// several dpi changes. A left of 10 becomes 15 at 144 dpi. Bounds without width and height are
// skipped, which leaves a group's own placing alone.
void TControlImpl::Layout() {
  if (Bounds.Width > 0 || Bounds.Height > 0) {
    MoveChild(Hwnd, {Form->Scale(Bounds.Left), Form->Scale(Bounds.Top), Form->Scale(Bounds.Width),
                     Form->Scale(Bounds.Height)});
  }
}

// The child starts with no size and waits for Layout or its group to place it. Its window keeps a
// plain pointer to control, so control must outlive the window or be detached with DestroyChild.
// Notifications sent during CreateWindowExW find no control, because the slot is filled
// afterwards.
HWND CreateChild(TForm& owner, const wchar_t* windowClass, DWORD style, DWORD exStyle,
                 TControlImpl& control) {
  TForm::TImpl& form = TBackEnd::Of(owner);
  control.Form = &form;
  control.Hwnd = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                 0, form.Hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (control.Hwnd == nullptr) {
    // Keeps the first failure when several controls cannot be created.
    if (form.CreationFailure.empty()) {
      form.CreationFailure = Failure("cannot create a control of the dialog");
    }
    return nullptr;
  }
  SetWindowLongPtrW(control.Hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
  form.ApplyFont(control.Hwnd);
  return control.Hwnd;
}

// Clearing the slot first keeps messages sent during destruction from reaching the control. The
// window may already be gone, since destroying the form's window takes its children along; the
// handle is reset either way, so a second call does nothing.
void DestroyChild(TControlImpl& control) {
  if (control.Hwnd != nullptr && IsWindow(control.Hwnd)) {
    SetWindowLongPtrW(control.Hwnd, GWLP_USERDATA, 0);
    DestroyWindow(control.Hwnd);
  }
  control.Hwnd = nullptr;
}

void PlaceChild(TControlImpl& control, TRect bounds) {
  control.Bounds = bounds;
  control.Layout();
}

void MoveChild(HWND hwnd, TRect pixels) {
  SetWindowPos(hwnd, nullptr, pixels.Left, pixels.Top, pixels.Width, pixels.Height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace Win32

// The slot is cleared before DestroyWindow so that the last messages go to DefWindowProcW and not
// into an object being destroyed. The font, brush and icons go after the window, which may use
// them until then.
TForm::TImpl::~TImpl() {
  if (Hwnd != nullptr && IsWindow(Hwnd)) {
    SetWindowLongPtrW(Hwnd, GWLP_USERDATA, 0);
    DestroyWindow(Hwnd);
  }
  if (Font != nullptr) {
    DeleteObject(Font);
  }
  if (Brush != nullptr) {
    DeleteObject(Brush);
  }
  if (Icon != nullptr) {
    DestroyIcon(Icon);
  }
  if (BigIcon != nullptr) {
    DestroyIcon(BigIcon);
  }
}

// Controls keep the handle sent with WM_SETFONT and do not copy the font. The new font therefore
// reaches every child before the previous one is deleted. Without a face the present font stays.
void TForm::TImpl::MakeFont() {
  if (FontFace.empty()) {
    return;
  }
  LOGFONTW font{};
  // A negative height asks for the character height without internal leading; a positive one would
  // mean the cell height. A FontHeight of 12 at 144 dpi gives -18.
  font.lfHeight = -Scale(FontHeight);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  FontFace.copy(font.lfFaceName, LF_FACESIZE - 1);
  HFONT previous = Font;
  Font = CreateFontIndirectW(&font);
  for (HWND child = GetWindow(Hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    ApplyFont(child);
  }
  if (previous != nullptr) {
    DeleteObject(previous);
  }
}

// A client rectangle starts at 0,0, so its right and bottom are its size. With an outer width of
// 326 and a client width of 320 the frame takes 6, and a design width of 400 at 144 dpi makes the
// window 606 wide.
void TForm::TImpl::FitClient() const {
  RECT outer{};
  RECT client{};
  GetWindowRect(Hwnd, &outer);
  GetClientRect(Hwnd, &client);
  // The frame as the system draws it at this dpi, whatever the Windows version.
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(Hwnd, nullptr, 0, 0, Scale(ClientWidth) + frameWidth,
               Scale(ClientHeight) + frameHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Dpi is set first because both MakeFont and Layout scale by it. The window's own size is not
// touched, so callers follow with FitClient.
void TForm::TImpl::SetDpi(UINT dpi) {
  Dpi = static_cast<int>(dpi);
  MakeFont();
  for (HWND child = GetWindow(Hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (auto* control = ControlOf(child); control != nullptr) {
      control->Layout();
    }
  }
  InvalidateRect(Hwnd, nullptr, TRUE);
}

// The form keeps ownership of Font. The stock font stands in until SetFont has been called, so
// controls created earlier are readable too.
void TForm::TImpl::ApplyFont(HWND child) const {
  SendMessageW(child, WM_SETFONT,
               reinterpret_cast<WPARAM>(Font != nullptr ? Font : GetStockObject(DEFAULT_GUI_FONT)),
               FALSE);
}

WORD TForm::TImpl::EnterTarget() const {
  HWND focus = GetFocus();
  if (focus != nullptr && GetParent(focus) == Hwnd && IsPushButton(focus)) {
    return static_cast<WORD>(GetDlgCtrlID(focus));
  }
  return IDOK;
}

// With no push button focused, the IDOK button takes the default look, which matches what
// EnterTarget answers.
void TForm::TImpl::UpdateDefaultLook(HWND focus) {
  const bool buttonFocused = focus != nullptr && IsPushButton(focus);
  for (HWND child = GetWindow(Hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsPushButton(child)) {
      continue;
    }
    // The mask isolates the kind of button from the other style bits, which would otherwise spoil
    // the comparison.
    const bool isDefault = buttonFocused ? child == focus : GetDlgCtrlID(child) == IDOK;
    const bool looksDefault =
        (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if (isDefault != looksDefault) {
      SendMessageW(child, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
  }
}

void TForm::TImpl::FocusControl(HWND control) {
  if (control == nullptr) {
    return;
  }
  SetFocus(control);
  // An edit field reports DLGC_HASSETSEL and gets its whole text selected, as in a system dialog,
  // so that typing replaces it.
  if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
    SendMessageW(control, EM_SETSEL, 0, -1);
  }
}

void TForm::TImpl::FocusNext(HWND from, bool previous) {
  FocusControl(GetNextDlgTabItem(Hwnd, from, previous ? TRUE : FALSE));
}

// A case that returns has finished with the message; one that breaks hands it to DefWindowProcW.
LRESULT TForm::TImpl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_ERASEBKGND: {
    RECT client;
    GetClientRect(Hwnd, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, Brush);
    return 1;
  }
  case WM_CTLCOLORSTATIC:
  case WM_CTLCOLORBTN: {
    const auto* control = ControlOf(reinterpret_cast<HWND>(lParam));
    // Controls that are not transparent keep the system's colours. For the others the text
    // background and the returned brush must match, or the text would stand in a box of another
    // colour. The brush stays owned by the control or the form.
    if (control == nullptr || !control->Transparent()) {
      break;
    }
    const bool own = control->Brush != nullptr;
    auto* dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, own ? control->Color : Color);
    return reinterpret_cast<LRESULT>(own ? control->Brush : Brush);
  }
  // A closed form ignores commands, so a late click runs no handler. A known control gets its
  // notification before the IDCANCEL test, which means a Cancel button decides for itself; Escape
  // without such a button closes the form.
  case WM_COMMAND: {
    if (Closed) {
      return 0;
    }
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    auto* sender = reinterpret_cast<HWND>(lParam);
    if (code == BN_SETFOCUS || code == EN_SETFOCUS) {
      UpdateDefaultLook(sender);
    }
    if (auto* control = sender != nullptr ? ControlOf(sender) : nullptr; control != nullptr) {
      control->Command(code);
    } else if (id == IDCANCEL) {
      Owner.Close();
    }
    return 0;
  }
  // Dialog keyboard handling asks for this id when Enter is pressed. The window is not of the
  // system's dialog class, so it has to answer itself.
  case DM_GETDEFID:
    return MAKELRESULT(EnterTarget(), DC_HASDEFID);
  case WM_NEXTDLGCTL:
    // A nonzero low word means that wParam is the window to focus; otherwise wParam tells the
    // direction, nonzero for the previous tab stop.
    if (LOWORD(lParam) != 0) {
      FocusControl(reinterpret_cast<HWND>(wParam));
    } else {
      FocusNext(GetFocus(), wParam != 0);
    }
    return 0;
  // Does not go on to DefWindowProcW, which would put the focus on the form itself. The control
  // focused at deactivation gets it back, or the first tab stop if there is none.
  case WM_ACTIVATE:
    if (LOWORD(wParam) == WA_INACTIVE) {
      SavedFocus = GetFocus();
    } else if (SavedFocus != nullptr && IsWindow(SavedFocus)) {
      SetFocus(SavedFocus);
    } else {
      FocusNext(nullptr, false);
    }
    return 0;
  // The system uses the low four bits of wParam itself, so they are masked off: 0xF022 still
  // counts as SC_MINIMIZE, 0xF020.
  case WM_SYSCOMMAND:
    // Minimising goes through the application window, which hides the forms it owns.
    if ((wParam & 0xFFF0) == SC_MINIMIZE) {
      ShowWindow(GetWindow(Hwnd, GW_OWNER), SW_MINIMIZE);
      return 0;
    }
    break;
  // The default handling would destroy the window, but Close only hides it; the window lives until
  // ~TImpl.
  case WM_CLOSE:
    Owner.Close();
    return 0;
  case WM_DPICHANGED: {
    // Moved to a monitor of another scale: the system's rectangle, then our exact client size.
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(Hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    // FitClient has to come last, as it needs the new Dpi and the frame of the window already
    // moved.
    SetDpi(HIWORD(wParam));
    FitClient();
    return 0;
  }
  default:
    break;
  }
  return DefWindowProcW(Hwnd, message, wParam, lParam);
}

// Color and Brush are ready before the window exists, because messages reach HandleMessage while
// it is being created. A failure does not throw: the object is complete, and the caller learns of
// it from CreationFailure. The size here is provisional until SetClientSize.
TForm::TForm() : Impl(std::make_unique<TImpl>(*this)) {
  RegisterFormClass();
  Impl->Color = GetSysColor(COLOR_BTNFACE);
  Impl->Brush = CreateSolidBrush(Impl->Color);
  if (CreateWindowExW(kFormExStyle, kFormClass, L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, 320,
                      200, Win32::AppWindow(), nullptr, GetModuleHandleW(nullptr),
                      Impl.get()) == nullptr) {
    Impl->CreationFailure = Win32::Failure("cannot create the dialog window");
  }
  Impl->Dpi = static_cast<int>(Win32::WindowDpi(Impl->Hwnd));
  LiveForms().push_back(this);
}

TForm::~TForm() {
  // Runs before the Impl member is destroyed, so that no walk over LiveForms meets a form without
  // its state.
  std::erase(LiveForms(), this);
}

std::string TForm::CreationFailure() const {
  return Impl->CreationFailure;
}

void TForm::SetCaption(std::string_view caption) {
  Win32::SetWindowTextUtf8(Impl->Hwnd, caption);
}

void TForm::SetClientSize(std::int32_t width, std::int32_t height) {
  Impl->ClientWidth = width;
  Impl->ClientHeight = height;
  Impl->FitClient();
}

// Color and Brush change together, since controls draw text on the one and are filled with the
// other.
void TForm::SetColor(TColor color) {
  DeleteObject(Impl->Brush);
  Impl->Color = Win32::ToColorRef(color);
  Impl->Brush = CreateSolidBrush(Impl->Color);
  InvalidateRect(Impl->Hwnd, nullptr, TRUE);
}

void TForm::SetFont(std::string_view name, std::int32_t heightPx) {
  std::wstring face = Win32::Widen(name);
  // Each face is tested before it is replaced, so the last fallback is taken untested. If none is
  // installed, GDI substitutes a font for it.
  for (const wchar_t* fallback : kFallbackFaces) {
    if (FaceInstalled(face)) {
      break;
    }
    face = fallback;
  }
  Impl->FontFace = face;
  Impl->FontHeight = heightPx;
  Impl->MakeFont();
}

void TForm::SetIcon(const TIconImage& icon) {
  // The program's own icon, drawn for each size, sharp in the title bar and in Alt+Tab at the
  // window's dpi; the picture given is for a program without one.
  const HINSTANCE program = GetModuleHandleW(nullptr);
  if (FindResourceW(program, MAKEINTRESOURCEW(1), RT_GROUP_ICON) != nullptr) {
    const auto dpi = static_cast<int>(Win32::WindowDpi(Impl->Hwnd));
    // Sizes are given at 96 dpi: at 144 dpi, 16 becomes 24 and 32 becomes 48 pixels.
    const auto load = [&](int size) {
      const int pixels = MulDiv(size, dpi, 96);
      return static_cast<HICON>(
          LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR));
    };
    for (HICON* old : {&Impl->Icon, &Impl->BigIcon}) {
      if (*old != nullptr) {
        DestroyIcon(*old);
      }
    }
    Impl->Icon = load(16);
    Impl->BigIcon = load(32);
    // Unless both sizes load, the given picture is used below.
    if (Impl->Icon != nullptr && Impl->BigIcon != nullptr) {
      for (HWND window : {Impl->Hwnd, Win32::AppWindow()}) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Impl->Icon));
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Impl->BigIcon));
      }
      return;
    }
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = icon.Width;
  // A negative height makes the rows run from top to bottom, so the pixels can be copied in index
  // order.
  header.bV5Height = -icon.Height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header),
                                    DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (bits == nullptr) {
    return;
  }
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (std::size_t i = 0; i < icon.Pixels.size(); ++i) {
    const TColor c = icon.Palette[icon.Pixels[i]];
    // Each pixel is 0xAARRGGBB with full alpha: R 0x12, G 0x34, B 0x56 gives 0xFF123456.
    pixels[i] = 0xFF000000U | (std::uint32_t{c.R} << 16) | (std::uint32_t{c.G} << 8) | c.B;
  }
  // Mask rows are padded to 16 bits: a width of 20 takes (20 + 15) / 16 * 2 = 4 bytes. Zero bits
  // let the colour bitmap show everywhere.
  const std::vector<std::uint8_t> opaque(
      static_cast<std::size_t>((icon.Width + 15) / 16 * 2 * icon.Height), 0);
  HBITMAP mask = CreateBitmap(icon.Width, icon.Height, 1, 1, opaque.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  if (Impl->Icon != nullptr) {
    DestroyIcon(Impl->Icon);
  }
  Impl->Icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are still ours to delete.
  DeleteObject(colour);
  DeleteObject(mask);
  SendMessageW(Impl->Hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Impl->Icon));
  SendMessageW(Impl->Hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Impl->Icon));
  SendMessageW(Win32::AppWindow(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Impl->Icon));
  SendMessageW(Win32::AppWindow(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Impl->Icon));
}

namespace {

RECT OuterRect(HWND hwnd) {
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  return outer;
}

void MoveTo(HWND hwnd, std::int32_t left, std::int32_t top) {
  SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// Position and size are those of the outer frame in screen pixels, not design pixels; ScaleValue
// converts the latter.
std::int32_t TForm::Left() const {
  return OuterRect(Impl->Hwnd).left;
}

std::int32_t TForm::Top() const {
  return OuterRect(Impl->Hwnd).top;
}

void TForm::SetLeft(std::int32_t left) {
  MoveTo(Impl->Hwnd, left, Top());
}

void TForm::SetTop(std::int32_t top) {
  MoveTo(Impl->Hwnd, Left(), top);
}

std::int32_t TForm::Width() const {
  const RECT outer = OuterRect(Impl->Hwnd);
  return outer.right - outer.left;
}

std::int32_t TForm::Height() const {
  const RECT outer = OuterRect(Impl->Hwnd);
  return outer.bottom - outer.top;
}

std::int32_t TForm::ScaleValue(std::int32_t designPixels) const {
  return Impl->Scale(designPixels);
}

void TForm::Show() {
  // Onto the pointer's monitor first, so that the show handler measures the form at its dpi.
  const TPoint pointer = CursorPos();
  MoveTo(Impl->Hwnd, pointer.X, pointer.Y);
  // If the move already brought WM_DPICHANGED, Dpi is up to date and nothing is done twice.
  if (const UINT dpi = Win32::WindowDpi(Impl->Hwnd); static_cast<int>(dpi) != Impl->Dpi) {
    Impl->SetDpi(dpi);
    Impl->FitClient();
  }
  if (OnShow) {
    OnShow();
  }
  // OnShow may have called Close, and then the window must not appear.
  if (Impl->Closed) {
    return;
  }
  ShowWindow(Impl->Hwnd, SW_SHOW);
  SetForegroundWindow(Impl->Hwnd);
  Impl->FocusNext(nullptr, false);
  Impl->UpdateDefaultLook(GetFocus());
}

void TForm::Close() {
  if (Impl->Closed) {
    return;
  }
  // Set before OnClose runs, so a Close from inside the handler returns at once instead of
  // recursing.
  Impl->Closed = true;
  if (OnClose) {
    OnClose();
  }
  ShowWindow(Impl->Hwnd, SW_HIDE);
  // Only the oldest living form ends the message loop; closing another one leaves the program
  // running.
  if (!LiveForms().empty() && LiveForms().front() == this) {
    PostQuitMessage(0);
  }
}

} // namespace Forms
