#include "ExchangeFile.h"

#include "ExchangeFileDetail.h"
#include "Model.h"
#include "MyFunc.h"
#include "Reader.h"
#include "io/FileIo.h"
#include "io/ReadMemory.h"
#include "read/ChunkLines.h"
#include "read/ChunkedRead.h"
#include "threads/Threads.h"
#include "write/Emitter.h"
#include "write/FileText.h"

#include <algorithm>
#include <array>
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

// The error of the write under way, kept from the first call that failed.
thread_local int WriteError = 0;

void NoteWriteError() {
  if (WriteError == 0)
    WriteError = FileIo::LastError();
}

// A line as the file holds it: its bytes, then CR LF.
template <const std::string_view& Line> constexpr auto FileLine() {
  std::array<char, Line.size() + 2> bytes{};
  std::copy(Line.begin(), Line.end(), bytes.begin());
  bytes[Line.size()] = '\r';
  bytes[Line.size() + 1] = '\n';
  return bytes;
}
constexpr auto kHdBytes = FileLine<kHdLine>();
constexpr auto kHqBytes = FileLine<kHqLine>();

// Hands text to the file as it stands, block by block. With headLast, an "hd" head is written as
// "hq" until Finish has put the rest on the disk: a file cut off before then never passes for a
// result.
class TFileSink final : public TTextSink {
public:
  TFileSink(FileIo::TFile& file, bool headLast) : File_(file), HeadLast_(headLast) {}
  void Put(const TFileText& text) override {
    text.ForEachBlock([&](std::string_view block) {
      Write(block);
      Any_ = true;
    });
  }
  void Restart() override {
    Ok_ = Ok_ && File_.Restart();
    if (!Ok_)
      NoteWriteError();
    Any_ = false;
    HeadSize_ = 0;
    Held_ = false;
  }
  // Whether every write went through, "hq" written when nothing else was.
  bool Finish() {
    // "hq" takes no block: it must still be written when a read has used up the memory.
    if (!Any_)
      Write(kStandIn);
    if (HeadLast_ && !Held_ && HeadSize_ < kHead.size()) // shorter than a head: as it is
      Ok_ = Ok_ && File_.Write(Head_, HeadSize_);
    if (Held_)
      Ok_ = Ok_ && File_.Sync() && File_.WriteHead(kHead.data(), kHead.size());
    if (!Ok_)
      NoteWriteError();
    return Ok_;
  }

private:
  static constexpr std::string_view kHead{kHdBytes.data(), kHdBytes.size()};
  static constexpr std::string_view kStandIn{kHqBytes.data(), kHqBytes.size()};

  void Write(std::string_view bytes) {
    if (HeadLast_ && HeadSize_ < kHead.size()) {
      const std::size_t take = std::min(kHead.size() - HeadSize_, bytes.size());
      std::memcpy(Head_ + HeadSize_, bytes.data(), take);
      HeadSize_ += take;
      bytes.remove_prefix(take);
      if (HeadSize_ < kHead.size())
        return;
      Held_ = std::string_view(Head_, HeadSize_) == kHead;
      Ok_ = Ok_ && File_.Write(Held_ ? kStandIn.data() : Head_, HeadSize_);
    }
    Ok_ = Ok_ && File_.Write(bytes.data(), bytes.size());
    if (!Ok_)
      NoteWriteError();
  }

  FileIo::TFile& File_;
  const bool HeadLast_;
  bool Ok_ = true;
  bool Any_ = false;
  char Head_[4] = {};
  std::size_t HeadSize_ = 0;
  bool Held_ = false; // the head was "hd", and "hq" stands in for it
};

constexpr std::size_t kWriteBlockBytes = kChunk;

