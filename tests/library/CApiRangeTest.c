/* The range calls from C: a range of records and of the order in one call gives what the calls
 * per record give, writes back what they would write, and refuses ranges that are not there. */
#include <jwwgaibu/jwwgaibu_c.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Check.h"

/* Each test parses the same small drawing into a handle of its own, makes a range call, and
   compares the result with the single-record calls or with the drawing's written bytes. The input
   gives six order entries: circle, point, text, circle, text, circle, with radii 3, 6 and 9. The
   tests share only the check counters, and the count of failures decides the exit code. */
static const char Input[] = "lc2\r\nci 1 2 3\r\npt 5 6\r\nch 0 0 1 0 \"ab\r\nci 4 5 6\r\n"
                            "ch 1 1 1 0 \"cd\r\nci 7 8 9\r\n";

/* A bad range and what it is. */
typedef struct Row {
  const char* Name;
  int32_t First, Count;
} Row;

/* Judged against the three circles of the input. The range 2, 2 would end at 4, and 2 + 2147483647
   does not fit in int32, so a bound check that adds the two in that type would overflow. */
static const Row BadRanges[] = {
    {"a negative first", -1, 1},
    {"a negative count", 0, -1},
    {"past the end", 2, 2},
    {"a first past the end", 4, 0},
    {"a sum beyond int32", 2, 2147483647},
};

/* Compares by size because the written bytes come with a length. Adding n to i, rather than
   subtracting it from the size, keeps a needle longer than the buffer from wrapping the unsigned
   bound; the answer is then 0. */
static int Contains(jww_bytes b, const char* needle) {
  const size_t n = strlen(needle);
  size_t i;
  for (i = 0; i + n <= (size_t)b.size; ++i)
    if (memcmp(b.data + i, needle, n) == 0)
      return 1;
  return 0;
}

/* The size leaves out the literal's closing NUL, which is no part of the exchange text. The caller
   destroys the drawing. */
static jww_drawing* Read(void) {
  jww_drawing* d = NULL;
  CHECK(jww_create(&d) == JWW_OK, "create");
  CHECK(jww_read_buffer(d, Input, sizeof Input - 1) == JWW_OK, "read");
  return d;
}

static void TestRecordsAsTheCallsPerRecordGiveThem(void) {
  jww_drawing* d = Read();
  jww_circle one[3], all[3];
  jww_text texts[2];
  int32_t i;
  /* Both arrays start from the same filler, so bytes that neither call writes compare equal in the
     memcmp below. */
  memset(all, 0x5a, sizeof all);
  CHECK(jww_get_range(d, JWW_KIND_CIRCLE, 0, 3, all, sizeof all[0]) == JWW_OK, "get range");
  for (i = 0; i < 3; ++i) {
    memset(&one[i], 0x5a, sizeof one[i]); /* padding compared too */
    jww_get(d, JWW_KIND_CIRCLE, i, &one[i], sizeof one[i]);
  }
  CHECK(memcmp(one, all, sizeof all) == 0, "the range differs from the records one by one");
  CHECK(jww_get_range(d, JWW_KIND_TEXT, 0, 2, texts, sizeof texts[0]) == JWW_OK, "texts");
  CHECK(texts[1].Text.size == 2 && memcmp(texts[1].Text.data, "cd", 2) == 0, "second text");
  /* First may equal the count when nothing is asked for, and the null pointer is then accepted.
     Compare the bad row that starts at 4. */
  CHECK(jww_get_range(d, JWW_KIND_CIRCLE, 3, 0, NULL, sizeof all[0]) == JWW_OK, "empty range");
  jww_destroy(d);
}

static void TestASetRangeWritesWhatSetsOneByOneWrite(void) {
  jww_drawing *ranged = Read(), *single = Read();
  jww_circle c[3];
  jww_bytes a, b;
  int32_t i;
  jww_get_range(ranged, JWW_KIND_CIRCLE, 0, 3, c, sizeof c[0]);
  for (i = 0; i < 3; ++i)
    c[i].R *= 2;
  /* The array now holds radii 6, 12 and 18, but only records 1 and 2 are set from it. The first
     circle must therefore still be written with radius 3. */
  c[1].Color = 5;
  CHECK(jww_set_range(ranged, JWW_KIND_CIRCLE, 1, 2, &c[1], sizeof c[0]) == JWW_OK, "set range");
  for (i = 1; i < 3; ++i)
    jww_set(single, JWW_KIND_CIRCLE, i, &c[i], sizeof c[i]);
  jww_write_buffer(ranged, NULL, &a);
  jww_write_buffer(single, NULL, &b);
  CHECK(a.size == b.size && memcmp(a.data, b.data, (size_t)a.size) == 0, "%.*s", (int)a.size,
        a.data);
  /* Equal outputs alone would also pass if both ways of setting did nothing, so the expected lines
     are looked for as well. */
  CHECK(Contains(a, "ci 1 2 3\r\n") && Contains(a, "lc5\r\nci 4 5 12\r\n"),
        "the first circle is not kept or the second not replaced");
  jww_destroy(ranged);
  jww_destroy(single);
}

