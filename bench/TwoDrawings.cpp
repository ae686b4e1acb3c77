/*
 * Times two files read, with and without writing them back, first in sequence on the calling
 * thread, then with the second on its own thread. Each call builds its own drawing, and the
 * smallest time over the runs is kept for each case.
 */
#include "TwoDrawings.h"

#include "Drawing.h"
#include "threads/Threads.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace PimoroBench {

namespace {

using TClock = std::chrono::steady_clock;

// The drawing is local, so its destruction counts in the measured time.
void ReadAndWrite(const std::string& in, bool write) {
  JwwGaibu::TDrawing drawing;
  if (drawing.Read(in).Result != JwwGaibu::TReadResult::Complete)
    throw std::runtime_error("cannot read " + in);
  if (write && !drawing.Write(in + ".out"))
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
  // Larger than a real time, so the first run replaces them; with runs at 0 they come back
  // unchanged.
  TTwoDrawings best{1e300, 1e300, 1e300, 1e300};
  for (int run = 0; run < runs; ++run)
    for (const bool write : {true, false}) {
      const double one = Seconds([&] {
        ReadAndWrite(a, write);
        ReadAndWrite(b, write);
      });
      const double two = Seconds([&] {
        std::thread other([&] { ReadAndWrite(b, write); });
        ReadAndWrite(a, write);
        // Joined inside the timed part, so the slower file sets the time.
        other.join();
      });
      double& bestOne = write ? best.OneAfterOther : best.ReadOneAfterOther;
      double& bestTwo = write ? best.SideBySide : best.ReadSideBySide;
      bestOne = std::min(bestOne, one);
      bestTwo = std::min(bestTwo, two);
    }
  JwwGaibu::SetThreadCount(0);
  // A failed removal lands in ec instead of throwing, so the times are still returned.
  std::error_code ec;
  std::filesystem::remove(a + ".out", ec);
  std::filesystem::remove(b + ".out", ec);
  return best;
}

} // namespace PimoroBench
