/* The C API from C: every kind of failure as a row, with the line where reading stopped. */
#define _POSIX_C_SOURCE 200809L

#include <jwwgaibu/jwwgaibu_c.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wchar.h>

#include "Check.h"

/* Runs the C interface through reads, edits, writes, text conversion and wide paths, checking
   returned statuses, error fields and output bytes. The main function makes a scratch folder and
   keeps its name here before any test builds a path, then removes the folder at the end. Most
   tests use a drawing handle of their own. The two that drop privileges or cap memory do so in a
   forked child, which answers through its exit status because counters changed in a child never
   reach the parent. */
static char Dir[256];

/* The room behind out must be at least 512 bytes, the size every caller declares. */
static void PathIn(char* out, const char* name) {
  snprintf(out, 512, "%s/%s", Dir, name);
}

/* The text ends at its first NUL, so this cannot write zero bytes. A file that cannot be opened
   ends the whole run with status 2, since the row that needs it would mean nothing. */
static void WriteFile(const char* path, const char* bytes) {
  FILE* f = fopen(path, "wb");
  if (f == NULL) {
    perror(path);
    exit(2);
  }
  fputs(bytes, f);
  fclose(f);
}

/* A row: how to make the path, what the read (or write) must answer. */
typedef struct Row {
  const char* Name;
  const char* Path;  /* in the test folder; "/..." stands as it is */
  const char* Bytes; /* written to the path first, unless null */
  /* Flags: at most one is set in a row. FromMemory passes Bytes straight to the buffer read and
     leaves Path unused. */
  int MakeFolder, MakeFifo, FromMemory;
  int32_t Status;
  /* Lines count from 1 and blank ones are included; the offset is that of the line's first byte,
     counted from 0. */
  int64_t Line, ByteOffset;
  int32_t SystemError; /* -1: any; Line and ByteOffset likewise */
} Row;

static const Row Rows[] = {
    {"a complete file", "good", "ci 0 0 1\r\n", 0, 0, 0, JWW_OK, 0, 0, 0},
    {"a missing file", "none", NULL, 0, 0, 0, JWW_MISSING, 0, 0, ENOENT},
    {"a folder", "folder", NULL, 1, 0, 0, JWW_FOLDER, 0, 0, EISDIR},
    {"a FIFO", "fifo", NULL, 0, 1, 0, JWW_NOT_REGULAR, 0, 0, 0},
    {"a number too large in a file", "big", "pt 1 2\r\npt 1e400 2\r\npt 3 4\r\n", 0, 0, 0,
     JWW_NUMBER_TOO_LARGE, 2, 8, 0},
    {"a number too large in memory", NULL, "pt 1 2\r\n\r\nci 0 0 1e999\r\n", 0, 0, 1,
     JWW_NUMBER_TOO_LARGE, 3, 10, 0},
    {"a read the system refuses", "/proc/self/mem", NULL, 0, 0, 0, JWW_READ_ERROR, -1, -1, EIO},
};

static void ReadRows(void) {
  size_t i;
  for (i = 0; i < sizeof Rows / sizeof Rows[0]; ++i) {
    const Row* r = &Rows[i];
    char path[512] = "";
    jww_drawing* d = NULL;
    jww_error e;
    int32_t status;
    /* An absolute path is used as it stands, which lets a row name a system file outside the
       scratch folder. */
    if (r->Path != NULL && r->Path[0] == '/')
      snprintf(path, sizeof path, "%s", r->Path);
    else if (r->Path != NULL)
      PathIn(path, r->Path);
    if (r->Bytes != NULL && !r->FromMemory)
      WriteFile(path, r->Bytes);
    if (r->MakeFolder)
      mkdir(path, 0755);
    if (r->MakeFifo)
      mkfifo(path, 0644);
    CHECK(jww_create(&d) == JWW_OK, "%s", r->Name);
    status =
        r->FromMemory ? jww_read_buffer(d, r->Bytes, strlen(r->Bytes)) : jww_read_file(d, path);
    /* Asking for the error succeeds even when the read failed; the failure itself is in e. */
    CHECK(jww_last_error(d, &e) == JWW_OK, "%s", r->Name);
    CHECK(status == r->Status, "%s: status %d, want %d (%s)", r->Name, (int)status, (int)r->Status,
          e.message);
    /* The position and system error are compared only for rows that fail. A negative expected
       value turns its comparison off. */
    if (status != JWW_OK) {
      CHECK(e.kind == r->Status, "%s: kind %d", r->Name, (int)e.kind);
      CHECK(r->Line < 0 || e.line == r->Line, "%s: line %lld, want %lld", r->Name,
            (long long)e.line, (long long)r->Line);
      CHECK(r->ByteOffset < 0 || e.byte_offset == r->ByteOffset, "%s: byte %lld, want %lld",
            r->Name, (long long)e.byte_offset, (long long)r->ByteOffset);
      CHECK(r->SystemError < 0 || e.system_error == r->SystemError, "%s: errno %d, want %d",
            r->Name, (int)e.system_error, (int)r->SystemError);
      CHECK(e.message != NULL && e.message[0] != '\0', "%s: no message", r->Name);
    }
    jww_destroy(d);
  }
}

