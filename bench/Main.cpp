// Measures the tool's read, conversion and write on generated files of growing size, each in a
// fresh process, against a naive text substitution; or one given exchange file.
#include "Generate.h"
#include "Pipeline.h"
#include "Skewed.h"
#include "TwoDrawings.h"
#include "threads/Threads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX has the program declare this itself. TimeProcess copies the list and changes only the
// copy, so this process keeps its own environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace PimoroBench;

namespace {

// Every generated file of the sweep starts from this seed, so a change gives other files, and
// figures taken before and after it no longer compare.
constexpr std::uint64_t kSeed = 20240318;

struct TSize {
  std::int64_t Entities;
  int Runs; // fresh processes per thread count; the best run counts
};

// Sweep picks rows by their position here: rows[1] must stay the 1e5 file and rows[2] the 1e6 one,
// and the peak and flatness budgets start at positions 2 and 1. A size put in front would shift
// them all without an error.
constexpr TSize kSizes[] = {{1000, 15}, {100000, 5}, {1000000, 5}, {5000000, 5}};

// The substitution a user could script instead of the tool, and the plain copy as the floor.
constexpr const char* kAwkProgram =
    R"(BEGIN{print "hd"} $1=="pt" && NF==3 {printf "pt %s %s 1 0 -3\r\n",$2,$3; next} {print})";

// Makes one shell word of s. Nothing is special between single quotes but the quote itself, which
// is closed, escaped and opened again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// RunChild starts this same file again with --measure, and the link in /proc finds it however the
// program was called.
std::string SelfPath() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    throw std::runtime_error("cannot find this program's own file");
  return p.string();
}

// The per-run figures a child reports on one line.
struct TRun {
  // The peak in Phases is an array with a figure for each phase; the one below is a single figure
  // for the whole process.
  TPhases Phases;
  std::int64_t PeakKiB = 0;
  double CpuSeconds = 0; // user and system time of all its threads over the phases
};

// RunChild reads this line back with fscanf, so the order and number of the fields must change in
// both places together. The eleven fixed fields come first and the peaks of the phases last, in
// the order of the array.
void PrintRunLine(const TRun& r) {
  const TPhases& p = r.Phases;
  std::printf("run %.9f %.9f %.9f %.9f %.9f %lld %lld %lld %d %d %.6f", p.Read, p.Convert, p.Pass,
              p.Write, p.Free, static_cast<long long>(p.Entities),
              static_cast<long long>(p.OutLines), static_cast<long long>(r.PeakKiB),
              p.ReadOk ? 1 : 0, p.WriteOk ? 1 : 0, r.CpuSeconds);
  for (const std::int64_t kib : p.PeakKiB)
    std::printf(" %lld", static_cast<long long>(kib));
  std::printf("\n");
}

// threads 0: no count set, the library picks one by size.
TRun RunChild(const std::string& self, const std::string& in, const std::string& out, int threads) {
  // An inherited PIMORO_THREADS would fix the count in the child as well, so for 0 the variable is
  // taken out with env -u rather than merely not set.
  const std::string cmd = (threads > 0 ? "PIMORO_THREADS=" + std::to_string(threads)
                                       : std::string("env -u PIMORO_THREADS")) +
                          " " + Quote(self) + " --measure " + Quote(in) + " " + Quote(out);
  std::FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr)
    throw std::runtime_error("cannot start " + cmd);
  TRun r;
  long long entities = 0, outLines = 0, peak = 0;
  int readOk = 0, writeOk = 0;
  TPhases& p = r.Phases;
  const int got = std::fscanf(pipe, "run %lf %lf %lf %lf %lf %lld %lld %lld %d %d %lf", &p.Read,
                              &p.Convert, &p.Pass, &p.Write, &p.Free, &entities, &outLines, &peak,
                              &readOk, &writeOk, &r.CpuSeconds);
  // The loop takes as many peaks as the array holds; one that cannot be read leaves its element as
  // it was and does not count as a failure.
  for (std::int64_t& kib : p.PeakKiB) {
    long long v = 0;
    if (std::fscanf(pipe, " %lld", &v) == 1)
      kib = v;
  }
  // pclose waits for the child and returns its exit status. A child that threw prints its message
  // to stderr and no run line, so both conditions catch it.
  const int status = pclose(pipe);
  if (got != 11 || status != 0)
    throw std::runtime_error("the measuring child failed: " + cmd);
  p.Entities = entities;
  p.OutLines = outLines;
  p.ReadOk = readOk != 0;
  p.WriteOk = writeOk != 0;
  r.PeakKiB = peak;
  // The child exits with 0 even when its pipeline could not read or write, and reports that in
  // these two flags. Throwing here keeps the time of a broken run out of the best figures.
  if (!p.ReadOk || !p.WriteOk)
    throw std::runtime_error("the pipeline could not read or write " + in);
  return r;
}

