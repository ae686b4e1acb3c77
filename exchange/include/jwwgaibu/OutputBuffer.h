// The output buffer: the lines the writer builds, in order, until the file takes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace JwwGaibu {

// Slots the model's arrays and the output buffer grow by at a time.
inline constexpr std::int32_t kBlockSlots = 1000;

// The length the block rule gives an array of count records: whole blocks.
constexpr std::size_t BlockLength(std::int64_t count) {
  return static_cast<std::size_t>((count + kBlockSlots - 1) / kBlockSlots) * kBlockSlots;
}

// The line that heads a file holding a result, and the one line of a file that leaves the drawing
// as it is.
inline constexpr std::string_view kHdLine = "hd";
inline constexpr std::string_view kHqLine = "hq";

// Longest line the output buffer keeps, in bytes.
inline constexpr std::size_t kMaxOutLineBytes = 255;

// Number of lines in the output buffer; always TOutLines::Count() of OutLines.
extern thread_local std::int32_t OutCount;

// The output buffer: each line as a length byte and its bytes, packed into fixed chunks that
// are never moved, so the buffer grows without copying and without room per line.
class TOutLines {
public:
  // Number of lines held.
  std::int32_t Count() const { return Count_; }
  // Line i, 0 <= i < Count(); walks at most 999 lines from the start of its block.
  std::string_view operator[](std::int32_t i) const;
  // The line appended last; Count() > 0.
  std::string_view Last() const { return Last_; }
  // Number of lines the storage holds room for: always whole blocks of 1000.
  std::int32_t Capacity() const {
    return static_cast<std::int32_t>(BlockStarts_.size()) * kBlockSlots;
  }
  // Calls f(line) for every line in order.
  template <class F> void ForEach(F&& f) const {
    std::int32_t left = Count_;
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

  // Appends the first 255 bytes of text; for the buffer OutLines, OutLine keeps OutCount.
  void Append(std::string_view text);
  // Appends the lines of other, in order, and empties it; the chunks move, the bytes stay.
  void Adopt(TOutLines&& other);
  // Empties the buffer and releases its storage.
  void Clear();

private:
  std::vector<std::unique_ptr<char[]>> Chunks_;
  std::vector<std::uint32_t> ChunkUsed_;
  // Chunk and offset of the first line of every block of 1000 lines.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> BlockStarts_;
  std::string_view Last_;
  std::int32_t Count_ = 0;
};

// The output buffer of the calling thread's model.
extern thread_local TOutLines OutLines;

// Appends the first 255 bytes of text to the output buffer.
void OutLine(std::string_view text);

// Empties the output buffer and releases its storage.
void DiscardOutput();

} // namespace JwwGaibu
