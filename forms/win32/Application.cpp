// The application object on Win32: title window, message loop, program path, pointer and keys.
#include "Win32Forms.h"

#include <commctrl.h>

#include <algorithm>

namespace Forms {

// Starts the application, runs its message loop and ends it, and supplies the text conversions and
// desktop queries that go with it. One hidden-frame window, made on the first call of AppWindow,
// owns the message boxes and passes activation, closing and minimising on to the forms. Run shows
// the first form and offers each message to the dialog manager before dispatching it as usual.
// Text is UTF-8 outside and UTF-16 at the system calls, so it passes through Widen and Narrow on
// the way.
TApplication Application;

namespace Win32 {

// The first call only counts and the second converts. With the length given, no terminator is
// counted: "aé" is three bytes and gives two units. Empty text returns early because the system
// call treats a zero length as an error.
std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int length = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), count);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) {
    return {};
  }
  const int length = static_cast<int>(wide.size());
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), count, nullptr, nullptr);
  return utf8;
}

COLORREF ToColorRef(TColor color) {
  return RGB(color.R, color.G, color.B);
}

std::string Failure(std::string_view what) {
  // Read before any string is built, since an allocation could change the thread's last error.
  const DWORD code = GetLastError();
  return std::string(what) + (code != 0 ? " (error " + std::to_string(code) + ")" : "");
}

void SetWindowTextUtf8(HWND hwnd, std::string_view text) {
  SetWindowTextW(hwnd, Widen(text).c_str());
}

std::string WindowTextUtf8(HWND hwnd) {
  // One unit more than the text for the terminator, which the resize drops again: "abc" takes a
  // buffer of four, three are copied, three stay.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return Narrow(text);
}

namespace {

constexpr wchar_t kAppWindowClass[] = L"PimoroApplication";
constexpr UINT kActivateForm = WM_APP;

LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CLOSE:
    // The taskbar entry's Close closes the dialog it stands for.
    if (HWND popup = GetLastActivePopup(hwnd); popup != hwnd) {
      PostMessageW(popup, WM_CLOSE, 0, 0);
    }
    // Returning without DefWindowProcW keeps this window alive; Run destroys it after the loop.
    return 0;
  case WM_ACTIVATE:
    // Activation (a click on the taskbar entry, a restore) passes on to the form, once it is done.
    if (LOWORD(wParam) != WA_INACTIVE) {
      PostMessageW(hwnd, kActivateForm, 0, 0);
    }
    return 0;
  case kActivateForm:
    if (HWND form = VisibleFormWindow(); form != nullptr) {
      SetForegroundWindow(form);
    }
    return 0;
  case WM_SIZE:
    if (wParam == SIZE_MINIMIZED) {
      ShowFormsWithApp(false);
    } else if (wParam == SIZE_RESTORED) {
      ShowFormsWithApp(true);
    }
    return 0;
  default:
    break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

HWND AppWindow() {
  // The lambda runs once, on the first call, and its result is kept, a null one included. The
  // window is created without WS_VISIBLE and appears when Run shows it.
  static HWND window = [] {
    // Registers the version 6 controls that the manifest asks for.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = AppWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kAppWindowClass;
    RegisterClassExW(&windowClass);
    // Zero-sized but visible: it is the one window the taskbar lists; the forms it owns are not.
    return CreateWindowExW(0, kAppWindowClass, Widen(Application.Title()).c_str(),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                           nullptr, instance, nullptr);
  }();
  return window;
}

} // namespace Win32

bool TApplication::Initialize() {
  if (Win32::AppWindow() == nullptr) {
    Failure_ = Win32::Failure("cannot create the application window");
    return false;
  }
  return true;
}

void TApplication::SetTitle(std::string_view title) {
  // Stored first: if this call is the one that creates the window, AppWindow already reads the new
  // title.
  Title_ = title;
  Win32::SetWindowTextUtf8(Win32::AppWindow(), Title_);
}

