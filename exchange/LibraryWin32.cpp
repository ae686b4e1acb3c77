// The program's path and the text conversion on Windows: the module's wide path, code page 932.
#include "Library.h"
#include "SystemError.h"

#include <windows.h>

#include <vector>

namespace JwwGaibu {

namespace {

// Measures with a first call and fills with a second. MB_ERR_INVALID_CHARS makes the first call
// fail on bytes that are not valid in the code page, which gives nullopt.
std::optional<std::wstring> Widen(UINT codePage, std::string_view bytes) {
  // The conversion call returns 0 for a zero length, which the test below would take for a
  // failure.
  if (bytes.empty())
    return std::wstring();
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n <= 0)
    return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n);
  return wide;
}

std::optional<std::string> Narrow(UINT codePage, std::wstring_view wide) {
  if (wide.empty())
    return std::string();
  const int size = static_cast<int>(wide.size());
  // code page 932 takes no flags here; a character it lacks is caught through usedDefault
  const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
  BOOL usedDefault = FALSE;
  // For UTF-8 this pointer must be null or the call fails; there the flag above reports bad input
  // instead.
  BOOL* const used = codePage == CP_UTF8 ? nullptr : &usedDefault;
  const int n = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, used);
  // The measuring call already sets usedDefault, so a character without a counterpart is refused
  // before anything is converted, and the second call need not ask again.
  if (n <= 0 || usedDefault)
    return std::nullopt;
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

} // namespace

std::string ExchangeFileBesideProgram() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0)
      return {};
    // A result as long as the buffer means the path was cut off, so the buffer doubles, 260 to 520
    // and so on, until the path fits with room to spare.
    if (n < path.size()) {
      const std::optional<std::string> self = Narrow(CP_UTF8, std::wstring_view(path.data(), n));
      return self ? ExchangeFileBeside(*self) : std::string();
    }
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> SjisToUtf8(std::string_view sjis) {
  // Both directions pass through UTF-16, and a failure in either step gives nullopt rather than a
  // text with replaced characters.
  const std::optional<std::wstring> wide = Widen(932, sjis);
  return wide ? Narrow(CP_UTF8, *wide) : std::nullopt;
}

std::optional<std::string> Utf8ToSjis(std::string_view utf8) {
  const std::optional<std::wstring> wide = Widen(CP_UTF8, utf8);
  return wide ? Narrow(932, *wide) : std::nullopt;
}

std::string SystemErrorText(int error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the call stores the address of its own buffer in text, hence the cast;
  // that buffer must go back through LocalFree. On failure text stays null and n is 0.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring_view wide(text != nullptr ? text : L"", n);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.'))
    wide.remove_suffix(1); // the system's text ends in a full stop and a line end
  std::string narrow = Narrow(CP_UTF8, wide).value_or("");
  ::LocalFree(text);
  // A code without a system message still gives a readable text, for example "system error 12345".
  return narrow.empty() ? "system error " + std::to_string(error) : narrow;
}

int NoFileError() {
  return ERROR_FILE_NOT_FOUND;
}

// CreateFileW, opened without backup semantics, reports access denied for a folder.
int FolderError() {
  return ERROR_ACCESS_DENIED;
}

} // namespace JwwGaibu
