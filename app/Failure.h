// Why a read or a write of the exchange file failed, in the terms a user can act on.
#pragma once

#include <string>
#include <string_view>

namespace Failure {

enum class TCause {
  None,
  ReadOnly,          // the file's read-only attribute, or a mode its owner may not write
  NoPermission,      // the file belongs to someone else, or the user may not open it
  FolderNotWritable, // the folder refuses a new file, and there is no file to rewrite
  InUse,             // another program holds the file open and shares it with no one
  DiskFull,          // the disk, the user's quota or a file-size limit is used up
  IsFolder,          // a folder stands at the path
  PathTooLong,       // the path is longer than the system takes
  NotRegular,        // a pipe or a device stands at the path
  NumberTooLarge,    // a number in the file is beyond the range of a double
  OutOfMemory,
  Other, // the system's own text says why
};

enum class TAccess { Reading, Writing };

// The cause of a failed access to the exchange file at path (UTF-8), from the system's error of
// the call that failed (errno or GetLastError; 0 when none failed) and from what stands at path.
TCause CauseOf(std::string_view path, int systemError, TAccess access);

// The system's own text for the error, on one line; empty for 0.
std::string SystemText(int systemError);

} // namespace Failure
