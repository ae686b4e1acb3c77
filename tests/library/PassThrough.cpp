// passthrough IN OUT: what the library itself writes for IN, read, "hd", the output pass and the
// write, as the tool does; the round-trip programs of every language must write the same bytes.
#include "JwwGaibu.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: passthrough IN OUT\n", stderr);
    return 2;
  }
  using namespace JwwGaibu;
  InitDrawing();
  ReadExchangeFile(argv[1]);
  ResetOutputState();
  OutLine("hd");
  WriteAll(TOverrides{}, nullptr);
  const bool written = WriteExchangeFile(argv[2]);
  FreeDrawing();
  return written ? 0 : 1;
}