// The seconds from the start of the command to its end, the whole process: no shell between,
// its standard output into the file out (or left as it is), PIMORO_THREADS set to threads (or
// unset at 0).
double TimeProcess(const std::vector<std::string>& args, const std::string& out, int threads) {
  std::vector<std::string> env;
  // The old entry has to go before the new one is added: with two entries of the same name, it
  // would be open which one the child sees.
  for (char** e = environ; *e != nullptr; ++e)
    if (!std::string_view(*e).starts_with("PIMORO_THREADS="))
      env.emplace_back(*e);
  if (threads > 0)
    env.push_back("PIMORO_THREADS=" + std::to_string(threads));
  // The pointers lead into the strings' own storage, so argv and env must neither change nor go
  // away until the process has been started. The null at the end closes the list, as posix_spawnp
  // requires.
  const auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings)
      p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<std::string> argv = args;
  const std::vector<char*> argp = pointers(argv), envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The clock starts after the lists and file actions are built, so only the start, run and end of
  // the process are counted.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // A failure comes back as the return value, not in errno, and then there is no process to wait
  // for. The p variant looks the command up in PATH, which is how plain "awk" and "cat" are found.
  const int failed = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  int status = 0;
  if (failed == 0)
    waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("failed: " + args[0]);
  return std::chrono::duration<double>(end - start).count();
}

double BestProcess(const std::vector<std::string>& args, const std::string& out, int runs) {
  // A figure larger than any real run, so that the first run replaces it; with runs at 0 it would
  // be returned as it is.
  double best = 1e300;
  for (int i = 0; i < runs; ++i)
    best = std::min(best, TimeProcess(args, out, 0));
  return best;
}

// "program", or "program 2" when there are several.
std::string ProgramName(std::size_t k, std::size_t count) {
  return count > 1 ? "program " + std::to_string(k + 1) : "program";
}

// A copy of from at to, on the disk: a sync of the program's own file would else wait for the
// copy's bytes too, which the file system writes first.
void CopyToDisk(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  const int fd = open(to.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0)
    throw std::runtime_error("cannot put " + to + " on the disk");
  close(fd);
}

// The best of runs whole runs of the program's command line on a fresh copy of in each time
// (the copy not timed), as the CAD program would start it.
double BestProgram(const std::string& program, const std::string& in, const std::string& work,
                   int threads, int runs) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    CopyToDisk(in, work);
    best = std::min(
        best, TimeProcess({program, "--shape", "3", "--scale", "1", "--file", work}, "", threads));
  }
  return best;
}

// The rate is always bytes over time, and the callers pass the size of the input even for the
// write phases, so that the phases compare. For example, 0.1 s for 1,000,000 entities and
// 50,000,000 bytes gives 100 ns/entity and 500 MB/s. A peak of 0 prints no peak.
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

const char* Verdict(bool withinBudget) {
  return withinBudget ? "within" : "OVER BUDGET";
}

// The best of runs fresh processes at the given thread count, the highest peak of them and the
// least CPU time.
TRun BestRun(const std::string& self, const std::string& in, const std::string& out, int threads,
             int runs) {
  TRun best;
  // Stands for "no run yet": the total of the first real run is smaller and replaces it.
  best.Phases.Read = 1e300;
  std::int64_t peak = 0;
  double cpu = 1e300;
  for (int i = 0; i < runs; ++i) {
    const TRun r = RunChild(self, in, out, threads);
    peak = std::max(peak, r.PeakKiB);
    cpu = std::min(cpu, r.CpuSeconds);
    if (r.Phases.Total() < best.Phases.Total())
      best = r;
  }
  // The time comes from the fastest run, but the peak and CPU time are gathered over all runs, so
  // the three figures may stem from different processes.
  best.PeakKiB = peak;
  best.CpuSeconds = cpu;
  return best;
}

