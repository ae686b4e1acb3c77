#include "Console.h"

#include <windows.h>

#include <shellapi.h>

#include "win32/Win32Forms.h"

namespace Console {

namespace {

bool Missing(HANDLE handle) {
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

void Write(DWORD stream, std::string_view text) {
  const HANDLE handle = GetStdHandle(stream);
  if (Missing(handle) || text.empty())
    return;
  DWORD mode = 0, written = 0;
  // A console shows UTF-16 in any code page; a file or a pipe gets the UTF-8 bytes.
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Forms::Win32::Widen(text);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

} // namespace

std::vector<std::string> Arguments(int, char**) {
  // The narrow argv holds the ANSI code page's text, which cannot carry every path.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i)
    args.push_back(Forms::Win32::Narrow(wide[i]));
  LocalFree(wide);
  return args;
}

std::string ExeName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return Forms::Win32::Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

// The language of the user's menus and dialogs, not of the regional formats.
CommandLine::TLanguage UserLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE
             ? CommandLine::TLanguage::Japanese
             : CommandLine::TLanguage::English;
}

void AttachToParent() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS))
    return;
  // A stream the caller redirected stays where it leads.
  for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (!Missing(GetStdHandle(stream)))
      continue;
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (!Missing(console))
      SetStdHandle(stream, console);
  }
}

void WriteOut(std::string_view text) {
  Write(STD_OUTPUT_HANDLE, text);
}

void WriteErr(std::string_view text) {
  Write(STD_ERROR_HANDLE, text);
}

} // namespace Console
