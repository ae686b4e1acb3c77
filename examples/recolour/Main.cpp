// recolour: the exchange file written back with the attributes its flags name replaced.
#include <filesystem>
#include <iostream>
#include <vector>

#include "Recolour.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::filesystem::path beside =
      std::filesystem::path(argc > 0 ? argv[0] : "").parent_path() / "JWC_TEMP.TXT";
  const Recolour::TRequest request = Recolour::ParseArguments(args, beside.string());
  if (request.Help) {
    std::cout << Recolour::kUsage;
    return 0;
  }
  if (!request.Error.empty()) {
    std::cerr << "recolour: " << request.Error << "\n";
    return 2;
  }
  switch (Recolour::Transform(request.Overrides, request.Path)) {
  case Recolour::TResult::Written:
    return 0;
  case Recolour::TResult::NotRead:
    std::cerr << "recolour: cannot read " << request.Path << "\n";
    return 1;
  case Recolour::TResult::NotWritten:
    std::cerr << "recolour: cannot write " << request.Path << "\n";
    return 1;
  }
  return 1;
}
