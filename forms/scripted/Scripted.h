// The scripted form back end's controls for tests: the platform's answers and the user's input.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Forms.h"

namespace Forms::Scripted {

// Back to a fresh platform: no path, pointer at 0,0, Escape up, no messages shown, a work area
// that every form fits in.
void Reset();

void SetExeName(std::string path);
void SetCursorPos(TPoint pos);
void SetEscapeHeld(bool held);
// Width the frame adds to a form, both sides together: outer width = client width + this.
void SetFrameWidth(std::int32_t width);
// Height the title bar and the frame add to a form: outer height = client height + this.
void SetFrameHeight(std::int32_t height);
// The work area of every monitor, in screen pixels.
void SetWorkArea(TRect area);
// The display's dpi; forms measure their client area and lengths at it.
void SetPixelsPerInch(std::int32_t dpi);

// Texts of the message boxes shown so far, those of AskRetry included.
const std::vector<std::string>& Messages();

// How the user answers each AskRetry: true for Retry; unset, every box is cancelled.
void SetRetryAnswer(std::function<bool(std::string_view text)> answer);

// The captions a label showed at each of its repaints.
const std::vector<std::string>& Painted(const TLabel& label);

bool Visible(const TForm& form);
// Whether the box has the focus of its form, and whether its whole text is selected.
bool Focused(const TEdit& edit);
bool AllSelected(const TEdit& edit);

// Input as the user gives it: a click on a button, Enter (the default button), Escape (the
// cancel button, else the close path) and the title bar's close box.
void Click(TButton& button);
void PressEnter(TForm& form);
void PressEscape(TForm& form);
void CloseBox(TForm& form);
// Typing or pasting into a box: the text replaces a whole selection, else goes at the end;
// OnChange follows. Text that would go beyond the box's length limit is refused: OnRefused
// instead, and the box keeps its text.
void Type(TEdit& edit, std::string_view text);

} // namespace Forms::Scripted
