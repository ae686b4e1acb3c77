/* The exchange library for C and every language that calls C: a drawing behind a handle, read
 * from a file or from memory, its records by kind, written to a file or to memory.
 *
 * Every call returns a jww_status; JWW_OK is 0. After a failure jww_last_error tells the kind,
 * where reading stopped, the system's error number and a message. Texts cross as the file's
 * bytes (Shift_JIS) with their length; jww_sjis_to_utf8 and jww_utf8_to_sjis convert them.
 * Paths are UTF-8; on Windows the _w calls take the system's own UTF-16 paths. A value that a
 * write could not give back as itself is refused with JWW_BAD_ARGUMENT and a message naming the
 * field, the drawing unchanged. Different drawings may be used on different threads at once. */
#ifndef JWWGAIBU_C_H
#define JWWGAIBU_C_H

#include "JwwGaibuVersion.h"

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#if defined(_WIN32)
#if defined(JWWGAIBU_C_BUILDING)
#define JWW_API __declspec(dllexport)
#else
#define JWW_API __declspec(dllimport)
#endif
#define JWW_CALL __cdecl
#else
#define JWW_API __attribute__((visibility("default")))
#define JWW_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call did: JWW_OK, or why it failed. */
typedef enum jww_status {
  JWW_OK = 0,
  JWW_MISSING = 1,          /* nothing at the path: nothing was read */
  JWW_NOT_REGULAR = 2,      /* a FIFO, a device or a socket: never read or replaced */
  JWW_READ_ERROR = 3,       /* the system refused a read: what came before stays */
  JWW_NUMBER_TOO_LARGE = 4, /* a real number beyond a double: reading stopped at its line */
  JWW_OUT_OF_MEMORY = 5,    /* no memory: what came before stays */
  JWW_WRITE_FAILED = 6,     /* the file could not be written; no file is left at the path */
  JWW_BAD_ARGUMENT = 7,     /* a null handle or pointer, a kind, index or size that is not, a
                               value refused: a text with CR, LF or NUL or longer than the reader
                               keeps, a layer group or layer outside 0..15, an infinite or NaN
                               number, bytes at a null pointer or of a negative size */
  JWW_FOLDER = 8            /* a folder at the path: nothing was read (1.0 said JWW_MISSING) */
} jww_status;

/* Entity kinds, as the order list stores them. */
enum {
  JWW_KIND_NONE = 0, /* an entity taken out: not written */
  JWW_KIND_LINE = 1,
  JWW_KIND_CIRCLE = 2,
  JWW_KIND_ARC = 3,
  JWW_KIND_TEXT = 4,
  JWW_KIND_POINT = 5,
  JWW_KIND_MARKER = 6,
  JWW_KIND_DIM = 7,
  JWW_KIND_BLOCK = 8, /* read, never written back */
  JWW_KIND_SOLID2 = 9,
  JWW_KIND_SOLID3 = 10,
  JWW_KIND_SOLID4 = 11,
  JWW_KIND_SC = 12,
  JWW_KIND_SE = 13,
  JWW_KIND_SO = 14,
  JWW_KIND_SG = 15
};

/* A drawing; made by jww_create, ended by jww_destroy. */
typedef struct jww_drawing jww_drawing;

/* Bytes of the file (Shift_JIS) and their number. Bytes handed out by the library stay valid
 * until the drawing is next changed, read or destroyed; bytes handed in are copied. */
typedef struct jww_bytes {
  const char* data;
  int32_t size;
} jww_bytes;

/* How the last failed call failed. */
typedef struct jww_error {
  int32_t kind;         /* a jww_status */
  int64_t line;         /* 1-based line at which reading stopped; 0 when none applies */
  int64_t byte_offset;  /* offset of the start of that line */
  int32_t system_error; /* errno or GetLastError of the failed system call, or 0 */
  const char* message;  /* UTF-8, valid until the next call on the same drawing */
} jww_error;

/* The lines of a read that no command took: empty lines and the "hd" and "hq" heads are not
 * counted. The reader goes on past them; a read holding such lines still returns JWW_OK. */
typedef struct jww_unread {
  int64_t count;       /* how many */
  int64_t line;        /* 1-based number of the first of them; 0 when there is none */
  int64_t byte_offset; /* offset of the start of that line */
} jww_unread;

