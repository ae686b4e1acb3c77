// One run on the exchange file, shared by the dialog and the command line: the read, OK's
// conversion and write, the answer "hq", and how each of them ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "ExchangeFile.h"
#include "Failure.h"
#include "Writer.h"

namespace Session {

using Failure::TCause;

// What the exchange file holds after a step.
enum class TLeft {
  Result,    // "hd" and the converted selection
  Hq,        // "hq": the drawing stays as it is
  Selection, // the selection as the CAD program wrote it: the drawing stays as it is
  Nothing,   // no file (or an empty one): the drawing stays as it is
  Untouched, // a folder, a pipe or a device, never written
};

enum class TKind {
  Written,          // OK's result is in the file
  Cancelled,        // "hq" is in the file
  Missing,          // there is no file to read
  NotRead,          // the selection could not be read (to its end, when Partly); then "hq"
  NotWritten,       // OK's result could not be written
  OutOfMemory,      // no memory to convert or write OK's result; then "hq"
  CancelNotWritten, // "hq" could not be written on a cancel
  NotTheFileRead,   // another file took the place of the one read: neither written nor removed
};

// How a run, or one step of it, ended.
struct TEnding {
  TKind Kind = TKind::Written;
  TCause Cause = TCause::None; // why the read or the write failed
  std::string SystemText;      // the system's words for it
  bool Partly = false;         // NotRead: some of the selection was read
  // NotRead, OutOfMemory: "hq" could not be written either, for this cause.
  bool AnswerFailed = false;
  TCause AnswerCause = TCause::None;
  std::string AnswerSystemText;
  TLeft Left = TLeft::Result;

  bool Failed() const { return Kind != TKind::Written && Kind != TKind::Cancelled; }
  // Writing again may help: another program holds the file.
  bool Retryable() const { return Kind == TKind::NotWritten && Cause == TCause::InUse; }
};

// The run on the exchange file at Path. The model lives from Read to the destructor.
class TRun {
public:
  explicit TRun(std::string path) : Path_(std::move(path)) {}
  ~TRun();
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;

  const std::string& Path() const { return Path_; }

  // Removes what killed runs left, then reads the file into a fresh model. A missing file is an
  // empty selection; the failure, if any, waits in ReadFailure until OK.
  void Read();
  // How the read failed; Kind Written when it did not.
  const TEnding& ReadFailure() const { return ReadFailure_; }
  // Whether OK may convert: the whole file was read, or there was none (an empty selection).
  bool ReadWhole() const { return !ReadFailure_.Failed() || ReadFailure_.Kind == TKind::Missing; }

  // OK: the conversion, "hd" and the whole drawing into the file. After a read that failed it
  // converts nothing and answers "hq" instead.
  TEnding Ok(std::int32_t markKind, double scale, JwwGaibu::TStatusControl* status);
  // Writes OK's result once more, after an ending that was Retryable.
  TEnding WriteAgain(JwwGaibu::TStatusControl* status);
  // Any other end: "hq" into the file.
  TEnding Cancel();

private:
  // After a failed read: "hq", and the ending that says both.
  TEnding AnswerReadFailure();
  TEnding AnswerOutOfMemory();
  // e, after "hq" has been written into the file the read found, or with why it was not.
  TEnding WithHq(TEnding e) const;
  TEnding WriteFailed(TKind kind) const;
  TLeft LeftAfterFailure() const;
  // "hq" (or what the buffer holds) into the file the read found, and no other.
  JwwGaibu::TWriteResult Answer() const {
    return JwwGaibu::WriteExchangeFileOver(Path_, FileRead_);
  }
  static TEnding NotTheFileRead();

  std::string Path_;
  JwwGaibu::TFileIdentity FileRead_; // the only file this run may replace or remove
  TEnding ReadFailure_;
  bool Freed_ = true;
};

} // namespace Session
