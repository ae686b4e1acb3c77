// The few file operations the exchange file needs, one implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace JwwGaibu::FileIo {

enum class TPathKind { Missing, Regular, Folder, Other };

// What stands at the path; a FIFO, a device or a socket is Other.
TPathKind KindOf(const std::filesystem::path& p);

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
  // Puts what was written on the disk and closes; false when either fails.
  bool SyncAndClose();
  // Closes, ignoring a failure.
  void Close();

private:
  friend TFile OpenForReading(const std::filesystem::path& p);
  friend TFile CreateNew(const std::filesystem::path& p);
  static constexpr std::intptr_t kNone = -1;
  explicit TFile(std::intptr_t handle) : Handle_(handle) {}
  std::intptr_t Handle_ = kNone;
};

// A regular file, opened for reading without ever waiting on a pipe or a device.
TFile OpenForReading(const std::filesystem::path& p);

// Whether the existing file at the path could be opened for writing; the file is not changed.
bool CanOpenForWriting(const std::filesystem::path& p);

// A file that did not exist before, created for writing; not open when the name is taken.
TFile CreateNew(const std::filesystem::path& p);

// Puts fresh in target's place in one step, keeping target's permissions when it exists.
bool ReplaceWith(const std::filesystem::path& target, const std::filesystem::path& fresh,
                 bool targetExists);

// Deletes a file, ignoring a failure.
void Remove(const std::filesystem::path& p);

// A number no other running process has: part of the name of a new file.
std::uint32_t ProcessId();

} // namespace JwwGaibu::FileIo
