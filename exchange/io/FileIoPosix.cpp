#include "io/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#endif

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

constexpr int kEndingSignals[] = {SIGTERM, SIGINT,    SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE};
constexpr std::size_t kSignalCount = std::size(kEndingSignals);

std::atomic<bool> EndingNow{false};
// Threads inside a write: the handler of an ending signal waits until there are none.
std::atomic<int> Writers{0};

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals)
    sigaddset(&set, signal);
  return set;
}

// While it lives, the ending signals wait for this thread's write to end, and the handler, which
// runs on another thread then, waits for it too; once the program ends, no write begins.
class TWriteGuard {
public:
  TWriteGuard() {
    const sigset_t set = EndingSet();
    pthread_sigmask(SIG_BLOCK, &set, &Before_);
    Writers.fetch_add(1);
    Open_ = !EndingNow.load();
  }
  ~TWriteGuard() {
    Writers.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &Before_, nullptr);
  }
  TWriteGuard(const TWriteGuard&) = delete;
  TWriteGuard& operator=(const TWriteGuard&) = delete;
  bool Open() const { return Open_; }

private:
  sigset_t Before_;
  bool Open_ = false;
};

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

TFileIdentity IdentityOf(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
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
  {
    const TWriteGuard guard;
    if (!guard.Open() || !WriteAll(Fd(Handle_), bytes, size))
      return false;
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

bool TFile::Sync() {
  return ::fsync(Fd(Handle_)) == 0;
}

bool TFile::WriteHead(const char* bytes, std::size_t size) {
  const TWriteGuard guard;
  while (guard.Open() && size > 0) {
    const ssize_t put = ::pwrite(Fd(Handle_), bytes, size, 0);
    if (put < 0 && errno == EINTR)
      continue;
    if (put < 0 || static_cast<std::size_t>(put) != size)
      return false; // a head of four bytes is written whole or not at all
    size = 0;
  }
  return guard.Open();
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

TFileIdentity IdentityAt(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? IdentityOf(st) : TFileIdentity{};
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

namespace {

bool OpensForWriting(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

// Files of the kernel's own file systems (/proc, /sys) look regular but hold no drawing.
bool OnPseudoFileSystem([[maybe_unused]] const std::filesystem::path& p) {
#ifdef __linux__
  struct statfs fs {};
  if (::statfs(p.c_str(), &fs) != 0)
    return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
  case PROC_SUPER_MAGIC:
  case SYSFS_MAGIC:
  case DEBUGFS_MAGIC:
  case TRACEFS_MAGIC:
  case SECURITYFS_MAGIC:
  case CGROUP_SUPER_MAGIC:
  case CGROUP2_SUPER_MAGIC:
  case BPF_FS_MAGIC:
  case EFIVARFS_MAGIC:
    return true;
  default:
    return false;
  }
#else
  return false;
#endif
}

// The umask, read without being changed where the system tells it: while it is set to 0 to be
// read, a file another thread makes would be open to everyone.
mode_t NewFileMode() {
#ifdef __linux__
  if (const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC); fd >= 0) {
    char text[4096]; // the line comes among the first few
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    const std::string_view status(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    constexpr std::string_view kKey = "\nUmask:\t";
    if (const std::size_t at = status.find(kKey); at != std::string_view::npos) {
      mode_t mask = 0;
      std::size_t i = at + kKey.size();
      for (; i < status.size() && status[i] >= '0' && status[i] <= '7'; ++i)
        mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(status[i] - '0'));
      if (i < status.size() && status[i] == '\n')
        return 0666 & ~mask;
    }
  }
#endif
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

} // namespace

TWriteTarget FindWriteTarget(const std::filesystem::path& p) {
  TWriteTarget target;
  target.Path = p;
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0)
    return target; // nothing there, or a link to nothing: written as a new file at p
  if (char* resolved = ::realpath(p.c_str(), nullptr)) {
    target.Path = resolved;
    std::free(resolved);
  }
  target.Kind = S_ISREG(st.st_mode)   ? TPathKind::Regular
                : S_ISDIR(st.st_mode) ? TPathKind::Folder
                                      : TPathKind::Other;
  if (target.Kind == TPathKind::Regular && OnPseudoFileSystem(target.Path))
    target.Kind = TPathKind::Other;
  if (target.Kind != TPathKind::Regular)
    return target;
  target.Writable = OpensForWriting(target.Path);
  target.HardLinked = st.st_nlink > 1;
  target.Mode = st.st_mode & 07777;
  target.Owner = st.st_uid;
  target.Group = st.st_gid;
  target.Identity = IdentityOf(st);
  return target;
}

namespace {

#ifdef __linux__

constexpr char kAccessList[] = "system.posix_acl_access";

// The bytes of an extended attribute list or value, asked for again while they grow meanwhile;
// false when get fails otherwise.
template <class TGet> bool GetGrowing(std::string& bytes, TGet get) {
  for (;;) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0)
      return false;
    bytes.resize(static_cast<std::size_t>(size));
    if (size == 0)
      return true;
    const ssize_t got = get(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE)
      return false;
  }
}

// Gives the new file fd every extended attribute of the file at from, its access list among
// them, and no access list where that file has none; false when one cannot be given.
bool CopyAttributes(const char* from, int fd) {
  try {
    std::string names;
    if (!GetGrowing(names, [&](char* buf, std::size_t n) { return ::listxattr(from, buf, n); }))
      return errno == ENOTSUP; // a file system without them: nothing to keep
    bool hasList = false;
    std::string value, given;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
      const char* name = names.c_str() + at;
      hasList = hasList || std::strcmp(name, kAccessList) == 0;
      if (!GetGrowing(value,
                      [&](char* buf, std::size_t n) { return ::getxattr(from, name, buf, n); }))
        return false;
      if (::fsetxattr(fd, name, value.data(), value.size(), 0) == 0)
        continue;
      // A label the system puts on every file, which only it may set, may be the same already.
      if (!GetGrowing(given,
                      [&](char* buf, std::size_t n) { return ::fgetxattr(fd, name, buf, n); }) ||
          given != value)
        return false;
    }
    // A default access list of the folder would give the new file one the old file did not have.
    return hasList || ::fremovexattr(fd, kAccessList) == 0 || errno == ENODATA || errno == ENOTSUP;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

#else

bool CopyAttributes(const char*, int) {
  return true;
}

#endif

} // namespace

TFile CreateNew(const std::filesystem::path& p, const TWriteTarget& like, bool& nameTaken) {
  const bool existed = like.Kind == TPathKind::Regular;
  // The owner's bits alone until the owner, the attributes and the access list are the target's:
  // the group bits of a file with an access list are its mask, wider than the group's own.
  const mode_t mode = existed ? static_cast<mode_t>(like.Mode) : 0600;
  int fd = -1;
  errno = EINTR; // refused once the program is ending
  {
    // Made before the handler of an ending signal looks for it, or not at all.
    const TWriteGuard guard;
    if (guard.Open())
      fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0700);
  }
  nameTaken = fd < 0 && errno == EEXIST;
  if (fd < 0)
    return {};
  if (existed) {
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && st.st_uid == like.Owner && st.st_gid == like.Group;
    // Root may give a file away, and anyone may give it to a group of theirs.
    same =
        same || ::fchown(fd, static_cast<uid_t>(like.Owner), static_cast<gid_t>(like.Group)) == 0;
    // Its owner would lose the file, another group could read it, or it would lose an attribute
    // or its access list: it is rewritten in place.
    if (!same || !CopyAttributes(like.Path.c_str(), fd)) {
      ::close(fd);
      ::unlink(p.c_str());
      return {};
    }
    // After the owner, since a new owner clears the set-id bits; with an access list, the group
    // bits set its mask, which they were read from.
    ::fchmod(fd, mode);
  }
  return TFile(fd);
}

TFile OpenInPlace(const TWriteTarget& target) {
  // No file is emptied once the program is ending.
  const TWriteGuard guard;
  if (!guard.Open()) {
    errno = EINTR;
    return {};
  }
  // Never a link swapped in since, and never waiting on a FIFO put there.
  const int fd = ::open(target.Path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return {};
  TFile file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (target.Identity.Exists && IdentityOf(st) != target.Identity) || !file.Restart())
    return {};
  return file;
}

bool ReplaceWith(const TWriteTarget& target, const std::filesystem::path& fresh) {
  // Made private, the new file is given the mode of any new file only now that it is whole.
  if (target.Kind != TPathKind::Regular && ::chmod(fresh.c_str(), NewFileMode()) != 0)
    return false;
  if (::rename(fresh.c_str(), target.Path.c_str()) != 0)
    return false;
  SyncFolder(target.Path);
  return true;
}

void Remove(const std::filesystem::path& p) {
  ::unlink(p.c_str());
}

TFolder::TFolder(const std::filesystem::path& folder)
    : Fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

TFolder::~TFolder() {
  if (Fd_ >= 0)
    ::close(Fd_);
}

void TFolder::Remove(const std::filesystem::path& file) const {
  if (Fd_ >= 0)
    ::unlinkat(Fd_, file.filename().c_str(), 0);
  else
    ::unlink(file.c_str());
}

int LastError() {
  return errno;
}

std::uint32_t ProcessId() {
  return static_cast<std::uint32_t>(::getpid());
}

bool ProcessEnded(std::uint32_t id) {
  if (id == 0 || id > static_cast<std::uint32_t>(INT_MAX))
    return false; // 0 and negative numbers name process groups
  return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

namespace {

TEndingTable<char, PATH_MAX> ToRemove;
struct sigaction Previous[kSignalCount];
bool Installed[kSignalCount];
struct sigaction PreviousSizeLimit;
bool SizeLimitIgnored = false;

// Only what is safe in a signal handler: let every write under way end, empty each file rewritten
// in place before its name goes, delete each new file, then end as the signal would have.
void RemoveAndEnd(int signal) {
  EndingNow.store(true);
  // A write landing after the file is emptied would leave NUL bytes up to its offset, and a file
  // made after the walk below would be left behind.
  const timespec pause{0, 100'000};
  while (Writers.load() != 0)
    ::nanosleep(&pause, nullptr);
  ToRemove.TakeEach([](const auto& slot) {
    const int fd = static_cast<int>(slot.Handle);
    if (fd < 0) {
      if (slot.HasPath)
        ::unlink(slot.Path);
      return;
    }
    ::ftruncate(fd, 0);
    struct stat open {
    }, named{};
    if (slot.HasPath && ::fstat(fd, &open) == 0 && ::stat(slot.Path, &named) == 0 &&
        open.st_dev == named.st_dev && open.st_ino == named.st_ino)
      ::unlink(slot.Path);
  });
  // The handler was reset; the signal, held back while it ran, ends the program once let through.
  ::raise(signal);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, signal);
  pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
}

void InstallHandlers() {
  if (EndingNow.load()) { // the handler runs already: the signal it raises must end the program
    std::fill(std::begin(Installed), std::end(Installed), false);
    SizeLimitIgnored = false;
    return;
  }
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction now {};
    Installed[i] = ::sigaction(kEndingSignals[i], nullptr, &Previous[i]) == 0 &&
                   (Previous[i].sa_flags & SA_SIGINFO) == 0 && Previous[i].sa_handler == SIG_DFL;
    if (!Installed[i])
      continue; // ignored or handled by the program: left as it is
    now.sa_handler = RemoveAndEnd;
    now.sa_flags = static_cast<int>(SA_RESETHAND);
    now.sa_mask = EndingSet(); // a second signal waits for the first one's handler
    Installed[i] = ::sigaction(kEndingSignals[i], &now, nullptr) == 0;
  }
  // A write past the file-size limit then fails with EFBIG instead of ending the program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  SizeLimitIgnored = ::sigaction(SIGXFSZ, nullptr, &PreviousSizeLimit) == 0 &&
                     (PreviousSizeLimit.sa_flags & SA_SIGINFO) == 0 &&
                     PreviousSizeLimit.sa_handler == SIG_DFL &&
                     ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i)
    if (Installed[i])
      ::sigaction(kEndingSignals[i], &Previous[i], nullptr);
  if (SizeLimitIgnored)
    ::sigaction(SIGXFSZ, &PreviousSizeLimit, nullptr);
}

} // namespace

