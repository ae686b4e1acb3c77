// The program without its window: the OK conversion chosen by command-line arguments.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace CommandLine {

// Exit statuses of a command-line run.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitFileFailed = 1;
inline constexpr int kExitBadArguments = 2;

// What a run leaves for the caller to print: its exit status and the texts (UTF-8, each line
// ending in "\n") for standard output and standard error.
struct TOutcome {
  int ExitCode = kExitWritten;
  std::string Out;
  std::string Err;
};

// Runs the arguments after the program's name (UTF-8; at least one); defaultPath is the
// exchange file used without --file.
TOutcome Run(std::span<const std::string> args, std::string_view defaultPath);

} // namespace CommandLine
