// Two drawings read and written side by side, each on one thread, against one after the other.
#pragma once

#include <string>

namespace PimoroBench {

// The best of runs of each way, in seconds.
struct TTwoDrawings {
  double OneAfterOther = 0;
  double SideBySide = 0;
  // The reads alone.
  double ReadOneAfterOther = 0;
  double ReadSideBySide = 0;
};

// Reads the files a and b into a drawing each and writes each to a file of its own beside it,
// with one thread per drawing: one after the other, then on two threads at once; and the same
// for the reads alone.
TTwoDrawings MeasureTwoDrawings(const std::string& a, const std::string& b, int runs);

} // namespace PimoroBench
