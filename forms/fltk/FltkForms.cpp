// The form layer on FLTK: each form is one fixed double-buffered window.
#include "Forms.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "BackEnd.h"
#include "Dpi.h"

namespace Forms {

TApplication Application;

namespace {

constexpr Fl_Font kDialogFont = FL_FREE_FONT;
// Japanese gothic fonts to fall back on, in order of preference.
constexpr std::array kFallbackFonts = {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP", "VL Gothic",
                                       "TakaoGothic"};

Fl_Color ToFl(TColor c) {
  return fl_rgb_color(c.R, c.G, c.B);
}

bool FontInstalled(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr)
    FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// A leading blank tells FLTK's Xft driver that the name carries no style letter.
const char* DialogFontName(std::string_view wanted) {
  static std::string chosen;
  chosen = " " + std::string(wanted);
  if (!FontInstalled(std::string(wanted))) {
    for (const char* family : kFallbackFonts) {
      if (FontInstalled(family)) {
        chosen = std::string(" ") + family;
        break;
      }
    }
  }
  return chosen.c_str();
}

// The X server's dpi as desktops set it for their fonts (the Xft.dpi resource), else 96.
int DisplayDpi() {
  fl_open_display();
  const char* value = XGetDefault(fl_display, "Xft", "dpi");
  const double dpi = value != nullptr ? std::strtod(value, nullptr) : 0.0;
  return dpi >= 1.0 && dpi < 10000.0 ? static_cast<int>(std::lround(dpi)) : kDesignDpi;
}

bool IsEnterKey(int key) {
  return key == FL_Enter || key == FL_KP_Enter;
}

// The dialog window: Enter goes to the default button, Escape to the cancel button.
class TDialogWindow final : public Fl_Double_Window {
public:
  // SetClientSize gives the window its size before it is shown.
  TDialogWindow(TForm& owner, TForm::TImpl& impl)
      : Fl_Double_Window(1, 1), Owner(owner), Impl(impl) {}
  int handle(int event) override;

  TForm& Owner;
  TForm::TImpl& Impl;
};

class TFlButton final : public Fl_Button {
public:
  explicit TFlButton(TButton& owner) : Fl_Button(0, 0, 75, 25), Owner(owner) {}
  int handle(int event) override {
    if (event == FL_KEYBOARD && Fl::focus() == this && IsEnterKey(Fl::event_key())) {
      Press();
      return 1;
    }
    return Fl_Button::handle(event);
  }
  void draw() override {
    Fl_Button::draw();
    if (IsDefault) {
      fl_color(FL_BLACK);
      fl_rect(x(), y(), w(), h());
    }
  }
  void Press() {
    if (Owner.OnClick)
      Owner.OnClick();
  }

  TButton& Owner;
  bool IsDefault = false;
};

} // namespace

struct TForm::TImpl {
  explicit TImpl(TForm& owner) : Window(owner, *this) {}
  TDialogWindow Window;
  std::string Caption;
  std::string IconLabel; // FLTK keeps the pointers of both labels, not copies
  int Scale(int designPixels) const { return ScaleToDpi(designPixels, Dpi); }
  int Dpi = DisplayDpi();
  Fl_Fontsize FontSize = Scale(13);
  std::vector<std::uint8_t> IconRgb;
  std::unique_ptr<Fl_RGB_Image> Icon;
  TFlButton* DefaultButton = nullptr;
  TFlButton* CancelButton = nullptr;
  bool Closed = false;
};

namespace {

int TDialogWindow::handle(int event) {
  if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
    const int key = Fl::event_key();
    if (key == FL_Escape) {
      if (Impl.CancelButton != nullptr)
        Impl.CancelButton->Press();
      else
        Owner.Close();
      return 1;
    }
    if (IsEnterKey(key) && Impl.DefaultButton != nullptr) {
      Impl.DefaultButton->Press();
      return 1;
    }
  }
  return Fl_Double_Window::handle(event);
}

void ApplyFont(Fl_Widget& w, const TForm::TImpl& form) {
  w.labelfont(kDialogFont);
  w.labelsize(form.FontSize);
}

// Both a plain label and the status line: a filled box with one line of text.
class TFlLabel final : public Fl_Widget {
public:
  explicit TFlLabel(TForm::TImpl& form) : Fl_Widget(0, 0, 10, 10), Form(form) {}
  void draw() override {
    fl_color(OwnColor ? color() : Form.Window.color());
    fl_rectf(x(), y(), w(), h());
    // A caption wider than the label is drawn smaller until it fits, never below 8 pixels at 96
    // dpi.
    int size = Form.FontSize;
    fl_font(kDialogFont, size);
    while (size > Form.Scale(8) && fl_width(Caption.c_str()) > w() - Form.Scale(2))
      fl_font(kDialogFont, --size);
    fl_color(FL_BLACK);
    fl_draw(Caption.c_str(), x(), y(), w(), h(),
            (Centered ? FL_ALIGN_CENTER : FL_ALIGN_LEFT) | FL_ALIGN_INSIDE | FL_ALIGN_CLIP, nullptr,
            0);
  }
  int handle(int) override { return 0; }