/* The overrides of the writer: a field left at JWW_KEEP keeps each entity's own value. */
#define JWW_KEEP (-1)
typedef struct jww_overrides {
  int32_t LayerGroup; /* 0..15, else kept */
  int32_t Layer;      /* 0..15, else kept */
  int32_t LineColor;  /* also the point colour of points and markers; 10 on solids: RgbColor */
  int32_t LineType;
  int32_t LineWidth;
  int32_t TextColor;
  int32_t TextCc;
  int32_t RgbColor; /* used only with a LineColor of 10 */
} jww_overrides;

/* The seven attribute fields every record begins with. */
#define JWW_ATTR_FIELDS                                                                            \
  int32_t HhpNo;                                                                                   \
  int32_t LayerGroup;                                                                              \
  int32_t Layer;                                                                                   \
  int32_t Color;                                                                                   \
  int32_t LineType;                                                                                \
  int32_t LineWidth;                                                                               \
  int32_t ZFlags

typedef struct jww_attr {
  JWW_ATTR_FIELDS;
} jww_attr;

typedef struct jww_line {
  JWW_ATTR_FIELDS;
  int32_t PlGroup; /* polyline number from 1, 0 outside a polyline */
  double X1, Y1, X2, Y2;
} jww_line;

typedef struct jww_circle {
  JWW_ATTR_FIELDS;
  double Cx, Cy, R;
} jww_circle;

typedef struct jww_arc {
  JWW_ATTR_FIELDS;
  double Cx, Cy, R, StartAngle, EndAngle, Flatness, Tilt;
} jww_arc;

typedef struct jww_text {
  JWW_ATTR_FIELDS;
  int32_t TextType; /* 0 "ch" .. 9 "c2" */
  int32_t TextCc;
  int32_t TextKind; /* 0: TextWidth, TextHeight, TextSpacing and Color are written; 1..10: the
                       preset's size is, whatever these fields hold */
  double TextWidth, TextHeight, TextSpacing;
  double X, Y, Dx, Dy;
  jww_bytes FontName; /* at most 255 bytes are kept */
  jww_bytes Text;     /* at most 255 bytes are kept */
} jww_text;

typedef struct jww_point {
  JWW_ATTR_FIELDS;
  double X, Y;
} jww_point;

typedef struct jww_marker {
  JWW_ATTR_FIELDS;
  double X, Y, Scale, Angle;
  int32_t MarkKind;
} jww_marker;

/* A dimension: its layer is its own LayerGroup and Layer; the line's and the text's other
 * attributes are written from DimLine and DimText. */
typedef struct jww_dim {
  JWW_ATTR_FIELDS;
  jww_line DimLine;
  jww_text DimText;
} jww_dim;

typedef struct jww_block {
  JWW_ATTR_FIELDS;
  double X, Y;
  jww_bytes BlockName;
} jww_block;

typedef struct jww_solid2 {
  JWW_ATTR_FIELDS;
  int32_t RgbColor;
  double X1, Y1, X2, Y2;
} jww_solid2;

typedef struct jww_solid3 {
  JWW_ATTR_FIELDS;
  int32_t RgbColor;
  double X1, Y1, X2, Y2, X3, Y3;
} jww_solid3;

typedef struct jww_solid4 {
  JWW_ATTR_FIELDS;
  int32_t RgbColor;
  double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
} jww_solid4;

/* The kinds "sc" and "se". */
typedef struct jww_sc {
  JWW_ATTR_FIELDS;
  int32_t RgbColor;
  double V1, V2, V3, V4, V5, V6, V7;
  int32_t Code;
} jww_sc;

/* The kinds "so" and "sg". */
typedef struct jww_so {
  JWW_ATTR_FIELDS;
  int32_t RgbColor;
  double V1, V2, V3, V4, V5, V6, V7, V8;
} jww_so;

/* The size and colour of a text kind 1..10. */
typedef struct jww_text_preset {
  double Width, Height, Spacing;
  int32_t Color;
} jww_text_preset;

/* A numbered point ("hp"), index 1..99. */
typedef struct jww_hp {
  int32_t Used;
  double X, Y;
  int32_t HpKind;
} jww_hp;

/* The header values and the first attributes of the file, which the writer falls back on. */
typedef struct jww_header {
  double HkValue;
  jww_bytes FileParam;
  double LayerGroupScales[16];
  double PaperWidth, PaperHeight;
  jww_text_preset TextPresets[11]; /* index 1..10 */
  int32_t BzFlag;
  double HnValues[4];
  int32_t InitLayerGroup, InitLayer, InitLineColor, InitLineType, InitLineWidth, InitTextKind,
      InitTextColor;
  double InitTextWidth, InitTextHeight, InitTextSpacing;
  jww_bytes InitFontName;
  int32_t HpCount;
  int32_t LayerGroupValues[16];
  int32_t LayerValues[256]; /* index group * 16 + layer */
} jww_header;

