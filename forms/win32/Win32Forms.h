// Shared state of the Win32 back end: native handles behind the form layer's classes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BackEnd.h"
#include "Dpi.h"

namespace Forms::Win32 {

// UTF-8 to UTF-16 and back; invalid input becomes U+FFFD rather than failing.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

COLORREF ToColorRef(TColor color);

// "what could not be done (error N)", with the thread's last error code when it has one.
std::string Failure(std::string_view what);

// The hidden-frame window that owns every form and carries the application title on the taskbar.
HWND AppWindow();

// The form whose window is the root of hwnd, or null.
TForm* FormOfWindow(HWND hwnd);

// Hides the open forms while the application window is minimised, and shows them again after.
void ShowFormsWithApp(bool show);

// The window of the first form that is open and visible, or null.
HWND VisibleFormWindow();

// The dpi a window is shown at: the window's own where the system has per-window dpi, else the
// screen's.
UINT WindowDpi(HWND hwnd);

// What the form needs of each child window; reached through the child's GWLP_USERDATA.
struct TControlImpl {
  virtual ~TControlImpl() = default;
  // A notification from WM_COMMAND (BN_CLICKED, BN_SETFOCUS, ...).
  virtual void Command(UINT code) { static_cast<void>(code); }
  // Whether the control paints on the form's background (labels, frames, radio items).
  virtual bool Transparent() const { return true; }
  // Puts the control at its bounds scaled to the form's dpi; again after the dpi changes.
  virtual void Layout();

  HWND Hwnd = nullptr;
  TForm::TImpl* Form = nullptr;
  // At 96 dpi; left empty for the controls that their group places.
  TRect Bounds;
  // A background of its own instead of the form's, when Brush is set.
  HBRUSH Brush = nullptr;
  COLORREF Color = 0;
};

// Creates a child control of owner's window, font applied, with control as its GWLP_USERDATA;
// a control that cannot be created makes the form's creation fail.
HWND CreateChild(TForm& owner, const wchar_t* windowClass, DWORD style, DWORD exStyle,
                 TControlImpl& control);

// Detaches and destroys a child created by CreateChild, if its window still exists.
void DestroyChild(TControlImpl& control);

// Keeps the child's bounds, given at 96 dpi, and places it there at the form's dpi.
void PlaceChild(TControlImpl& control, TRect bounds);

// Moves a child to a client rectangle in pixels of the form's dpi.
void MoveChild(HWND hwnd, TRect pixels);

void SetWindowTextUtf8(HWND hwnd, std::string_view text);
std::string WindowTextUtf8(HWND hwnd);

} // namespace Forms::Win32

struct Forms::TForm::TImpl {
  explicit TImpl(TForm& owner) : Owner(owner) {}
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;
  ~TImpl();

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Focus to the first tab stop after (or before) from; null from starts at the beginning.
  void FocusNext(HWND from, bool previous);
  void FocusControl(HWND control);
  // Shows the push button that Enter would press as the default one: the focused push button, else
  // the default button. Changes only the buttons whose look differs.
  void UpdateDefaultLook(HWND focus);
  // The control id that Enter presses: the focused push button, else the default button.
  WORD EnterTarget() const;
  void ApplyFont(HWND child) const;
  std::int32_t Scale(std::int32_t designPixels) const { return ScaleToDpi(designPixels, Dpi); }
  // The font and every length again at a new dpi; the window keeps its place and client size.
  void SetDpi(UINT dpi);
  void MakeFont();
  // Sizes the window so that its client area is the design size at the present dpi.
  void FitClient() const;

  TForm& Owner;
  // The first window of the form that could not be created, as TForm::CreationFailure tells it.
  std::string CreationFailure;
  HWND Hwnd = nullptr;
  int Dpi = 96;
  std::int32_t ClientWidth = 0, ClientHeight = 0;
  std::wstring FontFace;
  std::int32_t FontHeight = 0;
  HFONT Font = nullptr;
  HBRUSH Brush = nullptr;
  COLORREF Color = 0;
  HICON Icon = nullptr;
  HICON BigIcon = nullptr; // the program's icon at Alt+Tab's size, where it has one
  HWND SavedFocus = nullptr;
  bool HiddenWithApp = false;
  bool Closed = false;
};
