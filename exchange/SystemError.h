// The system's own numbers and words for a failure, on each platform.
#pragma once

#include <string>

namespace JwwGaibu {

// The system's text for a system error number (errno, or GetLastError on Windows), in UTF-8.
std::string SystemErrorText(int error);
// The system's numbers for nothing at a path, and for a folder where a file was wanted.
int NoFileError();
int FolderError();

} // namespace JwwGaibu
