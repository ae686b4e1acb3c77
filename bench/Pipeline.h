// The tool's run on one exchange file, phase by phase, with the time of each phase.
#pragma once

#include <cstdint>
#include <string>

namespace PimoroBench {

// Seconds spent in each phase of one run.
struct TPhases {
  double Read = 0;              // InitDrawing, ReadExchangeFile
  double Convert = 0;           // ResetOutputState, the OK conversion with the dialog's defaults
  double Pass = 0;              // the output pass up to its last check
  double Write = 0;             // the rest of the pass and of the file, written as it goes
  double Free = 0;              // FreeDrawing
  std::int64_t PeakKiB[5] = {}; // peak resident memory at the end of each phase, in order
  double CpuSeconds = 0;        // user and system time of all threads over the phases
  std::int64_t Entities = 0;
  std::int64_t OutLines = 0;
  bool ReadOk = false;
  bool WriteOk = false;
  double Total() const { return Read + Convert + Pass + Write + Free; }
};

// Reads in, converts every point to a marker of kind -3 and scale 1, writes out.
TPhases RunPipeline(const std::string& in, const std::string& out);

// Peak resident memory of this process so far, in KiB.
std::int64_t PeakRssKiB();

// User and system time of this process so far, all threads.
double CpuSeconds();

} // namespace PimoroBench
