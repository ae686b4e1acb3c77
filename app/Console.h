// The program's arguments and standard streams, as the platform hands them over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"

namespace Console {

// The arguments after the program's name, UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);

// The full path of the program's own file, UTF-8.
std::string ExeName();

// The user's language for the command line's texts.
CommandLine::TLanguage UserLanguage();

// Lets standard output and error reach the console of the program that started this one, where
// they lead nowhere yet.
void AttachToParent();

// Writes UTF-8 text to standard output or standard error, as the reader of the stream decodes
// it: on Windows a console gets the text itself, a file or a pipe the bytes of the console's
// output code page (or of the ANSI code page when there is no console).
void WriteOut(std::string_view text);
void WriteErr(std::string_view text);

} // namespace Console