// One size's figures: a run per thread count, the awk substitution and cat of the same file.
struct TRow {
  // ByThreads and the inner lists of Programs follow the order of Sweep's thread counts, so one
  // column index fits all of them. Programs stays empty for the largest file.
  std::int64_t Entities = 0;
  std::int64_t Bytes = 0;
  std::vector<TRun> ByThreads;
  std::vector<std::vector<double>> Programs; // whole runs of each program, by thread count
  double Awk = 0;
  double Cat = 0;
};

// threads must be the list the row was measured with, as the headings come from it and the values
// from the row, matched only by position.
void PrintRow(const TRow& row, const std::vector<int>& threads, std::int64_t outLines) {
  std::printf("\n%lld entities: input %.2f MB, output %lld lines\n",
              static_cast<long long>(row.Entities), static_cast<double>(row.Bytes) / 1e6,
              static_cast<long long>(outLines));
  std::printf("  %-12s", "threads");
  for (const int t : threads) {
    if (t > 0)
      std::printf(" %10d", t);
    else
      std::printf(" %10s", "by size");
  }
  std::printf(" %10s %10s\n", "awk", "cat");
  const auto line = [&](const char* name, auto value) {
    std::printf("  %-12s", name);
    for (const TRun& r : row.ByThreads)
      std::printf(" %10.4f", value(r));
    std::printf("\n");
  };
  line("read s", [](const TRun& r) { return r.Phases.Read; });
  line("convert s", [](const TRun& r) { return r.Phases.Convert; });
  line("pass s", [](const TRun& r) { return r.Phases.Pass; });
  line("file write s", [](const TRun& r) { return r.Phases.Write; });
  line("free s", [](const TRun& r) { return r.Phases.Free; });
  std::printf("  %-12s", "total s");
  for (const TRun& r : row.ByThreads)
    std::printf(" %10.4f", r.Phases.Total());
  // awk and cat are whole processes without phases, so their columns are filled on this line only.
  std::printf(" %10.4f %10.4f\n", row.Awk, row.Cat);
  line("/ awk", [&](const TRun& r) { return r.Phases.Total() / row.Awk; });
  line("ns/entity", [&](const TRun& r) {
    return r.Phases.Total() * 1e9 / static_cast<double>(r.Phases.Entities);
  });
  for (std::size_t k = 0; k < row.Programs.size(); ++k) {
    const auto program = [&](const char* what, auto value) {
      std::printf("  %-12s", (ProgramName(k, row.Programs.size()) + what).c_str());
      for (const double s : row.Programs[k])
        std::printf(" %10.4f", value(s));
      std::printf("\n");
    };
    program(" s", [](double s) { return s; });
    program(" / awk", [&](double s) { return s / row.Awk; });
  }
  line("cpu s", [](const TRun& r) { return r.CpuSeconds; });
  line("peak MiB", [](const TRun& r) { return static_cast<double>(r.PeakKiB) / 1024.0; });
  // The peak is in KiB and the input in bytes: 204,800 KiB for a file of 100,000,000 bytes gives
  // 2.10.
  line("peak / input", [&](const TRun& r) {
    return static_cast<double>(r.PeakKiB) * 1024.0 / static_cast<double>(row.Bytes);
  });
}

// Two generated files of entities entities each, read and written as drawings of their own.
TTwoDrawings TwoDrawingsOf(const fs::path& dir, std::int64_t entities) {
  const std::string a = (dir / "two-a.txt").string(), b = (dir / "two-b.txt").string();
  // The second file gets a seed of its own, so the two drawings are not the same bytes read twice.
  Generate(a, entities, kSeed);
  Generate(b, entities, kSeed + 1);
  const TTwoDrawings two = MeasureTwoDrawings(a, b, 5);
  std::printf("\ntwo drawings of %lld entities, 1 thread each, best of 5: one after the other "
              "%.4f s, side by side %.4f s; the reads alone %.4f s and %.4f s\n",
              static_cast<long long>(entities), two.OneAfterOther, two.SideBySide,
              two.ReadOneAfterOther, two.ReadSideBySide);
  // The error code keeps a failed removal from throwing away the finished measurement.
  std::error_code ec;
  fs::remove(a, ec);
  fs::remove(b, ec);
  return two;
}