  TForm::TImpl& Form;
  std::string Caption;
  bool OwnColor = false;
  bool Centered = false;
};

// A radio group that takes the focus as one control, as a Windows dialog's does.
class TFlRadioGroup final : public Fl_Widget {
public:
  explicit TFlRadioGroup(TForm::TImpl& form) : Fl_Widget(0, 0, 10, 10), Form(form) {}

  int FrameTop() const { return Form.Scale(6); } // the frame line runs through the caption's middle
  int Margin() const { return Form.Scale(8); }   // between the frame and the first item
  int Circle() const { return Form.Scale(12); }  // diameter of an item's radio circle
  int CircleGap() const { return Form.Scale(4); } // between the circle and the item's text

  int ColumnWidth() const { return (w() - 2 * Margin()) / std::max(Columns, 1); }
  int RowHeight() const {
    const int rows = (static_cast<int>(Items.size()) + Columns - 1) / std::max(Columns, 1);
    return (h() - Form.FontSize - Form.Scale(4)) / std::max(rows, 1);
  }
  // Item i's cell in window coordinates.
  void Cell(int i, int& cx, int& cy, int& cw, int& ch) const {
    cw = ColumnWidth();
    ch = RowHeight();
    cx = x() + Margin() + (i % std::max(Columns, 1)) * cw;
    cy = y() + Form.FontSize + (i / std::max(Columns, 1)) * ch;
  }

  void draw() override {
    fl_color(Form.Window.color());
    fl_rectf(x(), y(), w(), h());
    fl_font(kDialogFont, Form.FontSize);
    fl_draw_box(FL_ENGRAVED_FRAME, x(), y() + FrameTop(), w(), h() - FrameTop(), FL_BLACK);
    const int captionW = static_cast<int>(fl_width(Caption.c_str()));
    fl_color(Form.Window.color());
    fl_rectf(x() + Margin(), y(), captionW + Form.Scale(2), Form.FontSize);
    fl_color(FL_BLACK);
    fl_draw(Caption.c_str(), x() + Margin() + Form.Scale(1), y(), captionW, Form.FontSize,
            FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
    const int circle = Circle();
    const int dot = Form.Scale(3);
    for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
      int cx = 0, cy = 0, cw = 0, ch = 0;
      Cell(i, cx, cy, cw, ch);
      const int top = cy + (ch - circle) / 2;
      fl_color(FL_WHITE);
      fl_pie(cx, top, circle, circle, 0, 360);
      fl_color(FL_DARK3);
      fl_arc(cx, top, circle, circle, 0, 360);
      if (i == Index) {
        fl_color(FL_BLACK);
        fl_pie(cx + dot, top + dot, circle - 2 * dot, circle - 2 * dot, 0, 360);
      }
      const int textX = cx + circle + CircleGap();
      const int textW = static_cast<int>(fl_width(Items[static_cast<std::size_t>(i)].c_str()));
      fl_color(FL_BLACK);
      fl_draw(Items[static_cast<std::size_t>(i)].c_str(), textX, cy, cw - circle - CircleGap(), ch,
              FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP, nullptr, 0);
      if (i == Index && Fl::focus() == this) {
        fl_line_style(FL_DOT);
        fl_rect(textX - 1, cy + (ch - Form.FontSize) / 2 - 1, textW + 2, Form.FontSize + 2);
        fl_line_style(FL_SOLID);
      }
    }
  }

