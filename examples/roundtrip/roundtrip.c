/* roundtrip IN OUT: reads IN, builds a second drawing from the first one's records, kind by
 * kind in file order, with its header values, names and numbered points, and writes that one
 * to OUT. What it writes is what the library writes for IN itself. */
#include <jwwgaibu/jwwgaibu_c.h>

#include <stdio.h>

/* Room for the record of any kind. */
typedef union AnyRecord {
  jww_line Line;
  jww_circle Circle;
  jww_arc Arc;
  jww_text Text;
  jww_point Point;
  jww_marker Marker;
  jww_dim Dim;
  jww_block Block;
  jww_solid2 Solid2;
  jww_solid3 Solid3;
  jww_solid4 Solid4;
  jww_sc Sc;
  jww_so So;
} AnyRecord;

/* The size of the record struct of a kind. */
static size_t RecordSize(int32_t kind) {
  switch (kind) {
  case JWW_KIND_LINE:
    return sizeof(jww_line);
  case JWW_KIND_CIRCLE:
    return sizeof(jww_circle);
  case JWW_KIND_ARC:
    return sizeof(jww_arc);
  case JWW_KIND_TEXT:
    return sizeof(jww_text);
  case JWW_KIND_POINT:
    return sizeof(jww_point);
  case JWW_KIND_MARKER:
    return sizeof(jww_marker);
  case JWW_KIND_DIM:
    return sizeof(jww_dim);
  case JWW_KIND_BLOCK:
    return sizeof(jww_block);
  case JWW_KIND_SOLID2:
    return sizeof(jww_solid2);
  case JWW_KIND_SOLID3:
    return sizeof(jww_solid3);
  case JWW_KIND_SOLID4:
    return sizeof(jww_solid4);
  case JWW_KIND_SC:
  case JWW_KIND_SE:
    return sizeof(jww_sc);
  default:
    return sizeof(jww_so);
  }
}

static int Report(const jww_drawing* d, const char* what) {
  jww_error e;
  jww_last_error(d, &e);
  fprintf(stderr, "roundtrip: %s: %s\n", what, e.message);
  return 1;
}

/* Everything of from that the writer reads, into the empty drawing to. */
static int Copy(const jww_drawing* from, jww_drawing* to) {
  jww_header header;
  jww_hp hp;
  jww_bytes name;
  AnyRecord record;
  int32_t count = 0, position, kind, index, table, i;
  if (jww_get_header(from, &header) != JWW_OK || jww_set_header(to, &header) != JWW_OK)
    return Report(to, "header");
  for (table = JWW_NAMES_LAYER_GROUP; table <= JWW_NAMES_LAYER; ++table)
    for (i = 0; jww_get_name(from, table, i, &name) == JWW_OK; ++i)
      if (jww_set_name(to, table, i, name) != JWW_OK)
        return Report(to, "name");
  for (i = 0; jww_get_hp(from, i, &hp) == JWW_OK; ++i)
    if (jww_set_hp(to, i, &hp) != JWW_OK)
      return Report(to, "numbered point");
  jww_order_count(from, &count);
  for (position = 0; position < count; ++position) {
    jww_order_get(from, position, &kind, &index);
    if (kind == JWW_KIND_NONE)
      continue;
    if (jww_get(from, kind, index, &record, RecordSize(kind)) != JWW_OK)
      return Report(from, "get");
    if (jww_append(to, kind, &record, RecordSize(kind), NULL) != JWW_OK)
      return Report(to, "append");
  }
  return 0;
}

int main(int argc, char** argv) {
  jww_drawing* in = NULL;
  jww_drawing* out = NULL;
  int status = 0;
  if (argc != 3) {
    fputs("usage: roundtrip IN OUT\n", stderr);
    return 2;
  }
  if (jww_create(&in) != JWW_OK || jww_create(&out) != JWW_OK) {
    fputs("roundtrip: out of memory\n", stderr);
    return 1;
  }
  /* a read that stopped keeps what came before it, and that is written, as the tool does */
  if (jww_read_file(in, argv[1]) != JWW_OK)
    Report(in, argv[1]);
  status = Copy(in, out);
  if (status == 0 && jww_write_file(out, argv[2], NULL) != JWW_OK)
    status = Report(out, argv[2]);
  jww_destroy(out);
  jww_destroy(in);
  return status;
}
