#include "Pipeline.h"

#include "JwwGaibu.h"
#include "MarkerConversion.h"

#include <chrono>
#include <fstream>
#include <sys/resource.h>

namespace PimoroBench {

namespace {

using TClock = std::chrono::steady_clock;

// Marks where the OK conversion hands over to the output pass: at the pass's first caption.
class TPassStart final : public JwwGaibu::TStatusControl {
public:
  void SetCaptionNow(std::string_view text) override {
    if (!Seen && text.starts_with("処理中")) {
      Seen = true;
      At = TClock::now();
      PeakKiB = PeakRssKiB();
    }
  }
  bool Seen = false;
  TClock::time_point At;
  std::int64_t PeakKiB = 0;
};

double Since(TClock::time_point& mark) {
  const auto now = TClock::now();
  const double s = std::chrono::duration<double>(now - mark).count();
  mark = now;
  return s;
}

} // namespace

TPhases RunPipeline(const std::string& in, const std::string& out) {
  TPhases t;
  auto mark = TClock::now(); // the peak probes below cost microseconds, against phases of ms
  JwwGaibu::InitDrawing();
  t.ReadOk = JwwGaibu::ReadExchangeFile(in);
  t.Read = Since(mark);
  t.PeakKiB[0] = PeakRssKiB();
  t.Entities = JwwGaibu::EntCount;
  JwwGaibu::ResetOutputState();
  TPassStart passStart;
  MarkerConversion::RunOkConversion(-3, 1.0, &passStart);
  const auto passEnd = TClock::now();
  if (!passStart.Seen) { // nothing to write: the pass took no time worth splitting off
    passStart.At = passEnd;
    passStart.PeakKiB = PeakRssKiB();
  }
  t.Convert = std::chrono::duration<double>(passStart.At - mark).count();
  t.PeakKiB[1] = passStart.PeakKiB;
  t.Pass = std::chrono::duration<double>(passEnd - passStart.At).count();
  mark = passEnd;
  t.PeakKiB[2] = PeakRssKiB();
  t.OutLines = JwwGaibu::OutCount;
  t.WriteOk = JwwGaibu::WriteExchangeFile(out);
  t.Write = Since(mark);
  t.PeakKiB[3] = PeakRssKiB();
  JwwGaibu::FreeDrawing();
  t.Free = Since(mark);
  t.PeakKiB[4] = PeakRssKiB();
  return t;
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
