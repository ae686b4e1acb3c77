/* Values a write could not give back as themselves are refused by every setter and append of the
 * C API, with a message naming the field and the drawing unchanged; every other value is taken,
 * and whatever a getter hands out its setter takes back. */
#include <jwwgaibu/jwwgaibu_c.h>

#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Check.h"

/* One entity of every kind but the block, which is never written. */
static const char Input[] = "lg1\r\nly2\r\nlc10 255\r\n0 0 1 1\r\nci 0 0 1\r\nci 0 0 1 0 90 1 0\r\n"
                            "ch 0 0 1 0 \"text\r\npt 1 2\r\npt 1 2 1 0 2\r\nmsg\r\n0 0 5 0\r\n"
                            "cs 2 1 1 0 \"5\r\nBL 1 2 block\r\nsl 0 0 1 1\r\nsl 0 0 1 0 0 1\r\n"
                            "sl 0 0 1 0 1 1 0 1\r\nsc 1 2 3 4 5 6 7 8\r\nse 1 2 3 4 5 6 7 8\r\n"
                            "so 1 2 3 4 5 6 7 8\r\nsg 1 2 3 4 5 6 7 0.5\r\n";

/* Chooses which list of bad values RecordRefusals tries on a field, and so how many bytes it
   overwrites: an int32_t, a double or a whole jww_bytes. */
typedef enum { INT, REAL, TEXT } FieldType;

/* A field of a kind's struct, where it lies and what it holds. */
typedef struct Field {
  int32_t Kind;
  const char* Name; /* as the refusal names it */
  /* Counted from the start of the record, also for a member of a nested struct such as DimLine.X2. */
  size_t Offset;
  FieldType Type;
} Field;

/* Expands to two rows without a comma after the second, so the table supplies it. */
#define ATTRS(kind, type)                                                                          \
  {kind, "LayerGroup", offsetof(type, LayerGroup), INT}, {kind, "Layer", offsetof(type, Layer), INT}
#define REAL_FIELD(kind, type, name) {kind, #name, offsetof(type, name), REAL}

/* RecordRefusals takes entity 0 of each kind named here, so Input must hold at least one of each.
   SE shares the struct of SC, and SG that of SO. */
static const Field Fields[] = {
    ATTRS(JWW_KIND_LINE, jww_line),
    REAL_FIELD(JWW_KIND_LINE, jww_line, X1),
    REAL_FIELD(JWW_KIND_LINE, jww_line, Y2),
    ATTRS(JWW_KIND_CIRCLE, jww_circle),
    REAL_FIELD(JWW_KIND_CIRCLE, jww_circle, Cx),
    REAL_FIELD(JWW_KIND_CIRCLE, jww_circle, R),
    ATTRS(JWW_KIND_ARC, jww_arc),
    REAL_FIELD(JWW_KIND_ARC, jww_arc, R),
    REAL_FIELD(JWW_KIND_ARC, jww_arc, StartAngle),
    REAL_FIELD(JWW_KIND_ARC, jww_arc, Tilt),
    ATTRS(JWW_KIND_TEXT, jww_text),
    REAL_FIELD(JWW_KIND_TEXT, jww_text, TextWidth),
    REAL_FIELD(JWW_KIND_TEXT, jww_text, X),
    REAL_FIELD(JWW_KIND_TEXT, jww_text, Dy),
    {JWW_KIND_TEXT, "Text", offsetof(jww_text, Text), TEXT},
    {JWW_KIND_TEXT, "FontName", offsetof(jww_text, FontName), TEXT},
    ATTRS(JWW_KIND_POINT, jww_point),
    REAL_FIELD(JWW_KIND_POINT, jww_point, X),
    REAL_FIELD(JWW_KIND_POINT, jww_point, Y),
    ATTRS(JWW_KIND_MARKER, jww_marker),
    REAL_FIELD(JWW_KIND_MARKER, jww_marker, Scale),
    REAL_FIELD(JWW_KIND_MARKER, jww_marker, Angle),
    ATTRS(JWW_KIND_DIM, jww_dim),
    {JWW_KIND_DIM, "DimLine.X2", offsetof(jww_dim, DimLine.X2), REAL},
    {JWW_KIND_DIM, "DimLine.Layer", offsetof(jww_dim, DimLine.Layer), INT},
    {JWW_KIND_DIM, "DimText.Text", offsetof(jww_dim, DimText.Text), TEXT},
    {JWW_KIND_DIM, "DimText.FontName", offsetof(jww_dim, DimText.FontName), TEXT},
    {JWW_KIND_DIM, "DimText.TextHeight", offsetof(jww_dim, DimText.TextHeight), REAL},
    ATTRS(JWW_KIND_SOLID2, jww_solid2),
    REAL_FIELD(JWW_KIND_SOLID2, jww_solid2, Y1),
    ATTRS(JWW_KIND_SOLID3, jww_solid3),
    REAL_FIELD(JWW_KIND_SOLID3, jww_solid3, X3),
    ATTRS(JWW_KIND_SOLID4, jww_solid4),
    REAL_FIELD(JWW_KIND_SOLID4, jww_solid4, Y4),
    ATTRS(JWW_KIND_SC, jww_sc),
    REAL_FIELD(JWW_KIND_SC, jww_sc, V3),
    ATTRS(JWW_KIND_SE, jww_sc),
    REAL_FIELD(JWW_KIND_SE, jww_sc, V7),
    ATTRS(JWW_KIND_SO, jww_so),
    REAL_FIELD(JWW_KIND_SO, jww_so, V1),
    ATTRS(JWW_KIND_SG, jww_so),
    REAL_FIELD(JWW_KIND_SG, jww_so, V8),
};

