/*
 * Gives the program its arguments, own path, language and output on Linux; the calls share no
 * state.
 */
#include "Console.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace Console {

std::vector<std::string> Arguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

std::string ExeName() {
  char buffer[PATH_MAX];
  // readlink adds no closing zero, so the string takes its length from the result; a failure gives
  // an empty name.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

CommandLine::TLanguage UserLanguage() {
  return CommandLine::LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                       std::getenv("LANG"));
}

void AttachToParent() {}

void WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void WriteErr(std::string_view text) {
  // No flush is needed here: stderr is not fully buffered.
  std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace Console
