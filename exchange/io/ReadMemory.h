// What the reader asks of the platform: reads of a file at any offset from any thread, and how
// the memory behind the model's arrays is backed while it fills them; one implementation per
// platform.
#pragma once

#include "FileOutcome.h"
#include "Parallel.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace JwwGaibu::ReadMemory {

// Asks for large pages behind the bytes, where the system gives them on advice: a worker's
// prefault then backs them whole, where with small pages the first write still pays for each.
void AdviseLargePages(void* data, std::size_t bytes);

// A regular file opened for reading at any offset, by any number of threads at once.
class TReadFile {
public:
  // Opens the file at p for reading only, never waiting on a pipe or a device, and takes its size.
  explicit TReadFile(const std::filesystem::path& p);
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;
  ~TReadFile();

  // Whether it opened as a regular file; when not, NotRegular says whether it was something else
  // (a FIFO, a device), and Error gives the system's error number of a failed open, or 0.
  bool IsOpen() const { return Handle_ != kNone; }
  bool NotRegular() const { return NotRegular_; }
  int Error() const { return Error_; }
  // The size at the open: the read never reads beyond it.
  std::uint64_t Size() const { return Size_; }
  // The file opened, as the open handle knows it: the file read, whatever the path names since.
  const TFileIdentity& Identity() const { return Identity_; }

  // Up to n bytes from offset into buf: fewer only when the file ends before them, -1 when the
  // system refused the read, with its error number in error.
  std::ptrdiff_t ReadAt(char* buf, std::size_t n, std::uint64_t offset, int& error) const;

private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t Handle_ = kNone;
  std::uint64_t Size_ = 0;
  TFileIdentity Identity_;
  int Error_ = 0;
  bool NotRegular_ = false;
};

// For tests: called before every read of the system with its offset and size; it may make the
// read shorter (lower n), act on the file, or return an error number for the read to fail with
// (the system's "interrupted" is retried, as from the system). 0 lets the read go on. Set while no
// read runs; the reads of several threads call it at once.
using TReadHook = std::function<int(std::uint64_t offset, std::size_t& n)>;
void SetReadHook(TReadHook hook);

} // namespace JwwGaibu::ReadMemory
