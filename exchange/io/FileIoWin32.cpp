#include "io/FileIo.h"

#include <windows.h>

#include <aclapi.h>

#include <atomic>
#include <cwchar>

namespace JwwGaibu::FileIo {

namespace {

HANDLE H(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

TPathKind KindOf(const std::filesystem::path& p) {
  const DWORD attributes = ::GetFileAttributesW(p.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return TPathKind::Missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return TPathKind::Folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? TPathKind::Other : TPathKind::Regular;
}

std::ptrdiff_t TFile::Read(char* buf, std::size_t size) {
  const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!::ReadFile(H(Handle_), buf, want, &got, nullptr))
    return -1;
  return static_cast<std::ptrdiff_t>(got);
}

bool TFile::Write(const char* bytes, std::size_t size) {
  while (size > 0) {
    const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!::WriteFile(H(Handle_), bytes, want, &put, nullptr) || put == 0)
      return false;
    bytes += put;
    size -= put;
  }
  return true;
}

bool TFile::Restart() {
  const LARGE_INTEGER start{};
  return ::SetFilePointerEx(H(Handle_), start, nullptr, FILE_BEGIN) != 0 &&
         ::SetEndOfFile(H(Handle_)) != 0;
}

bool TFile::SyncAndClose() {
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
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    return {};
  }
  return TFile(reinterpret_cast<std::intptr_t>(h));
}

namespace {

bool OpensForWriting(const std::filesystem::path& p) {
  const HANDLE h = ::CreateFileW(p.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  ::CloseHandle(h);
  return true;
}

} // namespace

TWriteTarget FindWriteTarget(const std::filesystem::path& p) {
  TWriteTarget target;
  target.Path = p;
  target.Kind = KindOf(p);
  if (target.Kind != TPathKind::Regular)
    return target;
  // Opened only to be asked about: a link is followed to the file it leads to.
  const HANDLE h = ::CreateFileW(p.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return target;
  std::wstring resolved(32768, L'\0');
  const DWORD size =
      ::GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size > 0 && size < resolved.size()) {
    resolved.resize(size);
    target.Path = resolved;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  target.HardLinked = ::GetFileInformationByHandle(h, &info) != 0 && info.nNumberOfLinks > 1;
  ::CloseHandle(h);
  // Read-only is the file's own word, even where the system would let its owner write it.
  target.Writable = (::GetFileAttributesW(target.Path.c_str()) & FILE_ATTRIBUTE_READONLY) == 0 &&
                    OpensForWriting(target.Path);
  return target;
}

namespace {

// Whether the volume of the file keeps access lists (FAT does not); true when it cannot be told.
bool KeepsAccessLists(HANDLE h) {
  DWORD flags = 0;
  if (!::GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
    return true;
  return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// Gives the new file the access list of the file it is to replace, so that the replace neither
// widens nor narrows who may open it; false when that cannot be done.
bool TakeAccessList(HANDLE fresh, const std::filesystem::path& like) {
  const HANDLE old = ::CreateFileW(like.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (old == INVALID_HANDLE_VALUE)
    return false;
  bool taken = !KeepsAccessLists(old);
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!taken && ::GetSecurityInfo(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  nullptr, nullptr, &security) == ERROR_SUCCESS) {
    // The descriptor carries whether the list inherits from the folder, as the old file's did.
    taken = ::SetKernelObjectSecurity(fresh, DACL_SECURITY_INFORMATION, security) != 0;
    ::LocalFree(security);
  }
  ::CloseHandle(old);
  return taken;
}

} // namespace

TFile CreateNew(const std::filesystem::path& p, const TWriteTarget& like, bool& nameTaken) {
  // Others may delete it by name, so that the handler of Ctrl+C can while it is open.
  const HANDLE h = ::CreateFileW(p.c_str(), GENERIC_WRITE | WRITE_DAC, FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD error = ::GetLastError();
  nameTaken =
      h == INVALID_HANDLE_VALUE && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
  if (h == INVALID_HANDLE_VALUE)
    return {};
  TFile file(reinterpret_cast<std::intptr_t>(h));
  if (like.Kind == TPathKind::Regular && !TakeAccessList(h, like.Path)) {
    file.Close();
    ::DeleteFileW(p.c_str());
    return {}; // refused: the file is rewritten in place and keeps its own list
  }
  return file;
}

TFile OpenInPlace(const TWriteTarget& target) {
  const HANDLE h = ::CreateFileW(target.Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return {};
  TFile file(reinterpret_cast<std::intptr_t>(h));
  if (::GetFileType(h) != FILE_TYPE_DISK || !file.Restart())
    return {};
  return file;
}

bool ReplaceWith(const TWriteTarget& target, const std::filesystem::path& fresh) {
  // The new file has the old one's access list since it was made; the attributes it takes now,
  // so that it has them from the moment it stands at the path.
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE;
  const DWORD old = target.Kind == TPathKind::Regular ? ::GetFileAttributesW(target.Path.c_str())
                                                      : INVALID_FILE_ATTRIBUTES;
  const DWORD now = ::GetFileAttributesW(fresh.c_str());
  if (old != INVALID_FILE_ATTRIBUTES && now != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD kNormal = FILE_ATTRIBUTE_NORMAL;
    const DWORD wanted = (now & ~kKept & ~kNormal) | (old & kKept);
    if (wanted != now) // attributes that do not take change nothing
      ::SetFileAttributesW(fresh.c_str(), wanted == 0 ? kNormal : wanted);
  }
  // One rename: at every moment the path holds the old file or the new one. ReplaceFileW is not
  // used, since a failure of it can leave neither at the path.
  return ::MoveFileExW(fresh.c_str(), target.Path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void Remove(const std::filesystem::path& p) {
  ::DeleteFileW(p.c_str());
}

int LastError() {
  return static_cast<int>(::GetLastError());
}

std::uint32_t ProcessId() {
  return static_cast<std::uint32_t>(::GetCurrentProcessId());
}

bool ProcessEnded(std::uint32_t id) {
  const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (h == nullptr) // a process of another user that runs is refused, not unknown
    return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = ::GetExitCodeProcess(h, &code) != 0 && code != STILL_ACTIVE;
  ::CloseHandle(h);
  return ended;
}

namespace {

TEndingTable<wchar_t, 32768> ToRemove;
std::atomic<bool> EndingNow{false};

// Runs on a thread of its own when the console sends the event; the default handler after it
// ends the program.
BOOL WINAPI RemoveAndEnd(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    EndingNow.store(true);
    ToRemove.TakeEach([](const auto& slot) {
      if (slot.Handle != -1) {
        FILE_END_OF_FILE_INFO end{};
        ::SetFileInformationByHandle(H(slot.Handle), FileEndOfFileInfo, &end, sizeof end);
      } else if (slot.HasPath) {
        ::DeleteFileW(slot.Path);
      }
    });
  }
  return FALSE;
}

void InstallHandler() {
  ::SetConsoleCtrlHandler(RemoveAndEnd, TRUE);
}

void RemoveHandler() {
  ::SetConsoleCtrlHandler(RemoveAndEnd, FALSE);
}

} // namespace

TRemoveOnEnd::TRemoveOnEnd() : Slot_(ToRemove.Claim(InstallHandler)) {}

TRemoveOnEnd::~TRemoveOnEnd() {
  Disarm();
  ToRemove.Release(Slot_, RemoveHandler);
}

void TRemoveOnEnd::Prepare(const std::filesystem::path& p) {
  const std::wstring& text = p.native();
  if (!ToRemove.Arm(Slot_, text.c_str(), text.size(), -1))
    Disarm(); // the handler has the file
}

void TRemoveOnEnd::PrepareToEmpty(const TFile& file) {
  if (!ToRemove.Arm(Slot_, nullptr, 0, file.Handle_))
    Disarm();
}

void TRemoveOnEnd::Disarm() {
  // Taken by the handler, after which the program ends.
  while (!ToRemove.Disarm(Slot_))
    ::Sleep(1000);
}

bool TRemoveOnEnd::Ending() {
  return EndingNow.load();
}

} // namespace JwwGaibu::FileIo
