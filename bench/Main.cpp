// Measures the tool's read, conversion and write on generated files of growing size, each in a
// fresh process, against a naive text substitution; or one given exchange file.
#include "Generate.h"
#include "Pipeline.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace PimoroBench;

namespace {

constexpr std::uint64_t kSeed = 20240318;

struct TSize {
  std::int64_t Entities;
  int Runs; // fresh processes; the best run counts
};

constexpr TSize kSizes[] = {{1000, 15}, {100000, 5}, {1000000, 3}};

// The substitution a user could script instead of the tool, and the plain copy as the floor.
constexpr std::string_view kAwk =
    R"(awk 'BEGIN{print "hd"} $1=="pt" && NF==3 {printf "pt %s %s 1 0 -3\r\n",$2,$3; next} {print}')";

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string SelfPath() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    throw std::runtime_error("cannot find this program's own file");
  return p.string();
}

// The per-run figures a child reports on one line.
struct TRun {
  TPhases Phases;
  std::int64_t PeakKiB = 0;
};

void PrintRunLine(const TRun& r) {
  const TPhases& p = r.Phases;
  std::printf("run %.9f %.9f %.9f %.9f %.9f %lld %lld %lld %d %d", p.Read, p.Convert, p.Pass,
              p.Write, p.Free, static_cast<long long>(p.Entities),
              static_cast<long long>(p.OutLines), static_cast<long long>(r.PeakKiB),
              p.ReadOk ? 1 : 0, p.WriteOk ? 1 : 0);
  for (const std::int64_t kib : p.PeakKiB)
    std::printf(" %lld", static_cast<long long>(kib));
  std::printf("\n");
}

TRun RunChild(const std::string& self, const std::string& in, const std::string& out) {
  const std::string cmd = Quote(self) + " --measure " + Quote(in) + " " + Quote(out);
  std::FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr)
    throw std::runtime_error("cannot start " + cmd);
  TRun r;
  long long entities = 0, outLines = 0, peak = 0;
  int readOk = 0, writeOk = 0;
  TPhases& p = r.Phases;
  const int got =
      std::fscanf(pipe, "run %lf %lf %lf %lf %lf %lld %lld %lld %d %d", &p.Read, &p.Convert,
                  &p.Pass, &p.Write, &p.Free, &entities, &outLines, &peak, &readOk, &writeOk);
  for (std::int64_t& kib : p.PeakKiB) {
    long long v = 0;
    if (std::fscanf(pipe, " %lld", &v) == 1)
      kib = v;
  }
  const int status = pclose(pipe);
  if (got != 10 || status != 0)
    throw std::runtime_error("the measuring child failed: " + cmd);
  p.Entities = entities;
  p.OutLines = outLines;
  p.ReadOk = readOk != 0;
  p.WriteOk = writeOk != 0;
  r.PeakKiB = peak;
  if (!p.ReadOk || !p.WriteOk)
    throw std::runtime_error("the pipeline could not read or write " + in);
  return r;
}

double TimeShell(const std::string& cmd) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(cmd.c_str()) != 0)
    throw std::runtime_error("failed: " + cmd);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BestShell(const std::string& cmd, int runs) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i)
    best = std::min(best, TimeShell(cmd));
  return best;
}

void PrintPhase(const char* name, double s, std::int64_t entities, std::int64_t bytes,
                std::int64_t peakKiB) {
  std::printf("  %-11s %10.6f s %10.1f ns/entity %9.1f MB/s", name, s,
              s * 1e9 / static_cast<double>(entities), static_cast<double>(bytes) / s / 1e6);
  if (peakKiB > 0)
    std::printf("   peak so far %7.1f MiB", static_cast<double>(peakKiB) / 1024.0);
  std::printf("\n");
}

void PrintPhases(const TPhases& p, std::int64_t bytes) {
  PrintPhase("read", p.Read, p.Entities, bytes, p.PeakKiB[0]);
  PrintPhase("convert", p.Convert, p.Entities, bytes, p.PeakKiB[1]);
  PrintPhase("write pass", p.Pass, p.Entities, bytes, p.PeakKiB[2]);
  PrintPhase("file write", p.Write, p.Entities, bytes, p.PeakKiB[3]);
  PrintPhase("free", p.Free, p.Entities, bytes, p.PeakKiB[4]);
  PrintPhase("total", p.Total(), p.Entities, bytes, 0);
}

const char* Verdict(bool met) {
  return met ? "met" : "NOT MET";
}