// Measures each size at each thread count, then the programs, awk and cat on the same file, and
// sets the ratios against budgets at the end. The budgets are only printed: the result is 0 even
// when one is exceeded, and a failed run ends the sweep by an exception.
int Sweep(const std::vector<std::string>& programs) {
  const std::string self = SelfPath();
  std::string tmpl = (fs::temp_directory_path() / "pimoro-bench.XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in tmpl, so dir can be taken from it only
  // afterwards.
  if (mkdtemp(tmpl.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  const fs::path dir = tmpl;
  // Removes the folder when a run throws, too. The destructor may itself run during an exception,
  // so it uses the error code and does not throw.
  struct TCleanup {
    fs::path Dir;
    ~TCleanup() {
      std::error_code ec;
      fs::remove_all(Dir, ec);
    }
  } cleanup{dir};

  // hardware_concurrency may return 0 when the number is unknown.
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<int> threads = {1};
  // Only a count above the last one is added: 8 cores give 1, 4, 8 and 4 cores give 1, 4. With
  // fewer cores the 4 stays in, so the list always holds at least two counts before the 0 that
  // follows.
  for (const int t : {4, cores})
    if (t > threads.back())
      threads.push_back(t);
  threads.push_back(0); // the count the library picks by size, on all cores
  for (std::size_t k = 0; k < programs.size(); ++k)
    std::printf("%s: %s --shape 3 --scale 1 --file FILE, the whole process\n",
                ProgramName(k, programs.size()).c_str(), programs[k].c_str());
  // Both arms of the choice in the loop below need the same type; this empty list makes the
  // largest size run no program.
  const std::vector<std::string> kNone;
  std::vector<TRow> rows;
  for (const TSize& size : kSizes) {
    const std::string in = (dir / "in.txt").string();
    const std::string out = (dir / "out.txt").string();
    const TGenerated g = Generate(in, size.Entities, kSeed);
    TRow row;
    row.Bytes = g.Bytes;
    for (const int t : threads)
      row.ByThreads.push_back(BestRun(self, in, out, t, size.Runs));
    // The number the reader found, not the number asked for, since Generate only comes near the
    // latter.
    row.Entities = row.ByThreads.front().Phases.Entities;
    // One file serves in turn as the programs' working copy and as the output of awk and cat; each
    // use overwrites what the last one left.
    const std::string other = (dir / "other.txt").string();
    // The largest file says nothing more of the program's start and end, and copies take long.
    for (const std::string& program : size.Entities <= 1000000 ? programs : kNone) {
      row.Programs.emplace_back();
      for (const int t : threads)
        row.Programs.back().push_back(BestProgram(program, in, other, t, size.Runs));
    }
    row.Awk = BestProcess({"awk", kAwkProgram, in}, other, size.Runs);
    row.Cat = BestProcess({"cat", in}, other, size.Runs);
    PrintRow(row, threads, row.ByThreads.front().Phases.OutLines);
    rows.push_back(row);
  }

  // Growth faster than linear shows as a dearer entity in a larger file; from 1e5 entities on,
  // where the costs that do not depend on size no longer count.
  const auto nsPerEntity = [](const TRun& r) {
    return r.Phases.Total() * 1e9 / static_cast<double>(r.Phases.Entities);
  };
  // The dearest entity over the cheapest in one thread column. Costs of 100, 110 and 115 ns give
  // 1.15, which is within the bound of 1.2; perfectly linear growth gives 1.
  const auto flatness = [&](std::size_t column) {
    double lo = 1e300, hi = 0;
    for (std::size_t k = 1; k < rows.size(); ++k) {
      lo = std::min(lo, nsPerEntity(rows[k].ByThreads[column]));
      hi = std::max(hi, nsPerEntity(rows[k].ByThreads[column]));
    }
    return hi / lo;
  };
  // A reference into rows, valid because rows no longer grows from here on.
  const TRow& million = rows[2];
  const auto ratio = [&](std::size_t column) {
    return million.ByThreads[column].Phases.Total() / million.Awk;
  };
  double peak = 0;
  for (std::size_t k = 2; k < rows.size(); ++k)
    for (const TRun& r : rows[k].ByThreads)
      peak = std::max(peak,
                      static_cast<double>(r.PeakKiB) * 1024.0 / static_cast<double>(rows[k].Bytes));
  // The 0 for "by size" is the last column and the highest fixed count the one before it. With 1,
  // 4, 8, 0 these are columns 3 and 2.
  const std::size_t all = threads.size() - 2, bySize = threads.size() - 1;
  const auto budget = [](const std::string& what, double figure, double bound) {
    std::printf("  %-58s %7.3f  (<= %5.2f: %s)\n", what.c_str(), figure, bound,
                Verdict(figure <= bound));
  };
  const auto name = [&](std::size_t column) {
    if (threads[column] <= 0)
      return std::string("threads by size");
    return std::to_string(threads[column]) + (threads[column] == 1 ? " thread" : " threads");
  };
  std::printf("\nbudgets (whole process, best of the runs, awk in the same sweep)\n");
  budget("1e6, " + name(all) + " / awk", ratio(all), 0.25);
  budget("1e6, " + name(bySize) + " / awk", ratio(bySize), 0.25);
  // A fourth column exists only with more than 4 cores. Otherwise column 1 is already the highest
  // count, and its ratio has been printed above under the stricter bound.
  if (threads.size() > 3)
    budget("1e6, " + name(1) + " / awk", ratio(1), 0.45);
  budget("1e6, 1 thread / awk", ratio(0), 1.1);
  if (threads.size() > 3)
    budget("1e6, CPU time at " + name(1) + " / at 1 thread",
           million.ByThreads[1].CpuSeconds / million.ByThreads[0].CpuSeconds, 1.15);
  // The program's command line, start and end of its process included, where the targets meet
  // the user.
  for (std::size_t k = 0; k < programs.size(); ++k) {
    const std::string which = ProgramName(k, programs.size());
    // Usable only for rows up to 1e6, as the largest row has no Programs to index.
    const auto whole = [&](const TRow& row, std::size_t column) {
      return row.Programs[k][column] / row.Awk;
    };
    budget("1e6, " + which + ", " + name(all) + " / awk", whole(million, all), 0.25);
    budget("1e6, " + which + ", " + name(bySize) + " / awk", whole(million, bySize), 0.25);
    if (threads.size() > 3)
      budget("1e6, " + which + ", " + name(1) + " / awk", whole(million, 1), 0.45);
    budget("1e6, " + which + ", 1 thread / awk", whole(million, 0), 1.1);
    budget("1e5, " + which + ", " + name(bySize) + " / awk", whole(rows[1], bySize), 0.5);
  }
  budget("peak / input, 1e6 and 5e6, any threads", peak, 2.2);
  for (std::size_t column = 0; column < threads.size(); ++column)
    budget("ns/entity, 1e5 to 5e6, " + name(column) + ": highest / lowest", flatness(column), 1.2);
  // Where the 100,000-entity file goes at all cores against four threads.
  if (threads.size() > 3) {
    const TRow& small = rows[1];
    budget("1e5, " + name(bySize) + " / " + name(1),
           small.ByThreads[bySize].Phases.Total() / small.ByThreads[1].Phases.Total(), 1.0);
  }
  const TTwoDrawings two = TwoDrawingsOf(dir, 1000000);
  budget("two 1e6 drawings, 1 thread each: side by side / one after other",
         two.SideBySide / two.OneAfterOther, 0.6);
  budget("two 1e6 drawings read, 1 thread each: side by side / one after other",
         two.ReadSideBySide / two.ReadOneAfterOther, 0.6);
  return 0;
}

// Runs the pipeline in this very process, once, so the figures are of a single run and not the
// best of several. The output goes to a temporary file that is removed again, and the given file
// is only read.
int MeasureOne(const std::string& in) {
  std::string tmpl = (fs::temp_directory_path() / "pimoro-bench-out.XXXXXX").string();
  const int fd = mkstemp(tmpl.data());
  if (fd < 0)
    throw std::runtime_error("cannot create a temporary file");
  // mkstemp is used to reserve a unique name; the pipeline opens the file by its path.
  close(fd);
  const TPhases p = RunPipeline(in, tmpl);
  // Taken right after the pipeline, before the reporting below can add to it.
  const std::int64_t peak = PeakRssKiB();
  std::error_code ec;
  // On failure file_size returns the highest unsigned value, which becomes -1 here. The test for
  // bytes > 0 further down thus skips the phases of a missing file, as the test for entities
  // prevents a division by zero.
  const auto bytes = static_cast<std::int64_t>(fs::file_size(in, ec));
  const auto outBytes = static_cast<std::int64_t>(fs::file_size(tmpl, ec));
  fs::remove(tmpl, ec);
  if (!p.ReadOk)
    std::printf("note: the reader stopped early (missing file or a number beyond the double "
                "range)\n");
  std::printf("%s: %d threads, %lld bytes, %lld entities; output %lld bytes in %lld lines\n",
              in.c_str(), JwwGaibu::ThreadCount(), static_cast<long long>(bytes),
              static_cast<long long>(p.Entities), static_cast<long long>(outBytes),
              static_cast<long long>(p.OutLines));
  if (p.Entities > 0 && bytes > 0)
    PrintPhases(p, bytes);
  std::printf("total: %.6f s, peak: %.1f MiB\n", p.Total(), static_cast<double>(peak) / 1024.0);
  // A read that stopped early gives only the note above; the exit code depends on the write alone.
  return p.WriteOk ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr, "usage: pimoro_bench [--program PIMORO]... sweep of generated files, with\n"
                       "                                          each PIMORO's whole run too\n"
                       "       pimoro_bench FILE                  measure one exchange file\n"
                       "       pimoro_bench --generate FILE N     write a generated file\n"
                       "       pimoro_bench --two-drawings A B    two drawings side by side\n"
                       "       pimoro_bench --generate-kind KIND FILE BYTES   points, dims, texts "
                       "or skewed\n");
  return 2;
}

} // namespace

// Chooses the mode by the number of arguments and the first of them. The exit code is 2 for a
// wrong call and 1 for an exception, including a number that std::stoll cannot read.
int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> programs;
    for (std::size_t i = 0; i + 1 < args.size() && args[i] == "--program"; i += 2)
      programs.push_back(args[i + 1]);
    // True when the pairs of --program and path are all there is: two programs make four
    // arguments. It also holds with no arguments, 0 == 0, so the plain call runs the sweep.
    if (args.size() == 2 * programs.size())
      return Sweep(programs);
    if (args.size() == 1 && !args[0].starts_with("--"))
      return MeasureOne(args[0]);
    // The mode RunChild starts. Its standard output is the pipe to the parent, so nothing may be
    // printed before the run line.
    if (args.size() == 3 && args[0] == "--measure") {
      TRun r;
      r.Phases = RunPipeline(args[1], args[2]);
      r.PeakKiB = PeakRssKiB();
      r.CpuSeconds = r.Phases.CpuSeconds;
      PrintRunLine(r);
      return 0;
    }
    if (args.size() == 3 && args[0] == "--generate") {
      const TGenerated g = Generate(args[1], std::stoll(args[2]), kSeed);
      std::printf("%lld entities, %lld lines, %lld bytes\n", static_cast<long long>(g.Entities),
                  static_cast<long long>(g.Lines), static_cast<long long>(g.Bytes));
      return 0;
    }
    if (args.size() == 3 && args[0] == "--two-drawings") {
      const TTwoDrawings two = MeasureTwoDrawings(args[1], args[2], 5);
      std::printf("read and written: one after the other %.4f s, side by side %.4f s, ratio "
                  "%.3f\nread: one after the other %.4f s, side by side %.4f s, ratio %.3f\n",
                  two.OneAfterOther, two.SideBySide, two.SideBySide / two.OneAfterOther,
                  two.ReadOneAfterOther, two.ReadSideBySide,
                  two.ReadSideBySide / two.ReadOneAfterOther);
      return 0;
    }
    if (args.size() == 4 && args[0] == "--generate-kind")
      return PimoroBench::GenerateSkewed(args[1], args[2], std::stoll(args[3])) ? 0 : Usage();
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pimoro_bench: %s\n", e.what());
    return 1;
  }
}
