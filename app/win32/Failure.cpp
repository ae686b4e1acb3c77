// The causes of a failed access on Windows, from GetLastError and the file's attributes.
#include "Failure.h"

#include <windows.h>

#include <string>

namespace Failure {

namespace {

std::wstring Widen(std::string_view utf8) {
  const int length = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), count);
  return wide;
}

} // namespace

// The state of the path itself is asked first and can outweigh systemError: a folder is reported
// as IsFolder whatever the failed call said. The checks then run from the more telling cause to
// the vaguer one, so their order decides the answer.
TCause CauseOf(std::string_view path, int systemError, TAccess access) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // GetLastError still belongs to GetFileAttributesW here, so no other system call may come
  // between. MAX_PATH (260) counts the closing null, so a path of 260 UTF-16 units is already too
  // long, while one of 259 that is not found goes on to the checks below.
  if (!exists && (::GetLastError() == ERROR_FILENAME_EXCED_RANGE ||
                  (::GetLastError() == ERROR_PATH_NOT_FOUND && wide.size() >= MAX_PATH)))
    return TCause::PathTooLong;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return TCause::IsFolder;
  switch (static_cast<DWORD>(systemError)) {
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
  case ERROR_USER_MAPPED_FILE:
    return TCause::InUse;
  default:
    break;
  }
  // This stands before the second switch because writing to a read-only file usually fails with
  // ERROR_ACCESS_DENIED, which would otherwise come out as NoPermission.
  if (access == TAccess::Writing && exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return TCause::ReadOnly;
  switch (static_cast<DWORD>(systemError)) {
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
  case ERROR_FILE_TOO_LARGE:
    return TCause::DiskFull;
  case ERROR_FILENAME_EXCED_RANGE:
  case ERROR_BUFFER_OVERFLOW:
    return TCause::PathTooLong;
  case ERROR_PATH_NOT_FOUND:
    return wide.size() >= MAX_PATH ? TCause::PathTooLong : TCause::Other;
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return TCause::OutOfMemory;
  case ERROR_WRITE_PROTECT:
    return exists ? TCause::ReadOnly : TCause::FolderNotWritable;
  case ERROR_ACCESS_DENIED:
    // When a write is denied and no file is there, the refusal concerns creating it, so the folder
    // is named.
    return exists || access == TAccess::Reading ? TCause::NoPermission : TCause::FolderNotWritable;
  default:
    return TCause::Other;
  }
}

// Gives the system's message with its number, so that 5 becomes "Access is denied (5)" on an
// English system, or "error N" where the system has no text for N. Zero gives an empty string.
std::string SystemText(int systemError) {
  if (systemError == 0)
    return {};
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to its own buffer in text, hence the cast,
  // and LocalFree must release it. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments
  // are passed for them.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  ::LocalFree(text);
  // System messages end in a full stop and a line break; both go, the Japanese full stop too, so
  // that the number can follow on the same line.
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                           wide.back() == L'.' || wide.back() == L'\x3002'))
    wide.pop_back();
  if (wide.empty())
    return "error " + std::to_string(systemError);
  const int count = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, utf8.data(), n, nullptr, nullptr);
  return utf8 + " (" + std::to_string(systemError) + ")";
}

} // namespace Failure
