// Runs a fuzz target once over every file of the folders or files given: the seed corpus and
// the saved reproducers become an ordinary test.
#include "FuzzSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Replay(const fs::path& file, int& count) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  ++count;
}

} // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    if (fs::is_directory(arg)) {
      for (const auto& entry : fs::recursive_directory_iterator(arg))
        if (entry.is_regular_file())
          Replay(entry.path(), count);
    } else if (fs::is_regular_file(arg)) {
      Replay(arg, count);
    } // a folder of reproducers that holds none yet is not in the checkout
  }
  std::printf("replayed %d inputs\n", count);
  return count > 0 ? 0 : 1;
}