/* A write into a folder the user may not write to, as an unprivileged user in a child. */
static void WriteIntoReadOnlyFolder(void) {
  char folder[512], path[600];
  pid_t child;
  int status = 0;
  PathIn(folder, "locked");
  mkdir(folder, 0755);
  /* mkdtemp makes the folder with mode 0700. Without this the unprivileged child could not even
     pass through it, and the write would fail for a reason other than the locked folder. */
  chmod(Dir, 0755);
  snprintf(path, sizeof path, "%s/JWC_TEMP.TXT", folder);
  child = fork();
  if (child == 0) {
    jww_drawing* d = NULL;
    jww_error e;
    int32_t s;
    /* The group goes first, because after setuid the process no longer has the right to change it.
       Root has to be left at all because it ignores the folder's permission bits. */
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(77);
    if (geteuid() == 0)
      _exit(77);
    chmod(folder, 0555); /* no effect when root made it: it is not this user's */
    jww_create(&d);
    jww_read_buffer(d, "ci 0 0 1\r\n", 10);
    s = jww_write_file(d, path, NULL);
    jww_last_error(d, &e);
    jww_destroy(d);
    /* Success needs the returned status, the stored error and the absence of a file at the path.
       Only e.kind is used after the destroy, as it lies in the local struct. With _exit the child
       does not flush output buffered by the parent a second time. */
    _exit(s == JWW_WRITE_FAILED && e.kind == JWW_WRITE_FAILED && access(path, F_OK) != 0 ? 0 : 1);
  }
  waitpid(child, &status, 0);
  /* Status 77 is the child's own sign that it could not set the case up, which counts as skipped
     and not as failed. */
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    printf("skipped: the write into a read-only folder needs a user to drop to\n");
    return;
  }
  CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "the write into %s did not fail as it should", folder);
}

/* Memory running out while reading, in a child whose address space is capped just above what
 * it holds: the read stops at a line and says so. */
static void OutOfMemory(void) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  printf("skipped: out of memory under a sanitizer, which needs the address space it reserves\n");
#else
  static const char line[] = "ci 0 0 1\r\n";
  /* Ten bytes a line, so 20,000,000 bytes of input. */
  const size_t lines = 2000000, size = lines * (sizeof line - 1);
  pid_t child;
  int status = 0;
  fflush(stdout);
  child = fork();
  if (child == 0) {
    char* bytes = malloc(size);
    jww_drawing* d = NULL;
    jww_error e;
    unsigned long pages = 0;
    struct rlimit cap;
    FILE* statm = fopen("/proc/self/statm", "r");
    size_t i;
    int32_t s;
    /* The input is allocated before the size is read, so its 20 MB are already part of the figure
       and do not use up the margin added below. */
    if (bytes == NULL || statm == NULL || fscanf(statm, "%lu", &pages) != 1)
      _exit(77);
    fclose(statm);
    for (i = 0; i < lines; ++i)
      memcpy(bytes + i * (sizeof line - 1), line, sizeof line - 1);
    /* Made before the cap is set, so that running out can only happen in the read or after it. */
    jww_create(&d);
    /* The first field of statm is the address space in pages. The 48 MiB on top leave about 25
       bytes for each of the two million circles, which the case counts on being too little. */
    cap.rlim_cur = cap.rlim_max = pages * (rlim_t)sysconf(_SC_PAGESIZE) + 48u * 1024 * 1024;
    setrlimit(RLIMIT_AS, &cap);
    s = jww_read_buffer(d, bytes, size);
    jww_last_error(d, &e);
    _exit(s == JWW_OUT_OF_MEMORY && e.kind == JWW_OUT_OF_MEMORY && e.line > 1 &&
                  e.byte_offset == (e.line - 1) * (int64_t)(sizeof line - 1)
              ? 0
              : 1);
  }
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    printf("skipped: no room for the out-of-memory case\n");
    return;
  }
  CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "the read did not run out of memory at a line");
