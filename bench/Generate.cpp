/*
 * Writes a synthetic drawing file whose content comes from one seeded random sequence. Generate
 * puts down a fixed header, then picks a record kind by percentage until enough entities are made;
 * the helpers append to the output buffer, and ending a line may send the buffer to the file. All
 * the draws share one TRandom, so adding, removing or moving a draw changes everything written
 * after it. Close must come last, as it writes the remainder and hands over the counts.
 */
#include "Generate.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace PimoroBench {

namespace {

// SplitMix64: tiny, fast, and the same sequence on every platform and library.
class TRandom {
public:
  explicit TRandom(std::uint64_t seed) : State_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (State_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  std::uint32_t Below(std::uint32_t n) {
    // Scales the upper 32 bits of a draw by n and keeps the whole part: 0x80000000 with n = 10
    // gives 5. Both factors are below 2^32, so the product fits in 64 bits.
    return static_cast<std::uint32_t>((Next() >> 32) * n >> 32);
  }
  // Uniform in [lo, hi].
  std::int64_t Between(std::int64_t lo, std::int64_t hi) {
    // hi must not be below lo: with hi = lo - 1 the divisor would be zero.
    return lo + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }

private:
  std::uint64_t State_;
};

// Buffered output of file lines, each closed by CR LF.
class TOut {
public:
  explicit TOut(const std::string& path) : File_(std::fopen(path.c_str(), "wb")) {
    if (File_ == nullptr)
      throw std::runtime_error("cannot create " + path);
    Buf_.reserve(kFlushAt + 1024);
  }
  TOut(const TOut&) = delete;
  TOut& operator=(const TOut&) = delete;
  // Closes the file when an exception skips Close; text still in the buffer is then dropped.
  ~TOut() {
    if (File_ != nullptr)
      std::fclose(File_);
  }
  // This is the whole buffer, not a fresh line: callers may only append, and earlier lines may
  // still be in it.
  std::string& Line() { return Buf_; }
  void EndLine() {
    Buf_ += "\r\n";
    ++Lines_;
    if (Buf_.size() >= kFlushAt)
      Flush();
  }
  void Close(TGenerated& g) {
    Flush();
    // The C library may write its last bytes only in fclose, so its result counts too. File_ is
    // cleared before the throw, or the destructor would close it a second time.
    const bool closed = std::fclose(File_) == 0;
    File_ = nullptr;
    if (!Ok_ || !closed)
      throw std::runtime_error("cannot write the generated file");
    g.Lines = Lines_;
    g.Bytes = Bytes_;
  }

private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  void Flush() {
    // One failed write makes Ok_ false for good and skips the later ones. Bytes_ goes on counting,
    // but Close then throws instead of reporting it.
    Ok_ = Ok_ && std::fwrite(Buf_.data(), 1, Buf_.size(), File_) == Buf_.size();
    Bytes_ += static_cast<std::int64_t>(Buf_.size());
    Buf_.clear();
  }
  std::FILE* File_;
  std::string Buf_;
  std::int64_t Lines_ = 0;
  std::int64_t Bytes_ = 0;
  bool Ok_ = true;
};

// A coordinate in +-50000 with 0 to 12 decimals, written without trailing zeros.
void Coord(TRandom& r, std::string& s, bool blank = true) {
  const bool negative = r.Below(2) == 0;
  const std::int64_t whole = r.Between(0, 49999);
  const auto decimals = static_cast<int>(r.Below(13));
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i)
    scale *= 10;
  // With no decimals the scale is 1, so the fraction is 0 and only the whole number is written.
  auto frac = static_cast<std::int64_t>(r.Next() % static_cast<std::uint64_t>(scale));
  int shown = decimals;
  // Each zero dropped shortens the width by one, and the padding below keeps the value: 3 decimals
  // and 50 become 5 in width 2, written as .05. A fraction of 0 loses all its digits, and the
  // point with them.
  while (shown > 0 && frac % 10 == 0) {
    frac /= 10;
    --shown;
  }
  if (blank)
    s += ' ';
  // Zero gets no sign, so "-0" is not written.
  if (negative && (whole != 0 || shown > 0))
    s += '-';
  s += std::to_string(whole);
  if (shown > 0) {
    std::array<char, 32> digits{};
    std::snprintf(digits.data(), digits.size(), ".%0*lld", shown, static_cast<long long>(frac));
    s += digits.data();
  }
}

// A positive value with 0 to 3 decimals below limit.
void Positive(TRandom& r, std::string& s, std::int64_t limit) {
  s += ' ';
  s += std::to_string(r.Between(1, limit));
  if (r.Below(2) == 0) {
    s += '.';
    // The digits are not padded: a draw of 5 gives .5, not .005.
    s += std::to_string(r.Between(1, 999));
  }
}

// Shift_JIS text: ASCII words, hiragana, kanji and half-width katakana.
void Text(TRandom& r, std::string& s) {
  const auto n = 1 + r.Below(12);
  for (std::uint32_t i = 0; i < n; ++i) {
    switch (r.Below(5)) {
    case 0: // hiragana
      s += '\x82';
      s += static_cast<char>(0x9F + r.Below(0x53));
      break;
    case 1: { // kanji of the first level
      s += static_cast<char>(0x88 + r.Below(8));
      const auto lo = 0x40 + r.Below(0xBC);
      // 0x7F is no second byte in Shift_JIS, so values from there on move up by one: 0x7F becomes
      // 0x80 and the highest, 0xFB, becomes 0xFC.
      s += static_cast<char>(lo >= 0x7F ? lo + 1 : lo);
      break;
    }
    case 2: // half-width katakana
      s += static_cast<char>(0xB1 + r.Below(0x2D));
      break;
    case 3:
      s += ' ';
      break;
    default:
      s += static_cast<char>('A' + r.Below(26));
      s += static_cast<char>('0' + r.Below(10));
      break;
    }
  }
}

void Header(TOut& out) {
  static constexpr std::string_view kHeader[] = {
      "hs 100 100 100 100 50 50 50 50 20 20 20 20 1 1 1 1",
      "hzs 420 297",
      "hcw 1 1.5 2 2.5 3 3.5 4 5 7 10",
      "hch 1 1.5 2 2.5 3 3.5 4 5 7 10",
      "hcd 0 0 0 0 0 0 0 0 0 0",
      "hcc 1 1 2 2 3 3 4 4 5 5",
      "lg0",
      "ly0",
      "lc1",
      "lt1",
      "lw0",
      "pn1",
      "cn3",
      "cc0",
  };
  for (const std::string_view line : kHeader) {
    out.Line() += line;
    out.EndLine();
  }
}

void Attribute(TRandom& r, std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  switch (r.Below(6)) {
  case 0:
    s += "lg";
    s += kHex[r.Below(16)];
    break;
  case 1:
    s += "ly";
    s += kHex[r.Below(16)];
    break;
  case 2:
    s += "lc";
    s += std::to_string(1 + r.Below(9));
    break;
  case 3:
    s += "lt";
    s += std::to_string(1 + r.Below(9));
    break;
  case 4:
    s += "pn";
    s += std::to_string(1 + r.Below(9));
    break;
  default:
    s += "cn";
    s += std::to_string(1 + r.Below(10));
    break;
  }
}

} // namespace