  int handle(int event) override {
    switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
      redraw();
      return 1;
    case FL_PUSH:
      for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
        int cx = 0, cy = 0, cw = 0, ch = 0;
        Cell(i, cx, cy, cw, ch);
        if (Fl::event_inside(cx, cy, cw, ch)) {
          Select(i);
          take_focus();
          return 1;
        }
      }
      return 0;
    case FL_KEYBOARD: {
      const int n = static_cast<int>(Items.size());
      if (n == 0 || (Fl::event_state() & (FL_ALT | FL_CTRL | FL_META)) != 0)
        return 0;
      switch (Fl::event_key()) {
      case FL_Left:
      case FL_Up:
        Select(Index <= 0 ? n - 1 : Index - 1);
        return 1;
      case FL_Right:
      case FL_Down:
        Select(Index < 0 || Index >= n - 1 ? 0 : Index + 1);
        return 1;
      default:
        return 0;
      }
    }
    default:
      return 0;
    }
  }

  void Select(int i) {
    Index = i;
    redraw();
  }

  TForm::TImpl& Form;
  std::string Caption;
  std::vector<std::string> Items;
  int Columns = 1;
  int Index = -1;
};

std::size_t Utf8Length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// An edit box that selects its text when tabbed into, leaves Alt combinations to mnemonics and
// holds at most MaxLength characters: what would go beyond is refused whole.
class TFlInput final : public Fl_Input {
public:
  TFlInput() : Fl_Input(0, 0, 10, 10) {}
  int handle(int event) override {
    if (event == FL_KEYBOARD) {
      if ((Fl::event_state() & FL_ALT) != 0)
        return 0;
      const int key = Fl::event_key();
      if (key == FL_Up || key == FL_Down)
        return 1;
      if (TypedText() && Room() < Utf8Length(EventText())) {
        Refuse();
        return 1;
      }
    }
    if (event == FL_PASTE) {
      PasteText(EventText());
      return 1;
    }
    const int used = Fl_Input::handle(event);
    if (event == FL_FOCUS && Fl::event_key() == FL_Tab)
      position(size(), 0);
    return used;
  }

  // Keeps a paste as it is up to its first line break, blanks included, as a Windows edit box
  // does (FLTK's own paste drops the trailing blanks); refused whole where the box has no room.
  void PasteText(std::string_view text) {
    if (const std::size_t lineEnd = text.find('\n'); lineEnd != std::string_view::npos) {
      text = text.substr(0, lineEnd);
      if (text.ends_with('\r'))
        text.remove_suffix(1);
    }
    if (Utf8Length(text) > Room()) {
      Refuse();
      return;
    }
    if (!text.empty())
      replace(position(), mark(), text.data(), static_cast<int>(text.size()));
  }

  std::size_t MaxLength = 0; // characters; 0 for no limit of ours
  std::function<void()> Refused;

private:
  void Refuse() const {
    fl_beep();
    if (Refused)
      Refused();
  }
  static std::string_view EventText() {
    return {Fl::event_text() != nullptr ? Fl::event_text() : "",
            static_cast<std::size_t>(std::max(Fl::event_length(), 0))};
  }
  // A key that inserts text rather than editing or moving.
  static bool TypedText() {
    const std::string_view text = EventText();
    return !text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F &&
           (Fl::event_state() & (FL_CTRL | FL_META)) == 0;
  }
  // How many characters the box takes in place of its selection.
  std::size_t Room() const {
    if (MaxLength == 0)
      return SIZE_MAX;
    const std::string_view all(value(), static_cast<std::size_t>(size()));
    const auto from = static_cast<std::size_t>(std::min(position(), mark()));
    const auto to = static_cast<std::size_t>(std::max(position(), mark()));
    const std::size_t kept = Utf8Length(all) - Utf8Length(all.substr(from, to - from));
    return kept >= MaxLength ? 0 : MaxLength - kept;
  }
};

