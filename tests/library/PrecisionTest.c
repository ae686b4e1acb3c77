/* The bytes written do not depend on the precision the calling thread set for the x87 unit: a
 * host that runs at double precision (Mono, many Windows programs) gets the bytes of one at
 * extended precision, on one thread and on many, in a file read in chunks too.
 * Usage: precision_test INPUT EXPECTED WORK_FOLDER */
#include <jwwgaibu/jwwgaibu_c.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <float.h>
#else
#include <fpu_control.h>
#endif

#include "Check.h"

/* The precision control of the x87 control word: 3 extended, 2 double. */
static unsigned Precision(void) {
  unsigned short word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return (word >> 8) & 3u;
}

/* Sets the calling thread's x87 precision as a host would: extended or double. */
static void SetPrecision(int extended) {
#if defined(_WIN32)
  _controlfp(extended ? _PC_64 : _PC_53, _MCW_PC);
  if (Precision() != (extended ? 3u : 2u)) { /* 64-bit Windows keeps _MCW_PC from the x87 unit */
    unsigned short word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    word = (unsigned short)((word & ~0x0300u) | (extended ? 0x0300u : 0x0200u));
    __asm__ __volatile__("fldcw %0" : : "m"(word));
  }
#else
  fpu_control_t word;
  _FPU_GETCW(word);
  word = (fpu_control_t)((word & ~(fpu_control_t)_FPU_EXTENDED) |
                         (extended ? _FPU_EXTENDED : _FPU_DOUBLE));
  _FPU_SETCW(word);
#endif
}

static char* ReadAll(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  char* bytes;
  if (f == NULL || fseek(f, 0, SEEK_END) != 0 || (*size = ftell(f)) < 0) {
    perror(path);
    exit(2);
  }
  rewind(f);
  bytes = malloc((size_t)*size + 1);
  if (bytes == NULL || fread(bytes, 1, (size_t)*size, f) != (size_t)*size) {
    perror(path);
    exit(2);
  }
  fclose(f);
  return bytes;
}

/* The bytes written for the file at path, read and written at the precision and thread count
 * given; the caller frees them. */
static char* Written(const char* path, int extended, int32_t threads, int32_t* size) {
  jww_drawing* d = NULL;
  jww_bytes out = {NULL, 0};
  char* copy = NULL;
  jww_set_thread_count(threads);
  jww_create(&d);
  SetPrecision(extended);
  CHECK(jww_read_file(d, path) == JWW_OK, "read %s", path);
  CHECK(jww_write_buffer(d, NULL, &out) == JWW_OK, "write %s", path);
  CHECK(Precision() == (extended ? 3u : 2u), "the thread's precision %u after the calls",
        Precision());
  SetPrecision(1);
  *size = out.size;
  copy = malloc((size_t)out.size + 1);
  if (copy == NULL)
    exit(2);
  memcpy(copy, out.data, (size_t)out.size);
  jww_destroy(d);
  return copy;
}

/* The first line where two outputs differ, for the message. */
static void ShowDifference(const char* a, int32_t aSize, const char* b, int32_t bSize) {
  int32_t i = 0, start = 0, aEnd, bEnd;
  while (i < aSize && i < bSize && a[i] == b[i])
    if (a[i++] == '\n')
      start = i;
  for (aEnd = start; aEnd < aSize && a[aEnd] != '\r' && a[aEnd] != '\n';)
    ++aEnd;
  for (bEnd = start; bEnd < bSize && b[bEnd] != '\r' && b[bEnd] != '\n';)
    ++bEnd;
  fprintf(stderr, "  want: %.*s\n  got:  %.*s\n", (int)(aEnd - start), a + start,
          (int)(bEnd - start), b + start);
}

int main(int argc, char** argv) {
  static const int32_t threadCounts[] = {1, 8};
  char big[1024];
  long inSize = 0, wantSize = 0;
  char *input, *want, *reference;
  int32_t referenceSize = 0;
  size_t t;
  FILE* f;
  int i;
  if (argc != 4) {
    fputs("usage: precision_test INPUT EXPECTED WORK_FOLDER\n", stderr);
    return 2;
  }
  input = ReadAll(argv[1], &inSize);
  want = ReadAll(argv[2], &wantSize);
  for (t = 0; t < sizeof threadCounts / sizeof threadCounts[0]; ++t) {
    int extended;
    for (extended = 1; extended >= 0; --extended) {
      int32_t size = 0;
      char* got = Written(argv[1], extended, threadCounts[t], &size);
      CHECK(size == wantSize && memcmp(got, want, (size_t)size) == 0,
            "the golden file at %s precision on %d threads differs", extended ? "extended" : "double",
            (int)threadCounts[t]);
      if (size != wantSize || memcmp(got, want, (size_t)size) != 0)
        ShowDifference(want, (int32_t)wantSize, got, size);
      free(got);
    }
  }

  /* Large enough to be read in chunks and written in pieces on the workers. */
  snprintf(big, sizeof big, "%s/dimensions-many.TXT", argv[3]);
  f = fopen(big, "wb");
  if (f == NULL) {
    perror(big);
    return 2;
  }
  for (i = 0; i < 600; ++i)
    fwrite(input, 1, (size_t)inSize, f);
  fclose(f);
  reference = Written(big, 1, 1, &referenceSize);
  for (t = 0; t < sizeof threadCounts / sizeof threadCounts[0]; ++t) {
    int32_t size = 0;
    char* got = Written(big, 0, threadCounts[t], &size);
    CHECK(size == referenceSize && memcmp(got, reference, (size_t)size) == 0,
          "%ld bytes of dimensions at double precision on %d threads differ from extended on one",
          600 * inSize, (int)threadCounts[t]);
    if (size != referenceSize || memcmp(got, reference, (size_t)size) != 0)
      ShowDifference(reference, referenceSize, got, size);
    free(got);
  }
  remove(big);
  jww_set_thread_count(0);
  free(reference);
  free(input);
  free(want);
  printf("%d passed, %d failed\n", Checks - Failures, Failures);
  return Failures == 0 ? 0 : 1;
}