bool WriteLines(FileIo::TFile& file, bool headLast) {
  TFileSink sink(file, headLast);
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

// The name of the new file made beside target by the process id: target.<id>.<n>.new.
std::filesystem::path FreshName(const std::filesystem::path& target, std::uint32_t id, int n) {
  std::filesystem::path fresh = target;
  fresh += "." + std::to_string(id) + "." + std::to_string(n) + ".new";
  return fresh;
}

constexpr int kFreshNames = 100;

// The process id in a name FreshName made for the file named base, or 0 for any other name.
template <class C>
std::uint32_t FreshNameOwner(std::basic_string_view<C> name, std::basic_string_view<C> base) {
  if (name.size() <= base.size() || name.substr(0, base.size()) != base)
    return 0;
  name.remove_prefix(base.size());
  // "." and a number as std::to_string writes it: no sign, no leading zero, at most limit
  const auto number = [&name](std::uint64_t limit, std::uint64_t& value) {
    if (name.empty() || name.front() != C('.'))
      return false;
    name.remove_prefix(1);
    std::size_t digits = 0;
    value = 0;
    for (; digits < name.size() && name[digits] >= C('0') && name[digits] <= C('9'); ++digits) {
      value = value * 10 + static_cast<std::uint64_t>(name[digits] - C('0'));
      if (value > limit)
        return false;
    }
    if (digits == 0 || (digits > 1 && name.front() == C('0')))
      return false;
    name.remove_prefix(digits);
    return true;
  };
  std::uint64_t id = 0, n = 0;
  static constexpr C kNew[] = {C('.'), C('n'), C('e'), C('w')};
  if (!number(UINT32_MAX, id) || !number(kFreshNames - 1, n) ||
      name != std::basic_string_view<C>(kNew, std::size(kNew)))
    return 0;
  return static_cast<std::uint32_t>(id);
}

// Whether the file at p is still the one read found, where the caller asked.
bool StillTheRead(const std::filesystem::path& p, const TFileIdentity* read) {
  return read == nullptr || FileIo::IdentityAt(p) == *read;
}

// Rewrites the existing file in place; one that does not come out whole is emptied, and removed
// where its folder allows and where it is still the file read.
template <class TBody>
TWriteResult RewriteInPlace(const FileIo::TWriteTarget& target, TBody& body,
                            FileIo::TRemoveOnEnd& removeOnEnd, const TFileIdentity* read) {
  FileIo::TFile file = FileIo::OpenInPlace(target);
  if (!file.IsOpen()) {
    NoteWriteError();
    return TWriteResult::Failed; // nothing written: the file is as it was
  }
  bool ok = false;
  removeOnEnd.PrepareToEmpty(file, target.Path);
  try {
    ok = body(file, true);
  } catch (const std::bad_alloc&) {
    file.Restart(); // empty: the caller writes "hq" into it
    removeOnEnd.Disarm();
    throw;
  } catch (...) {
  }
  ok = ok && file.Sync();
  if (!ok) { // emptied while an ending signal would empty it too, so that it never stays half
    NoteWriteError();
    file.Restart();
  }
  removeOnEnd.Disarm(); // before the close, after which its number may name another file
  ok = ok && file.SyncAndClose();
  if (!ok)
    NoteWriteError();
  if (ok) // whole in the file read, which another file may have replaced at the path meanwhile
    return StillTheRead(target.Path, read) ? TWriteResult::Written : TWriteResult::NotTheRead;
  if (FileIo::TRemoveOnEnd::Ending())
    return TWriteResult::Failed;
  if (!file.IsOpen())
    file = FileIo::OpenInPlace(target); // it empties the file as it opens it
  // Emptied before its name goes: every other name of it holds nothing that passes for a result.
  file.Restart();
  file.Close();
  if (!StillTheRead(target.Path, read))
    return TWriteResult::NotTheRead;
  FileIo::Remove(target.Path);
  return TWriteResult::Failed;
}

// Writes the file's bytes with body(file, headLast) into a new file beside the target, puts it on
// the disk and only then lets it take the target's place: a crash at any moment leaves the old
// file or the new one, never half. A link is written through to its file. Where the folder refuses
// a new file, where the file has other names and where a new file could not keep its owner, group
// and attributes, the file is rewritten in place instead, its head last. Only a regular file or
// nothing at all is ever replaced; with read, only the file it names, or nothing where it names
// none.
template <class TBody>
TWriteResult WriteReplacing(std::string_view path, TBody body, const TFileIdentity* read) {
  WriteError = 0;
  const std::filesystem::path at = PathOf(path);
  const FileIo::TWriteTarget target = FileIo::FindWriteTarget(at);
  // the error of the open that tried the file, before the calls below replace it
  const int targetError = FileIo::LastError();
  const bool existed = target.Kind == FileIo::TPathKind::Regular;
  if (!existed && target.Kind != FileIo::TPathKind::Missing)
    return TWriteResult::Failed; // a folder, a FIFO, a device: never touched
  if (!StillTheRead(at, read))
    return TWriteResult::NotTheRead;
  if (existed && !target.Writable) {
    WriteError = targetError;
    return TWriteResult::Failed; // read-only or held: the file stays as it is
  }
  // From here on a file-size limit fails the write, in place too.
  FileIo::TRemoveOnEnd removeOnEnd;
  if (target.HardLinked)
    return RewriteInPlace(target, body, removeOnEnd, read);
  // a new file goes from the folder it was made in, wherever that folder is moved meanwhile
  const FileIo::TFolder folder(target.Path.parent_path());
  std::filesystem::path fresh;
  FileIo::TFile file;
  bool refused = false;
  for (int n = 0; n < kFreshNames && !file.IsOpen() && !refused; ++n) {
    fresh = FreshName(target.Path, FileIo::ProcessId(), n);
    removeOnEnd.Prepare(fresh); // a name left by a crashed run is skipped
    bool nameTaken = false;
    file = FileIo::CreateNew(fresh, target, nameTaken);
    refused = !file.IsOpen() && !nameTaken;
  }
  if (!file.IsOpen()) {
    if (!(existed && refused)) // else the rewrite in place tells its own
      NoteWriteError();
    removeOnEnd.Disarm();
    return existed && refused ? RewriteInPlace(target, body, removeOnEnd, read)
                              : TWriteResult::Failed;
  }
  bool ok = false, changed = false;
  try {
    ok = body(file, false) && file.SyncAndClose();
    changed = ok && !StillTheRead(at, read);
    ok = ok && !changed && FileIo::ReplaceWith(target, fresh);
    if (!ok && !changed)
      NoteWriteError();
  } catch (const std::bad_alloc&) { // no memory for the text: the caller answers it
    file.Close();
    folder.Remove(fresh);
    throw;
  } catch (...) {
  }
  if (!ok) { // gone before its slot is given up, whenever a signal ends the program
    file.Close();
    folder.Remove(fresh);
  }
  removeOnEnd.Disarm();
  if (ok || FileIo::TRemoveOnEnd::Ending()) // ending, the old file stays
    return ok ? TWriteResult::Written : TWriteResult::Failed;
  if (changed || !StillTheRead(at, read))
    return TWriteResult::NotTheRead;
  // What is left after a write that got under way is nothing, never a stale selection.
  if (FileIo::KindOf(target.Path) == FileIo::TPathKind::Regular)
    FileIo::Remove(target.Path);
  return TWriteResult::Failed;
}

// Reads with read(outcome), which fills in how the read ended; an exception from it (an
// overflowing number, no memory) ends the read too, and gives the kind, read leaving the line
// where it stopped.
template <class TRead> void ReadStopping(TReadOutcome& outcome, TRead read) {
  const auto stop = [&outcome](TReadErrorKind why) { // what was read before stays
    outcome.Result = TReadResult::Incomplete;
    outcome.Kind = why;
  };
  try {
    read(outcome);
  } catch (const MyFunc::EFloatOverflow&) {
    stop(TReadErrorKind::NumberTooLarge);
  } catch (const std::bad_alloc&) {
    stop(TReadErrorKind::OutOfMemory);
  } catch (...) {
    stop(TReadErrorKind::ReadError);
  }
}

// Opens the regular file at path and reads it with read(file, outcome) as ReadStopping does.
template <class TRead> TReadOutcome ReadWith(std::string_view path, TRead read) {
  TReadOutcome outcome;
  const auto p = PathOf(path);
  const FileIo::TPathKind kind = FileIo::KindOf(p);
  if (kind == FileIo::TPathKind::Missing || kind == FileIo::TPathKind::Folder) {
    outcome.Result = TReadResult::Missing;
    outcome.Kind =
        kind == FileIo::TPathKind::Folder ? TReadErrorKind::Folder : TReadErrorKind::Missing;
    return outcome;
  }
  const ReadMemory::TReadFile file(p); // a FIFO or a device does not open
  // What a write checks it replaces, read or not: the file opened, or what stood there
  outcome.File = file.IsOpen() ? file.Identity() : FileIo::IdentityAt(p);
  if (!file.IsOpen()) {
    outcome.Result = TReadResult::Incomplete;
    outcome.Kind = file.NotRegular() ? TReadErrorKind::NotRegular : TReadErrorKind::ReadError;
    outcome.SystemError = file.Error();
    return outcome;
  }
  ReadStopping(outcome, [&](TReadOutcome& o) { read(TLineSource(file), o); });
  return outcome;
}

// The lines of source into m: on one thread straight to the rules, else in chunks side by side.
void ReadLines(TModel& m, const TLineSource& source, TReadOutcome& outcome) {
  const bool fixed = ReadChunkBytesFixed();
  const std::int32_t threads =
      source.Size() < kParallelMinBytes && !fixed ? 1 : ReadThreads(source.Size());
  // On one thread the lines go straight to the rules: keeping them for a later pass only costs.
  if (threads == 1 && !fixed)
    return ReadInTurn(m, source, ReadChunkBytes(true), outcome);
  ReadChunked(m, source, threads, ReadChunkBytes(false), outcome);
}

} // namespace

