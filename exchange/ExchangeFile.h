// The exchange file as a whole: reading it line by line, the output buffer, writing it back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace JwwGaibu {

// Longest line the output buffer keeps, in bytes.
inline constexpr std::size_t kMaxOutLineBytes = 255;

// Number of lines in the output buffer.
extern std::int32_t OutCount;

// The output buffer: each line as a length byte and its bytes, packed into fixed chunks that
// are never moved, so the buffer grows without copying and without room per line.
class TOutLines {
public:
  // Line i, 0 <= i < OutCount; walks at most 999 lines from the start of its block.
  std::string_view operator[](std::int32_t i) const;
  // The line appended last; OutCount > 0.
  std::string_view Last() const { return Last_; }
  // Number of lines the storage holds room for: always whole blocks of 1000.
  std::int32_t Capacity() const { return static_cast<std::int32_t>(BlockStarts_.size()) * 1000; }
  // Calls f(line) for every line in order.
  template <class F> void ForEach(F&& f) const {
    std::int32_t left = OutCount;
    for (std::size_t c = 0; c < Chunks_.size() && left > 0; ++c) {
      const char* p = Chunks_[c].get();
      const char* const end = p + ChunkUsed_[c];
      for (; p != end && left > 0; --left) {
        const auto n = static_cast<unsigned char>(*p);
        f(std::string_view(p + 1, n));
        p += 1 + n;
      }
    }
  }

private:
  friend void OutLine(std::string_view text);
  friend void DiscardOutput();
  void Append(std::string_view text);
  void Clear();

  std::vector<std::unique_ptr<char[]>> Chunks_;
  std::vector<std::uint32_t> ChunkUsed_;
  // Chunk and offset of the first line of every block of 1000 lines.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> BlockStarts_;
  std::string_view Last_;
};

extern TOutLines OutLines;

// How a read of the exchange file ended.
enum class TReadResult {
  Complete,   // every line was read
  Missing,    // nothing at the path, or a folder: nothing was read
  Incomplete, // not a regular file, unreadable, or stopped by an error: what came before stays
};

// Hands every line of the file at path (UTF-8) to ParseLine; false when missing, unreadable or
// stopped by an error.
bool ReadExchangeFile(std::string_view path);

// ReadExchangeFile, telling a missing file from a read that did not finish.
TReadResult ReadExchangeFileResult(std::string_view path);

// Hands every line of the file at path (UTF-8) to sink, in file order; the same rules and
// results as ReadExchangeFile.
bool ReadExchangeLines(std::string_view path, void (*sink)(std::string_view line));
TReadResult ReadExchangeLinesResult(std::string_view path, void (*sink)(std::string_view line));

// Replaces the file at path (UTF-8) with the output buffer ("hq" when empty), whole or not at
// all; false on failure, after which no file is left at the path. Only a regular file is replaced.
bool WriteExchangeFile(std::string_view path);

// Appends the first 255 bytes of text to the output buffer.
void OutLine(std::string_view text);

// Empties the output buffer and releases its storage.
void DiscardOutput();

} // namespace JwwGaibu