/* The bad values of each type of field, and the size of a record of each kind. */
static const int32_t BadInts[] = {-1, 16, 99, 1000};
/* Neither array ends in a NUL; the size in the jww_bytes that points here is what bounds the text. */
static char Long256[256], DoubleByte300[300];
/* The index is shared with BadTextNames, and the other tests pick entries by number, so the order
   must stay as it is. */
static jww_bytes BadTexts[7];
static const char* BadTextNames[7] = {"CR LF and a line", "LF", "NUL", "a null pointer",
                                      "a negative size", "256 bytes", "300 bytes of two-byte text"};

/* Must run before the tests: until then every entry is a null pointer of size 0, which Accepted
   shows to be a valid empty text. */
static void MakeBadTexts(void) {
  /* Static, because BadTexts keeps pointers to these after the function returns. */
  static const char lines[] = "a\r\nci 9 9 9", lf[] = "a\nb", nul[] = "a\0b";
  size_t i;
  memset(Long256, 'L', sizeof Long256);
  /* Steps by whole two-byte characters: 150 pairs fill the 300 bytes exactly. */
  for (i = 0; i < sizeof DoubleByte300; i += 2)
    memcpy(DoubleByte300 + i, "\x82\xa0", 2);
  /* Eleven bytes without the NUL. Written out as they are, the part after CR LF would stand on a
     line of its own, in the form of a circle. */
  BadTexts[0] = (jww_bytes){lines, (int32_t)strlen(lines)};
  BadTexts[1] = (jww_bytes){lf, 3};
  /* The size is given by hand, as strlen would stop at the inner NUL and return 1. */
  BadTexts[2] = (jww_bytes){nul, 3};
  /* What makes this one bad is the size: a null pointer with size 0 is accepted. */
  BadTexts[3] = (jww_bytes){NULL, 5};
  BadTexts[4] = (jww_bytes){"abc", -3};
  /* One byte past the longest entity text that Accepted stores, 255. */
  BadTexts[5] = (jww_bytes){Long256, 256};
  BadTexts[6] = (jww_bytes){DoubleByte300, 300};
}

/* The kind itself is the index, so the rows must follow the numeric order of the JWW_KIND
   constants, with slot 0 as a filler. The size is passed to jww_get, jww_set and jww_append along
   with the record. */
