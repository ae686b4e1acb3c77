// The scripted form back end's controls for tests: the platform's answers and the user's input.
#pragma once

#include <string>
#include <vector>

#include "Forms.h"

namespace Forms::Scripted {

// Back to a fresh platform: no path, pointer at 0,0, Escape up, no messages shown.
void Reset();

void SetExeName(std::string path);
void SetCursorPos(TPoint pos);
void SetEscapeHeld(bool held);
// Width the frame adds to a form, both sides together: outer width = client width + this.
void SetFrameWidth(std::int32_t width);
// The display's dpi; forms measure their client area and lengths at it.
void SetPixelsPerInch(std::int32_t dpi);

// Texts of the message boxes shown so far.
const std::vector<std::string>& Messages();

// The captions a label showed at each of its repaints.
const std::vector<std::string>& Painted(const TLabel& label);

bool Visible(const TForm& form);

// Input as the user gives it: a click on a button, Enter (the default button), Escape (the
// cancel button, else the close path) and the title bar's close box.
void Click(TButton& button);
void PressEnter(TForm& form);
void PressEscape(TForm& form);
void CloseBox(TForm& form);

} // namespace Forms::Scripted