#endif
}

static void BadArguments(void) {
  jww_drawing* d = NULL;
  jww_error e;
  jww_circle c;
  int32_t n = -1;
  CHECK(jww_read_file(NULL, "x") == JWW_BAD_ARGUMENT, "null drawing");
  /* With no drawing to hold it, the error is kept for the thread and is read back by passing null. */
  CHECK(jww_last_error(NULL, &e) == JWW_OK && e.kind == JWW_BAD_ARGUMENT, "thread error");
  CHECK(jww_count(NULL, JWW_KIND_LINE, &n) == JWW_BAD_ARGUMENT, "null drawing count");
  jww_create(&d);
  /* One circle and one line. The line is there so that index 0 of that kind exists, and asking for
     it with a circle's size is refused for the size alone. */
  jww_read_buffer(d, "ci 0 0 1\r\n0 0 1 1\r\n", 19);
  CHECK(jww_count(d, 16, &n) == JWW_BAD_ARGUMENT, "kind 16");
  CHECK(jww_count(d, JWW_KIND_NONE, &n) == JWW_BAD_ARGUMENT, "kind 0");
  CHECK(jww_get(d, JWW_KIND_CIRCLE, 1, &c, sizeof c) == JWW_BAD_ARGUMENT, "index past the count");
  CHECK(jww_get(d, JWW_KIND_CIRCLE, -1, &c, sizeof c) == JWW_BAD_ARGUMENT, "index -1");
  CHECK(jww_get(d, JWW_KIND_LINE, 0, &c, sizeof c) == JWW_BAD_ARGUMENT, "a circle as a line");
  CHECK(jww_last_error(d, &e) == JWW_OK && e.kind == JWW_BAD_ARGUMENT, "drawing's error");
  /* The refused calls must leave the drawing usable and its circle as read. */
  CHECK(jww_get(d, JWW_KIND_CIRCLE, 0, &c, sizeof c) == JWW_OK && c.R == 1.0, "the circle");
  CHECK(jww_remove(d, JWW_KIND_CIRCLE, 5) == JWW_BAD_ARGUMENT, "remove what is not there");
  CHECK(jww_write_file(d, NULL, NULL) == JWW_BAD_ARGUMENT, "null path");
  jww_destroy(d);
}

/* Records changed and appended through the API come out as the writer writes them. */
static void ChangeAndWrite(void) {
  static const char input[] = "lc2\r\nci 1 2 5\r\nch 0 0 1 0 \"\x82\xa0\r\npt 3 4\r\n";
  /* Only the beginning of the output, up to the point where the text's own line would follow, so
     it is compared as a prefix. The layer 7 comes from the override and the radius 10 from the
     changed record. */
  static const char want[] = "hd\r\nlg0\r\nly7\r\nlc2\r\nlt1\r\nlw0\r\nci 1 2 10\r\ncn1\r\ncc0\r\n";
  jww_drawing* d = NULL;
  jww_circle c;
  jww_text t;
  jww_overrides o;
  jww_bytes out;
  char utf8[64];
  size_t size = 0;
  int32_t count = 0, index = -1;
  jww_create(&d);
  CHECK(jww_read_buffer(d, input, sizeof input - 1) == JWW_OK, "read");
  CHECK(jww_count(d, JWW_KIND_TEXT, &count) == JWW_OK && count == 1, "one text");
  CHECK(jww_get(d, JWW_KIND_TEXT, 0, &t, sizeof t) == JWW_OK, "get text");
  CHECK(t.Text.size == 2 && memcmp(t.Text.data, "\x82\xa0", 2) == 0, "the text's bytes");
  /* The size returned is that of the UTF-8 text without its NUL: two Shift JIS bytes become three. */
  CHECK(jww_sjis_to_utf8(t.Text.data, (size_t)t.Text.size, utf8, sizeof utf8, &size) == JWW_OK &&
            strcmp(utf8, "\xe3\x81\x82") == 0 && size == 3,
        "the text as UTF-8");
  /* The size needed is reported even on refusal, so a caller can allocate size + 1 bytes and try
     again. */
  CHECK(jww_sjis_to_utf8(t.Text.data, (size_t)t.Text.size, utf8, 2, &size) == JWW_BAD_ARGUMENT &&
            size == 3,
        "too little room");
  CHECK(jww_get(d, JWW_KIND_CIRCLE, 0, &c, sizeof c) == JWW_OK, "get circle");
  c.R = 10;
  CHECK(jww_set(d, JWW_KIND_CIRCLE, 0, &c, sizeof c) == JWW_OK, "set circle");
  CHECK(jww_remove(d, JWW_KIND_POINT, 0) == JWW_OK, "remove point");
  /* Every field has to be set to "keep" first; o is an uninitialised local, and only the layer is
     meant to change. */
  jww_overrides_keep(&o);
  o.Layer = 7;
  CHECK(jww_write_buffer(d, &o, &out) == JWW_OK, "write");
  CHECK(out.size >= (int32_t)strlen(want) && memcmp(out.data, want, strlen(want)) == 0,
        "written: %.*s", (int)out.size, out.data);
  CHECK(jww_append(d, JWW_KIND_CIRCLE, &c, sizeof c, &index) == JWW_OK && index == 1, "append");
  /* Circle, text, the removed point and the appended circle: a removed record still takes up a
     place in the order. */
  CHECK(jww_order_count(d, &count) == JWW_OK && count == 4, "order of %d", (int)count);
  jww_destroy(d);
}

