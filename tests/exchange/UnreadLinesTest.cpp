// The lines a read leaves unread: counted on every read path, the first one found by its number
// and offset, empty lines and the "hd" and "hq" heads never counted.
#include "Drawing.h"
#include "read/ChunkedRead.h"
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace JwwGaibu {

static void PrintTo(const TUnreadLines& u, std::ostream* os) {
  *os << u.Count << " from line " << u.Line << " at " << u.ByteOffset;
}

namespace {

class UnreadLines : public ::testing::Test {
protected:
  void TearDown() override {
    SetThreadCount(0);
    SetReadChunkBytes(0);
  }

  TReadOutcome Read(std::string_view bytes, std::int32_t threads = 0, std::size_t chunk = 0) {
    SetThreadCount(threads);
    SetReadChunkBytes(chunk);
    return Drawing_.ReadBytes(bytes);
  }

  TDrawing Drawing_;
};

struct TCase {
  std::string_view Name;
  std::string_view Bytes;
  TUnreadLines Want;
};

// clang-format off
constexpr TCase kCases[] = {
    {"a command no rule knows", "ci 0 0 1\r\nzz 1\r\nci 0 0 2\r\n", {1, 2, 10}},
    {"a line of random bytes", "ci 0 0 1\r\n\x01\xFE\x07xyz\x9F\x22 q\xFF\r\n", {1, 2, 10}},
    {"empty lines, blanks and heads", "hd\r\n\r\n \t \r\nhq\r\n\n\xE0\r\nci 0 0 1\r\n", {0, 0, 0}},
    {"a head with more on its line", "hd 1\r\nhq x y\r\n", {0, 0, 0}},
    {"heads in capitals", "HD\r\nHq\r\n", {2, 1, 0}},
    {"too few tokens", "hk\r\nci 1 2 3 4\r\npt 1\r\nsl 1 2\r\n", {4, 1, 0}},
    {"lines a rule takes however odd", "lgZZZ\r\nfoo bar baz qux\r\nhd 1 2 3\r\n#\r\n", {0, 0, 0}},
    {"the first of several, LF and CR LF", "ci 0 0 1\nPT 1 2\r\nx\ny\r\n", {3, 2, 9}},
    {"a lone CR inside the line", "ci 0 0 1\r\na\rb\r\n", {1, 2, 10}},
    {"the line before an end mark", "x\r\n\x1A\r\ny\r\n", {1, 1, 0}},
    {"none at all", "ci 0 0 1\r\npt 1 2\r\n", {0, 0, 0}},
    {"no line at all", "", {0, 0, 0}},
};
// clang-format on

TEST_F(UnreadLines, CountedAndFirstFoundOnOneThreadAndOnEight) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Read(c.Bytes, 1).Unread, c.Want);
    for (const std::size_t chunk : {1u, 5u, 64u}) {
      SCOPED_TRACE(testing::Message() << "8 threads, chunks of " << chunk);
      EXPECT_EQ(Read(c.Bytes, 8, chunk).Unread, c.Want);
    }
  }
}

// A read that stops at a number too large keeps what it counted before.
TEST_F(UnreadLines, ReadStoppedByAnOverflowKeepsTheLinesBefore) {
  const std::string_view bytes = "zz\r\nci 1e999 0 1\r\nyy\r\n";
  for (const auto& [threads, chunk] : {std::pair<int, std::size_t>{1, 0}, {8, 1}, {8, 7}}) {
    SCOPED_TRACE(testing::Message() << threads << " threads, chunks of " << chunk);
    const TReadOutcome o = Read(bytes, threads, chunk);
    EXPECT_EQ(o.Kind, TReadErrorKind::NumberTooLarge);
    EXPECT_EQ(o.Unread, (TUnreadLines{1, 1, 0}));
  }
}

// Circles, with unknown lines at the given 1-based line numbers; every line is 10 bytes.
std::string CirclesWithUnread(int lines, std::initializer_list<int> unread) {
  std::string bytes;
  for (int n = 1; n <= lines; ++n)
    bytes += std::find(unread.begin(), unread.end(), n) != unread.end() ? "zz 1 234\r\n"
                                                                        : "ci 0 0 1\r\n";
  return bytes;
}

// Chunks are merged in file order after their workers counted their own lines: the first line
// is the earliest chunk's, wherever the later ones lie.
TEST_F(UnreadLines, FirstInALaterChunkAtManyThreadsAndChunkSizes) {
  const std::string bytes = CirclesWithUnread(3000, {1500, 1777, 2999});
  const TUnreadLines want{3, 1500, 14990};
  EXPECT_EQ(Read(bytes, 1).Unread, want);
  for (const std::int32_t threads : {2, 4, 8}) {
    for (const std::size_t chunk : {1u, 7u, 64u, 1000u, 4096u}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, chunks of " << chunk);
      EXPECT_EQ(Read(bytes, threads, chunk).Unread, want);
    }
  }
}

// A chunk whose lines the calling thread applies in its turn counts them then, never also
// ahead: a header line makes a chunk wait for its turn, and a coordinate line read before the
// "msg" of the chunk before it makes its merge fail.
TEST_F(UnreadLines, ChunkAppliedInItsTurnCountsOnce) {
  const std::string_view kFiles[] = {
      "zz\r\nhk 1\r\nyy\r\nci 0 0 1\r\nxx\r\nhk 2\r\n",
      "msg\r\nzz\r\n0 0 10 0\r\ncs 5 1 1 0 \"10\r\nyy\r\n",
  };
  for (const std::string_view file : kFiles) {
    SCOPED_TRACE(file);
    const TUnreadLines want = Read(file, 1).Unread;
    for (const std::size_t chunk : {1u, 3u, 5u, 7u, 11u, 16u}) {
      SCOPED_TRACE(testing::Message() << "chunks of " << chunk);
      EXPECT_EQ(Read(file, 8, chunk).Unread, want);
    }
  }
  EXPECT_EQ(Read(kFiles[1], 1).Unread, (TUnreadLines{2, 2, 5}));
}

// The file and the bytes in memory take the same road: one large file, at its default threads.
TEST_F(UnreadLines, LargeFileAsBytesOnOneThreadAndOnEight) {
  const std::string bytes = CirclesWithUnread(200000, {70001, 150000, 199999});
  const TUnreadLines want{3, 70001, 700000};
  EXPECT_EQ(Read(bytes, 1).Unread, want);
  EXPECT_EQ(Read(bytes, 8).Unread, want);
}

TEST_F(UnreadLines, AMissingFileAfterAnotherReadReportsNone) {
  EXPECT_EQ(Read("zz\r\n").Unread.Count, 1);
  EXPECT_EQ(Drawing_.Read("no such folder/JWC_TEMP.TXT").Unread, TUnreadLines{});
}

} // namespace
} // namespace JwwGaibu
