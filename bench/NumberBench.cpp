// Nanoseconds per number of the number conversions, on the number tokens of an exchange file:
// StrToFloatSafe on each token, FormatRealTo on each value read.
#include "MyFunc.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Looks only at which characters occur, not at their order: "1-2" or a lone "-" passes and is
// timed as a reading that yields 0, while "1e5" and "+1" are left out.
bool IsNumberToken(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

// The views point into the caller's text, which must outlive them; main keeps its string for the
// whole run.
std::vector<std::string_view> NumberTokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find_first_of(" \r\n", i);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (const std::string_view t = text.substr(i, stop - i); IsNumberToken(t))
      tokens.push_back(t);
    // Steps over one separator, so "\r\n" or a double space gives an empty token that
    // IsNumberToken drops; after the last token i passes the size and the loop ends.
    i = stop + 1;
  }
  return tokens;
}

// The best of several rounds of f over all n items, in ns per item.
template <class F> double BestNs(std::size_t n, F f) {
  double best = 1e30;
  for (int round = 0; round < 7; ++round) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    // Interruptions only lengthen a round, so the shortest is kept; n must not be 0, which main
    // ensures by leaving early without tokens.
    best = std::min(best, took.count() / static_cast<double>(n));
  }
  return best;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pimoro_numbers_bench EXCHANGE-FILE\n");
    return 2;
  }
  // A file that cannot be opened reads as empty text and ends at the message for no tokens.
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::vector<std::string_view> tokens = NumberTokens(text);
  if (tokens.empty()) {
    std::fprintf(stderr, "no number tokens in %s\n", argv[1]);
    return 1;
  }
  std::vector<double> values(tokens.size());
  const double readNs = BestNs(tokens.size(), [&] {
    for (std::size_t i = 0; i < tokens.size(); ++i)
      values[i] = MyFunc::StrToFloatSafe(tokens[i]);
  });
  std::vector<char> out(values.size() * MyFunc::kRealTextMax);
  std::size_t bytes = 0;
  // Each round rewrites the buffer from its start, so bytes is the size of one round, with a space
  // after each number.
  const double writeNs = BestNs(values.size(), [&] {
    char* p = out.data();
    for (const double v : values) {
      p = MyFunc::FormatRealTo(p, v);
      *p++ = ' ';
    }
    bytes = static_cast<std::size_t>(p - out.data());
  });
  double sum = 0;
  for (const double v : values)
    sum += v;
  std::printf("%zu numbers (checksum %.17g, %zu bytes written)\n", tokens.size(), sum, bytes);
  std::printf("  StrToFloatSafe  %6.2f ns/number\n", readNs);
  std::printf("  FormatRealTo    %6.2f ns/number\n", writeNs);
  return 0;
}
