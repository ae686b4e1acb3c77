/*
 * Wraps the Win32 file calls behind plain functions and TFile, which keeps a HANDLE as an integer
 * that H turns back for each call. Failures come back as -1, false or a TFile that is not open, so
 * the caller has to test every result. CreateNew shares its file with nobody, so that file must be
 * closed, best through SyncAndClose, before ReplaceWith can move it onto a target.
 */
#include "FileIo.h"

#include <windows.h>

namespace JwwGaibu::FileIo {

namespace {

HANDLE H(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

// A failed attribute query counts as Missing whatever its cause, so a path that may not be queried
// looks the same as one that does not exist.
TPathKind KindOf(const std::filesystem::path& p) {
  const DWORD attributes = ::GetFileAttributesW(p.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return TPathKind::Missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return TPathKind::Folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? TPathKind::Other : TPathKind::Regular;
}

std::ptrdiff_t TFile::Read(char* buf, std::size_t size) {
  // ReadFile counts in a DWORD, so one call asks for at most 1 GiB: a request for 3 GiB returns 1
  // GiB or less and the caller must read on.
  const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with got at 0, so 0 means the end and -1 an error.
  if (!::ReadFile(H(Handle_), buf, want, &got, nullptr))
    return -1;
  return static_cast<std::ptrdiff_t>(got);
}

bool TFile::Write(const char* bytes, std::size_t size) {
  while (size > 0) {
    const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD put = 0;
    // A successful write of no bytes would repeat this loop forever, so it counts as a failure.
    if (!::WriteFile(H(Handle_), bytes, want, &put, nullptr) || put == 0)
      return false;
    bytes += put;
    size -= put;
  }
  return true;
}

// Cuts the open file to zero length: SetEndOfFile truncates at the current position, so the move
// to the start must come first.
bool TFile::Restart() {
  const LARGE_INTEGER start{};
  return ::SetFilePointerEx(H(Handle_), start, nullptr, FILE_BEGIN) != 0 &&
         ::SetEndOfFile(H(Handle_)) != 0;
}

bool TFile::SyncAndClose() {
  // The handle is closed even when the flush fails, and either failure makes the result false.
  const bool synced = ::FlushFileBuffers(H(Handle_)) != 0;
  const bool closed = ::CloseHandle(H(Handle_)) != 0;
  Handle_ = kNone;
  return synced && closed;
}

void TFile::Close() {
  if (IsOpen())
    ::CloseHandle(H(Handle_));
  Handle_ = kNone;
}

TFile OpenForReading(const std::filesystem::path& p) {
  const HANDLE h = ::CreateFileW(p.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return {};
  // Devices and pipes can also be opened by name; only a disk file is handed on.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    return {};
  }
  return TFile(reinterpret_cast<std::intptr_t>(h));
}

bool CanOpenForWriting(const std::filesystem::path& p) {
  const HANDLE h = ::CreateFileW(p.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  ::CloseHandle(h);
  return true;
}

TFile CreateNew(const std::filesystem::path& p) {
  // CREATE_NEW fails when the name is already taken, so an existing file is never overwritten
  // here.
  const HANDLE h = ::CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? TFile() : TFile(reinterpret_cast<std::intptr_t>(h));
}

bool ReplaceWith(const std::filesystem::path& target, const std::filesystem::path& fresh,
                 bool targetExists) {
  // ReplaceFileW carries the old file's attributes and permissions over to the new one.
  if (targetExists && ::ReplaceFileW(target.c_str(), fresh.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  // Also reached when ReplaceFileW fails; a plain move does not carry the old attributes over.
  return ::MoveFileExW(fresh.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void Remove(const std::filesystem::path& p) {
  ::DeleteFileW(p.c_str());
}

std::uint32_t ProcessId() {
  return static_cast<std::uint32_t>(::GetCurrentProcessId());
}

} // namespace JwwGaibu::FileIo
