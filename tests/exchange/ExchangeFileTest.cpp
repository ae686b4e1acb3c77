#include "JwwGaibu.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace JwwGaibu;

namespace {

std::vector<std::string> gLines;
void Collect(std::string_view line) {
  gLines.emplace_back(line);
}

struct SplitCase {
  std::string Bytes;
  std::vector<std::string> Lines;
};

TEST(ReadExchangeLines, LineRules) {
  using namespace std::string_literals;
  const SplitCase cases[] = {
      {"", {}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\rb\r\n", {"ab"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"x\r", {"x"}},
      {"a\n\x1A"
       "b\nc\n",
       {"a"}},
      {"\x1A", {}},
      {"a\x1A"
       "b\nc",
       {"a\x1A"
        "b",
        "c"}}, // only at the start of a line does it end the file
      {"\0a\n"s, {"\0a"s}},
      {"\x82\n\xFE\xFF\n", {"\x82", "\xFE\xFF"}},
  };
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    WriteBytes(path, c.Bytes);
    gLines.clear();
    EXPECT_TRUE(ReadExchangeLines(path, Collect));
    EXPECT_EQ(gLines, c.Lines);
  }
}

TEST(ReadExchangeLines, LongLinesAcrossReadBlocks) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  const std::string a(1000, 'a'), b(3'000'000, 'b'), c(5, 'c');
  WriteBytes(path, a + "\r\n" + b + "\r\n" + c);
  gLines.clear();
  ASSERT_TRUE(ReadExchangeLines(path, Collect));
  ASSERT_EQ(gLines.size(), 3u);
  EXPECT_EQ(gLines[0], a);
  EXPECT_EQ(gLines[1], b);
  EXPECT_EQ(gLines[2], c);
}

TEST(ReadExchangeLines, CrLfSplitByABlockBoundary) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  const std::string first((1 << 20) - 1, 'x'); // its CR is the last byte of the first block
  WriteBytes(path, first + "\r\nnext\r\n");
  gLines.clear();
  ASSERT_TRUE(ReadExchangeLines(path, Collect));
  ASSERT_EQ(gLines.size(), 2u);
  EXPECT_EQ(gLines[0], first);
  EXPECT_EQ(gLines[1], "next");
}

TEST(ReadExchangeLines, MissingFolderOrUnreadableGivesFalse) {
  TTempDir dir;
  gLines.clear();
  EXPECT_FALSE(ReadExchangeLines(dir.File("missing.txt"), Collect));
  EXPECT_FALSE(ReadExchangeLines(dir.Path().string(), Collect));
  EXPECT_FALSE(ReadExchangeLines("/proc/self/mem", Collect)); // a file whose read fails
  EXPECT_TRUE(gLines.empty());
}

void ThrowOnSecond(std::string_view line) {
  gLines.emplace_back(line);
  if (gLines.size() == 2)
    throw std::runtime_error("stop");
}

TEST(ReadExchangeLines, ErrorInALineStopsReading) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  WriteBytes(path, "a\nb\nc\n");
  gLines.clear();
  EXPECT_FALSE(ReadExchangeLines(path, ThrowOnSecond));
  EXPECT_EQ(gLines, (std::vector<std::string>{"a", "b"}));
}

struct WriteCase {
  std::vector<std::string> Buffered;
  std::string File;
};

TEST(WriteExchangeFile, Bytes) {
  const WriteCase cases[] = {
      {{}, "hq\r\n"},
      {{"A", "B"}, "A\r\nB\r\n"},
      {{"ch 1 2 1 0 \"", "abc"}, "ch 1 2 1 0 \"abc\r\n"},
      {{"A", "ch 1 2 1 0 \""}, "A\r\nch 1 2 1 0 \""},
      {{"x\"", "y\"", "z"}, "x\"y\"\r\nz\r\n"},
      {{""}, "\r\n"},
      {{"", "\"", ""}, "\r\n\"\r\n"},
  };
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Buffered));
    DiscardOutput();
    for (const auto& line : c.Buffered)
      OutLine(line);
    ASSERT_TRUE(WriteExchangeFile(path));
    EXPECT_EQ(ReadBytes(path), c.File);
    EXPECT_EQ(OutCount, static_cast<std::int32_t>(c.Buffered.size())); // the buffer stays
  }
  DiscardOutput();
}

