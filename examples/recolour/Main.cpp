// recolour: the exchange file written back with the attributes its flags name replaced.
#include <iostream>
#include <vector>

#include <jwwgaibu/Library.h>

#include "Recolour.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // argv[0] is in the ANSI code page on Windows: the library asks the system for the UTF-8 path
  const Recolour::TRequest request =
      Recolour::ParseArguments(args, JwwGaibu::ExchangeFileBesideProgram());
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