std::string TApplication::Title() const {
  return Title_;
}

// Without forms the loop is skipped and only the clean-up runs. GetMessageW gives 0 for WM_QUIT
// and -1 for an error, and both end the loop.
void TApplication::Run() {
  if (!Forms_.empty()) {
    ShowWindow(Win32::AppWindow(), SW_SHOWNOACTIVATE);
    Forms_.front()->Show();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TForm* form = Win32::FormOfWindow(message.hwnd);
      // IsDialogMessageW handles Tab, arrows, Enter and Escape. A message it has taken must not be
      // dispatched a second time.
      if (form == nullptr || !IsDialogMessageW(TBackEnd::Of(*form).Hwnd, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      } else if (TForm::TImpl& impl = TBackEnd::Of(*form); !impl.Closed && IsWindow(impl.Hwnd)) {
        // The dialog manager's own handling of a key may move the focus and restyle the buttons
        // by rules of its own for a window that is not a dialog box: the look follows ours.
        impl.UpdateDefaultLook(GetFocus());
      }
    }
  }
  // The forms go first, because destroying an owner window also destroys the windows it owns.
  Forms_.clear();
  DestroyWindow(Win32::AppWindow());
}

std::string TApplication::ExeName() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer size means the path was cut. A path of 300 units fills the
    // first 260, the buffer doubles to 520, and the second call returns 300.
    if (length < path.size()) {
      path.resize(length);
      return Win32::Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

TPoint CursorPos() {
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

TRect WorkAreaAt(TPoint point) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint({point.X, point.Y}, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& work = info.rcWork;
  // Right and bottom become width and height. A monitor left of the primary one may span -1920 to
  // 0, which gives left -1920 and width 1920.
  return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

bool EscapeHeld() {
  // The high bit tells that the key is down now; the low bit is masked off. The state is
  // asynchronous, so it is current even while no messages are being read.
  return (static_cast<unsigned>(GetAsyncKeyState(VK_ESCAPE)) & 0x8000U) != 0;
}

void ShowMessage(std::string_view text) {
  // The innermost open dialog, or the application window when there is none, so that the box
  // disables the window the user was in.
  HWND owner = GetLastActivePopup(Win32::AppWindow());
  MessageBoxW(owner, Win32::Widen(text).c_str(), Win32::Widen(Application.Title()).c_str(),
              MB_OK | MB_ICONERROR);
}

namespace {

HHOOK RetryHook = nullptr;

// The box's buttons in the dialog's language, whatever the system's is.
LRESULT CALLBACK NameRetryButtons(int code, WPARAM wParam, LPARAM lParam) {
  // By activation the box has its buttons, so they can be renamed. The hook removes itself at once
  // so that later windows keep their captions, and the null handle tells AskRetry that this is
  // done.
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<HWND>(wParam);
    SetDlgItemTextW(box, IDRETRY, L"再試行(&R)");
    SetDlgItemTextW(box, IDCANCEL, L"キャンセル");
    UnhookWindowsHookEx(RetryHook);
    RetryHook = nullptr;
    return 0;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool AskRetry(std::string_view text) {
  HWND owner = GetLastActivePopup(Win32::AppWindow());
  // Set for this thread alone and directly before the box, since the hook takes the first window
  // activated as the box.
  RetryHook = SetWindowsHookExW(WH_CBT, NameRetryButtons, nullptr, GetCurrentThreadId());
  const int answer =
      MessageBoxW(owner, Win32::Widen(text).c_str(), Win32::Widen(Application.Title()).c_str(),
                  MB_RETRYCANCEL | MB_ICONWARNING);
  // Still set when no window was activated, for example when the box could not be created.
  if (RetryHook != nullptr) {
    UnhookWindowsHookEx(RetryHook);
    RetryHook = nullptr;
  }
  return answer == IDRETRY;
}

} // namespace Forms