/* After each kind of failure the error fields say it; the next call that succeeds clears them. */
static void ErrorFields(void) {
  char folder[512], path[600];
  jww_drawing* d = NULL;
  jww_error e;
  int32_t count = 0;
  PathIn(folder, "no-such-folder");
  snprintf(path, sizeof path, "%s/JWC_TEMP.TXT", folder);
  jww_create(&d);
  jww_read_buffer(d, "ci 0 0 1\r\n", 10);
  /* Clears what earlier calls left, so an ENOENT found below comes from this write. */
  errno = 0;
  CHECK(jww_write_file(d, path, NULL) == JWW_WRITE_FAILED, "a write into a missing folder");
  jww_last_error(d, &e);
  CHECK(e.kind == JWW_WRITE_FAILED && e.system_error == ENOENT &&
            strstr(e.message, strerror(ENOENT)) != NULL,
        "the write's reason: errno %d, \"%s\"", (int)e.system_error, e.message);
  CHECK(jww_count(d, JWW_KIND_CIRCLE, &count) == JWW_OK && count == 1, "a call that succeeds");
  jww_last_error(d, &e);
  /* With no error the message is an empty string, not null, so it can be printed without a test. */
  CHECK(e.kind == JWW_OK && e.system_error == 0 && e.line == 0 && e.message[0] == '\0',
        "the error cleared: kind %d, \"%s\"", (int)e.kind, e.message);

  CHECK(jww_read_buffer(d, "pt 1e400 2\r\n", 12) == JWW_NUMBER_TOO_LARGE, "an overflow");
  CHECK(jww_read_buffer(d, "pt 1 2\r\n", 8) == JWW_OK, "a read that succeeds");
  jww_last_error(d, &e);
  CHECK(e.kind == JWW_OK && e.line == 0 && e.byte_offset == 0, "the read's error cleared");

  /* The same rule for the error kept per thread: a successful call that takes no drawing clears
     it. */
  CHECK(jww_count(NULL, JWW_KIND_LINE, &count) == JWW_BAD_ARGUMENT, "no drawing");
  CHECK(jww_set_thread_count(0) == JWW_OK, "thread count 0, the default");
  jww_last_error(NULL, &e);
  CHECK(e.kind == JWW_OK && e.message[0] == '\0', "the thread's error cleared: \"%s\"", e.message);
  CHECK(jww_set_thread_count(-1) == JWW_BAD_ARGUMENT, "thread count -1");
  /* The count goes back to 0 at the end so that the tests after this one run with the default. */
  CHECK(jww_set_thread_count(100) == JWW_OK && jww_set_thread_count(0) == JWW_OK,
        "thread count 100, taken as 16");
  jww_destroy(d);
}

/* Bytes of no exchange file (a program's, random ones) read as a drawing with JWW_OK; the lines
 * no command took say so, from a file as from memory, and a later read replaces the figures. */