static size_t SizeOf(int32_t kind) {
  static const size_t sizes[] = {0,
                                 sizeof(jww_line),
                                 sizeof(jww_circle),
                                 sizeof(jww_arc),
                                 sizeof(jww_text),
                                 sizeof(jww_point),
                                 sizeof(jww_marker),
                                 sizeof(jww_dim),
                                 sizeof(jww_block),
                                 sizeof(jww_solid2),
                                 sizeof(jww_solid3),
                                 sizeof(jww_solid4),
                                 sizeof(jww_sc),
                                 sizeof(jww_sc),
                                 sizeof(jww_so),
                                 sizeof(jww_so)};
  return sizes[kind];
}

/* The drawing's bytes as written, copied out: the net that says it did not change. */
static char* Snapshot(jww_drawing* d, int32_t* size) {
  jww_bytes out = {NULL, 0};
  char* copy;
  jww_write_buffer(d, NULL, &out);
  /* The extra byte keeps the request above zero for an empty output, so a null result can only
     mean that memory ran out. */
  copy = malloc((size_t)out.size + 1);
  if (copy == NULL)
    exit(2);
  memcpy(copy, out.data, (size_t)out.size);
  *size = out.size;
  /* The caller owns the copy and frees it. */
  return copy;
}

/* Writes the drawing afresh and compares it with an earlier Snapshot. The sizes are compared
   first, so memcmp never reads past the shorter buffer. The earlier copy stays with the caller. */
static int SameBytes(jww_drawing* d, const char* before, int32_t beforeSize) {
  int32_t size = 0;
  char* now = Snapshot(d, &size);
  const int same = size == beforeSize && memcmp(now, before, (size_t)size) == 0;
  free(now);
  return same;
}

/* The refusal of one bad value in one field, through jww_set and jww_append. */
static void Refused(jww_drawing* d, const Field* f, const unsigned char* record, const char* what,
                    const char* before, int32_t beforeSize) {
  jww_error e;
  /* Starts at -1, which is no valid index, so the check below can tell that a refused append
     stored nothing in it. */
  int32_t orderBefore = 0, orderAfter = 0, index = -1;
  const char* name = f->Name;
  CHECK(jww_set(d, f->Kind, 0, record, SizeOf(f->Kind)) == JWW_BAD_ARGUMENT,
        "kind %d %s = %s: set taken", (int)f->Kind, name, what);
  /* Read before the append, so that the message judged is the one jww_set left. */
  jww_last_error(d, &e);
  /* strstr returns the message's own address only when the name stands at its very start; a name
     further in does not pass. */
  CHECK(e.kind == JWW_BAD_ARGUMENT && strstr(e.message, name) == e.message,
        "kind %d %s = %s: message \"%s\"", (int)f->Kind, name, what, e.message);
  jww_order_count(d, &orderBefore);
  CHECK(jww_append(d, f->Kind, record, SizeOf(f->Kind), &index) == JWW_BAD_ARGUMENT &&
            index == -1,
        "kind %d %s = %s: append taken", (int)f->Kind, name, what);
  jww_order_count(d, &orderAfter);
  /* The count shows an entity added to the order even if it would leave no trace in the written
     bytes; the bytes show a changed value. */
  CHECK(orderAfter == orderBefore && SameBytes(d, before, beforeSize),
        "kind %d %s = %s: the drawing changed", (int)f->Kind, name, what);
}

/* Puts each bad value into each field of the table in turn, with the rest of the record as the
   getter gave it. One drawing and one snapshot serve all rows, since each refusal must leave the
   drawing as it was. */
