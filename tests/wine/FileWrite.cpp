// The write of the exchange file on Windows, run under Wine: the attributes and the access list
// of the replaced file survive, a read-only file is left as it is, the new files of ended runs are
// removed and no other, a link is written through. Usage: FileWrite.exe FOLDER [LINKED_FOLDER];
// prints "N passed, M failed" and exits 1 when any failed.
// FileWrite.exe --write-and-wait PATH: a write that stops midway and waits for Ctrl+C.
// FileWrite.exe --kills-at-replace FOLDER RUNS: runs killed once their new file is whole.
#include "JwwGaibu.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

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

// The access list of a file in its string form; "" when it cannot be read.
std::string AccessList(const fs::path& p) {
  PSECURITY_DESCRIPTOR security = nullptr;
  if (::GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &security) != ERROR_SUCCESS)
    return "";
  LPSTR text = nullptr;
  std::string list;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(
          security, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    list = text;
    ::LocalFree(text);
  }
  ::LocalFree(security);
  return list;
}

// Everyone may do anything, guests read: a protected list no folder would give a new file.
constexpr const char* kOwnList = "D:P(A;;FA;;;WD)(A;;FR;;;BG)";

bool SetAccessList(const fs::path& p, const char* list) {
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(list, SDDL_REVISION_1, &security,
                                                              nullptr))
    return false;
  const bool set = ::SetFileSecurityW(p.c_str(), DACL_SECURITY_INFORMATION, security) != 0;
  ::LocalFree(security);
  return set;
}

// The access list that a new file in the folder gets.
std::string NewFileList(const fs::path& folder) {
  const fs::path probe = folder / "probe";
  WriteBytes(probe, "");
  const std::string list = AccessList(probe);
  fs::remove(probe);
  return list;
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
    Check(SetAccessList(path, kOwnList), std::string("an access list set, ") + c.Name);
    const std::string list = AccessList(path);
    Check(list != NewFileList(folder), std::string("the list is not a new file's, ") + c.Name);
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
    Check(AccessList(path) == list,
          std::string("access list kept, ") + c.Name + ": " + AccessList(path) + ", was " + list);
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

// The program of the kill case: reads the drawing at path and writes it back as a result.
int ReadAndWrite(const fs::path& path) {
  InitDrawing();
  if (!ReadExchangeFile(Utf8(path)))
    return 1;
  ResetOutputState();
  OutLine("hd");
  return WriteAllToExchangeFile(Utf8(path), TOverrides{}, nullptr) ? 0 : 1;
}

// The file of the kill case as the CAD program would leave it, with attributes and an access list
// of its own.
void PutSelection(const fs::path& path, const std::string& selection) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove(path);
  WriteBytes(path, selection);
  SetAccessList(path, kOwnList);
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
}

// Waits a bound for a process started with StartSelf and closes its handles; false when it ran on.
bool Ended(PROCESS_INFORMATION& pi) {
  const bool ended = ::WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
  if (!ended)
    ::TerminateProcess(pi.hProcess, 1);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return ended;
}

// The size of a file; -1 when there is none.
std::int64_t SizeOf(const fs::path& p) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &data))
    return -1;
  return (std::int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Seconds on a clock of its own.
double Now() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f{};
    ::QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency);
}

// Watches the new file of a run until it holds size bytes and its run has closed it: the moment
// just before the replace. -1 when the run ended first or nothing came within a bound.
double WhenClosed(const PROCESS_INFORMATION& pi, const fs::path& fresh, std::int64_t size) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  for (const double until = Now() + 10; Now() < until;) {
    if (SizeOf(fresh) == size) {
      // The run shares its open file with no reader; sharing deletion, this open does not stop
      // the rename.
      const HANDLE h = ::CreateFileW(fresh.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return Now();
      }
    }
    if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
      return -1;
  }
  return -1;
}

