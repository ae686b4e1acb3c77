/*
 * Carries one run on the exchange file from the read to its ending and reports each step as a
 * TEnding. Read must come first: it builds the model and records the identity of the file found,
 * which later writes pass along so that no other file is replaced. Ok then converts and writes, or
 * answers "hq" if the read failed; Cancel answers "hq", and WriteAgain repeats only the output.
 * Freed_ records whether the model is gone, so that steps which free it early and the destructor
 * do not both do so.
 */
#include "Session.h"

#include <filesystem>
#include <new>
#include <stdexcept>

#include "JwwGaibu.h"
#include "MarkerConversion.h"

namespace Session {

namespace {

// Going through char8_t makes the path read the bytes as UTF-8; plain char would be taken in the
// platform's narrow encoding.
std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

} // namespace

// Freed_ starts out true, so a run that was never read frees nothing.
TRun::~TRun() {
  if (!Freed_)
    JwwGaibu::FreeDrawing();
}

void TRun::Read() {
  using JwwGaibu::TReadErrorKind;
  JwwGaibu::RemoveLeftovers(Path_);
  JwwGaibu::InitDrawing();
  Freed_ = false;
  const JwwGaibu::TReadOutcome read = JwwGaibu::ReadExchangeFileOutcome(Path_);
  JwwGaibu::ResetOutputState();
  ReadFailure_ = {};
  FileRead_ = read.File;
  TEnding& e = ReadFailure_;
  switch (read.Kind) {
  case TReadErrorKind::None:
    return;
  case TReadErrorKind::Missing:
    // What the library takes for nothing at the path may be a folder, or a path too long to tell.
    e.Cause = Failure::CauseOf(Path_, 0, Failure::TAccess::Reading);
    // Only these two causes turn "missing" into a failed read. With None the kind is Missing,
    // which ReadWhole accepts, so Ok goes on with an empty selection.
    if (e.Cause != TCause::IsFolder && e.Cause != TCause::PathTooLong)
      e.Cause = TCause::None;
    e.Kind = e.Cause == TCause::None ? TKind::Missing : TKind::NotRead;
    return;
  case TReadErrorKind::Folder:
    e.Kind = TKind::NotRead;
    e.Cause = TCause::IsFolder;
    return;
  case TReadErrorKind::NotRegular:
    e.Kind = TKind::NotRead;
    e.Cause = TCause::NotRegular;
    return;
  case TReadErrorKind::NumberTooLarge:
    e.Kind = TKind::NotRead;
    e.Cause = TCause::NumberTooLarge;
    e.Partly = true;
    return;
  case TReadErrorKind::OutOfMemory:
    e.Kind = TKind::NotRead;
    e.Cause = TCause::OutOfMemory;
    e.Partly = true;
    return;
  default:
    e.Kind = TKind::NotRead;
    e.Cause = Failure::CauseOf(Path_, read.SystemError, Failure::TAccess::Reading);
    e.SystemText = Failure::SystemText(read.SystemError);
    e.Partly = read.Line > 0 || read.SystemError == 0; // 0: the file changed size as it was read
    return;
  }
}

// Judges by what stands at the path now, not by its contents: a regular file that is not empty is
// taken for the selection. Call it only after a write that did not succeed.
TLeft TRun::LeftAfterFailure() const {
  std::error_code error;
  const std::filesystem::path p = PathOf(Path_);
  const auto status = std::filesystem::status(p, error);
  if (!std::filesystem::exists(status))
    return TLeft::Nothing;
  if (!std::filesystem::is_regular_file(status))
    return TLeft::Untouched;
  return std::filesystem::file_size(p, error) == 0 && !error ? TLeft::Nothing : TLeft::Selection;
}

TEnding TRun::WriteFailed(TKind kind) const {
  TEnding e;
  e.Kind = kind;
  // Asked once and used for both the cause and the system text, so that the two describe the same
  // failure.
  const int error = JwwGaibu::LastWriteError();
  e.Cause = Failure::CauseOf(Path_, error, Failure::TAccess::Writing);
  e.SystemText = Failure::SystemText(error);
  e.Left = LeftAfterFailure();
  return e;
}

TEnding TRun::NotTheFileRead() {
  TEnding e;
  e.Kind = TKind::NotTheFileRead;
  e.Left = TLeft::Untouched;
  return e;
}

// Kind and Cause of e stay as they are, so the first failure remains the main one and a failed
// answer goes into the Answer fields. If another file has taken the place, e is dropped for that
// ending.
TEnding TRun::WithHq(TEnding e) const {
  switch (Answer()) {
  case JwwGaibu::TWriteResult::Written:
    e.Left = TLeft::Hq;
    return e;
  case JwwGaibu::TWriteResult::NotTheRead:
    return NotTheFileRead();
  case JwwGaibu::TWriteResult::Failed:
    break;
  }
  const TEnding answer = WriteFailed(TKind::CancelNotWritten);
  e.AnswerFailed = true;
  e.AnswerCause = answer.Cause;
  e.AnswerSystemText = answer.SystemText;
  e.Left = answer.Left;
  return e;
}

TEnding TRun::AnswerReadFailure() {
  TEnding e = ReadFailure_;
  if (e.Cause == TCause::IsFolder || e.Cause == TCause::NotRegular) {
    e.Left = TLeft::Untouched; // never written
    return e;
  }
  // Nothing is converted: the model's memory goes first, for "hq".
  JwwGaibu::FreeDrawing();
  Freed_ = true;
  return WithHq(std::move(e));
}

// The output is discarded first, since Answer writes what the buffer holds and would otherwise not
// write "hq"; freeing the model then leaves memory for the answer.
TEnding TRun::AnswerOutOfMemory() {
  JwwGaibu::DiscardOutput();
  JwwGaibu::FreeDrawing();
  Freed_ = true;
  TEnding e;
  e.Kind = TKind::OutOfMemory;
  e.Cause = TCause::OutOfMemory;
  return WithHq(std::move(e));
}

// After Written or WriteFailed the model is kept, already converted, which is what WriteAgain
// relies on. A default TEnding means success: Written, no cause, Result.
TEnding TRun::Ok(std::int32_t markKind, double scale, JwwGaibu::TStatusControl* status) {
  if (!ReadWhole())
    return AnswerReadFailure();
  switch (MarkerConversion::RunOkConversion(markKind, scale, status, Path_, &FileRead_)) {
  case MarkerConversion::TOkResult::Written:
    return {};
  case MarkerConversion::TOkResult::NotTheFileRead:
    return NotTheFileRead();
  case MarkerConversion::TOkResult::WriteFailed:
    return WriteFailed(TKind::NotWritten);
  case MarkerConversion::TOkResult::OutOfMemory:
    break;
  case MarkerConversion::TOkResult::OutOfMemoryNotWritten: {
    Freed_ = true;
    // WriteFailed describes why "hq" failed, so its cause and text move to the Answer fields
    // before Cause is set to the lack of memory.
    TEnding e = WriteFailed(TKind::OutOfMemory);
    e.AnswerFailed = true;
    e.AnswerCause = e.Cause;
    e.AnswerSystemText = e.SystemText;
    e.Cause = TCause::OutOfMemory;
    e.SystemText.clear();
    return e;
  }
  }
  Freed_ = true; // the conversion freed the model and wrote "hq"
  TEnding e;
  e.Kind = TKind::OutOfMemory;
  e.Cause = TCause::OutOfMemory;
  e.Left = TLeft::Hq;
  return e;
}

// Writes the model that Ok converted, without converting again, so it must not follow an ending
// that freed the model.
TEnding TRun::WriteAgain(JwwGaibu::TStatusControl* status) {
  try {
    // The pass begins again from the state the read left, as the first did.
    JwwGaibu::ResetOutputState();
    JwwGaibu::OutLine(JwwGaibu::kHdLine);
    switch (
        JwwGaibu::WriteAllToExchangeFileOver(Path_, FileRead_, JwwGaibu::TOverrides{}, status)) {
    case JwwGaibu::TWriteResult::Written:
      return {};
    case JwwGaibu::TWriteResult::NotTheRead:
      return NotTheFileRead();
    case JwwGaibu::TWriteResult::Failed:
      break;
    }
    return WriteFailed(TKind::NotWritten);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Only the two handlers lead here. They are left empty so that the answer runs after the stack
  // has unwound; length_error counts too, as a string throws it when asked to grow past its
  // maximum size.
  return AnswerOutOfMemory();
}

// A folder, pipe or device is left alone and still counts as Cancelled. After other failed reads,
// and for a missing file, "hq" is written.
TEnding TRun::Cancel() {
  if (!ReadWhole() &&
      (ReadFailure_.Cause == TCause::IsFolder || ReadFailure_.Cause == TCause::NotRegular)) {
    TEnding e;
    e.Kind = TKind::Cancelled;
    e.Left = TLeft::Untouched;
    return e;
  }
  // An earlier Ok may have left output in the buffer, which Answer would write in place of "hq".
  JwwGaibu::DiscardOutput();
  switch (Answer()) {
  case JwwGaibu::TWriteResult::Written: {
    TEnding e;
    e.Kind = TKind::Cancelled;
    e.Left = TLeft::Hq;
    return e;
  }
  case JwwGaibu::TWriteResult::NotTheRead:
    return NotTheFileRead();
  case JwwGaibu::TWriteResult::Failed:
    break;
  }
  return WriteFailed(TKind::CancelNotWritten);
}

} // namespace Session
