// The form layer: the application object, one fixed dialog form and its few controls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// All texts are UTF-8; each back end converts them for its platform.
namespace Forms {

// The back end's way to the native state behind each class; BackEnd.h defines it for them.
struct TBackEnd;

struct TColor {
  std::uint8_t R = 0, G = 0, B = 0;
};

struct TPoint {
  std::int32_t X = 0, Y = 0;
};

// Left, top, width and height. A control's bounds lie in the form's client area, in pixels at
// 96 dpi, and the back ends show them at the display's dpi; a work area is in screen pixels.
struct TRect {
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

enum class TAlignment { Left, Center };

// A picture as palette indices, row by row from the top left.
struct TIconImage {
  std::int32_t Width = 0, Height = 0;
  std::span<const TColor> Palette;
  std::span<const std::uint8_t> Pixels;
};

// A top-level dialog window: fixed single border, system menu, close and minimise boxes, no
// maximise box. Controls belong to the form they are constructed with; Tab visits the focusable
// ones in the order of their construction.
class TForm {
public:
  TForm();
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  void SetCaption(std::string_view caption);
  // In pixels at 96 dpi, as are the font height and every control's bounds.
  void SetClientSize(std::int32_t width, std::int32_t height);
  // Background of the form and of every control without a colour of its own.
  void SetColor(TColor color);
  // Font of the form and all its controls; the back end falls back to an installed Japanese
  // gothic font when this one is missing.
  void SetFont(std::string_view name, std::int32_t heightPx);
  void SetIcon(const TIconImage& icon);

  // Screen position of the outer top left corner.
  std::int32_t Left() const;
  std::int32_t Top() const;
  void SetLeft(std::int32_t left);
  void SetTop(std::int32_t top);
  // Width and height including the frame.
  std::int32_t Width() const;
  std::int32_t Height() const;
  // A length at 96 dpi in screen pixels at the form's dpi.
  std::int32_t ScaleValue(std::int32_t designPixels) const;

  // Raises OnShow, then makes the form visible, unless OnShow closed it.
  void Show();
  // Raises OnClose, then hides the form; Escape, the close box and Alt+F4 come here too (Escape
  // through the cancel button when there is one). Closing the main form ends the message loop.
  // Only the first call does anything.
  void Close();

  // Why the platform could not create the form's window or one of its controls, in one line;
  // empty when it could.
  std::string CreationFailure() const;

  std::function<void()> OnShow;
  std::function<void()> OnClose;

  struct TImpl;

private:
  friend struct TBackEnd;
  std::unique_ptr<TImpl> Impl; // the back end's native state
};

// A static text on one line; a caption wider than the label is drawn in a smaller font that fits.
class TLabel {
public:
  explicit TLabel(TForm& owner);
  ~TLabel();
  TLabel(const TLabel&) = delete;
  TLabel& operator=(const TLabel&) = delete;

  void SetBounds(TRect bounds);
  void SetCaption(std::string_view caption);
  std::string Caption() const;
  // Horizontal placement of the text; it is always centred vertically.
  void SetAlignment(TAlignment alignment);
  // A colour of its own instead of the form's.
  void SetColor(TColor color);
  // Draws the label now, without returning to the message loop.
  void Repaint();
  // Sets the caption and draws it at once.
  void SetCaptionNow(std::string_view text);

  struct TImpl;

private:
  friend struct TBackEnd;
  std::unique_ptr<TImpl> Impl;
};

// A captioned frame of radio items laid out in columns; arrow keys move the selection.
class TRadioGroup {
public:
  explicit TRadioGroup(TForm& owner);
  ~TRadioGroup();
  TRadioGroup(const TRadioGroup&) = delete;
  TRadioGroup& operator=(const TRadioGroup&) = delete;

  void SetBounds(TRect bounds);
  void SetCaption(std::string_view caption);
  void SetColumns(std::int32_t columns);
  void SetItems(std::vector<std::string> items);
  // Selected item from 0, -1 for none.
  std::int32_t ItemIndex() const;
  void SetItemIndex(std::int32_t index);

  struct TImpl;

private:
  friend struct TBackEnd;
  std::unique_ptr<TImpl> Impl;
};

// A one-line edit box; tabbing into it selects its text.
class TEdit {
public:
  explicit TEdit(TForm& owner);
  ~TEdit();
  TEdit(const TEdit&) = delete;
  TEdit& operator=(const TEdit&) = delete;

  void SetBounds(TRect bounds);
  // Sets the text as it is, whatever the length limit; OnChange is not raised.
  void SetText(std::string_view text);
  std::string Text() const;
  // Keeps the input method off while the box has the focus.
  void DisableIme();
  // The most characters the box holds: typing or a paste that would make the text longer is
  // refused whole, the text kept as it was, and raises OnRefused.
  void SetMaxLength(std::int32_t characters);
  void SetFocus();
  void SelectAll();

  // The user changed the text (typing, deleting, pasting).
  std::function<void()> OnChange;
  // Typing or a paste was refused for the length limit.
  std::function<void()> OnRefused;

  struct TImpl;

private:
  friend struct TBackEnd;
  std::unique_ptr<TImpl> Impl;
};

// A push button; "&" before a letter of the caption makes Alt+letter press it.
class TButton {
public:
  explicit TButton(TForm& owner);
  ~TButton();
  TButton(const TButton&) = delete;
  TButton& operator=(const TButton&) = delete;

  void SetBounds(TRect bounds);
  void SetCaption(std::string_view caption);
  // Enter presses the default button unless another button has the focus.
  void SetDefault(bool isDefault);
  // Escape presses the cancel button wherever the focus is.
  void SetCancel(bool isCancel);

  std::function<void()> OnClick;

  struct TImpl;

private:
  friend struct TBackEnd;
  std::unique_ptr<TImpl> Impl;
};

// The program: its title, its forms and the message loop.
class TApplication {
public:
  // Opens the platform's display; false when it cannot, with the reason in Failure().
  bool Initialize();
  // The name of the program's task-bar entry (on X11 its icon name and window class).
  void SetTitle(std::string_view title);
  std::string Title() const;
  // Creates a form; the first one created becomes the main form. False, with the reason in
  // Failure(), when its window or a control could not be created: that form is not kept.
  template <class T> bool CreateForm() {
    auto form = std::make_unique<T>();
    if (std::string why = form->CreationFailure(); !why.empty()) {
      Failure_ = std::move(why);
      return false;
    }
    Forms_.push_back(std::move(form));
    return true;
  }
  // Shows the main form and handles input until it has closed; the forms are gone afterwards.
  void Run();
  // Full path of the program's own file.
  std::string ExeName() const;
  // Why the display or the main form could not be created, in one line.
  const std::string& Failure() const { return Failure_; }

private:
  std::string Title_;
  std::string Failure_;
  std::vector<std::unique_ptr<TForm>> Forms_;
};

extern TApplication Application;

// The mouse pointer's position in screen coordinates.
TPoint CursorPos();

// The work area (the screen less its task bars and docks) of the monitor under a point, in screen
// coordinates.
TRect WorkAreaAt(TPoint point);

// Whether the Escape key is held down at this moment, without reading queued input.
bool EscapeHeld();

// A modal message box with an OK button, captioned with the application title.
void ShowMessage(std::string_view text);

// A modal message box with the buttons 再試行 (Retry, the default) and キャンセル (Cancel),
// captioned with the application title; true for Retry. Escape and the close box are Cancel.
bool AskRetry(std::string_view text);

} // namespace Forms