static void RecordRefusals(void) {
  jww_drawing* d = NULL;
  /* Both buffers serve every kind in the table, so jww_dim must be at least as large as any other
     record there. */
  unsigned char record[sizeof(jww_dim)], original[sizeof(jww_dim)];
  int32_t beforeSize = 0;
  char* before;
  size_t i, j;
  const double badReals[] = {INFINITY, -INFINITY, NAN};
  jww_create(&d);
  /* The terminating NUL of the literal is not part of the input. */
  CHECK(jww_read_buffer(d, Input, sizeof Input - 1) == JWW_OK, "the input");
  before = Snapshot(d, &beforeSize);
  for (i = 0; i < sizeof Fields / sizeof Fields[0]; ++i) {
    const Field* f = &Fields[i];
    char what[64];
    CHECK(jww_get(d, f->Kind, 0, original, SizeOf(f->Kind)) == JWW_OK, "get kind %d",
          (int)f->Kind);
    if (f->Type == INT) {
      for (j = 0; j < sizeof BadInts / sizeof BadInts[0]; ++j) {
        /* Starts again from the good record, so that just one field is bad and the message can
           name only that one. */
        memcpy(record, original, sizeof record);
        /* Copied as bytes, since the record is a plain char array and the field is known only by
           its offset. */
        memcpy(record + f->Offset, &BadInts[j], sizeof BadInts[j]);
        snprintf(what, sizeof what, "%d", (int)BadInts[j]);
        Refused(d, f, record, what, before, beforeSize);
      }
    } else if (f->Type == REAL) {
      for (j = 0; j < sizeof badReals / sizeof badReals[0]; ++j) {
        memcpy(record, original, sizeof record);
        memcpy(record + f->Offset, &badReals[j], sizeof badReals[j]);
        snprintf(what, sizeof what, "%g", badReals[j]);
        Refused(d, f, record, what, before, beforeSize);
      }
    } else {
      for (j = 0; j < sizeof BadTexts / sizeof BadTexts[0]; ++j) {
        memcpy(record, original, sizeof record);
        /* Replaces the pointer and the size, not the text itself, so the text must outlive the
           calls. */
        memcpy(record + f->Offset, &BadTexts[j], sizeof BadTexts[j]);
        Refused(d, f, record, BadTextNames[j], before, beforeSize);
      }
    }
  }
  free(before);
  jww_destroy(d);
}

/* The typed calls refuse as jww_set does. */
static void TypedRefusals(void) {
  jww_drawing* d = NULL;
  jww_text t;
  jww_circle c;
  jww_error e;
  int32_t index = -1;
  jww_create(&d);
  jww_read_buffer(d, Input, sizeof Input - 1);
  CHECK(jww_get_text(d, 0, &t) == JWW_OK, "get text");
  /* The text with CR LF inside. */
  t.Text = BadTexts[0];
  CHECK(jww_set_text(d, 0, &t) == JWW_BAD_ARGUMENT, "typed set of a text with CR LF");
  jww_last_error(d, &e);
  CHECK(strncmp(e.message, "Text", 4) == 0, "message \"%s\"", e.message);
  CHECK(jww_get_circle(d, 0, &c) == JWW_OK, "get circle");
  c.LayerGroup = 99;
  CHECK(jww_append_circle(d, &c, &index) == JWW_BAD_ARGUMENT && index == -1,
        "typed append of layer group 99");
  /* Input has one full circle, as its second ci line with angles is an arc. Index 1 is therefore
     just past the end, and would exist had the append above gone through. */
  CHECK(jww_get_circle(d, 1, &c) == JWW_BAD_ARGUMENT, "a circle past the count");
  jww_destroy(d);
}

/* What the reader can store is taken: any colour, line type, width and text kind, 255 bytes. */
static void Accepted(void) {
  /* The lowest int32_t is written as a subtraction because 2147483648 does not fit an int. The
     values -1, 16 and 99 are refused for a layer but must pass here. */
  static const int32_t anyInts[] = {-2147483647 - 1, -1, 0, 16, 99, 2147483647};
  jww_drawing* d = NULL;
  jww_text t, back;
  jww_circle c;
  size_t i;
  jww_create(&d);
  jww_read_buffer(d, Input, sizeof Input - 1);
  jww_get_text(d, 0, &t);
  for (i = 0; i < sizeof anyInts / sizeof anyInts[0]; ++i) {
    t.Color = t.LineType = t.LineWidth = t.TextKind = t.TextCc = t.HhpNo = anyInts[i];
    CHECK(jww_set_text(d, 0, &t) == JWW_OK, "colours and kinds %d", (int)anyInts[i]);
  }
  /* The two ends of the layer range: 15 is the last value below the refused 16, and 0 the first
     above the refused -1. */
  t.LayerGroup = 15;
  t.Layer = 0;
  t.Text = (jww_bytes){Long256, 255};
  /* 254 bytes are 127 whole two-byte characters; 255 would cut the last one in half. */
  t.FontName = (jww_bytes){DoubleByte300, 254};
  CHECK(jww_set_text(d, 0, &t) == JWW_OK, "255 bytes of text, 254 of font name");
  CHECK(jww_get_text(d, 0, &back) == JWW_OK && back.Text.size == 255 &&
            back.FontName.size == 254 && back.LayerGroup == 15,
        "kept whole");
  t.Text = (jww_bytes){NULL, 0};
  CHECK(jww_set_text(d, 0, &t) == JWW_OK, "an empty text at a null pointer");
  jww_get_circle(d, 0, &c);
  /* Huge and negative but still finite; the reals refused elsewhere are infinities and NaN. */
  c.R = -1e308;
  CHECK(jww_set_circle(d, 0, &c) == JWW_OK, "a negative radius, which the writer leaves out");
  jww_destroy(d);
}

