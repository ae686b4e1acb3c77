#include "FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace JwwGaibu::FileIo {

namespace {

int Fd(std::intptr_t h) {
  return static_cast<int>(h);
}

// The folder entry of a rename reaches the disk only with the folder's own sync.
void SyncFolder(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty())
    folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd); // the file is in place already: a folder that cannot be synced changes nothing
  ::close(fd);
}

} // namespace

TPathKind KindOf(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0)
    return TPathKind::Missing;
  if (S_ISREG(st.st_mode))
    return TPathKind::Regular;
  return S_ISDIR(st.st_mode) ? TPathKind::Folder : TPathKind::Other;
}

std::ptrdiff_t TFile::Read(char* buf, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(Fd(Handle_), buf, size);
    if (got >= 0 || errno != EINTR)
      return got;
  }
}

bool TFile::Write(const char* bytes, std::size_t size) {
#ifdef SYNC_FILE_RANGE_WRITE
  // The disk starts on these bytes now, so that the sync at the end has less to wait for.
  const off_t at = ::lseek(Fd(Handle_), 0, SEEK_CUR);
  const std::size_t whole = size;
#endif
  while (size > 0) {
    const ssize_t put = ::write(Fd(Handle_), bytes, size);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // Every 8 MiB: on each smaller write, the start of the disk's work costs more than it saves.
  constexpr off_t kStartEvery = 8 << 20;
  const off_t from = at / kStartEvery * kStartEvery;
  const off_t to = (at + static_cast<off_t>(whole)) / kStartEvery * kStartEvery;
  if (at >= 0 && to > from)
    ::sync_file_range(Fd(Handle_), from, to - from, SYNC_FILE_RANGE_WRITE);
#endif
  return true;
}

bool TFile::Restart() {
  return ::ftruncate(Fd(Handle_), 0) == 0 && ::lseek(Fd(Handle_), 0, SEEK_SET) == 0;
}

bool TFile::SyncAndClose() {
  const bool synced = ::fsync(Fd(Handle_)) == 0;
  const bool closed = ::close(Fd(Handle_)) == 0;
  Handle_ = kNone;
  return synced && closed;
}

void TFile::Close() {
  if (IsOpen())
    ::close(Fd(Handle_));
  Handle_ = kNone;
}

TFile OpenForReading(const std::filesystem::path& p) {
  // Non-blocking, so that opening a FIFO returns at once; it is then refused as not regular.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return {};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {};
  }
  return TFile(fd);
}

bool CanOpenForWriting(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

TFile CreateNew(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd < 0 ? TFile() : TFile(fd);
}

bool ReplaceWith(const std::filesystem::path& target, const std::filesystem::path& fresh,
                 bool targetExists) {
  struct stat st {};
  if (targetExists && ::stat(target.c_str(), &st) == 0) {
    ::chmod(fresh.c_str(), st.st_mode & 07777);
    [[maybe_unused]] const int owned = ::chown(fresh.c_str(), st.st_uid, st.st_gid); // root only
  }
  if (::rename(fresh.c_str(), target.c_str()) != 0)
    return false;
  SyncFolder(target);
  return true;
}

void Remove(const std::filesystem::path& p) {
  ::unlink(p.c_str());
}

std::uint32_t ProcessId() {
  return static_cast<std::uint32_t>(::getpid());
}

} // namespace JwwGaibu::FileIo
