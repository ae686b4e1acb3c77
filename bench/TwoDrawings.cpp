#include "TwoDrawings.h"

#include "Drawing.h"
#include "Threads.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace PimoroBench {

namespace {

using TClock = std::chrono::steady_clock;

void ReadAndWrite(const std::string& in) {
  JwwGaibu::TDrawing drawing;
  if (drawing.Read(in).Result != JwwGaibu::TReadResult::Complete)
    throw std::runtime_error("cannot read " + in);
  if (!drawing.Write(in + ".out"))
    throw std::runtime_error("cannot write beside " + in);
}

template <class F> double Seconds(F&& f) {
  const auto start = TClock::now();
  f();
  return std::chrono::duration<double>(TClock::now() - start).count();
}

} // namespace

TTwoDrawings MeasureTwoDrawings(const std::string& a, const std::string& b, int runs) {
  JwwGaibu::SetThreadCount(1);
  TTwoDrawings best{1e300, 1e300};
  for (int run = 0; run < runs; ++run) {
    best.OneAfterOther = std::min(best.OneAfterOther, Seconds([&] {
                                    ReadAndWrite(a);
                                    ReadAndWrite(b);
                                  }));
    best.SideBySide = std::min(best.SideBySide, Seconds([&] {
                                 std::thread other([&] { ReadAndWrite(b); });
                                 ReadAndWrite(a);
                                 other.join();
                               }));
  }
  JwwGaibu::SetThreadCount(0);
  std::error_code ec;
  std::filesystem::remove(a + ".out", ec);
  std::filesystem::remove(b + ".out", ec);
  return best;
}

} // namespace PimoroBench