// FLTK 1.3 overruns a buffer when a selection comes in pieces (X11's INCR transfer, which owners
// use for about a megabyte and more) and the program dies. The back end takes such a paste
// itself: it reads every piece, as the owner waits for that, keeps only the beginning, and hands
// that to the focused edit box.
class TLargePaste {
public:
  static int Handle(void* event, void*) { return Instance().Take(*static_cast<XEvent*>(event)); }

private:
  // Far more than an edit box takes, and enough to find the first line break in a long text.
  static constexpr std::size_t kKept = 64 * 1024;

  static TLargePaste& Instance() {
    static TLargePaste paste;
    return paste;
  }

  int Take(const XEvent& e) {
    if (e.type == SelectionNotify && e.xselection.property != None)
      return Begin(e.xselection.requestor, e.xselection.property);
    if (e.type == PropertyNotify && Active && e.xproperty.window == Requestor &&
        e.xproperty.atom == Property && e.xproperty.state == PropertyNewValue)
      return Piece();
    return 0;
  }

  int Begin(Window requestor, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fl_display, requestor, property, 0, 0, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) != Success)
      return 0;
    if (data != nullptr)
      XFree(data);
    if (type != XInternAtom(fl_display, "INCR", False))
      return 0; // in one piece: FLTK takes it
    Active = true;
    Requestor = requestor;
    Property = property;
    Text.clear();
    XWindowAttributes attributes{};
    XGetWindowAttributes(fl_display, requestor, &attributes);
    XSelectInput(fl_display, requestor, attributes.your_event_mask | PropertyChangeMask);
    XDeleteProperty(fl_display, requestor, property); // asks for the first piece
    return 1;
  }

  int Piece() {
    bool empty = true;
    for (long offset = 0;;) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, remaining = 0;
      unsigned char* data = nullptr;
      // Deleted with its last part read: the owner then sends the next piece.
      if (XGetWindowProperty(fl_display, Requestor, Property, offset, 1 << 16, True,
                             AnyPropertyType, &type, &format, &count, &remaining, &data) != Success)
        break;
      const std::size_t bytes = count * static_cast<std::size_t>(format / 8);
      if (data != nullptr) {
        if (bytes > 0)
          empty = false;
        if (Text.size() < kKept)
          Text.append(reinterpret_cast<const char*>(data), std::min(bytes, kKept - Text.size()));
        XFree(data);
      }
      if (remaining == 0)
        break;
      offset += static_cast<long>(bytes / 4);
    }
    if (empty) { // the last, empty piece: the transfer is over
      Active = false;
      if (auto* input = dynamic_cast<TFlInput*>(Fl::focus()))
        input->PasteText(Text);
      std::string().swap(Text);
    }
    return 1;
  }

  bool Active = false;
  Window Requestor = 0;
  Atom Property = None;
  std::string Text;
};

// The message box's icon drawn as the Windows error icon: a white cross on a red disc.
constexpr auto kErrorIconLabel = FL_FREE_LABELTYPE;
constexpr int kErrorCrossWidth = 4;

void DrawErrorCross(const Fl_Label*, int x, int y, int w, int h, Fl_Align) {
  const int half = std::min(w, h) / 5;
  const int cx = x + w / 2, cy = y + h / 2;
  fl_color(FL_WHITE);
  fl_line_style(FL_SOLID | FL_CAP_ROUND, kErrorCrossWidth);
  fl_line(cx - half, cy - half, cx + half, cy + half);
  fl_line(cx - half, cy + half, cx + half, cy - half);
  fl_line_style(FL_SOLID);
}

void MeasureNothing(const Fl_Label*, int& w, int& h) {
  w = 0;
  h = 0;
}

void Place(const TForm::TImpl& form, Fl_Widget& w, TRect r) {
  w.resize(form.Scale(r.Left), form.Scale(r.Top), form.Scale(r.Width), form.Scale(r.Height));
}

} // namespace

TForm::TForm() : Impl(std::make_unique<TImpl>(*this)) {
  Impl->Window.end();
  Impl->Window.callback([](Fl_Widget*, void* form) { static_cast<TForm*>(form)->Close(); }, this);
}

TForm::~TForm() = default;

void TForm::SetCaption(std::string_view caption) {
  Impl->Caption = caption;
  Impl->IconLabel = Application.Title();
  Impl->Window.label(Impl->Caption.c_str(), Impl->IconLabel.c_str());
}