/* The header, the names and the numbered points refuse likewise, and keep what the reader keeps
 * whole: the first font name and the file parameter of any length. */
static void HeaderRefusals(void) {
  jww_drawing* d = NULL;
  jww_header h, original;
  jww_hp hp;
  jww_error e;
  int32_t beforeSize = 0;
  char* before;
  size_t i;
  /* Name is what the message must begin with, and Case picks the assignment in the switch below. */
  typedef struct HeaderRow {
    const char* Name;
    int Case;
  } HeaderRow;
  static const HeaderRow rows[] = {
      {"FileParam", 0},      {"FileParam", 1},        {"InitFontName", 2},
      {"InitFontName", 3},   {"InitLayerGroup", 4},   {"InitLayerGroup", 5},
      {"InitLayer", 6},      {"PaperWidth", 7},       {"LayerGroupScales", 8},
      {"TextPresets.", 9},   {"InitTextHeight", 10},  {"HkValue", 11},
      {"HnValues", 12},      {"InitFontName", 13},
  };
  jww_create(&d);
  jww_read_buffer(d, Input, sizeof Input - 1);
  before = Snapshot(d, &beforeSize);
  jww_get_header(d, &original);
  for (i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    /* Undoes the previous row's change, so each header has one bad field. */
    h = original;
    switch (rows[i].Case) {
    case 0: h.FileParam = BadTexts[0]; break;
    case 1: h.FileParam = BadTexts[2]; break;
    case 2: h.InitFontName = BadTexts[1]; break;
    case 3: h.InitFontName = BadTexts[3]; break;
    case 4: h.InitLayerGroup = 1000; break;
    case 5: h.InitLayerGroup = 99; break;
    case 6: h.InitLayer = -1; break;
    case 7: h.PaperWidth = NAN; break;
    case 8: h.LayerGroupScales[3] = INFINITY; break;
    case 9: h.TextPresets[4].Height = -INFINITY; break;
    case 10: h.InitTextHeight = NAN; break;
    case 11: h.HkValue = INFINITY; break;
    case 12: h.HnValues[1] = NAN; break;
    case 13: h.InitFontName = BadTexts[4]; break;
    }
    CHECK(jww_set_header(d, &h) == JWW_BAD_ARGUMENT, "header %s case %d taken", rows[i].Name,
          rows[i].Case);
    jww_last_error(d, &e);
    CHECK(strstr(e.message, rows[i].Name) == e.message, "header case %d: message \"%s\"",
          rows[i].Case, e.message);
    /* Compared after each row, so a header stored in part would show at the case that caused it. */
    CHECK(SameBytes(d, before, beforeSize), "header case %d: the drawing changed", rows[i].Case);
  }
  /* The same 256 and 300 bytes are refused in an entity's text. This is the first change to the
     drawing here, so the snapshot is not compared after it. */
  h = original;
  h.InitFontName = (jww_bytes){DoubleByte300, 300};
  h.FileParam = (jww_bytes){Long256, 256};
  CHECK(jww_set_header(d, &h) == JWW_OK, "a first font name and a file parameter of 300 bytes");
  CHECK(jww_get_header(d, &h) == JWW_OK && h.InitFontName.size == 300 && h.FileParam.size == 256,
        "kept whole");

  /* Only the first five entries: the last two are bad for their length alone, and a name of 300
     bytes is taken below. */
  for (i = 0; i < 5; ++i) {
    CHECK(jww_set_name(d, JWW_NAMES_LAYER, 17, BadTexts[i]) == JWW_BAD_ARGUMENT,
          "layer name %s taken", BadTextNames[i]);
    jww_last_error(d, &e);
    CHECK(strncmp(e.message, "LayerNames", 10) == 0, "message \"%s\"", e.message);
    CHECK(jww_set_name(d, JWW_NAMES_LAYER_GROUP, 1, BadTexts[i]) == JWW_BAD_ARGUMENT,
          "layer group name %s taken", BadTextNames[i]);
  }
  CHECK(jww_set_name(d, JWW_NAMES_LAYER, 17, BadTexts[6]) == JWW_OK, "a name of 300 bytes");
  /* Reads a valid point first, so that X is the only thing wrong with it. */
  jww_get_hp(d, 3, &hp);
  hp.X = NAN;
  CHECK(jww_set_hp(d, 3, &hp) == JWW_BAD_ARGUMENT, "a numbered point at NaN");
  free(before);
  jww_destroy(d);
}

