#include "io/ReadMemory.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace JwwGaibu::ReadMemory {

namespace {

TReadHook Hook;

} // namespace

void AdviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only the large pages that lie wholly inside the bytes.
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t to = (begin + bytes) & ~(kLargePage - 1);
  if (from < to) // only advice: the system may refuse it
    ::madvise(reinterpret_cast<void*>(from), static_cast<std::size_t>(to - from), MADV_HUGEPAGE);
#endif
}

void Prefault([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const auto kPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Every page the bytes touch, so that pieces end to end leave no page out between them.
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = begin & ~(kPage - 1);
  const std::uintptr_t to = (begin + bytes + kPage - 1) & ~(kPage - 1);
  if (from < to) // older systems refuse the advice, and so does a range no longer mapped
    ::madvise(reinterpret_cast<void*>(from), static_cast<std::size_t>(to - from),
              MADV_POPULATE_WRITE);
#endif
}

bool CanPrefault() {
#ifdef MADV_POPULATE_WRITE
  return true;
#else
  return false;
#endif
}

TReadFile::TReadFile(const std::filesystem::path& p) {
  // Non-blocking, so that opening a FIFO returns at once; it is then refused as not regular.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Error_ = errno;
    return;
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    Error_ = known ? 0 : errno;
    NotRegular_ = known;
    ::close(fd);
    return;
  }
  Handle_ = fd;
  Size_ = static_cast<std::uint64_t>(st.st_size);
  Identity_ = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

TReadFile::~TReadFile() {
  if (IsOpen())
    ::close(static_cast<int>(Handle_));
}

std::ptrdiff_t TReadFile::ReadAt(char* buf, std::size_t n, std::uint64_t offset, int& error) const {
  for (;;) {
    std::size_t want = n;
    int fault = Hook ? Hook(offset, want) : 0;
    ssize_t got = -1;
    if (fault == 0) {
      got = ::pread(static_cast<int>(Handle_), buf, want, static_cast<off_t>(offset));
      fault = got < 0 ? errno : 0;
    }
    if (fault == 0)
      return got;
    if (fault != EINTR) {
      error = fault;
      return -1;
    }
  }
}

void SetReadHook(TReadHook hook) {
  Hook = std::move(hook);
}

} // namespace JwwGaibu::ReadMemory
