// Loaded before the C library, this records into the file PIMORO_ORDER_LOG, one line each, the
// calls that put an exchange file on the disk, in the order the program makes them: "write" and
// "pwrite OFFSET" of a file whose name begins with JWC_TEMP.TXT (a run of writes is one line),
// "fsync" of such a file or of a folder, and "rename FROM TO". Paths are full paths.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::mutex LogLock;
char Last[2 * PATH_MAX + 64];

// The full path of an open file, or an empty text.
void PathOf(int fd, char* path) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, PATH_MAX - 1);
  path[n < 0 ? 0 : n] = '\0';
}

bool IsExchangeFile(const char* path) {
  const char* name = std::strrchr(path, '/');
  return name != nullptr && std::strncmp(name + 1, "JWC_TEMP.TXT", 12) == 0;
}

bool IsFolder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Appends a line, unless it repeats the one before; straight to the system, so that the log's
// own write is never recorded.
void Log(const char* format, ...) {
  const char* file = std::getenv("PIMORO_ORDER_LOG");
  if (file == nullptr)
    return;
  char line[sizeof Last];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  const int saved = errno;
  const std::lock_guard<std::mutex> hold(LogLock);
  if (std::strcmp(line, Last) != 0) {
    std::strcpy(Last, line);
    const int fd = static_cast<int>(
        ::syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd >= 0) {
      ::syscall(SYS_write, fd, line, std::strlen(line));
      ::syscall(SYS_close, fd);
    }
  }
  errno = saved;
}

template <class T> T Next(const char* name) {
  return reinterpret_cast<T>(::dlsym(RTLD_NEXT, name));
}

void LogWrite(int fd) {
  char path[PATH_MAX];
  PathOf(fd, path);
  if (IsExchangeFile(path))
    Log("write %s\n", path);
}

void LogPwrite(int fd, off_t offset) {
  char path[PATH_MAX];
  PathOf(fd, path);
  if (IsExchangeFile(path))
    Log("pwrite %lld %s\n", static_cast<long long>(offset), path);
}

void LogSync(int fd) {
  char path[PATH_MAX];
  PathOf(fd, path);
  if (IsExchangeFile(path) || IsFolder(fd))
    Log("fsync %s\n", path);
}

} // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  LogWrite(fd);
  return next(fd, buf, n);
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  LogPwrite(fd, offset);
  return next(fd, buf, n, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  LogPwrite(fd, offset);
  return next(fd, buf, n, offset);
}

extern "C" int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  LogSync(fd);
  return next(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto next = Next<int (*)(int)>("fdatasync");
  LogSync(fd);
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  Log("rename %s %s\n", from, to);
  return next(from, to);
}