void TForm::SetClientSize(std::int32_t width, std::int32_t height) {
  const int w = Impl->Scale(width);
  const int h = Impl->Scale(height);
  Impl->Window.size(w, h);
  Impl->Window.size_range(w, h, w, h);
}

void TForm::SetColor(TColor color) {
  Impl->Window.color(ToFl(color));
}

void TForm::SetFont(std::string_view name, std::int32_t heightPx) {
  Fl::set_font(kDialogFont, DialogFontName(name));
  Impl->FontSize = Impl->Scale(heightPx);
  fl_message_font(kDialogFont, Impl->FontSize);
  auto& window = Impl->Window;
  for (int i = 0; i < window.children(); ++i) {
    ApplyFont(*window.child(i), *Impl);
    if (auto* input = dynamic_cast<Fl_Input*>(window.child(i)))
      input->textsize(Impl->FontSize);
  }
}

void TForm::SetIcon(const TIconImage& icon) {
  auto& rgb = Impl->IconRgb;
  rgb.clear();
  for (const std::uint8_t index : icon.Pixels) {
    const TColor c = icon.Palette[index];
    rgb.insert(rgb.end(), {c.R, c.G, c.B});
  }
  Impl->Icon = std::make_unique<Fl_RGB_Image>(rgb.data(), icon.Width, icon.Height, 3);
  Impl->Window.icon(Impl->Icon.get());
}

// The widgets live in memory and the X window is made when shown, on the display already open.
std::string TForm::CreationFailure() const {
  return {};
}

std::int32_t TForm::Left() const {
  return Impl->Window.x();
}
std::int32_t TForm::Top() const {
  return Impl->Window.y();
}
void TForm::SetLeft(std::int32_t left) {
  Impl->Window.position(left, Impl->Window.y());
}
void TForm::SetTop(std::int32_t top) {
  Impl->Window.position(Impl->Window.x(), top);
}

// Before the window is mapped X11 knows no frame, so the outer width is the client width then.
std::int32_t TForm::Width() const {
  return Impl->Window.shown() ? Impl->Window.decorated_w() : Impl->Window.w();
}

std::int32_t TForm::Height() const {
  return Impl->Window.shown() ? Impl->Window.decorated_h() : Impl->Window.h();
}

std::int32_t TForm::ScaleValue(std::int32_t designPixels) const {
  return Impl->Scale(designPixels);
}

void TForm::Show() {
  if (OnShow)
    OnShow();
  if (Impl->Closed)
    return;
  auto& window = Impl->Window;
  Impl->IconLabel = Application.Title();
  window.xclass(Impl->IconLabel.c_str());
  window.label(Impl->Caption.c_str(), Impl->IconLabel.c_str());
  window.show();
  // FLTK maps a window away from the screen's edges, to keep room for a frame it guesses, and
  // still reports the place it was given: the place set is the one.
  XMoveWindow(fl_display, fl_xid(&window), window.x(), window.y());
  for (int i = 0; i < window.children(); ++i)
    if (window.child(i)->take_focus())
      break;
}

void TForm::Close() {
  if (Impl->Closed)
    return;
  Impl->Closed = true;
  if (OnClose)
    OnClose();
  Impl->Window.hide();
}

struct TLabel::TImpl {
  explicit TImpl(TForm& owner) : Widget(TBackEnd::Of(owner)) {}
  TFlLabel Widget;
};

TLabel::TLabel(TForm& owner) : Impl(std::make_unique<TImpl>(owner)) {
  TBackEnd::Of(owner).Window.add(Impl->Widget);
}
TLabel::~TLabel() {
  if (auto* parent = Impl->Widget.parent())
    parent->remove(Impl->Widget);
}
void TLabel::SetBounds(TRect bounds) {
  Place(Impl->Widget.Form, Impl->Widget, bounds);
}
void TLabel::SetCaption(std::string_view caption) {
  Impl->Widget.Caption = caption;
  Impl->Widget.redraw();
}
std::string TLabel::Caption() const {
  return Impl->Widget.Caption;
}
void TLabel::SetAlignment(TAlignment alignment) {
  Impl->Widget.Centered = alignment == TAlignment::Center;
}
void TLabel::SetColor(TColor color) {
  Impl->Widget.OwnColor = true;
  Impl->Widget.color(ToFl(color));
}
void TLabel::Repaint() {
  Impl->Widget.redraw();
  Fl::flush();
}
void TLabel::SetCaptionNow(std::string_view text) {
  SetCaption(text);
  Repaint();
}

