#include "ExchangeFile.h"

#include "ChunkedRead.h"
#include "Emitter.h"
#include "ExchangeFileDetail.h"
#include "FileIo.h"
#include "FileText.h"
#include "MyFunc.h"
#include "ReadMemory.h"
#include "Reader.h"
#include "Threads.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace JwwGaibu {

namespace {

constexpr std::size_t kChunk = 1 << 20;

std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// Hands text to the file as it stands, block by block.
class TFileSink final : public TTextSink {
public:
  explicit TFileSink(FileIo::TFile& file) : File_(file) {}
  void Put(const TFileText& text) override {
    text.ForEachBlock([&](std::string_view block) {
      Ok_ = Ok_ && File_.Write(block.data(), block.size());
      Any_ = true;
    });
  }
  void Restart() override {
    Ok_ = Ok_ && File_.Restart();
    Any_ = false;
  }
  // Whether every write went through, "hq" written when nothing else was.
  bool Finish() {
    // "hq" takes no block: it must still be written when a read has used up the memory.
    if (!Any_)
      Ok_ = Ok_ && File_.Write("hq\r\n", 4);
    return Ok_;
  }

private:
  FileIo::TFile& File_;
  bool Ok_ = true;
  bool Any_ = false;
};

constexpr std::size_t kWriteBlockBytes = kChunk;

bool WriteLines(FileIo::TFile& file) {
  TFileSink sink(file);
  if (OutCount > 0) {
    TFileText text(kWriteBlockBytes);
    OutLines.ForEach([&](std::string_view line) {
      text.Append(line);
      if (text.NearlyFull()) {
        sink.Put(text);
        text.Clear();
      }
    });
    sink.Put(text);
  }
  return sink.Finish();
}

// Writes the file's bytes with body(file) into a new file beside the target, puts it on the disk
// and only then lets it take the target's place: a crash at any moment leaves the old file or the
// new one, never half. Only a regular file or nothing at all is ever replaced; on failure no file
// is left at the path.
template <class TBody> bool WriteReplacing(std::string_view path, TBody body) {
  const auto target = PathOf(path);
  const FileIo::TPathKind kind = FileIo::KindOf(target);
  bool ok = false;
  // A file that cannot be opened for writing fails the write as it stands.
  if (kind == FileIo::TPathKind::Missing ||
      (kind == FileIo::TPathKind::Regular && FileIo::CanOpenForWriting(target))) {
    const std::string stem = "." + std::to_string(FileIo::ProcessId()) + ".";
    std::filesystem::path fresh;
    FileIo::TFile file;
    for (int n = 0; n < 100 && !file.IsOpen(); ++n) { // a name left by a crashed run is skipped
      fresh = target;
      fresh += stem + std::to_string(n) + ".new";
      file = FileIo::CreateNew(fresh);
    }
    if (file.IsOpen()) {
      try {
        ok = body(file) && file.SyncAndClose() &&
             FileIo::ReplaceWith(target, fresh, kind == FileIo::TPathKind::Regular);
      } catch (...) { // no memory for the text
        ok = false;
      }
      if (!ok) {
        file.Close();
        FileIo::Remove(fresh);
      }
    }
  }
  if (!ok && FileIo::KindOf(target) == FileIo::TPathKind::Regular)
    FileIo::Remove(target);
  return ok;
}

// Opens the regular file at path and reads it with read(file, outcome), which fills in how the
// read ended; an exception from it (an overflowing number, no memory) ends the read too, and
// gives the kind, read leaving the line where it stopped.
template <class TRead> TReadOutcome ReadWith(std::string_view path, TRead read) {
  TReadOutcome outcome;
  const auto p = PathOf(path);
  const FileIo::TPathKind kind = FileIo::KindOf(p);
  if (kind == FileIo::TPathKind::Missing || kind == FileIo::TPathKind::Folder) {
    outcome.Result = TReadResult::Missing;
    outcome.Kind = TReadErrorKind::Missing;
    return outcome;
  }
  const ReadMemory::TReadFile file(p); // a FIFO or a device does not open
  if (!file.IsOpen()) {
    outcome.Result = TReadResult::Incomplete;
    outcome.Kind = file.NotRegular() ? TReadErrorKind::NotRegular : TReadErrorKind::ReadError;
    outcome.SystemError = file.Error();
    return outcome;
  }
  const auto stop = [&outcome](TReadErrorKind why) { // what was read before stays
    outcome.Result = TReadResult::Incomplete;
    outcome.Kind = why;
  };
  try {
    read(file, outcome);
  } catch (const MyFunc::EFloatOverflow&) {
    stop(TReadErrorKind::NumberTooLarge);
  } catch (const std::bad_alloc&) {
    stop(TReadErrorKind::OutOfMemory);
  } catch (...) {
    stop(TReadErrorKind::ReadError);
  }
  return outcome;
}

} // namespace

bool ReadExchangeFile(std::string_view path) {
  return ReadExchangeFileResult(path) == TReadResult::Complete;
}

TReadResult ReadExchangeFileResult(std::string_view path) {
  return ReadExchangeFileOutcome(path).Result;
}

TReadOutcome ReadExchangeFileOutcome(std::string_view path) {
  return ReadWith(path, [](const ReadMemory::TReadFile& file, TReadOutcome& outcome) {
    const bool fixed = ReadChunkBytesFixed();
    const std::int32_t threads =
        file.Size() < kParallelMinBytes && !fixed ? 1 : ReadThreads(file.Size());
    // On one thread the lines go straight to the rules: keeping them for a later pass only costs.
    if (threads == 1 && !fixed)
      return ReadInTurn(file, ParseLine, true, ReadChunkBytes(true), outcome);
    ReadChunked(file, threads, ReadChunkBytes(false), outcome);
  });
}

bool ReadExchangeLines(std::string_view path, void (*sink)(std::string_view line)) {
  return ReadExchangeLinesResult(path, sink) == TReadResult::Complete;
}

TReadResult ReadExchangeLinesResult(std::string_view path, void (*sink)(std::string_view line)) {
  return ReadWith(path,
                  [sink](const ReadMemory::TReadFile& file, TReadOutcome& outcome) {
                    ReadInTurn(file, sink, false, ReadChunkBytes(true), outcome);
                  })
      .Result;
}

bool WriteExchangeFile(std::string_view path) {
  return WriteReplacing(path, WriteLines);
}

bool WriteAllToExchangeFile(std::string_view path, std::int32_t newLayerGroup,
                            std::int32_t newLayer, std::int32_t newColor, std::int32_t newLineType,
                            std::int32_t newLineWidth, std::int32_t newTextColor,
                            std::int32_t newTextCc, std::int32_t newRgbColor,
                            TStatusControl* statusControl) {
  const bool ok = WriteReplacing(path, [&](FileIo::TFile& file) {
    TFileSink sink(file);
    WriteAllInto(sink, newLayerGroup, newLayer, newColor, newLineType, newLineWidth, newTextColor,
                 newTextCc, newRgbColor, statusControl);
    return sink.Finish();
  });
  DiscardOutput(); // the lines went to the file, or nowhere when it could not be written
  return ok;
}

bool WriteAllToExchangeFile(std::string_view path, const TOverrides& o,
                            TStatusControl* statusControl) {
  return WriteAllToExchangeFile(path, o.LayerGroup, o.Layer, o.LineColor, o.LineType, o.LineWidth,
                                o.TextColor, o.TextCc, o.RgbColor, statusControl);
}

} // namespace JwwGaibu