static void UnreadLines(void) {
  enum { kSize = 1 << 22 }; /* large enough to be read on several threads */
  /* Static, because 4 MiB could be too much for the stack. */
  static char noise[kSize];
  char path[512];
  jww_drawing* d = NULL;
  /* Values no successful call should give, so a result left unfilled is noticed. */
  jww_unread u = {-1, -1, -1}, fromFile = {-1, -1, -1};
  uint32_t x = 12345u;
  size_t i;
  for (i = 0; i < kSize; ++i) {
    /* A fixed seed and unsigned arithmetic that wraps at 32 bits give the same bytes on each run.
       The top byte is taken because the low bits of such a generator repeat after short periods. */
    x = x * 1103515245u + 12345u;
    noise[i] = (char)(x >> 24);
  }
  jww_create(&d);
  CHECK(jww_unread_lines(d, &u) == JWW_OK && u.count == 0 && u.line == 0 && u.byte_offset == 0,
        "a drawing never read: %lld", (long long)u.count);
  CHECK(jww_read_buffer(d, noise, kSize) == JWW_OK, "random bytes read");
  CHECK(jww_unread_lines(d, &u) == JWW_OK && u.count > 0 && u.line >= 1 && u.byte_offset >= 0,
        "random bytes: %lld unread from line %lld", (long long)u.count, (long long)u.line);
  PathIn(path, "noise");
  {
    FILE* f = fopen(path, "wb");
    /* A short write or a failed close would leave a different file, and the comparison with the
       memory read would then be worthless. */
    CHECK(f != NULL && fwrite(noise, 1, kSize, f) == kSize && fclose(f) == 0, "noise written");
  }
  CHECK(jww_read_file(d, path) == JWW_OK, "random bytes read from a file");
  CHECK(jww_unread_lines(d, &fromFile) == JWW_OK && fromFile.count == u.count &&
            fromFile.line == u.line && fromFile.byte_offset == u.byte_offset,
        "from a file: %lld unread from line %lld", (long long)fromFile.count,
        (long long)fromFile.line);
  CHECK(jww_read_buffer(d, "hd\r\n\r\nci 0 0 1\r\nzz\r\n", 20) == JWW_OK, "a small read");
  CHECK(jww_unread_lines(d, &u) == JWW_OK && u.count == 1 && u.line == 4 && u.byte_offset == 16,
        "one unread: %lld from line %lld at %lld", (long long)u.count, (long long)u.line,
        (long long)u.byte_offset);
  PathIn(path, "none");
  CHECK(jww_read_file(d, path) == JWW_MISSING, "a missing file");
  /* A read that fails also resets the figures; the one unread line from the read before must not
     remain. */
  CHECK(jww_unread_lines(d, &u) == JWW_OK && u.count == 0 && u.line == 0, "nothing read");
  CHECK(jww_unread_lines(NULL, &u) == JWW_BAD_ARGUMENT, "no drawing");
  CHECK(jww_unread_lines(d, NULL) == JWW_BAD_ARGUMENT, "no result");
  jww_destroy(d);
}

/* Every status has a text; none is null. */
static void StatusTexts(void) {
  int32_t s;
  /* The span runs from -1 to one past JWW_FOLDER, so neighbouring numbers must get a text too. */
  for (s = -1; s <= JWW_FOLDER + 1; ++s)
    CHECK(jww_status_text(s) != NULL && jww_status_text(s)[0] != '\0', "status %d", (int)s);
  /* The loop would also pass if one text served for every status. */
  CHECK(strcmp(jww_status_text(JWW_OK), jww_status_text(JWW_FOLDER)) != 0, "texts of their own");
}

/* Text converted into room of exactly its size is refused: the closing NUL needs one more byte,
 * and nothing is written past the room. */
static void Capacities(void) {
  char room[8];
  size_t size = 0;
  /* The filler shows which bytes a call has touched. */
  memset(room, '#', sizeof room);
  CHECK(jww_sjis_to_utf8("\x82\xa0", 2, room, 3, &size) == JWW_BAD_ARGUMENT && size == 3,
        "room of the text's size");
  CHECK(room[3] == '#', "a byte past the room was written");
  /* The comparison covers four bytes, the three of the character and the NUL that ends the
     literal, and the fifth must still be filler. */
  CHECK(jww_sjis_to_utf8("\x82\xa0", 2, room, 4, &size) == JWW_OK && size == 3 &&
            memcmp(room, "\xe3\x81\x82", 4) == 0 && room[4] == '#',
        "room for the text and its NUL");
  CHECK(jww_utf8_to_sjis("ab", 2, room, 2, &size) == JWW_BAD_ARGUMENT && size == 2,
        "UTF-8 into room of its size");
  /* The byte 0xFF occurs in no UTF-8 text, so this is refused for its content; there is room
     enough. */
  CHECK(jww_utf8_to_sjis("\xff", 1, room, sizeof room, &size) == JWW_BAD_ARGUMENT,
        "bytes that are not UTF-8");
  /* The length of the path comes back although it did not fit. */
  CHECK(jww_exchange_file_beside_program(room, 1, &size) == JWW_BAD_ARGUMENT && size > 1,
        "the program's path into one byte");
}