/* The name tables of jww_get_name and jww_set_name. */
enum {
  JWW_NAMES_LAYER_GROUP = 0, /* 16 names */
  JWW_NAMES_LAYER = 1        /* 256 names, index group * 16 + layer */
};

/* The library's version, JWWGAIBU_VERSION_MAJOR and so on as the library was built. */
JWW_API int32_t JWW_CALL jww_version(int32_t* major, int32_t* minor, int32_t* patch);

/* What a status means, in a few words of English; never null, static. */
JWW_API const char* JWW_CALL jww_status_text(int32_t status);

/* A new, empty drawing into *out. */
JWW_API int32_t JWW_CALL jww_create(jww_drawing** out);
/* Ends a drawing and frees what it holds; null is allowed. */
JWW_API int32_t JWW_CALL jww_destroy(jww_drawing* drawing);

/* The last failure of a call on drawing; with a null drawing, of the calling thread's last call
 * that had no drawing. A call that succeeds clears it (kind JWW_OK, message ""). */
JWW_API int32_t JWW_CALL jww_last_error(const jww_drawing* drawing, jww_error* out);

/* Replaces the drawing with the file at path (UTF-8); what came before a failure stays. */
JWW_API int32_t JWW_CALL jww_read_file(jww_drawing* drawing, const char* path);
/* jww_read_file with a path in the system's wide characters: UTF-16 on Windows (a wmain's argv,
 * GetModuleFileNameW), UTF-32 elsewhere. */
JWW_API int32_t JWW_CALL jww_read_file_w(jww_drawing* drawing, const wchar_t* path);
/* Replaces the drawing with size bytes of memory, read as a file holding them would be. */
JWW_API int32_t JWW_CALL jww_read_buffer(jww_drawing* drawing, const void* bytes, size_t size);
/* The lines the drawing's last read left unread, however it ended (since 1.2); all 0 for a
 * drawing never read. */
JWW_API int32_t JWW_CALL jww_unread_lines(const jww_drawing* drawing, jww_unread* out);

/* Fills overrides with JWW_KEEP, RgbColor 0: the whole drawing as it is. */
JWW_API int32_t JWW_CALL jww_overrides_keep(jww_overrides* overrides);
/* Writes "hd" and the whole drawing into the file at path, whole or not at all; null overrides
 * keep everything. */
JWW_API int32_t JWW_CALL jww_write_file(jww_drawing* drawing, const char* path,
                                        const jww_overrides* overrides);
/* jww_write_file with a path in the system's wide characters, as jww_read_file_w takes it. */
JWW_API int32_t JWW_CALL jww_write_file_w(jww_drawing* drawing, const wchar_t* path,
                                          const jww_overrides* overrides);
/* The bytes jww_write_file would write, held by the drawing until its next call. */
JWW_API int32_t JWW_CALL jww_write_buffer(jww_drawing* drawing, const jww_overrides* overrides,
                                          jww_bytes* out);

/* The number of records of a kind 1..15 (entities taken out included). */
JWW_API int32_t JWW_CALL jww_count(const jww_drawing* drawing, int32_t kind, int32_t* count);
/* Record index of a kind into the struct of that kind; size is sizeof that struct. */
JWW_API int32_t JWW_CALL jww_get(const jww_drawing* drawing, int32_t kind, int32_t index,
                                 void* record, size_t size);
/* Replaces record index of a kind; a value refused leaves the record as it was. */
JWW_API int32_t JWW_CALL jww_set(jww_drawing* drawing, int32_t kind, int32_t index,
                                 const void* record, size_t size);
/* Appends a record of a kind as the last entity; its index into *index unless null. */
JWW_API int32_t JWW_CALL jww_append(jww_drawing* drawing, int32_t kind, const void* record,
                                    size_t size, int32_t* index);
/* The same per kind, with the kind's own struct: a kind of the same size cannot be taken for it.
 * jww_get_KIND copies record index out, jww_set_KIND replaces it, jww_append_KIND appends. */
JWW_API int32_t JWW_CALL jww_get_line(const jww_drawing* drawing, int32_t index, jww_line* out);
JWW_API int32_t JWW_CALL jww_set_line(jww_drawing* drawing, int32_t index, const jww_line* record);
JWW_API int32_t JWW_CALL jww_append_line(jww_drawing* drawing, const jww_line* record,
                                         int32_t* index);
