#include "Pipeline.h"

#include "JwwGaibu.h"
#include "MarkerConversion.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sys/resource.h>

namespace PimoroBench {

namespace {

using TClock = std::chrono::steady_clock;

// Marks where the OK conversion hands over to the output pass, at the pass's first caption, and
// where the pass's checks end and the file's caption comes, while the file is being written.
class TPassStart final : public JwwGaibu::TStatusControl {
public:
  void SetCaptionNow(std::string_view text) override {
    if (!Seen && text.starts_with("処理中")) {
      Seen = true;
      At = TClock::now();
      PeakKiB = PeakRssKiB();
    }
    if (text.starts_with("ファイル生成中")) {
      FileAt = TClock::now();
      FilePeakKiB = PeakRssKiB();
    }
  }
  bool Seen = false;
  TClock::time_point At, FileAt;
  std::int64_t PeakKiB = 0, FilePeakKiB = 0;
};

// Lines of the file at path.
std::int64_t CountLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::int64_t lines = 0;
  char buf[1 << 16];
  while (file.read(buf, sizeof buf) || file.gcount() > 0)
    lines += std::count(buf, buf + file.gcount(), '\n');
  return lines;
}

double Since(TClock::time_point& mark) {
  const auto now = TClock::now();
  const double s = std::chrono::duration<double>(now - mark).count();
  mark = now;
  return s;
}

} // namespace

TPhases RunPipeline(const std::string& in, const std::string& out) {
  TPhases t;
  const double cpuBefore = CpuSeconds();
  auto mark = TClock::now(); // the peak probes below cost microseconds, against phases of ms
  JwwGaibu::InitDrawing();
  t.ReadOk = JwwGaibu::ReadExchangeFile(in);
  t.Read = Since(mark);
  t.PeakKiB[0] = PeakRssKiB();
  t.Entities = JwwGaibu::EntCount;
  JwwGaibu::ResetOutputState();
  TPassStart passStart;
  t.WriteOk = MarkerConversion::RunOkConversion(-3, 1.0, &passStart, out) ==
              MarkerConversion::TOkResult::Written;
  const auto written = TClock::now();
  if (!passStart.Seen) { // nothing to write: the pass took no time worth splitting off
    passStart.At = passStart.FileAt;
    passStart.PeakKiB = passStart.FilePeakKiB;
  }
  t.Convert = std::chrono::duration<double>(passStart.At - mark).count();
  t.PeakKiB[1] = passStart.PeakKiB;
  t.Pass = std::chrono::duration<double>(passStart.FileAt - passStart.At).count();
  t.PeakKiB[2] = passStart.FilePeakKiB;
  t.Write = std::chrono::duration<double>(written - passStart.FileAt).count();
  t.PeakKiB[3] = PeakRssKiB();
  mark = written;
  JwwGaibu::FreeDrawing();
  t.Free = Since(mark);
  t.PeakKiB[4] = PeakRssKiB();
  t.CpuSeconds = CpuSeconds() - cpuBefore;
  t.OutLines = CountLines(out);
  return t;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::int64_t PeakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      std::int64_t kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

} // namespace PimoroBench
