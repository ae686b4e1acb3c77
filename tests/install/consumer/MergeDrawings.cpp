// Appends the circles of the second exchange file to the first one, in two drawings held at once.
#include <cstdio>

#include <jwwgaibu/Drawing.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: merge-circles INTO FROM\n", stderr);
    return 2;
  }
  using namespace JwwGaibu;
  TDrawing into, from;
  for (auto [drawing, path] : {std::pair{&into, argv[1]}, std::pair{&from, argv[2]}}) {
    const TReadOutcome read = drawing->Read(path);
    if (read.Kind != TReadErrorKind::None) {
      std::fprintf(stderr, "cannot read %s (line %lld)\n", path, static_cast<long long>(read.Line));
      return 1;
    }
  }
  for (const TJwwEntCircle& circle : from.Circles()) // exactly the circles read
    into.Append<kKindCircle>(circle);
  if (!into.Write(argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