/* Every record, the header and the names handed back as they were given out: the drawing then
 * writes the bytes it wrote before. A first font name of 300 bytes once lost a font line so. */
static void GetAndSetBack(void) {
  /* A long first font name, then an empty one, with a text after each, so the output depends on
     both font lines. */
  static const char longFont[] =
      "cn$LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"
      "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"
      "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"
      "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL\r\nch 1 1 1 0 \"a\r\ncn$\r\nch 2 2 1 0 \"b\r\n";
  const char* inputs[2];
  size_t sizes[2], n;
  inputs[0] = Input, sizes[0] = sizeof Input - 1;
  inputs[1] = longFont, sizes[1] = sizeof longFont - 1;
  for (n = 0; n < 2; ++n) {
    jww_drawing* d = NULL;
    unsigned char record[sizeof(jww_dim)];
    jww_header h;
    jww_bytes name;
    int32_t kind, count = 0, i, beforeSize = 0;
    char* before;
    jww_create(&d);
    CHECK(jww_read_buffer(d, inputs[n], sizes[n]) == JWW_OK, "input %d", (int)n);
    before = Snapshot(d, &beforeSize);
    /* Walks the kind numbers without a gap, block included, which is why SizeOf has a row for it.
       A kind with no entities is passed over by its count of 0. */
    for (kind = JWW_KIND_LINE; kind <= JWW_KIND_SG; ++kind) {
      jww_count(d, kind, &count);
      for (i = 0; i < count; ++i) {
        /* The record goes back untouched, so the setter is given the very text pointers and sizes
           that the getter handed out. */
        jww_get(d, kind, i, record, SizeOf(kind));
        CHECK(jww_set(d, kind, i, record, SizeOf(kind)) == JWW_OK, "input %d: kind %d back",
              (int)n, (int)kind);
      }
    }
    jww_get_header(d, &h);
    CHECK(jww_set_header(d, &h) == JWW_OK, "input %d: the header back", (int)n);
    /* Covers 16 layer groups of 16 layers, unnamed ones too, so whatever the getter gives for
       those must also be accepted. */
    for (i = 0; i < 256; ++i) {
      jww_get_name(d, JWW_NAMES_LAYER, i, &name);
      CHECK(jww_set_name(d, JWW_NAMES_LAYER, i, name) == JWW_OK, "layer name %d", (int)i);
    }
    /* Every setter has returned JWW_OK by now or been reported; this catches one that took the
       value but stored it differently. */
    CHECK(SameBytes(d, before, beforeSize), "input %d: the bytes after get and set", (int)n);
    free(before);
    jww_destroy(d);
  }
}

/* Each test creates and destroys its own drawing, so only MakeBadTexts has a fixed place, ahead of
   the rest. Failures add up over all the tests, and one is enough for exit code 1. */
int main(void) {
  MakeBadTexts();
  RecordRefusals();
  TypedRefusals();
  Accepted();
  HeaderRefusals();
  GetAndSetBack();
  printf("%d passed, %d failed\n", Checks - Failures, Failures);
  return Failures == 0 ? 0 : 1;
}