bool ReadExchangeFile(std::string_view path) {
  return ReadExchangeFileResult(path) == TReadResult::Complete;
}

TReadResult ReadExchangeFileResult(std::string_view path) {
  return ReadExchangeFileOutcome(path).Result;
}

TReadOutcome ReadExchangeFileOutcome(std::string_view path) {
  return ReadExchangeFileOutcome(TUnitModel().Get(), path);
}

TReadOutcome ReadExchangeFileOutcome(TModel& m, std::string_view path) {
  return ReadWith(path, [&m](const TLineSource& source, TReadOutcome& outcome) {
    ReadLines(m, source, outcome);
  });
}

TReadOutcome ReadExchangeBytes(TModel& m, std::string_view bytes) {
  TReadOutcome outcome;
  const TLineSource source(bytes);
  ReadStopping(outcome, [&](TReadOutcome& o) { ReadLines(m, source, o); });
  return outcome;
}

bool ReadExchangeLines(std::string_view path, void (*sink)(std::string_view line)) {
  return ReadExchangeLinesResult(path, sink) == TReadResult::Complete;
}

TReadResult ReadExchangeLinesResult(std::string_view path, void (*sink)(std::string_view line)) {
  return ReadWith(path,
                  [sink](const TLineSource& file, TReadOutcome& outcome) {
                    ReadInTurn(file, sink, ReadChunkBytes(true), outcome);
                  })
      .Result;
}

