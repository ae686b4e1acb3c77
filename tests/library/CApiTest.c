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

static int Failures = 0;
static int Checks = 0;

#define CHECK(cond, ...)                                                                           \
  do {                                                                                             \
    ++Checks;                                                                                      \
    if (!(cond)) {                                                                                 \
      ++Failures;                                                                                  \
      fprintf(stderr, "%s:%d: %s: ", __FILE__, __LINE__, #cond);                                   \
      fprintf(stderr, __VA_ARGS__);                                                                \
      fputc('\n', stderr);                                                                         \
    }                                                                                              \
  } while (0)

static char Dir[256];

static void PathIn(char* out, const char* name) {
  snprintf(out, 512, "%s/%s", Dir, name);
}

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
  int MakeFolder, MakeFifo, FromMemory;
  int32_t Status;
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
    CHECK(jww_last_error(d, &e) == JWW_OK, "%s", r->Name);
    CHECK(status == r->Status, "%s: status %d, want %d (%s)", r->Name, (int)status, (int)r->Status,
          e.message);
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
  chmod(Dir, 0755);
  snprintf(path, sizeof path, "%s/JWC_TEMP.TXT", folder);
  child = fork();
  if (child == 0) {
    jww_drawing* d = NULL;
    jww_error e;
    int32_t s;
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
    _exit(s == JWW_WRITE_FAILED && e.kind == JWW_WRITE_FAILED && access(path, F_OK) != 0 ? 0 : 1);
  }
  waitpid(child, &status, 0);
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
    if (bytes == NULL || statm == NULL || fscanf(statm, "%lu", &pages) != 1)
      _exit(77);
    fclose(statm);
    for (i = 0; i < lines; ++i)
      memcpy(bytes + i * (sizeof line - 1), line, sizeof line - 1);
    jww_create(&d);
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
  CHECK(jww_last_error(NULL, &e) == JWW_OK && e.kind == JWW_BAD_ARGUMENT, "thread error");
  CHECK(jww_count(NULL, JWW_KIND_LINE, &n) == JWW_BAD_ARGUMENT, "null drawing count");
  jww_create(&d);
  jww_read_buffer(d, "ci 0 0 1\r\n0 0 1 1\r\n", 19);
  CHECK(jww_count(d, 16, &n) == JWW_BAD_ARGUMENT, "kind 16");
  CHECK(jww_count(d, JWW_KIND_NONE, &n) == JWW_BAD_ARGUMENT, "kind 0");
  CHECK(jww_get(d, JWW_KIND_CIRCLE, 1, &c, sizeof c) == JWW_BAD_ARGUMENT, "index past the count");
  CHECK(jww_get(d, JWW_KIND_CIRCLE, -1, &c, sizeof c) == JWW_BAD_ARGUMENT, "index -1");
  CHECK(jww_get(d, JWW_KIND_LINE, 0, &c, sizeof c) == JWW_BAD_ARGUMENT, "a circle as a line");
  CHECK(jww_last_error(d, &e) == JWW_OK && e.kind == JWW_BAD_ARGUMENT, "drawing's error");
  CHECK(jww_get(d, JWW_KIND_CIRCLE, 0, &c, sizeof c) == JWW_OK && c.R == 1.0, "the circle");
  CHECK(jww_remove(d, JWW_KIND_CIRCLE, 5) == JWW_BAD_ARGUMENT, "remove what is not there");
  CHECK(jww_write_file(d, NULL, NULL) == JWW_BAD_ARGUMENT, "null path");
  jww_destroy(d);
}

/* Records changed and appended through the API come out as the writer writes them. */
static void ChangeAndWrite(void) {
  static const char input[] = "lc2\r\nci 1 2 5\r\nch 0 0 1 0 \"\x82\xa0\r\npt 3 4\r\n";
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
  CHECK(jww_sjis_to_utf8(t.Text.data, (size_t)t.Text.size, utf8, sizeof utf8, &size) == JWW_OK &&
            strcmp(utf8, "\xe3\x81\x82") == 0 && size == 3,
        "the text as UTF-8");
  CHECK(jww_sjis_to_utf8(t.Text.data, (size_t)t.Text.size, utf8, 2, &size) == JWW_BAD_ARGUMENT &&
            size == 3,
        "too little room");
  CHECK(jww_get(d, JWW_KIND_CIRCLE, 0, &c, sizeof c) == JWW_OK, "get circle");
  c.R = 10;
  CHECK(jww_set(d, JWW_KIND_CIRCLE, 0, &c, sizeof c) == JWW_OK, "set circle");
  CHECK(jww_remove(d, JWW_KIND_POINT, 0) == JWW_OK, "remove point");
  jww_overrides_keep(&o);
  o.Layer = 7;
  CHECK(jww_write_buffer(d, &o, &out) == JWW_OK, "write");
  CHECK(out.size >= (int32_t)strlen(want) && memcmp(out.data, want, strlen(want)) == 0,
        "written: %.*s", (int)out.size, out.data);
  CHECK(jww_append(d, JWW_KIND_CIRCLE, &c, sizeof c, &index) == JWW_OK && index == 1, "append");
  CHECK(jww_order_count(d, &count) == JWW_OK && count == 4, "order of %d", (int)count);
  jww_destroy(d);
}

int main(void) {
  int32_t major = 0, minor = 0, patch = 0;
  snprintf(Dir, sizeof Dir, "capi-XXXXXX"); /* in the folder the test runs in */
  if (mkdtemp(Dir) == NULL) {
    perror("mkdtemp");
    return 2;
  }
  CHECK(jww_version(&major, &minor, &patch) == JWW_OK && major == JWWGAIBU_VERSION_MAJOR &&
            minor == JWWGAIBU_VERSION_MINOR && patch == JWWGAIBU_VERSION_PATCH,
        "version");
  ReadRows();
  WriteIntoReadOnlyFolder();
  OutOfMemory();
  BadArguments();
  ChangeAndWrite();
  {
    char command[600];
    snprintf(command, sizeof command, "rm -rf '%s'", Dir);
    if (system(command) != 0)
      fprintf(stderr, "could not remove %s\n", Dir);
  }
  printf("%d passed, %d failed\n", Checks - Failures, Failures);
  return Failures == 0 ? 0 : 1;
}
