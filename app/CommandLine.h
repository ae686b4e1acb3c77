// The program without its window: the OK conversion chosen by command-line arguments.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "Messages.h"

namespace CommandLine {

// Exit statuses of a command-line run.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitFileFailed = 1;
inline constexpr int kExitBadArguments = 2;

// The language of the help and the messages.
using TLanguage = Messages::TLanguage;

// What the scale must be, in the words of the help and of every refusal.
inline constexpr std::string_view kScaleRuleEnglish =
    "the scale must be a number of at least 0.00000001, written with the digits 0-9 and a full "
    "stop (.) as the decimal mark";
inline constexpr std::string_view kScaleRuleJapanese =
    "倍率は 0.00000001 以上の数を半角の数字と「.」で入れてください";

// The language of a POSIX locale: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty decides; Japanese when it names "ja", English otherwise. Null stands for unset.
TLanguage LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);

// What a run leaves for the caller to print: its exit status and the texts (UTF-8, each line
// ending in "\n") for standard output and standard error.
struct TOutcome {
  int ExitCode = kExitWritten;
  std::string Out;
  std::string Err;
};

// Runs the arguments after the program's name (UTF-8; at least one); defaultPath is the
// exchange file used without --file.
TOutcome Run(std::span<const std::string> args, std::string_view defaultPath,
             TLanguage language = TLanguage::English);

} // namespace CommandLine