struct TRadioGroup::TImpl {
  explicit TImpl(TForm& owner) : Widget(TBackEnd::Of(owner)) {}
  TFlRadioGroup Widget;
};

TRadioGroup::TRadioGroup(TForm& owner) : Impl(std::make_unique<TImpl>(owner)) {
  TBackEnd::Of(owner).Window.add(Impl->Widget);
}
TRadioGroup::~TRadioGroup() {
  if (auto* parent = Impl->Widget.parent())
    parent->remove(Impl->Widget);
}
void TRadioGroup::SetBounds(TRect bounds) {
  Place(Impl->Widget.Form, Impl->Widget, bounds);
}
void TRadioGroup::SetCaption(std::string_view caption) {
  Impl->Widget.Caption = caption;
}
void TRadioGroup::SetColumns(std::int32_t columns) {
  Impl->Widget.Columns = columns;
}
void TRadioGroup::SetItems(std::vector<std::string> items) {
  Impl->Widget.Items = std::move(items);
}
std::int32_t TRadioGroup::ItemIndex() const {
  return Impl->Widget.Index;
}
void TRadioGroup::SetItemIndex(std::int32_t index) {
  Impl->Widget.Select(index);
}

struct TEdit::TImpl {
  explicit TImpl(TForm::TImpl& form) : Form(form) {}
  TFlInput Widget;
  TForm::TImpl& Form;
};

TEdit::TEdit(TForm& owner) : Impl(std::make_unique<TImpl>(TBackEnd::Of(owner))) {
  auto& w = Impl->Widget;
  w.when(FL_WHEN_CHANGED);
  w.callback(
      [](Fl_Widget*, void* edit) {
        if (auto& changed = static_cast<TEdit*>(edit)->OnChange)
          changed();
      },
      this);
  w.Refused = [this] {
    if (OnRefused)
      OnRefused();
  };
  w.textfont(kDialogFont);
  w.textsize(TBackEnd::Of(owner).FontSize);
  TBackEnd::Of(owner).Window.add(w);
}
TEdit::~TEdit() {
  if (auto* parent = Impl->Widget.parent())
    parent->remove(Impl->Widget);
}
void TEdit::SetBounds(TRect bounds) {
  Place(Impl->Form, Impl->Widget, bounds);
}
void TEdit::SetText(std::string_view text) {
  Impl->Widget.value(text.data(), static_cast<int>(text.size()));
}
std::string TEdit::Text() const {
  return Impl->Widget.value();
}
void TEdit::DisableIme() {} // FLTK 1.3 has no per-widget switch for the X input method
void TEdit::SetMaxLength(std::int32_t characters) {
  Impl->Widget.MaxLength = static_cast<std::size_t>(std::max(characters, 0));
}
void TEdit::SetFocus() {
  Impl->Widget.take_focus();
}
void TEdit::SelectAll() {
  Impl->Widget.position(Impl->Widget.size(), 0);
}

struct TButton::TImpl {
  TImpl(TButton& owner, TForm::TImpl& form) : Widget(owner), Form(form) {}
  TFlButton Widget;
  TForm::TImpl& Form;
  std::string Caption;
};

TButton::TButton(TForm& owner) : Impl(std::make_unique<TImpl>(*this, TBackEnd::Of(owner))) {
  auto& w = Impl->Widget;
  ApplyFont(w, TBackEnd::Of(owner));
  w.callback([](Fl_Widget* b, void*) { static_cast<TFlButton*>(b)->Press(); });
  TBackEnd::Of(owner).Window.add(w);
}
TButton::~TButton() {
  auto& form = Impl->Form;
  if (form.DefaultButton == &Impl->Widget)
    form.DefaultButton = nullptr;
  if (form.CancelButton == &Impl->Widget)
    form.CancelButton = nullptr;
  if (auto* parent = Impl->Widget.parent())
    parent->remove(Impl->Widget);
}
void TButton::SetBounds(TRect bounds) {
  Place(Impl->Form, Impl->Widget, bounds);
}
void TButton::SetCaption(std::string_view caption) {
  Impl->Caption = caption;
  Impl->Widget.label(Impl->Caption.c_str());
}
void TButton::SetDefault(bool isDefault) {
  Impl->Widget.IsDefault = isDefault;
  Impl->Form.DefaultButton = isDefault ? &Impl->Widget : nullptr;
}
void TButton::SetCancel(bool isCancel) {
  Impl->Form.CancelButton = isCancel ? &Impl->Widget : nullptr;
}

