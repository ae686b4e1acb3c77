// What a rewrite in place and the check of the file read need of Windows, beside FileIoWin32.cpp.
#include "io/FileIo.h"

#include <windows.h>

namespace JwwGaibu::FileIo {

namespace {

HANDLE H(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

} // namespace

bool TFile::Sync() {
  return ::FlushFileBuffers(H(Handle_)) != 0;
}

bool TFile::WriteHead(const char* bytes, std::size_t size) {
  OVERLAPPED at{}; // offset 0
  DWORD put = 0;
  const LARGE_INTEGER none{};
  return ::WriteFile(H(Handle_), bytes, static_cast<DWORD>(size), &put, &at) != 0 && put == size &&
         ::SetFilePointerEx(H(Handle_), none, nullptr, FILE_END) != 0;
}

TFileIdentity IdentityAt(const std::filesystem::path& p) {
  // No access asked: the file's index is read even where its contents may not be.
  const HANDLE h =
      ::CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  if (!known)
    return {};
  return {true, info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

TFolder::TFolder(const std::filesystem::path&) {}

TFolder::~TFolder() = default;

void TFolder::Remove(const std::filesystem::path& file) const {
  FileIo::Remove(file);
}

void TRemoveOnEnd::PrepareToEmpty(const TFile& file, const std::filesystem::path&) {
  PrepareToEmpty(file); // an open file's name cannot be removed
}

} // namespace JwwGaibu::FileIo
