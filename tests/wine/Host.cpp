// Stands in for the CAD program in the timing runs: it keeps a window of its own, so that Wine's
// desktop stays up between runs as it does while the CAD program runs, and for every line on its
// input starts the program as the CAD program does, waits for it and prints when it started and
// when it ended, in seconds since 1970.
// Usage: Host.exe PROGRAM; prints "start SECONDS" and "end SECONDS STATUS" for each line read.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT kRun = WM_APP;

double Now() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const ULONGLONG ticks = (ULONGLONG{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  return static_cast<double>(ticks - 116444736000000000ULL) / 1e7;
}

// Reads the input on its own thread, so that the window's thread keeps answering messages.
DWORD WINAPI ReadInput(void* mainThread) {
  const DWORD to = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(mainThread));
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    PostThreadMessageW(to, kRun, 0, 0);
  }
  PostThreadMessageW(to, WM_QUIT, 0, 0);
  return 0;
}

// The lines read and not yet run, and whether the input has ended.
struct TQueue {
  int Runs = 0;
  bool Quit = false;
};

void Take(const MSG& message, TQueue& queue) {
  if (message.hwnd == nullptr && message.message == kRun) {
    ++queue.Runs;
  } else if (message.message == WM_QUIT) {
    queue.Quit = true;
  } else {
    DispatchMessageW(&message);
  }
}

// Runs the program to its end, answering messages meanwhile; false when it cannot start.
bool RunOnce(std::wstring commandLine, TQueue& queue) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const double started = Now();
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  std::printf("start %.6f\n", started);
  std::fflush(stdout);
  while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT) !=
         WAIT_OBJECT_0) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      Take(message, queue);
    }
  }
  const double ended = Now();
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("end %.6f %lu\n", ended, status);
  std::fflush(stdout);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    return 2;
  }
  const std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
  HWND window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"STATIC", L"host", WS_POPUP,
                                0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, before the reader posts
  HANDLE reader = CreateThread(
      nullptr, 0, ReadInput, reinterpret_cast<void*>(static_cast<ULONG_PTR>(GetCurrentThreadId())),
      0, nullptr);
  if (reader == nullptr) {
    return 1;
  }
  TQueue queue;
  for (;;) {
    if (queue.Runs > 0) {
      --queue.Runs;
      if (!RunOnce(commandLine, queue)) {
        std::printf("fail %lu\n", GetLastError());
        std::fflush(stdout);
      }
    } else if (queue.Quit || GetMessageW(&message, nullptr, 0, 0) <= 0) {
      break;
    } else {
      Take(message, queue);
    }
  }
  CloseHandle(reader);
  DestroyWindow(window);
  return 0;
}