// FLTK's own opening of the display ends the program when it fails.
bool TApplication::Initialize() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const std::string name = XDisplayName(nullptr);
    Failure_ = name.empty() ? "cannot open an X display: DISPLAY is not set"
                            : "cannot open the X display \"" + name + "\"";
    return false;
  }
  fl_open_display(display);
  Fl::add_system_handler(TLargePaste::Handle, nullptr);
  fl_close = "OK";
  return true;
}

void TApplication::SetTitle(std::string_view title) {
  Title_ = title;
  fl_message_title_default(Title_.c_str());
}

std::string TApplication::Title() const {
  return Title_;
}

void TApplication::Run() {
  if (Forms_.empty())
    return;
  Forms_.front()->Show();
  while (TBackEnd::Of(*Forms_.front()).Window.shown())
    Fl::wait();
  Forms_.clear();
}

std::string TApplication::ExeName() const {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

TPoint CursorPos() {
  fl_open_display();
  int x = 0, y = 0;
  Fl::get_mouse(x, y);
  return {x, y};
}

TRect WorkAreaAt(TPoint point) {
  fl_open_display();
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h, point.X, point.Y);
  return {x, y, w, h};
}

// On X11 FLTK answers this from the server's key map of the moment, not from queued events.
bool EscapeHeld() {
  return Fl::get_key(FL_Escape) != 0;
}

namespace {

// FLTK's message box is as wide as its text's longest line: a long message is broken into lines
// of at most this many columns (a full-width character takes two), after a 。 or 、 or a blank
// where one comes late enough in the line.
constexpr std::size_t kMessageColumns = 64;

std::string Wrapped(std::string_view text) {
  std::string out, line;
  std::size_t columns = 0, breakAt = std::string::npos;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view character = text.substr(i, size);
    i += size;
    if (character == "\n") {
      out += line + "\n";
      line.clear();
      columns = 0;
      breakAt = std::string::npos;
      continue;
    }
    line += character;
    columns += size == 1 ? 1 : 2;
    if (character == " " || character == "。" || character == "、")
      breakAt = line.size();
    if (columns <= kMessageColumns)
      continue;
    const std::size_t cut = breakAt != std::string::npos && breakAt * 3 > line.size() * 2
                                ? breakAt
                                : line.size() - size;
    out += line.substr(0, cut) + "\n";
    line.erase(0, cut);
    columns = Utf8Length(line) * 2; // near enough for the rest of a line
    breakAt = std::string::npos;
  }
  return out + line;
}

void ShowErrorIcon() {
  Fl::set_labeltype(kErrorIconLabel, DrawErrorCross, MeasureNothing);
  Fl_Widget* icon = fl_message_icon();
  icon->box(FL_OVAL_BOX);
  icon->color(fl_rgb_color(214, 38, 38));
  icon->labeltype(kErrorIconLabel);
}

} // namespace

void ShowMessage(std::string_view text) {
  ShowErrorIcon();
  fl_alert("%s", Wrapped(text).c_str());
}

bool AskRetry(std::string_view text) {
  ShowErrorIcon();
  // The box's buttons take FLTK's default font, which has no Japanese: the dialog's, meanwhile.
  const char* const defaultFace = Fl::get_font(FL_HELVETICA);
  Fl::set_font(FL_HELVETICA, Fl::get_font(kDialogFont));
  // The first button is Escape's and the close box's, the second Enter's.
  const bool retry = fl_choice("%s", "キャンセル", "再試行", nullptr, Wrapped(text).c_str()) == 1;
  Fl::set_font(FL_HELVETICA, defaultFace);
  return retry;
}

} // namespace Forms
