// The few file operations the exchange file needs, one implementation per platform.
#pragma once

#include "FileOutcome.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace JwwGaibu::FileIo {

enum class TPathKind { Missing, Regular, Folder, Other };

// What stands at the path; a FIFO, a device or a socket is Other.
TPathKind KindOf(const std::filesystem::path& p);

struct TWriteTarget;

// An open file; closed when it goes out of scope.
class TFile {
public:
  TFile() = default;
  TFile(TFile&& other) noexcept : Handle_(other.Handle_) { other.Handle_ = kNone; }
  TFile& operator=(TFile&& other) noexcept {
    if (this != &other) {
      Close();
      Handle_ = other.Handle_;
      other.Handle_ = kNone;
    }
    return *this;
  }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  ~TFile() { Close(); }

  bool IsOpen() const { return Handle_ != kNone; }
  // Up to size bytes into buf; 0 at the end of the file, -1 on a read error.
  std::ptrdiff_t Read(char* buf, std::size_t size);
  // All of the bytes, or false.
  bool Write(const char* bytes, std::size_t size);
  // Empties the file and writes from its start again.
  bool Restart();
  // Puts what was written on the disk, keeping the file open.
  bool Sync();
  // Writes bytes over the file's first bytes; later writes go on at its end.
  bool WriteHead(const char* bytes, std::size_t size);
  // Puts what was written on the disk and closes; false when either fails.
  bool SyncAndClose();
  // Closes, ignoring a failure.
  void Close();

private:
  friend TFile OpenForReading(const std::filesystem::path& p);
  friend TFile CreateNew(const std::filesystem::path& p, const TWriteTarget& like, bool& nameTaken);
  friend TFile OpenInPlace(const TWriteTarget& target);
  friend class TRemoveOnEnd;
  static constexpr std::intptr_t kNone = -1;
  explicit TFile(std::intptr_t handle) : Handle_(handle) {}
  std::intptr_t Handle_ = kNone;
};

// A regular file, opened for reading without ever waiting on a pipe or a device.
TFile OpenForReading(const std::filesystem::path& p);

// Which file stands at p, a symbolic link followed; Exists is false when none does or the file
// cannot be opened to tell.
TFileIdentity IdentityAt(const std::filesystem::path& p);

// What a write finds at a path, a symbolic link followed to the file it names.
struct TWriteTarget {
  std::filesystem::path Path; // the file to write: the path itself when nothing stands there
  TPathKind Kind = TPathKind::Missing; // a file of a kernel's pseudo file system is Other
  bool Writable = false;               // an existing file that opens for writing
  bool HardLinked = false;             // an existing file with more than one name
  std::uint32_t Mode = 0;              // POSIX: the permission bits of an existing file
  std::int64_t Owner = -1, Group = -1; // POSIX: its owner and group
  TFileIdentity Identity;              // POSIX: the file found, which an in-place rewrite opens
};

// The target of a write at p; a dangling link is Missing at p itself.
TWriteTarget FindWriteTarget(const std::filesystem::path& p);

// A file that did not exist before, created for writing and open to no one the target is not
// (the owner alone when there is no target); nameTaken tells a name in use from a refusal. It is
// refused too where it cannot have the target's owner and group (POSIX: nor its extended
// attributes, its access list among them).
TFile CreateNew(const std::filesystem::path& p, const TWriteTarget& like, bool& nameTaken);

// The existing target, emptied and open for writing from its start; every name of it stays. None
// when another file has taken the target's place since it was found: that one is not touched.
TFile OpenInPlace(const TWriteTarget& target);

// Puts fresh in the target's place in one step. It keeps the target's permissions and attributes;
// with no target before, it gets those of any new file.
bool ReplaceWith(const TWriteTarget& target, const std::filesystem::path& fresh);

// Deletes a file, ignoring a failure.
void Remove(const std::filesystem::path& p);

// The folder new files are made in, held from before they are made, so that one is removed from
// that folder even after the folder was moved away and another put at its path (POSIX; Windows
// removes by the path, where a folder holding an open file is not moved).
class TFolder {
public:
  explicit TFolder(const std::filesystem::path& folder);
  ~TFolder();
  TFolder(const TFolder&) = delete;
  TFolder& operator=(const TFolder&) = delete;
  // Deletes the file of that name in the folder, ignoring a failure.
  void Remove(const std::filesystem::path& file) const;

private:
  int Fd_ = -1;
};

// The system's error of the call that failed last on this thread: errno, or GetLastError.
int LastError();

// A number no other running process has: part of the name of a new file.
std::uint32_t ProcessId();

// Whether no process with this number runs any more; false when it runs or cannot be told.
bool ProcessEnded(std::uint32_t id);

// While it lives, the signals (POSIX) or console events (Windows) that end the program first
// delete the file last prepared; a signal the program ignores stays ignored, and a file-size
// limit fails a write instead of ending the program. One at a time.
class TRemoveOnEnd {
public:
  TRemoveOnEnd();
  ~TRemoveOnEnd();
  TRemoveOnEnd(const TRemoveOnEnd&) = delete;
  TRemoveOnEnd& operator=(const TRemoveOnEnd&) = delete;
  // The file to delete from now on, in place of any before.
  void Prepare(const std::filesystem::path& p);
  // The open file to empty from now on instead: one rewritten in place, which would be left half
  // written; empty, it holds nothing that could pass for a result.
  void PrepareToEmpty(const TFile& file);
  // The same, and then the name removed too while it still names that file.
  void PrepareToEmpty(const TFile& file, const std::filesystem::path& name);
  // Nothing to delete or empty any more.
  void Disarm();
  // Whether the program is ending on such a signal: its files are no longer to be touched.
  static bool Ending();
};

} // namespace JwwGaibu::FileIo
