/*
 * Reads a file on Windows at any offset through one handle. The constructor either takes the
 * handle, size and identity, or leaves the handle unset with the outcome in Error_ and
 * NotRegular_. ReadAt hands its offset to ReadFile with the request, so threads sharing the handle
 * don't depend on its file position. The paging calls do nothing here.
 */
#include "io/ReadMemory.h"

#include <utility>
#include <windows.h>

namespace JwwGaibu::ReadMemory {

namespace {

TReadHook Hook;

HANDLE H(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

} // namespace

// Large pages are given only to a process that holds a privilege users lack.
void AdviseLargePages(void*, std::size_t) {}

void Prefault(void*, std::size_t) {}

bool CanPrefault() {
  return false;
}

TReadFile::TReadFile(const std::filesystem::path& p) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE h = ::CreateFileW(p.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Error_ = static_cast<int>(::GetLastError());
    return;
  }
  LARGE_INTEGER size{};
  // A pipe or console that opened is reported by NotRegular_ with Error_ 0. Handle_ is still kNone
  // on this path, so the destructor does not close the handle a second time.
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileSizeEx(h, &size)) {
    NotRegular_ = ::GetFileType(h) != FILE_TYPE_DISK;
    Error_ = NotRegular_ ? 0 : static_cast<int>(::GetLastError());
    ::CloseHandle(h);
    return;
  }
  Handle_ = reinterpret_cast<std::intptr_t>(h);
  Size_ = static_cast<std::uint64_t>(size.QuadPart);
  // If this query fails the file stays open and readable, with Identity_ left at its default.
  if (BY_HANDLE_FILE_INFORMATION info{}; ::GetFileInformationByHandle(h, &info) != 0)
    Identity_ = {true, info.dwVolumeSerialNumber,
                 (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

TReadFile::~TReadFile() {
  if (IsOpen())
    ::CloseHandle(H(Handle_));
}

std::ptrdiff_t TReadFile::ReadAt(char* buf, std::size_t n, std::uint64_t offset, int& error) const {
  // Keeps the count within the DWORD that ReadFile takes; the hook sees the value after this cap.
  std::size_t want = n > (1u << 30) ? (1u << 30) : n;
  if (const int fault = Hook ? Hook(offset, want) : 0; fault != 0) {
    error = fault;
    return -1;
  }
  // A handle opened for plain reads still reads at the offset given here, from any thread.
  OVERLAPPED at{};
  // The offset travels as two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!::ReadFile(H(Handle_), buf, static_cast<DWORD>(want), &got, &at)) {
    const DWORD e = ::GetLastError();
    // With an explicit offset, a read starting at or beyond the end fails with this error instead
    // of succeeding with 0 bytes.
    if (e == ERROR_HANDLE_EOF)
      return 0;
    error = static_cast<int>(e);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

void SetReadHook(TReadHook hook) {
  Hook = std::move(hook);
}

} // namespace JwwGaibu::ReadMemory