// Runs killed once their new file is whole and closed, at moments spread over the time the
// replace takes, measured first: the kill falls before, during or after the step that puts the new
// file in place. Every time the file is there, holding the selection or the whole result, with its
// attributes and access list; and a later run's removal of leftovers leaves it so.
int KillsAtReplace(const fs::path& folder, int runs) {
  fs::create_directories(folder);
  const fs::path path = folder / "JWC_TEMP.TXT";
  std::string selection;
  for (int i = 0; i < 100000; ++i)
    selection += "ci 0 0 " + std::to_string(i + 1) + "\r\n";
  PutSelection(path, selection);
  const std::string list = AccessList(path);
  const DWORD attributes = ::GetFileAttributesW(path.c_str()) & kKept;
  Check(list != NewFileList(folder), "the selection's access list is not a new file's: " + list);
  const std::wstring write = L"--read-and-write \"" + path.wstring() + L"\"";
  const auto freshOf = [&](const PROCESS_INFORMATION& pi) {
    return folder / ("JWC_TEMP.TXT." + std::to_string(pi.dwProcessId) + ".0.new");
  };
  // Runs without a kill: the result, then how long the replace takes after the new file is closed.
  PROCESS_INFORMATION first = StartSelf(write);
  Check(Ended(first), "a run without a kill ends");
  const std::string result = ReadBytes(path);
  Check(result.starts_with("hd\r\n") && result.size() > selection.size(), "the result is written");
  const auto size = static_cast<std::int64_t>(result.size());
  double replace = 0;
  int seen = 0; // a run can end before it is seen with its new file closed
  for (int i = 0; i < 6 && seen < 3; ++i) {
    PutSelection(path, selection);
    PROCESS_INFORMATION pi = StartSelf(write);
    const fs::path fresh = freshOf(pi);
    if (const double closed = WhenClosed(pi, fresh, size); closed >= 0) {
      while (SizeOf(fresh) >= 0 && Now() < closed + 10) {
      }
      replace = std::max(replace, Now() - closed);
      ++seen;
    }
    Check(Ended(pi) && ReadBytes(path) == result, "a run without a kill writes the result");
  }
  Check(seen > 0, "a run seen up to its replace");
  int kept = 0, replaced = 0, missed = 0;
  for (int run = 0; run < runs; ++run) {
    const std::string name = "run " + std::to_string(run) + ": ";
    PutSelection(path, selection);
    PROCESS_INFORMATION pi = StartSelf(write);
    const double whole = WhenClosed(pi, freshOf(pi), size);
    if (whole >= 0) {
      const double at = whole + 1.5 * replace * run / runs;
      while (Now() < at) {
      }
      ::TerminateProcess(pi.hProcess, 9);
    }
    Check(Ended(pi), name + "the run ends");
    const std::string now = ReadBytes(path);
    Check(now == selection || now == result, name + "the selection or the whole result, not " +
                                                 std::to_string(now.size()) + " bytes" +
                                                 (fs::exists(path) ? "" : " (no file)"));
    Check((::GetFileAttributesW(path.c_str()) & kKept) == attributes, name + "attributes kept");
    Check(AccessList(path) == list, name + "access list kept: " + AccessList(path));
    RemoveLeftovers(Utf8(path));
    Check(ReadBytes(path) == now, name + "the removal of leftovers leaves the file");
    Check(Names(folder) == std::vector<std::string>{"JWC_TEMP.TXT"},
          name + "nothing left beside the file");
    if (whole < 0)
      ++missed;
    else if (now == result)
      ++replaced;
    else
      ++kept;
  }
  // A run that ended before its new file was seen closed had nothing to aim at.
  Check(missed <= runs / 2, std::to_string(missed) + " of the runs ended before the kill");
  std::printf("%d kills within %.2f ms of the new file closed (the replace took up to %.2f ms): "
              "%d left the selection, %d the whole result; %d runs ended first\n",
              runs - missed, 1500 * replace, 1000 * replace, kept, replaced, missed);
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove(path);
  std::printf("%d passed, %d failed\n", Passed, Failed);
  return Failed == 0 ? 0 : 1;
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
  if (first == L"--read-and-write" && argc > 2)
    return ReadAndWrite(argv[2]);
  if (first == L"--kills-at-replace" && argc > 3)
    return KillsAtReplace(argv[2], std::stoi(argv[3]));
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
