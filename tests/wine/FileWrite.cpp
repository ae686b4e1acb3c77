// The write of the exchange file on Windows, run under Wine: the attributes of the replaced file
// survive, a read-only file is left as it is, the new files of ended runs are removed and no
// other, a link is written through. Usage: FileWrite.exe FOLDER [LINKED_FOLDER]; prints
// "N passed, M failed" and exits 1 when any failed.
// FileWrite.exe --write-and-wait PATH: a write that stops midway and waits for Ctrl+C.
#include "JwwGaibu.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace JwwGaibu;
namespace fs = std::filesystem;

namespace {

int Passed = 0, Failed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++Passed;
  } else {
    ++Failed;
    std::printf("FAIL: %s\n", what.c_str());
  }
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Utf8(const fs::path& p) {
  const std::u8string text = p.u8string();
  return {text.begin(), text.end()};
}

constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                        FILE_ATTRIBUTE_ARCHIVE;

void AttributesSurvive(const fs::path& folder) {
  struct Case {
    const char* Name;
    DWORD Attributes;
  };
  const Case cases[] = {
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM},
      {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"archive", FILE_ATTRIBUTE_ARCHIVE},
      {"hidden, system and archive",
       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
      {"none", 0},
  };
  const fs::path path = folder / "JWC_TEMP.TXT";
  for (const auto& c : cases) {
    WriteBytes(path, "pt 1 2\r\n");
    ::SetFileAttributesW(path.c_str(), c.Attributes == 0 ? FILE_ATTRIBUTE_NORMAL : c.Attributes);
    DiscardOutput();
    OutLine("hd");
    Check(WriteExchangeFile(Utf8(path)), std::string("written, ") + c.Name);
    const DWORD now = ::GetFileAttributesW(path.c_str());
    // Wine gives every file the archive attribute: only one that was there is checked.
    constexpr DWORD kArchive = FILE_ATTRIBUTE_ARCHIVE;
    Check(now != INVALID_FILE_ATTRIBUTES &&
              (now & kKept & ~kArchive) == (c.Attributes & ~kArchive) &&
              (now & c.Attributes) == c.Attributes,
          std::string("attributes kept, ") + c.Name + ": " + std::to_string(now));
    Check(ReadBytes(path) == "hd\r\n", std::string("the result, ") + c.Name);
    Check(Names(folder) == std::vector<std::string>{"JWC_TEMP.TXT"},
          std::string("nothing beside the file, ") + c.Name);
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // A read-only file is not replaced, and what it holds stays.
  WriteBytes(path, "pt 1 2\r\n");
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  Check(!WriteExchangeFile(Utf8(path)), "a read-only file fails the write");
  Check(ReadBytes(path) == "pt 1 2\r\n", "a read-only file holds the selection");
  Check((::GetFileAttributesW(path.c_str()) & kKept & ~FILE_ATTRIBUTE_ARCHIVE) ==
            (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
        "a read-only file keeps its attributes");
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove(path);
  DiscardOutput();
}

// A link at the path is written through: the file it leads to takes the result, the link stays.
// The folder holds JWC_TEMP.TXT, a link to real/drawing.txt, made by the caller.
void LinksWrittenThrough(const fs::path& folder) {
  const fs::path target = folder / "real" / "drawing.txt", link = folder / "JWC_TEMP.TXT";
  DiscardOutput();
  OutLine("hd");
  Check(WriteExchangeFile(Utf8(link)), "written through a link");
  Check(ReadBytes(target) == "hd\r\n", "the link's target holds the result");
  Check(Names(folder) == std::vector<std::string>{"JWC_TEMP.TXT", "real"} &&
            Names(folder / "real") == std::vector<std::string>{"drawing.txt"},
        "nothing beside the link or its target");
  DiscardOutput();
}

// Starts this program again with the arguments; the handle of its process.
PROCESS_INFORMATION StartSelf(const std::wstring& args, DWORD flags = 0) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si,
                        &pi))
    std::printf("cannot start %ls\n", line.c_str());
  return pi;
}