TEST(WriteExchangeFile, ReplacesAnOlderLongerFile) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  WriteBytes(path, std::string(5000, 'o'));
  DiscardOutput();
  ASSERT_TRUE(WriteExchangeFile(path));
  EXPECT_EQ(ReadBytes(path), "hq\r\n");
}

TEST(WriteExchangeFile, CannotCreate) {
  TTempDir dir;
  DiscardOutput();
  EXPECT_FALSE(WriteExchangeFile(dir.File("no-such-folder/JWC_TEMP.TXT")));
  EXPECT_FALSE(WriteExchangeFile(dir.Path().string()));   // a folder is not replaced...
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path())); // ...nor deleted
}

// Fails every write past a few bytes, as a full disk would, even for root.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &Old_);
    OldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = Old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Old_);
    std::signal(SIGXFSZ, OldHandler_);
  }

private:
  rlimit Old_{};
  void (*OldHandler_)(int) = nullptr;
};

TEST(WriteExchangeFile, FailedWriteLeavesNoFile) {
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  DiscardOutput();
  for (int i = 0; i < 5000; ++i)
    OutLine("0 0 100 50");
  {
    TFileSizeLimit limit(16);
    EXPECT_FALSE(WriteExchangeFile(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(OutCount, 5000); // the buffer is not emptied
  DiscardOutput();
}

TEST(OutLine, CutsAt255Bytes) {
  DiscardOutput();
  OutLine(std::string(300, 'x'));
  OutLine("short");
  ASSERT_EQ(OutCount, 2);
  EXPECT_EQ(OutLines[0], std::string(255, 'x'));
  EXPECT_EQ(OutLines[1], "short");
  DiscardOutput();
}

TEST(OutLine, GrowsInBlocksOfAThousand) {
  DiscardOutput();
  EXPECT_EQ(OutLines.Capacity(), 0);
  OutLine("a");
  EXPECT_EQ(OutLines.Capacity(), 1000);
  for (int i = 1; i < 1000; ++i)
    OutLine(std::to_string(i));
  EXPECT_EQ(OutLines.Capacity(), 1000);
  OutLine("x");
  EXPECT_EQ(OutLines.Capacity(), 2000);
  EXPECT_EQ(OutLines[999], "999");
  EXPECT_EQ(OutLines[1000], "x");
  DiscardOutput();
  EXPECT_EQ(OutCount, 0);
  EXPECT_EQ(OutLines.Capacity(), 0);
  OutLine("again");
  EXPECT_EQ(OutLines.Capacity(), 1000);
  EXPECT_EQ(OutLines[0], "again");
  DiscardOutput();
}

TEST(OutLine, LinesOfEveryLengthAcrossManyChunks) {
  DiscardOutput();
  std::string want;
  for (int i = 0; i < 5000; ++i) {
    const std::string line(static_cast<std::size_t>(i % 256), static_cast<char>('a' + i % 26));
    OutLine(line);
    want += line.substr(0, 255) + "\r\n";
  }
  ASSERT_EQ(OutCount, 5000);
  for (std::int32_t i = 0; i < OutCount; ++i)
    ASSERT_EQ(OutLines[i].size(), std::min<std::size_t>(static_cast<std::size_t>(i % 256), 255));
  EXPECT_EQ(OutLines[4999], OutLines.Last());
  TTempDir dir;
  const std::string path = dir.File("JWC_TEMP.TXT");
  ASSERT_TRUE(WriteExchangeFile(path));
  EXPECT_EQ(ReadBytes(path), want);
  DiscardOutput();
}

} // namespace
