// The exchange file as a whole: reading it line by line, writing the output buffer back.
#pragma once

#include "FileOutcome.h"
#include "OutputBuffer.h"
#include "Writer.h"

#include <cstdint>
#include <string_view>

namespace JwwGaibu {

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
