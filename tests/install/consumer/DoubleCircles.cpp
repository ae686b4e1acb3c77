// Doubles the radius of every circle in the exchange file named on the command line.
#include <cstdio>

#include <jwwgaibu/JwwGaibu.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: double-circles FILE\n", stderr);
    return 2;
  }
  using namespace JwwGaibu;
  InitDrawing();
  if (!ReadExchangeFile(argv[1])) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    FreeDrawing();
    return 1;
  }
  ResetOutputState();
  for (std::int32_t i = 0; i < CircleCount; ++i)
    Circles[static_cast<std::size_t>(i)].R *= 2;
  OutLine("hd");
  WriteAll(TOverrides{}, nullptr); // every attribute kept
  const bool written = WriteExchangeFile(argv[1]);
  FreeDrawing();
  if (!written) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