TRemoveOnEnd::TRemoveOnEnd() : Slot_(ToRemove.Claim(InstallHandlers)) {
  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
}

TRemoveOnEnd::~TRemoveOnEnd() {
  Disarm();
  ToRemove.Release(Slot_, RestoreHandlers);
}

void TRemoveOnEnd::Prepare(const std::filesystem::path& p) {
  const std::string& text = p.native();
  if (!ToRemove.Arm(Slot_, text.c_str(), text.size(), -1))
    Disarm(); // the handler has the file
}

void TRemoveOnEnd::PrepareToEmpty(const TFile& file) {
  if (!ToRemove.Arm(Slot_, nullptr, 0, file.Handle_))
    Disarm();
}

void TRemoveOnEnd::PrepareToEmpty(const TFile& file, const std::filesystem::path& name) {
  const std::string& text = name.native();
  if (!ToRemove.Arm(Slot_, text.c_str(), text.size(), file.Handle_))
    Disarm();
}

void TRemoveOnEnd::Disarm() {
  // Taken by the handler, which ends the program once it is done with the file.
  const timespec pause{1, 0};
  while (!ToRemove.Disarm(Slot_))
    ::nanosleep(&pause, nullptr);
}

bool TRemoveOnEnd::Ending() {
  return EndingNow.load();
}

} // namespace JwwGaibu::FileIo
