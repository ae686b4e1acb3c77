// The exchange file as a whole: reading it line by line, writing the output buffer back.
#pragma once

#include "OutputBuffer.h"
#include "Writer.h"

#include <cstdint>
#include <string_view>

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

// Hands every line of the file at path (UTF-8) to ParseLine; false when missing, unreadable or
// stopped by an error.
bool ReadExchangeFile(std::string_view path);

// ReadExchangeFile, telling a missing file from a read that did not finish.
TReadResult ReadExchangeFileResult(std::string_view path);

// ReadExchangeFileResult with the kind of failure, the line and byte where reading stopped, and
// the lines no command took.
TReadOutcome ReadExchangeFileOutcome(std::string_view path);

// Replaces the file at path (UTF-8) with the output buffer ("hq" when empty); false on failure.
// The new file is made beside the old one, private from its first byte, and takes its place whole;
// a link at the path is written through to the file it leads to. The file is rewritten in place,
// which a crash may leave half written, where it has other names (hard links), where its folder
// allows no new file, or where a new file could not have its owner and group. After a failure
// the path holds one of two things:
// - the file untouched, when the write never began: a read-only file, a folder or a FIFO or a
//   device at the path, or no new file possible and no rewriting in place;
// - nothing, when the write began and did not end (a full disk, a file-size limit, a write
//   error): no file, or an empty one where its folder does not let it be removed.
// Where the file is rewritten in place it begins with "hq" until the rest is on the disk; only
// then does an "hd" head take its place.
// When memory runs out during the write, the new file is removed and std::bad_alloc goes on to
// the caller, the old file still in place (emptied when it was being rewritten in place), so that
// the caller can write "hq" into it.
bool WriteExchangeFile(std::string_view path);

// The system's error (errno on POSIX, GetLastError on Windows) of the call that made the last
// failed write of the exchange file on this thread fail; 0 after a write that succeeded, or one
// that was refused without a call failing (a folder, a FIFO or a device at the path).
int LastWriteError();

// How a write that must replace the file a read found ended.
enum class TWriteResult {
  Written,
  Failed,     // as WriteExchangeFile's false
  NotTheRead, // another file, or one where none was, stands at the path: it is neither replaced
              // nor removed, and no new file is left
};

// WriteExchangeFile that replaces, or after a failure removes, only the file that read found
// (TReadOutcome::File), or writes where that read found nothing only while nothing is there.
TWriteResult WriteExchangeFileOver(std::string_view path, const TFileIdentity& read);

// Deletes the new files that runs which ended before their write was done left beside the
// exchange file at path (UTF-8); how many. A file of a running process and every other name stay.
int RemoveLeftovers(std::string_view exchangePath);

// WriteAll with the same arguments, then WriteExchangeFile(path), in one: the lines go to the new
// file while later ones are still being formatted, so the whole output is never held at once.
// The same bytes, captions and Escape checks as the two calls; the output buffer is empty after.
bool WriteAllToExchangeFile(std::string_view path, std::int32_t newLayerGroup,
                            std::int32_t newLayer, std::int32_t newColor, std::int32_t newLineType,
                            std::int32_t newLineWidth, std::int32_t newTextColor,
                            std::int32_t newTextCc, std::int32_t newRgbColor,
                            TStatusControl* statusControl);

// WriteAllToExchangeFile with the overrides by name.
bool WriteAllToExchangeFile(std::string_view path, const TOverrides& overrides,
                            TStatusControl* statusControl);

// WriteAllToExchangeFile with the check of WriteExchangeFileOver.
TWriteResult WriteAllToExchangeFileOver(std::string_view path, const TFileIdentity& read,
                                        const TOverrides& overrides, TStatusControl* statusControl);

} // namespace JwwGaibu
