// How a read of the exchange file ended and which file it found: what the reading rooms hand
// up to the file as a whole.
#pragma once

#include <cstdint>

namespace JwwGaibu {

// How a read of the exchange file ended.
enum class TReadResult {
  Complete,   // every line was read
  Missing,    // nothing at the path, or a folder: nothing was read
  Incomplete, // not a regular file, unreadable, or stopped by an error: what came before stays
};

// Why a read did not finish, for a caller that tells the user or another program.
enum class TReadErrorKind {
  None,           // the whole file was read
  Missing,        // nothing at the path
  NotRegular,     // a FIFO, a device or a socket: never read
  ReadError,      // the system refused a read, or the file changed size while it was read
  NumberTooLarge, // a real number beyond the range of a double: reading stopped at its line
  OutOfMemory,    // no memory for the records: what came before stays
  Folder,         // a folder at the path: nothing was read (TReadResult::Missing)
};

// Which file stood at a path: the same device and inode (POSIX), or volume and file index
// (Windows), is the same file under whatever name.
struct TFileIdentity {
  bool Exists = false; // false: no file stood there
  std::uint64_t Device = 0, Inode = 0;
  bool operator==(const TFileIdentity&) const = default;
};

// The lines of a read that no command took, empty lines and the "hd" and "hq" heads aside.
struct TUnreadLines {
  std::int64_t Count = 0;
  std::int64_t Line = 0;       // 1-based number of the first of them; 0 when there is none
  std::int64_t ByteOffset = 0; // offset in the file of the start of that line
  bool operator==(const TUnreadLines&) const = default;
  // Counts the line at number and offset, the first one noted staying the first.
  void Note(std::int64_t number, std::int64_t offset) {
    if (Count++ == 0) {
      Line = number;
      ByteOffset = offset;
    }
  }
  // Adds the lines of a later part of the file whose own numbers and offsets start after lines
  // lines and at offset.
  void Add(const TUnreadLines& later, std::int64_t lines, std::int64_t offset) {
    if (later.Count > 0 && Count == 0) {
      Line = lines + later.Line;
      ByteOffset = offset + later.ByteOffset;
    }
    Count += later.Count;
  }
};

// How a read ended, and where it stopped when it did not finish.
struct TReadOutcome {
  TReadResult Result = TReadResult::Complete;
  TReadErrorKind Kind = TReadErrorKind::None;
  std::int64_t Line = 0;       // 1-based line at which reading stopped; 0 when none applies
  std::int64_t ByteOffset = 0; // offset in the file of the start of that line
  int SystemError = 0;         // errno (POSIX) or GetLastError (Windows) of a failed call, or 0
  TFileIdentity File;          // the file read; none when nothing was
  TUnreadLines Unread;         // the lines read that no command took
};

} // namespace JwwGaibu