/* The overrides as the writer takes them: the RGB colour goes with line colour 10 on solids, a
 * layer outside 0 to 15 keeps each entity's own. */
static void Overrides(void) {
  /* The values go by position: layer group first, then layer, the line colour third and the RGB
     colour last. A change to the field order of jww_overrides would silently alter what the rows
     test. 0x123456 is 1193046 in decimal, and layer group 15 is written as the hexadecimal digit
     F. */
  static const struct {
    const char* Name;
    jww_overrides O;
    const char* Want;
  } rows[] = {
      {"RGB colour with colour 10",
       {JWW_KEEP, JWW_KEEP, 10, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, 0x123456},
       "hd\r\nlg1\r\nly2\r\nlc10 1193046\r\nlw0\r\nsl 0 0 5 5\r\n"},
      {"RGB colour without colour 10",
       {JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, 0x123456},
       "hd\r\nlg1\r\nly2\r\nlc10 255\r\nlw0\r\nsl 0 0 5 5\r\n"},
      {"layer 16 and group -1, kept",
       {-1, 16, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, 0},
       "hd\r\nlg1\r\nly2\r\nlc10 255\r\nlw0\r\nsl 0 0 5 5\r\n"},
      {"layer group 15",
       {15, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, 0},
       "hd\r\nlgF\r\nly2\r\nlc10 255\r\nlw0\r\nsl 0 0 5 5\r\nlg1\r\nly2\r\n"},
  };
  static const char input[] = "lg1\r\nly2\r\nlc10 255\r\nsl 0 0 5 5\r\n";
  jww_drawing* d = NULL;
  jww_bytes out;
  size_t i;
  jww_create(&d);
  jww_read_buffer(d, input, sizeof input - 1);
  for (i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    /* All rows write the same drawing, so an override must not stay in it: the second row wants
       colour 255 again after the first has written 1193046. */
    CHECK(jww_write_buffer(d, &rows[i].O, &out) == JWW_OK, "%s", rows[i].Name);
    CHECK(out.size == (int32_t)strlen(rows[i].Want) &&
              memcmp(out.data, rows[i].Want, strlen(rows[i].Want)) == 0,
          "%s: %.*s", rows[i].Name, (int)out.size, out.data);
  }
  jww_destroy(d);
}

