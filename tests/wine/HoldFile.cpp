// Another program that holds the exchange file open and shares it with no one, as an editor or a
// backup tool may. Usage: HoldFile.exe PATH READY RELEASE: opens PATH, creates the file READY,
// and closes PATH once the file RELEASE exists (after 30 s at the latest).
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4)
    return 2;
  const HANDLE held = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE)
    return 1;
  const HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(ready);
  for (int i = 0; i < 1500 && GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES; ++i)
    Sleep(20);
  CloseHandle(held);
  return 0;
}
