// Loaded before the C library, this makes every read of a file named JWC_TEMP.TXT fail at the
// byte PIMORO_FAIL_READ_AT says, as a disk that cannot read that sector would: the bytes before
// it are read, the read that reaches it fails with EIO.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using TPread = ssize_t (*)(int, void*, size_t, off_t);

bool IsExchangeFile(int fd) {
  char link[64];
  char path[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n < 0)
    return false;
  path[n] = '\0';
  const char* name = std::strrchr(path, '/');
  return name != nullptr && std::strcmp(name + 1, "JWC_TEMP.TXT") == 0;
}

ssize_t FailingRead(const char* real, int fd, void* buf, size_t n, off_t offset) {
  static const auto next = reinterpret_cast<TPread>(::dlsym(RTLD_NEXT, real));
  const char* at = std::getenv("PIMORO_FAIL_READ_AT");
  if (at != nullptr && IsExchangeFile(fd)) {
    const auto fail = static_cast<off_t>(std::strtoll(at, nullptr, 10));
    if (offset >= fail) {
      errno = EIO;
      return -1;
    }
    if (offset + static_cast<off_t>(n) > fail)
      n = static_cast<size_t>(fail - offset);
  }
  return next(fd, buf, n, offset);
}

} // namespace

extern "C" ssize_t pread(int fd, void* buf, size_t n, off_t offset) {
  return FailingRead("pread", fd, buf, n, offset);
}

extern "C" ssize_t pread64(int fd, void* buf, size_t n, off_t offset) {
  return FailingRead("pread64", fd, buf, n, offset);
}