/* Paths in wide characters, here UTF-32, through a folder named in Japanese. */
static void WidePaths(void) {
  char folder[512];
  wchar_t wide[600];
  jww_drawing* d = NULL;
  jww_circle c;
  size_t i, n;
  PathIn(folder, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
  mkdir(folder, 0755);
  n = strlen(Dir);
  /* Widening byte by byte is right only because the scratch folder's name is plain ASCII. The
     Japanese part is added as code points below, the same three characters as the UTF-8 bytes
     above. */
  for (i = 0; i < n; ++i)
    wide[i] = (wchar_t)Dir[i];
  wide[n++] = L'/', wide[n++] = (wchar_t)0x65E5, wide[n++] = (wchar_t)0x672C;
  wide[n++] = (wchar_t)0x8A9E;
  /* Writes the rest of the path and the closing NUL into what is left of the 600 elements. */
  swprintf(wide + n, 600 - n, L"/JWC_TEMP.TXT");
  jww_create(&d);
  jww_read_buffer(d, "ci 0 0 3\r\n", 10);
  CHECK(jww_write_file_w(d, wide, NULL) == JWW_OK, "a wide path's write");
  CHECK(jww_read_file_w(d, wide) == JWW_OK, "a wide path's read");
  CHECK(jww_get_circle(d, 0, &c) == JWW_OK && c.R == 3.0, "the circle back");
  {
    char utf8[700];
    snprintf(utf8, sizeof utf8, "%s/JWC_TEMP.TXT", folder);
    /* Looks for the file by its byte name, since a write and a read that both converted the name
       wrongly would still agree with each other. */
    CHECK(access(utf8, F_OK) == 0, "the file under its UTF-8 name");
  }
  wide[0] = (wchar_t)0xD800; /* a lone surrogate is no character */
  CHECK(jww_read_file_w(d, wide) == JWW_BAD_ARGUMENT, "a path that is not text");
  jww_destroy(d);
}

/* The kinds that share a struct: each typed call reaches its own kind, never the other. */
static void TypedCallsOfSharedStructs(void) {
  /* Each record starts with a different value, 1 to 4, so a call that reached the wrong kind would
     return a number that gives it away. */
  static const char Input[] = "sc 1 0 0 0 0 0 0 5\r\nse 2 0 0 0 0 0 0 6\r\n"
                              "so 3 0 0 0 0 0 0 0\r\nsg 4 0 0 0 0 0 0 0\r\n";
  jww_drawing* d = NULL;
  jww_sc sc, se;
  jww_so so, sg;
  int32_t index = -1, scs = 0, ses = 0, sos = 0, sgs = 0;
  jww_create(&d);
  CHECK(jww_read_buffer(d, Input, sizeof Input - 1) == JWW_OK, "read");
  CHECK(jww_get_sc(d, 0, &sc) == JWW_OK && sc.V1 == 1.0 && sc.Code == 5, "sc");
  CHECK(jww_get_se(d, 0, &se) == JWW_OK && se.V1 == 2.0 && se.Code == 6, "se");
  CHECK(jww_get_so(d, 0, &so) == JWW_OK && so.V1 == 3.0, "so");
  CHECK(jww_get_sg(d, 0, &sg) == JWW_OK && sg.V1 == 4.0, "sg");
  sc.V1 = 7.0;
  /* The struct read as sc is stored as se, and both are then read back in this order: se must now
     hold 7 while sc still holds 1, which also restores the local sc. */
  CHECK(jww_set_se(d, 0, &sc) == JWW_OK && jww_get_se(d, 0, &se) == JWW_OK && se.V1 == 7.0 &&
            jww_get_sc(d, 0, &sc) == JWW_OK && sc.V1 == 1.0,
        "a set of se leaves sc");
  /* There is already one sg, so the new one gets index 1. The counts below then show that only sg
     has grown. */
  CHECK(jww_append_sg(d, &so, &index) == JWW_OK && index == 1, "append sg");
  jww_count(d, JWW_KIND_SC, &scs), jww_count(d, JWW_KIND_SE, &ses);
  jww_count(d, JWW_KIND_SO, &sos), jww_count(d, JWW_KIND_SG, &sgs);
  CHECK(scs == 1 && ses == 1 && sos == 1 && sgs == 2, "counts %d %d %d %d", (int)scs, (int)ses,
        (int)sos, (int)sgs);
  jww_destroy(d);
}

int main(void) {
  int32_t major = 0, minor = 0, patch = 0;
  /* mkdtemp replaces the X characters in place, so the template has to be in a writable array. */
  snprintf(Dir, sizeof Dir, "capi-XXXXXX"); /* in the folder the test runs in */
  if (mkdtemp(Dir) == NULL) {
    perror("mkdtemp");
    return 2;
  }
  /* Compares the version the library reports at run time with the one in the header this test was
     compiled against. */
  CHECK(jww_version(&major, &minor, &patch) == JWW_OK && major == JWWGAIBU_VERSION_MAJOR &&
            minor == JWWGAIBU_VERSION_MINOR && patch == JWWGAIBU_VERSION_PATCH,
        "version");
  ReadRows();
  WriteIntoReadOnlyFolder();
  OutOfMemory();
  BadArguments();
  ChangeAndWrite();
  ErrorFields();
  StatusTexts();
  UnreadLines();
  Capacities();
  Overrides();
  WidePaths();
  TypedCallsOfSharedStructs();
  {
    char command[600];
    snprintf(command, sizeof command, "rm -rf '%s'", Dir);
    /* A folder that could not be removed is reported but does not change the test's result. */
    if (system(command) != 0)
      fprintf(stderr, "could not remove %s\n", Dir);
  }
  /* What a child process checks is counted as the parent's single check on its exit status, and
     skipped cases are not counted. */
  printf("%d passed, %d failed\n", Checks - Failures, Failures);
  return Failures == 0 ? 0 : 1;
}