void LeftoversOfEndedRunsOnly(const fs::path& folder) {
  PROCESS_INFORMATION ended = StartSelf(L"--exit");
  ::WaitForSingleObject(ended.hProcess, 10000);
  ::CloseHandle(ended.hProcess);
  ::CloseHandle(ended.hThread);
  PROCESS_INFORMATION running = StartSelf(L"--sleep");
  const std::string dead = std::to_string(ended.dwProcessId);
  const std::string live = std::to_string(running.dwProcessId);
  const std::string base = "JWC_TEMP.TXT";
  const std::vector<std::string> gone = {base + "." + dead + ".0.new",
                                         base + "." + dead + ".7.new"};
  std::vector<std::string> kept = {base,
                                   base + "." + live + ".0.new",
                                   base + "." + std::to_string(::GetCurrentProcessId()) + ".0.new",
                                   base + "." + dead + ".100.new",
                                   base + "." + dead + ".07.new",
                                   base + ".0" + dead + ".0.new",
                                   base + "." + dead + ".0.new.bak",
                                   "OTHER.TXT." + dead + ".0.new"};
  for (const auto& name : gone)
    WriteBytes(folder / name, "left over");
  for (const auto& name : kept)
    WriteBytes(folder / name, "left over");
  std::sort(kept.begin(), kept.end());
  Check(RemoveLeftovers(Utf8(folder / base)) == 2, "two leftovers removed");
  Check(Names(folder) == kept, "only the leftovers of the ended run removed");
  ::TerminateProcess(running.hProcess, 0);
  ::WaitForSingleObject(running.hProcess, 10000);
  ::CloseHandle(running.hProcess);
  ::CloseHandle(running.hThread);
  for (const auto& e : fs::directory_iterator(folder))
    fs::remove(e.path());
}

// Calls back at every caption of the pass.
class TAtCaption final : public TStatusControl {
public:
  explicit TAtCaption(std::function<void()> hook) : Hook_(std::move(hook)) {}
  void SetCaptionNow(std::string_view) override { Hook_(); }

private:
  std::function<void()> Hook_;
};

// The program of the Ctrl+C case: writes a drawing and a copy of it, reads it and writes it back
// and, in the middle of that, says so with a file of its own and waits to be ended.
int WriteAndWait(const fs::path& path) {
  std::string drawing;
  for (int i = 0; i < 1000; ++i)
    drawing += "ci 0 0 " + std::to_string(i + 1) + "\r\n";
  WriteBytes(path, drawing);
  WriteBytes(fs::path(path).replace_filename("before"), drawing);
  InitDrawing();
  ReadExchangeFile(Utf8(path));
  ResetOutputState();
  OutLine("hd");
  int captions = 0;
  TAtCaption wait([&] {
    if (++captions == 3) {
      WriteBytes(fs::path(path).replace_filename("midway"), "");
      ::Sleep(20000);
    }
  });
  return WriteAllToExchangeFile(Utf8(path), TOverrides{}, &wait) ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring first = argc > 1 ? argv[1] : L"";
  if (first == L"--exit")
    return 0;
  if (first == L"--sleep") {
    ::Sleep(30000);
    return 0;
  }
  if (first == L"--write-and-wait" && argc > 2)
    return WriteAndWait(argv[2]);
  if (argc != 2 && argc != 3) {
    std::printf("usage: FileWrite.exe FOLDER [LINKED_FOLDER]\n");
    return 2;
  }
  const fs::path folder = argv[1];
  fs::create_directories(folder);
  AttributesSurvive(folder);
  if (argc > 2)
    LinksWrittenThrough(argv[2]);
  LeftoversOfEndedRunsOnly(folder);
  std::printf("%d passed, %d failed\n", Passed, Failed);
  return Failed == 0 ? 0 : 1;
}
