// The causes of a failed access on POSIX, from errno and the file's owner and mode.
#include "Failure.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Failure {

TCause CauseOf(std::string_view path, int systemError, TAccess access) {
  const std::string p(path);
  struct stat st {};
  const bool exists = ::stat(p.c_str(), &st) == 0;
  if (!exists && errno == ENAMETOOLONG)
    return TCause::PathTooLong;
  if (exists && S_ISDIR(st.st_mode))
    return TCause::IsFolder;
  switch (systemError) {
  case ENAMETOOLONG:
    return TCause::PathTooLong;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return TCause::DiskFull;
  case ETXTBSY:
  case EBUSY:
    return TCause::InUse;
  case EROFS:
    return exists ? TCause::ReadOnly : TCause::FolderNotWritable;
  case ENOMEM:
    return TCause::OutOfMemory;
  case 0:
  case EACCES:
  case EPERM:
    break;
  default:
    return TCause::Other;
  }
  if (!exists)
    return access == TAccess::Writing && systemError != 0 ? TCause::FolderNotWritable
                                                          : TCause::Other;
  // The owner could give it write permission: to its owner the file is read-only.
  if (access == TAccess::Writing && st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0)
    return TCause::ReadOnly;
  return systemError == 0 ? TCause::Other : TCause::NoPermission;
}

std::string SystemText(int systemError) {
  return systemError == 0 ? std::string() : std::string(std::strerror(systemError));
}

} // namespace Failure
