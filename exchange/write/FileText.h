// Output lines in the file's own form, line ends included, in blocks that go to the file as they
// stand; private to the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace JwwGaibu {

class TFileText {
public:
  // joining: the line before the first one ended in a quote and takes the first one onto it.
  explicit TFileText(std::size_t blockBytes, bool joining = false)
      : BlockBytes_(blockBytes), Joining_(joining) {}

  // Appends the first 255 bytes of line and, by the rule of the file, its line end: a line ending
  // in a double quote carries its text on the next line, which goes behind it unexamined.
  void Append(std::string_view line);
  // Whether the next line goes behind the last one without a line end.
  bool Joining() const { return Joining_; }
  // Bytes held.
  std::size_t Size() const { return Size_; }
  // Whether the block being filled has no room left for an entity's lines: time to hand it on.
  bool NearlyFull() const { return Size_ > BlockBytes_ - BlockBytes_ / 16; }
  // Calls f(bytes) for every block in order.
  template <class F> void ForEachBlock(F&& f) const {
    for (std::size_t b = 0; b < Blocks_.size(); ++b)
      if (Used_[b] > 0)
        f(std::string_view(Blocks_[b].get(), Used_[b]));
  }
  // Empties the text for reuse, keeping its first block and the joining state.
  void Clear();
  // Empties it as Clear does, for text whose first line comes after a line open or not.
  void Clear(bool joining) {
    Clear();
    Joining_ = joining;
  }
  // The next line comes after the last line of before.
  void Follow(const TFileText& before) { Joining_ = before.Joining_; }

private:
  std::size_t BlockBytes_;
  std::vector<std::unique_ptr<char[]>> Blocks_;
  std::vector<std::size_t> Used_;
  std::size_t Size_ = 0;
  bool Joining_;
};

// Where a pass that writes as it goes puts its text: the new file, in order.
class TTextSink {
public:
  // Takes the text's bytes after those taken before; a failure is kept for the end of the write.
  virtual void Put(const TFileText& text) = 0;
  // Forgets every byte taken so far: the pass was stopped and starts its file over.
  virtual void Restart() = 0;

protected:
  ~TTextSink() = default;
};

} // namespace JwwGaibu
