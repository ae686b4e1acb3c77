// The few file operations the exchange file needs, one implementation per platform.
#pragma once

#include "FileOutcome.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>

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

// How many writes at once the handler of an ending signal looks after; one more waits for a slot.
constexpr int kEndingSlots = 16;

// The files the handler of an ending signal deletes or empties, one slot per write under way. A
// write owns its slot from its start to its end; the handler takes each armed slot with one
// compare-exchange, without a lock or an allocation, and a slot it took is never handed on.
template <class TChar, std::size_t MaxPath> class TEndingTable {
public:
  struct TSlot {
    std::atomic<int> State{kFree};
    TChar Path[MaxPath]; // the file to delete, or the name to remove once the file is emptied
    bool HasPath = false;
    std::intptr_t Handle = -1; // the open file to empty first, or -1
  };

  // A free slot, once one is; onFirst() runs first when no other write is under way, before any
  // other write can begin.
  template <class TOnFirst> int Claim(TOnFirst onFirst) {
    std::unique_lock<std::mutex> hold(Lock_);
    Freed_.wait(hold, [this] { return Owners_ < kEndingSlots; });
    if (Owners_++ == 0)
      onFirst();
    for (int i = 0;; ++i) {
      int free = kFree;
      if (Slots_[i].State.compare_exchange_strong(free, kOwned))
        return i;
    }
  }
  // Gives the slot back; onLast() runs when no write is under way any more, before another one
  // can begin.
  template <class TOnLast> void Release(int slot, TOnLast onLast) {
    {
      const std::lock_guard<std::mutex> hold(Lock_);
      Slots_[slot].State.store(kFree);
      if (--Owners_ == 0)
        onLast();
    }
    Freed_.notify_one();
  }
  // Arms the slot with path (size characters before the terminating one; none when null) and
  // handle (-1 for none); a path too long to keep is left out. False when the handler has taken
  // the slot.
  bool Arm(int slot, const TChar* path, std::size_t size, std::intptr_t handle) {
    if (!Disarm(slot))
      return false;
    TSlot& s = Slots_[slot];
    s.HasPath = path != nullptr && size < MaxPath;
    if (s.HasPath) {
      std::copy(path, path + size, s.Path);
      s.Path[size] = TChar();
    }
    s.Handle = handle;
    if (s.HasPath || s.Handle != -1)
      s.State.store(kArmed);
    return true;
  }
  // Nothing to do in the slot any more; false when the handler has taken it, whose work on it may
  // still be under way.
  bool Disarm(int slot) {
    int armed = kArmed;
    return Slots_[slot].State.compare_exchange_strong(armed, kOwned) || armed == kOwned;
  }
  // Only in the handler: calls act(slot) for every armed slot, which no write touches after.
  template <class TAct> void TakeEach(TAct act) {
    for (TSlot& s : Slots_) {
      int armed = kArmed;
      if (s.State.compare_exchange_strong(armed, kTaken))
        act(static_cast<const TSlot&>(s));
    }
  }

private:
  static constexpr int kFree = 0, kOwned = 1, kArmed = 2, kTaken = 3;
  static_assert(std::atomic<int>::is_always_lock_free);
  TSlot Slots_[kEndingSlots];
  std::mutex Lock_;
  std::condition_variable Freed_;
  int Owners_ = 0;
};

// While it lives, the signals (POSIX) or console events (Windows) that end the program first
// delete the file last prepared; a signal the program ignores stays ignored, and a file-size
// limit fails a write instead of ending the program. Each write under way has one of its own; one
// more than kEndingSlots waits until a write ends.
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
  // Nothing to delete or empty any more. Where the handler has taken the file already, it does
  // not return: the program ends once the handler is done with it.
  void Disarm();
  // Whether the program is ending on such a signal: its files are no longer to be touched.
  static bool Ending();

private:
  int Slot_;
};

} // namespace JwwGaibu::FileIo
