// Sends the dialog what Windows sends when it is dragged to a monitor of another scale:
// WM_DPICHANGED with the new dpi and the suggested outer rectangle, which is written into the
// dialog's process (a pointer into this one would mean nothing there).
// Usage: DpiChange.exe DPI LEFT TOP WIDTH HEIGHT
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) {
    return 2;
  }
  const auto number = [&](int i) { return static_cast<LONG>(std::wcstol(argv[i], nullptr, 10)); };
  const auto dpi = static_cast<WORD>(number(1));
  const RECT suggested{number(2), number(3), number(2) + number(4), number(3) + number(5)};
  HWND dialog = FindWindowW(L"PimoroForm", nullptr);
  DWORD processId = 0;
  GetWindowThreadProcessId(dialog, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  if (dialog == nullptr || process == nullptr) {
    return 1;
  }
  void* remote =
      VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr ||
      !WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr)) {
    return 1;
  }
  SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return 0;
}