TGenerated Generate(const std::string& path, std::int64_t entities, std::uint64_t seed) {
  TRandom r(seed);
  TOut out(path);
  TGenerated g;
  Header(out);
  std::int64_t made = 0;
  // A polyline adds up to 5 entities at once, so the result can exceed the request by up to 4. A
  // request of zero or less leaves just the header.
  while (made < entities) {
    if (r.Below(4) == 0) {
      Attribute(r, out.Line());
      out.EndLine();
    }
    std::string& s = out.Line();
    const auto pick = r.Below(100);
    if (pick < 40) {                                             // line
      // The comma operator fixes the order of the draws from left to right; as arguments of one
      // call they would have no fixed order.
      Coord(r, s, false), Coord(r, s), Coord(r, s), Coord(r, s); // a bare coordinate line
      ++made;
    } else if (pick < 50) { // polyline of 2 to 5 lines
      s += "pl";
      out.EndLine();
      const auto k = 2 + r.Below(4);
      for (std::uint32_t i = 0; i < k; ++i) {
        std::string& l = out.Line();
        Coord(r, l, false), Coord(r, l), Coord(r, l), Coord(r, l);
        out.EndLine();
      }
      out.Line() += "#";
      // Each line of the polyline counts as an entity, while "pl" and "#" do not. The "#" is ended
      // by the EndLine shared by all kinds.
      made += k;
    } else if (pick < 75) { // point
      s += "pt";
      Coord(r, s), Coord(r, s);
      ++made;
    } else if (pick < 80) { // marker
      s += "pt";
      Coord(r, s), Coord(r, s);
      Positive(r, s, 10);
      s += ' ' + std::to_string(r.Below(360));
      // Gives -7 to -1. Without the cast to int the subtraction would be unsigned and wrap to a
      // huge number.
      s += ' ' + std::to_string(static_cast<int>(r.Below(7)) - 7);
      ++made;
    } else if (pick < 88) { // circle
      s += "ci";
      Coord(r, s), Coord(r, s);
      Positive(r, s, 5000);
      ++made;
    } else if (pick < 92) { // arc
      s += "ci";
      Coord(r, s), Coord(r, s);
      Positive(r, s, 5000);
      s += ' ' + std::to_string(r.Below(360)) + ' ' + std::to_string(r.Below(360));
      s += r.Below(4) == 0 ? " 0.5" : " 1";
      s += ' ' + std::to_string(r.Below(90));
      ++made;
    } else { // text
      s += "ch";
      Coord(r, s), Coord(r, s);
      Positive(r, s, 50);
      s += r.Below(3) == 0 ? " 0.5" : " 0";
      s += " \"";
      Text(r, s);
      ++made;
    }
    out.EndLine();
  }
  out.Close(g);
  g.Entities = made;
  return g;
}

} // namespace PimoroBench
