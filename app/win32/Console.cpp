#include "Console.h"

#include <windows.h>

#include <shellapi.h>

namespace Console {

namespace {

bool Missing(HANDLE handle) {
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty())
    return {};
  const int length = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), count);
  return wide;
}

std::string ToCodePage(std::wstring_view wide, UINT codePage) {
  if (wide.empty())
    return {};
  const int length = static_cast<int>(wide.size());
  const int count =
      WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), length, text.data(), count, nullptr, nullptr);
  return text;
}

// What `type` and `more` decode a file or pipe by: the console's output code page, or the ANSI
// code page when the program has no console.
UINT RedirectedCodePage() {
  const UINT console = GetConsoleOutputCP();
  return console != 0 ? console : GetACP();
}

void Write(DWORD stream, std::string_view text) {
  const HANDLE handle = GetStdHandle(stream);
  if (Missing(handle) || text.empty())
    return;
  DWORD mode = 0, written = 0;
  // A console shows UTF-16 in any code page.
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widen(text);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  const UINT codePage = RedirectedCodePage();
  if (codePage == CP_UTF8) {
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = ToCodePage(Widen(text), codePage);
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

std::vector<std::string> Arguments(int, char**) {
  // The narrow argv holds the ANSI code page's text, which cannot carry every path.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i)
    args.push_back(ToCodePage(wide[i], CP_UTF8));
  LocalFree(wide);
  return args;
}

std::string ExeName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return ToCodePage(path, CP_UTF8);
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
