// The exchange file as a whole: reading it line by line, the output buffer, writing it back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace JwwGaibu {

// Longest line the output buffer keeps, in bytes.
inline constexpr std::size_t kMaxOutLineBytes = 255;

// The output buffer: each line's bytes packed one after another in one arena.
class TOutLines {
public:
  // Line i, 0 <= i < OutCount.
  std::string_view operator[](std::int32_t i) const {
    const auto k = static_cast<std::size_t>(i);
    const std::size_t begin = k == 0 ? 0 : Ends_[k - 1];
    return std::string_view(Bytes_).substr(begin, Ends_[k] - begin);
  }
  // Number of lines the storage holds room for: always whole blocks of 1000.
  std::int32_t Capacity() const { return static_cast<std::int32_t>(Ends_.size()); }

private:
  friend void OutLine(std::string_view text);
  friend void DiscardOutput();
  std::string Bytes_;
  std::vector<std::size_t> Ends_; // end offset of each line in Bytes_
};

extern TOutLines OutLines;
extern std::int32_t OutCount;

// Hands every line of the file at path (UTF-8) to ParseLine; false when missing, unreadable or
// stopped by an error.
bool ReadExchangeFile(std::string_view path);

// Hands every line of the file at path (UTF-8) to sink, in file order; the same rules and
// results as ReadExchangeFile.
bool ReadExchangeLines(std::string_view path, void (*sink)(std::string_view line));

// Replaces the file at path (UTF-8) with the output buffer ("hq" when empty); false on failure,
// after which no file is left at the path.
bool WriteExchangeFile(std::string_view path);

// Appends the first 255 bytes of text to the output buffer.
void OutLine(std::string_view text);

// Empties the output buffer and releases its storage.
void DiscardOutput();

} // namespace JwwGaibu
