#include "OutputBuffer.h"

#include <algorithm>
#include <cstring>

namespace JwwGaibu {

namespace {
// Room of one chunk of the output buffer; a line never crosses into the next chunk.
constexpr std::uint32_t kOutChunk = 1 << 18;
} // namespace

std::string_view TOutLines::operator[](std::int32_t i) const {
  auto [chunk, at] = BlockStarts_[static_cast<std::size_t>(i / kBlockSlots)];
  for (std::int32_t skip = i % kBlockSlots;; --skip) {
    if (at == ChunkUsed_[chunk]) { // the rest of a chunk that the next line did not fit in
      ++chunk;
      at = 0;
    }
    const char* p = Chunks_[chunk].get() + at;
    const auto n = static_cast<unsigned char>(*p);
    if (skip == 0)
      return std::string_view(p + 1, n);
    at += 1u + n;
  }
}

void TOutLines::Append(std::string_view text) {
  const auto n = static_cast<std::uint32_t>(std::min(text.size(), kMaxOutLineBytes));
  if (Chunks_.empty() || ChunkUsed_.back() + 1 + n > kOutChunk) {
    Chunks_.push_back(std::make_unique_for_overwrite<char[]>(kOutChunk));
    ChunkUsed_.push_back(0);
  }
  const auto chunk = static_cast<std::uint32_t>(Chunks_.size() - 1);
  std::uint32_t& used = ChunkUsed_.back();
  // Blocks of 1000 lines: the 1st, 1001st, ... line opens the next one.
  if (Count_ % kBlockSlots == 0)
    BlockStarts_.emplace_back(chunk, used);
  char* p = Chunks_.back().get() + used;
  *p = static_cast<char>(n);
  if (n > 0) // an empty view may have no data pointer at all
    std::memcpy(p + 1, text.data(), n);
  used += 1 + n;
  Last_ = std::string_view(p + 1, n);
  ++Count_;
}

void TOutLines::Adopt(TOutLines&& other) {
  for (std::size_t c = 0; c < other.Chunks_.size(); ++c) {
    const auto chunk = static_cast<std::uint32_t>(Chunks_.size());
    const char* const begin = other.Chunks_[c].get();
    const std::uint32_t used = other.ChunkUsed_[c];
    // The blocks of 1000 count from this buffer's first line, not from other's.
    for (std::uint32_t at = 0; at < used; at += 1u + static_cast<unsigned char>(begin[at])) {
      if (Count_ % kBlockSlots == 0)
        BlockStarts_.emplace_back(chunk, at);
      ++Count_;
    }
    Chunks_.push_back(std::move(other.Chunks_[c]));
    ChunkUsed_.push_back(used);
  }
  if (other.Count_ > 0)
    Last_ = other.Last_;
  other.Clear();
}

void TOutLines::Clear() {
  std::vector<std::unique_ptr<char[]>>().swap(Chunks_);
  std::vector<std::uint32_t>().swap(ChunkUsed_);
  std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(BlockStarts_);
  Last_ = {};
  Count_ = 0;
}

} // namespace JwwGaibu