static void TestTheOrderInOneCall(void) {
  jww_drawing* d = Read();
  int32_t kinds[5], indexes[5], k, i, position;
  /* The point is at position 1. Its entry stays in the order with no kind, so positions 1 to 5
     still exist and the later entries do not move up. */
  CHECK(jww_remove(d, JWW_KIND_POINT, 0) == JWW_OK, "remove");
  CHECK(jww_order_range(d, 1, 5, kinds, indexes) == JWW_OK, "order range");
  for (position = 1; position < 6; ++position) {
    jww_order_get(d, position, &k, &i);
    CHECK(kinds[position - 1] == k && indexes[position - 1] == i, "entry %d", (int)position);
  }
  CHECK(kinds[0] == JWW_KIND_NONE, "the point taken out is kind %d", (int)kinds[0]);
  jww_destroy(d);
}

static void TestBadRangesAreRefusedAndChangeNothing(void) {
  jww_drawing* d = Read();
  jww_circle c[4];
  int32_t kinds[4], indexes[4];
  jww_bytes before, after;
  jww_error e;
  size_t r;
  char* kept;
  jww_get_range(d, JWW_KIND_CIRCLE, 0, 3, c, sizeof c[0]);
  c[3] = c[2];
  jww_write_buffer(d, NULL, &before);
  /* A copy, so the comparison at the end does not depend on the first result outliving the second
     write of the same drawing. */
  kept = (char*)malloc((size_t)before.size);
  memcpy(kept, before.data, (size_t)before.size);
  for (r = 0; r < sizeof BadRanges / sizeof BadRanges[0]; ++r) {
    const Row* row = &BadRanges[r];
    CHECK(jww_get_range(d, JWW_KIND_CIRCLE, row->First, row->Count, c, sizeof c[0]) ==
              JWW_BAD_ARGUMENT,
          "get: %s", row->Name);
    CHECK(jww_set_range(d, JWW_KIND_CIRCLE, row->First, row->Count, c, sizeof c[0]) ==
              JWW_BAD_ARGUMENT,
          "set: %s", row->Name);
    /* Reads the error left by the set call, the latest one on this drawing. */
    jww_last_error(d, &e);
    CHECK(e.kind == JWW_BAD_ARGUMENT && strstr(e.message, "range") != NULL, "%s: %s", row->Name,
          e.message);
  }
  CHECK(jww_order_range(d, 5, 2, kinds, indexes) == JWW_BAD_ARGUMENT, "order past the end");
  /* From here each call asks for the range 0, 1, which exists, so the refusal must come from the
     one argument that is wrong. */
  CHECK(jww_get_range(d, JWW_KIND_CIRCLE, 0, 1, c, sizeof(jww_point)) == JWW_BAD_ARGUMENT,
        "a point's size for circles");
  CHECK(jww_set_range(d, JWW_KIND_NONE, 0, 1, c, sizeof c[0]) == JWW_BAD_ARGUMENT, "kind 0");
  CHECK(jww_set_range(d, JWW_KIND_CIRCLE, 0, 1, NULL, sizeof c[0]) == JWW_BAD_ARGUMENT, "null");
  jww_write_buffer(d, NULL, &after);
  /* A partly applied set would show here: for the range 2, 2 the first record of c would turn "ci
     7 8 9" into "ci 1 2 3". */
  CHECK(after.size == before.size && memcmp(after.data, kept, (size_t)after.size) == 0,
        "a refused range changed the drawing");
  free(kept);
  jww_destroy(d);
}

int main(void) {
  TestRecordsAsTheCallsPerRecordGiveThem();
  TestASetRangeWritesWhatSetsOneByOneWrite();
  TestTheOrderInOneCall();
  TestBadRangesAreRefusedAndChangeNothing();
  if (Failures > 0)
    fprintf(stderr, "%d checks failed\n", Failures);
  return Failures > 0 ? 1 : 0;
}
