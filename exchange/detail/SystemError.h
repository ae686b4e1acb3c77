// The system's own numbers and words for a failure, on each platform.
#pragma once

#include <string>

namespace JwwGaibu {

// The calling thread's last system error: errno, or GetLastError on Windows.
int LastSystemError();
// Sets the calling thread's last system error back to 0.
void ClearSystemError();
// The system's text for an error number of LastSystemError, in UTF-8.
std::string SystemErrorText(int error);
// The system's numbers for nothing at a path, and for a folder where a file was wanted.
int NoFileError();
int FolderError();

} // namespace JwwGaibu
