// Faults of the chunked read that show only where two lines share a chunk after the first: small
// files, read at every chunk size from one byte to their own size and at several thread counts,
// against the line-by-line read of the same bytes.
#include "ExchangeFile.h"
#include "ExchangeFileDetail.h"
#include "Model.h"
#include "ModelText.h"
#include "TempDir.h"
#include "io/ReadMemory.h"
#include "read/ChunkedRead.h"
#include "read/ReaderDetail.h"
#include "threads/Threads.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace JwwGaibu {
namespace {

class ChunkFaults : public ::testing::Test {
protected:
  void TearDown() override {
    ReadMemory::SetReadHook(nullptr);
    SetThreadCount(0);
    SetReadChunkBytes(0);
  }

  // The result and the model of the line-by-line read.
  TReadResult LineByLine(const std::string& bytes, std::string& model) {
    WriteBytes(Path_, bytes);
    InitDrawing();
    const TReadResult r = ReadExchangeLinesResult(Path_, ParseLine);
    model = ModelText::Dump();
    return r;
  }

  // Every chunk size and thread count gives the line-by-line read's result and model; the read
  // hook, when there is one, is in force for every read.
  void ExpectSameAtEveryChunkSize(const std::string& bytes, TReadResult want,
                                  const ReadMemory::TReadHook& hook = nullptr) {
    ReadMemory::SetReadHook(hook);
    std::string model;
    ASSERT_EQ(LineByLine(bytes, model), want);
    for (const std::int32_t threads : {1, 4}) { // windows of two chunks ahead and of eight
      for (std::size_t chunk = 1; chunk <= bytes.size(); ++chunk) {
        SCOPED_TRACE(testing::Message() << threads << " threads, chunks of " << chunk);
        SetThreadCount(threads);
        SetReadChunkBytes(chunk);
        InitDrawing();
        ASSERT_EQ(ReadExchangeFileOutcome(Path_).Result, want);
        ASSERT_EQ(ModelText::Dump(), model);
      }
    }
  }

  TTempDir Dir_;
  std::string Path_ = Dir_.File("JWC_TEMP.TXT");
};

constexpr std::string_view kFiller = "pt 1 2\r\nci 1 2 3\r\npt 3 4\r\n";

// A text of the custom size made after its own chunk's cn0 keeps that size, while the chunk
// starts from another custom size, set in a chunk before it.
TEST_F(ChunkFaults, TextAfterItsChunksOwnCustomSizeKeepsIt) {
  const std::string bytes = "cn0 2 3 0.5 4\r\nch 0 0 1 0 \"a\r\n" + std::string(kFiller) +
                            std::string(kFiller) + "cn0 5 6 1 7\r\nch 1 1 1 0 \"b\r\n" +
                            std::string(kFiller) + "ch 2 2 1 0 \"c\r\n";
  ExpectSameAtEveryChunkSize(bytes, TReadResult::Complete);
}

// Names of layers and layer groups, each the rest of its line's first token, written before and
// after the first ly and lg of their chunk: those before belong to the layer and group that the
// chunks before it set.
TEST_F(ChunkFaults, NamesBeforeTheChunksFirstLayerGoUnderTheLayerBefore) {
  const std::string bytes = "lg2\r\nly3\r\n" + std::string(kFiller) + std::string(kFiller) +
                            "lynthree\r\nlgntwo\r\nly5\r\nlynfive\r\nlg6\r\nlgnsix\r\n"
                            "lynsixfive\r\n" +
                            std::string(kFiller);
  std::string model;
  ASSERT_EQ(LineByLine(bytes, model), TReadResult::Complete);
  for (const std::string_view name : {"three", "two", "five", "six", "sixfive"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(model.find(" " + std::to_string(name.size()) + " " + std::string(name) + " "),
              std::string::npos);
  }
  ExpectSameAtEveryChunkSize(bytes, TReadResult::Complete);
}

// The read ends at a line that begins with 0x1A; a read the system refuses after that line, at the
// first byte after it or at the file's last byte, loses nothing of the file and leaves the read
// complete.
TEST_F(ChunkFaults, ARefusedReadAfterTheEndMarkLeavesTheReadComplete) {
  const std::string before =
      std::string(kFiller) + "cn0 2 3 0.5 4\r\nch 0 0 1 0 \"a\r\n" + std::string(kFiller);
  const std::string bytes = before + "\x1A\r\n" + std::string(kFiller);
  for (const std::size_t after : {std::size_t{3}, bytes.size() - before.size() - 1}) {
    const std::uint64_t at = before.size() + after;
    SCOPED_TRACE(testing::Message() << "refused at byte " << at);
    ExpectSameAtEveryChunkSize(bytes, TReadResult::Complete,
                               [at](std::uint64_t offset, std::size_t& n) {
                                 if (offset <= at && at < offset + n) {
                                   if (offset == at)
                                     return EIO;
                                   n = static_cast<std::size_t>(at - offset);
                                 }
                                 return 0;
                               });
  }
}

} // namespace
} // namespace JwwGaibu
