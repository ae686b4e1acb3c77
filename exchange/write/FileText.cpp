/*
 * Packs lines with their CR LF into blocks, none split across two, while the joining flag carries
 * an open quote from one line to the next.
 */
#include "write/FileText.h"

#include "OutputBuffer.h"

#include <algorithm>
#include <cstring>

namespace JwwGaibu {

void TFileText::Append(std::string_view line) {
  line = line.substr(0, kMaxOutLineBytes);
  const bool opens = !Joining_ && line.ends_with('"');
  const std::size_t n = line.size() + (opens ? 0 : 2);
  if (Blocks_.empty() || Used_.back() + n > BlockBytes_) {
    // A block exceeds the usual size only when one line needs more: 257 bytes with blocks of 100
    // gives a block of 257.
    Blocks_.push_back(std::make_unique_for_overwrite<char[]>(std::max(BlockBytes_, n)));
    Used_.push_back(0);
  }
  char* p = Blocks_.back().get() + Used_.back();
  if (!line.empty()) // an empty view may have no data pointer at all
    std::memcpy(p, line.data(), line.size());
  if (!opens) {
    p[line.size()] = '\r';
    p[line.size() + 1] = '\n';
  }
  Used_.back() += n;
  Size_ += n;
  Joining_ = opens;
}

void TFileText::Clear() {
  Blocks_.resize(std::min<std::size_t>(Blocks_.size(), 1));
  Used_.assign(Blocks_.size(), 0);
  Size_ = 0;
}

} // namespace JwwGaibu