int RemoveLeftovers(std::string_view exchangePath) {
  using TName = std::basic_string_view<std::filesystem::path::value_type>;
  // The new files are made beside the file a link leads to, under its name.
  const std::filesystem::path target = FileIo::FindWriteTarget(PathOf(exchangePath)).Path;
  const auto base = target.filename().native();
  std::filesystem::path folder = target.parent_path();
  if (folder.empty())
    folder = ".";
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    const auto name = p.filename().native();
    const std::uint32_t id = FreshNameOwner(TName(name), TName(base));
    std::error_code statEc;
    if (id == 0 || id == FileIo::ProcessId() || it->is_symlink(statEc) ||
        !it->is_regular_file(statEc))
      continue;
    if (FileIo::ProcessEnded(id)) {
      FileIo::Remove(p);
      ++removed;
    }
  }
  return removed;
}

int LastWriteError() {
  return WriteError;
}

bool WriteExchangeFile(std::string_view path) {
  return WriteReplacing(path, WriteLines, nullptr) == TWriteResult::Written;
}

TWriteResult WriteExchangeFileOver(std::string_view path, const TFileIdentity& read) {
  return WriteReplacing(path, WriteLines, &read);
}

namespace {

TWriteResult WriteAllOver(TModel& m, std::string_view path, const TFileIdentity* read,
                          const TOverrides& overrides, TStatusControl* statusControl) {
  const TWriteResult result = WriteReplacing(
      path,
      [&](FileIo::TFile& file, bool headLast) {
        TFileSink sink(file, headLast);
        WriteAllInto(m, sink, overrides, statusControl);
        return sink.Finish();
      },
      read);
  DiscardOutput(m); // the lines went to the file, or nowhere when it could not be written
  return result;
}

} // namespace

bool WriteAllToExchangeFile(TModel& m, std::string_view path, const TOverrides& overrides,
                            TStatusControl* statusControl) {
  return WriteAllOver(m, path, nullptr, overrides, statusControl) == TWriteResult::Written;
}

TWriteResult WriteAllToExchangeFileOver(std::string_view path, const TFileIdentity& read,
                                        const TOverrides& overrides,
                                        TStatusControl* statusControl) {
  return WriteAllOver(TUnitModel().Get(), path, &read, overrides, statusControl);
}

bool WriteAllToExchangeFile(std::string_view path, std::int32_t newLayerGroup,
                            std::int32_t newLayer, std::int32_t newColor, std::int32_t newLineType,
                            std::int32_t newLineWidth, std::int32_t newTextColor,
                            std::int32_t newTextCc, std::int32_t newRgbColor,
                            TStatusControl* statusControl) {
  return WriteAllToExchangeFile(TUnitModel().Get(), path,
                                {newLayerGroup, newLayer, newColor, newLineType, newLineWidth,
                                 newTextColor, newTextCc, newRgbColor},
                                statusControl);
}

bool WriteAllToExchangeFile(std::string_view path, const TOverrides& o,
                            TStatusControl* statusControl) {
  return WriteAllToExchangeFile(TUnitModel().Get(), path, o, statusControl);
}

} // namespace JwwGaibu