JWW_API int32_t JWW_CALL jww_get_circle(const jww_drawing* drawing, int32_t index, jww_circle* out);
JWW_API int32_t JWW_CALL jww_set_circle(jww_drawing* drawing, int32_t index,
                                        const jww_circle* record);
JWW_API int32_t JWW_CALL jww_append_circle(jww_drawing* drawing, const jww_circle* record,
                                           int32_t* index);
JWW_API int32_t JWW_CALL jww_get_arc(const jww_drawing* drawing, int32_t index, jww_arc* out);
JWW_API int32_t JWW_CALL jww_set_arc(jww_drawing* drawing, int32_t index, const jww_arc* record);
JWW_API int32_t JWW_CALL jww_append_arc(jww_drawing* drawing, const jww_arc* record,
                                        int32_t* index);
JWW_API int32_t JWW_CALL jww_get_text(const jww_drawing* drawing, int32_t index, jww_text* out);
JWW_API int32_t JWW_CALL jww_set_text(jww_drawing* drawing, int32_t index, const jww_text* record);
JWW_API int32_t JWW_CALL jww_append_text(jww_drawing* drawing, const jww_text* record,
                                         int32_t* index);
JWW_API int32_t JWW_CALL jww_get_point(const jww_drawing* drawing, int32_t index, jww_point* out);
JWW_API int32_t JWW_CALL jww_set_point(jww_drawing* drawing, int32_t index,
                                       const jww_point* record);
JWW_API int32_t JWW_CALL jww_append_point(jww_drawing* drawing, const jww_point* record,
                                          int32_t* index);
JWW_API int32_t JWW_CALL jww_get_marker(const jww_drawing* drawing, int32_t index, jww_marker* out);
JWW_API int32_t JWW_CALL jww_set_marker(jww_drawing* drawing, int32_t index,
                                        const jww_marker* record);
JWW_API int32_t JWW_CALL jww_append_marker(jww_drawing* drawing, const jww_marker* record,
                                           int32_t* index);
JWW_API int32_t JWW_CALL jww_get_dim(const jww_drawing* drawing, int32_t index, jww_dim* out);
JWW_API int32_t JWW_CALL jww_set_dim(jww_drawing* drawing, int32_t index, const jww_dim* record);
JWW_API int32_t JWW_CALL jww_append_dim(jww_drawing* drawing, const jww_dim* record,
                                        int32_t* index);
JWW_API int32_t JWW_CALL jww_get_block(const jww_drawing* drawing, int32_t index, jww_block* out);
JWW_API int32_t JWW_CALL jww_set_block(jww_drawing* drawing, int32_t index,
                                       const jww_block* record);
JWW_API int32_t JWW_CALL jww_append_block(jww_drawing* drawing, const jww_block* record,
                                          int32_t* index);
JWW_API int32_t JWW_CALL jww_get_solid2(const jww_drawing* drawing, int32_t index, jww_solid2* out);
JWW_API int32_t JWW_CALL jww_set_solid2(jww_drawing* drawing, int32_t index,
                                        const jww_solid2* record);
JWW_API int32_t JWW_CALL jww_append_solid2(jww_drawing* drawing, const jww_solid2* record,
                                           int32_t* index);
JWW_API int32_t JWW_CALL jww_get_solid3(const jww_drawing* drawing, int32_t index, jww_solid3* out);
JWW_API int32_t JWW_CALL jww_set_solid3(jww_drawing* drawing, int32_t index,
                                        const jww_solid3* record);
JWW_API int32_t JWW_CALL jww_append_solid3(jww_drawing* drawing, const jww_solid3* record,
                                           int32_t* index);
JWW_API int32_t JWW_CALL jww_get_solid4(const jww_drawing* drawing, int32_t index, jww_solid4* out);
JWW_API int32_t JWW_CALL jww_set_solid4(jww_drawing* drawing, int32_t index,
                                        const jww_solid4* record);
JWW_API int32_t JWW_CALL jww_append_solid4(jww_drawing* drawing, const jww_solid4* record,
                                           int32_t* index);