int Sweep() {
  const std::string self = SelfPath();
  std::string tmpl = (fs::temp_directory_path() / "pimoro-bench.XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  const fs::path dir = tmpl;
  struct TCleanup {
    fs::path Dir;
    ~TCleanup() {
      std::error_code ec;
      fs::remove_all(Dir, ec);
    }
  } cleanup{dir};

  std::vector<double> nsPerEntity;
  std::vector<TPhases> phasesBySize;
  TRun largest;
  TGenerated largestFile;
  std::string largestIn;
  for (const TSize& size : kSizes) {
    const std::string in = (dir / ("in-" + std::to_string(size.Entities) + ".txt")).string();
    const std::string out = (dir / "out.txt").string();
    const TGenerated g = Generate(in, size.Entities, kSeed);
    TRun best;
    best.Phases.Read = 1e300;
    std::int64_t peak = 0;
    for (int i = 0; i < size.Runs; ++i) {
      const TRun r = RunChild(self, in, out);
      peak = std::max(peak, r.PeakKiB);
      if (r.Phases.Total() < best.Phases.Total())
        best = r;
    }
    const auto outBytes = static_cast<std::int64_t>(fs::file_size(out));
    std::printf("\n%lld entities: input %.2f MB in %lld lines, output %.2f MB in %lld lines; "
                "best of %d fresh processes\n",
                static_cast<long long>(best.Phases.Entities), static_cast<double>(g.Bytes) / 1e6,
                static_cast<long long>(g.Lines), static_cast<double>(outBytes) / 1e6,
                static_cast<long long>(best.Phases.OutLines), size.Runs);
    PrintPhases(best.Phases, g.Bytes);
    std::printf("  peak RSS    %10.1f MiB = %.2f x input (highest of the runs)\n",
                static_cast<double>(peak) / 1024.0,
                static_cast<double>(peak) * 1024.0 / static_cast<double>(g.Bytes));
    nsPerEntity.push_back(best.Phases.Total() * 1e9 / static_cast<double>(best.Phases.Entities));
    phasesBySize.push_back(best.Phases);
    largest = best;
    largest.PeakKiB = peak;
    largestFile = g;
    largestIn = in;
  }

  const std::string out = (dir / "other.txt").string();
  const double awk = BestShell(std::string(kAwk) + " " + Quote(largestIn) + " > " + Quote(out), 3);
  const double cat = BestShell("cat " + Quote(largestIn) + " > " + Quote(out), 3);
  const double ours = largest.Phases.Total();
  const double peakRatio =
      static_cast<double>(largest.PeakKiB) * 1024.0 / static_cast<double>(largestFile.Bytes);
  // Growth faster than linear shows as a dearer entity in a larger file, phase by phase; a
  // smaller file may well be dearer per entity, from costs that do not depend on its size.
  double growth = 0;
  const char* growthPhase = "";
  for (std::size_t k = 1; k < phasesBySize.size(); ++k) {
    const TPhases& a = phasesBySize[k - 1];
    const TPhases& b = phasesBySize[k];
    const std::pair<const char*, double> ratios[] = {{"read", b.Read / a.Read},
                                                     {"convert", b.Convert / a.Convert},
                                                     {"write pass", b.Pass / a.Pass},
                                                     {"file write", b.Write / a.Write},
                                                     {"total", b.Total() / a.Total()}};
    const double entities = static_cast<double>(b.Entities) / static_cast<double>(a.Entities);
    for (const auto& [name, ratio] : ratios)
      if (ratio / entities > growth) {
        growth = ratio / entities;
        growthPhase = name;
      }
  }

  std::printf("\nthe %lld-entity file (%.2f MB), side by side:\n",
              static_cast<long long>(largest.Phases.Entities),
              static_cast<double>(largestFile.Bytes) / 1e6);
  std::printf("  ours, read + convert + write  %8.4f s\n", ours);
  std::printf("  awk substitution              %8.4f s\n", awk);
  std::printf("  cat (the floor)               %8.4f s\n", cat);
  std::printf("  ratio ours / awk              %8.3f  (target <= 0.333: %s)\n", ours / awk,
              Verdict(ours * 3 <= awk));
  std::printf("  ratio ours / cat              %8.2f\n", ours / cat);
  std::printf("  peak RSS / input              %8.2f  (target <= 3: %s)\n", peakRatio,
              Verdict(peakRatio <= 3.0));
  std::printf("  ns per entity, 1e3 / 1e5 / 1e6: %.1f / %.1f / %.1f\n", nsPerEntity[0],
              nsPerEntity[1], nsPerEntity[2]);
  std::printf("  largest growth of a phase's cost per entity to the next size: %.2fx (%s; "
              "target no faster than linear, <= 1.5x: %s)\n",
              growth, growthPhase, Verdict(growth <= 1.5));
  return 0;
}

int MeasureOne(const std::string& in) {
  std::string tmpl = (fs::temp_directory_path() / "pimoro-bench-out.XXXXXX").string();
  const int fd = mkstemp(tmpl.data());
  if (fd < 0)
    throw std::runtime_error("cannot create a temporary file");
  close(fd);
  const TPhases p = RunPipeline(in, tmpl);
  const std::int64_t peak = PeakRssKiB();
  std::error_code ec;
  const auto bytes = static_cast<std::int64_t>(fs::file_size(in, ec));
  const auto outBytes = static_cast<std::int64_t>(fs::file_size(tmpl, ec));
  fs::remove(tmpl, ec);
  if (!p.ReadOk)
    std::printf("note: the reader stopped early (missing file or a number beyond the double "
                "range)\n");
  std::printf("%s: %lld bytes, %lld entities; output %lld bytes in %lld lines\n", in.c_str(),
              static_cast<long long>(bytes), static_cast<long long>(p.Entities),
              static_cast<long long>(outBytes), static_cast<long long>(p.OutLines));
  if (p.Entities > 0 && bytes > 0)
    PrintPhases(p, bytes);
  std::printf("total: %.6f s, peak: %.1f MiB\n", p.Total(), static_cast<double>(peak) / 1024.0);
  return p.WriteOk ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr, "usage: pimoro_bench                       sweep of generated files\n"
                       "       pimoro_bench FILE                  measure one exchange file\n"
                       "       pimoro_bench --generate FILE N     write a generated file\n");
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
      return Sweep();
    if (args.size() == 1 && !args[0].starts_with("--"))
      return MeasureOne(args[0]);
    if (args.size() == 3 && args[0] == "--measure") {
      TRun r;
      r.Phases = RunPipeline(args[1], args[2]);
      r.PeakKiB = PeakRssKiB();
      PrintRunLine(r);
      return 0;
    }
    if (args.size() == 3 && args[0] == "--generate") {
      const TGenerated g = Generate(args[1], std::stoll(args[2]), kSeed);
      std::printf("%lld entities, %lld lines, %lld bytes\n", static_cast<long long>(g.Entities),
                  static_cast<long long>(g.Lines), static_cast<long long>(g.Bytes));
      return 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pimoro_bench: %s\n", e.what());
    return 1;
  }
}