JWW_API int32_t JWW_CALL jww_get_sc(const jww_drawing* drawing, int32_t index, jww_sc* out);
JWW_API int32_t JWW_CALL jww_set_sc(jww_drawing* drawing, int32_t index, const jww_sc* record);
JWW_API int32_t JWW_CALL jww_append_sc(jww_drawing* drawing, const jww_sc* record, int32_t* index);
JWW_API int32_t JWW_CALL jww_get_se(const jww_drawing* drawing, int32_t index, jww_sc* out);
JWW_API int32_t JWW_CALL jww_set_se(jww_drawing* drawing, int32_t index, const jww_sc* record);
JWW_API int32_t JWW_CALL jww_append_se(jww_drawing* drawing, const jww_sc* record, int32_t* index);
JWW_API int32_t JWW_CALL jww_get_so(const jww_drawing* drawing, int32_t index, jww_so* out);
JWW_API int32_t JWW_CALL jww_set_so(jww_drawing* drawing, int32_t index, const jww_so* record);
JWW_API int32_t JWW_CALL jww_append_so(jww_drawing* drawing, const jww_so* record, int32_t* index);
JWW_API int32_t JWW_CALL jww_get_sg(const jww_drawing* drawing, int32_t index, jww_so* out);
JWW_API int32_t JWW_CALL jww_set_sg(jww_drawing* drawing, int32_t index, const jww_so* record);
JWW_API int32_t JWW_CALL jww_append_sg(jww_drawing* drawing, const jww_so* record, int32_t* index);
/* Takes record index of a kind out of the order, so that it is not written; indexes stay. */
JWW_API int32_t JWW_CALL jww_remove(jww_drawing* drawing, int32_t kind, int32_t index);

/* The number of entries of the order list, one per entity in file order. */
JWW_API int32_t JWW_CALL jww_order_count(const jww_drawing* drawing, int32_t* count);
/* Entry position of the order list: the entity's kind (0 when taken out) and record index. */
JWW_API int32_t JWW_CALL jww_order_get(const jww_drawing* drawing, int32_t position, int32_t* kind,
                                       int32_t* index);

/* The header values. */
JWW_API int32_t JWW_CALL jww_get_header(const jww_drawing* drawing, jww_header* out);
JWW_API int32_t JWW_CALL jww_set_header(jww_drawing* drawing, const jww_header* header);
/* A layer group's or layer's name, table JWW_NAMES_LAYER_GROUP or JWW_NAMES_LAYER. */
JWW_API int32_t JWW_CALL jww_get_name(const jww_drawing* drawing, int32_t table, int32_t index,
                                      jww_bytes* out);
JWW_API int32_t JWW_CALL jww_set_name(jww_drawing* drawing, int32_t table, int32_t index,
                                      jww_bytes name);
/* Numbered point index 0..99. */
JWW_API int32_t JWW_CALL jww_get_hp(const jww_drawing* drawing, int32_t index, jww_hp* out);
JWW_API int32_t JWW_CALL jww_set_hp(jww_drawing* drawing, int32_t index, const jww_hp* hp);

/* The number of threads reads and writes use (at most 16, more is taken as 16); 0 goes back to the
 * default. */
JWW_API int32_t JWW_CALL jww_set_thread_count(int32_t count);

/* The path (UTF-8) of "JWC_TEMP.TXT" beside the running program, into out of capacity bytes
 * with a closing NUL; *size gets its length, also when the capacity is too small. */
JWW_API int32_t JWW_CALL jww_exchange_file_beside_program(char* out, size_t capacity, size_t* size);

/* Shift_JIS bytes to UTF-8 and back, into out of capacity bytes with a closing NUL; *size gets
 * the length, also when the capacity is too small (then JWW_BAD_ARGUMENT). Bytes that do not
 * convert give JWW_BAD_ARGUMENT. */
JWW_API int32_t JWW_CALL jww_sjis_to_utf8(const char* sjis, size_t sjis_size, char* out,
                                          size_t capacity, size_t* size);
JWW_API int32_t JWW_CALL jww_utf8_to_sjis(const char* utf8, size_t utf8_size, char* out,
                                          size_t capacity, size_t* size);

/* Records first .. first + count - 1 of a kind into records, an array of count structs of that
 * kind; size is sizeof one struct. Each record as jww_get gives it. */
JWW_API int32_t JWW_CALL jww_get_range(const jww_drawing* drawing, int32_t kind, int32_t first,
                                       int32_t count, void* records, size_t size);
/* Replaces records first .. first + count - 1 of a kind from an array of count structs, each as
 * jww_set takes it; when one is refused, none is replaced. */
JWW_API int32_t JWW_CALL jww_set_range(jww_drawing* drawing, int32_t kind, int32_t first,
                                       int32_t count, const void* records, size_t size);
/* Entries first .. first + count - 1 of the order list into kinds and indexes, as jww_order_get
 * gives them. */
JWW_API int32_t JWW_CALL jww_order_range(const jww_drawing* drawing, int32_t first, int32_t count,
                                         int32_t* kinds, int32_t* indexes);

#ifdef __cplusplus
}
#endif

#endif
