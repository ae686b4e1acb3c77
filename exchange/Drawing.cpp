/*
 * Runs whole reads and writes of a drawing on the model it owns. Both reads put that model through
 * InitDrawing before parsing; both writes reset the writer state and queue the "hd" line before
 * the entities are formatted. A scope swaps the owned model with the unit's, so code working on
 * the unit's model sees this drawing until the scope ends.
 */
#include "Drawing.h"

#include "ExchangeFileDetail.h"
#include "write/Emitter.h"
#include "write/FileText.h"

#include <utility>

namespace JwwGaibu {

namespace {

// The output buffer in the file's own form: "hq" when empty, lines joined after a quote.
std::string BufferBytes(const TModel& m) {
  TFileText text(1 << 20);
  if (m.OutCount == 0)
    text.Append(kHqLine);
  m.OutLines.ForEach([&](std::string_view line) { text.Append(line); });
  std::string bytes;
  bytes.reserve(text.Size());
  text.ForEachBlock([&](std::string_view block) { bytes += block; });
  return bytes;
}

// The writer's state afresh and "hd" first in the output buffer.
void StartWrite(TModel& m) {
  ResetOutputState(m);
  DiscardOutput(m);
  OutLine(m, kHdLine);
}

} // namespace

TDrawing::TScope::TScope(TDrawing& drawing) : Drawing_(drawing), Outer_(!drawing.InUse_) {
  // A nested scope must not swap, or it would put the unit's own model back while the outer scope
  // still runs.
  if (!Outer_)
    return;
  SwapWithUnit(*Drawing_.Model_);
  Drawing_.InUse_ = true;
}

TDrawing::TScope::~TScope() {
  if (!Outer_)
    return;
  Drawing_.InUse_ = false;
  // The same swap a second time undoes the first, changes made meanwhile staying with the drawing.
  SwapWithUnit(*Drawing_.Model_);
}

TDrawing::TDrawing() : Model_(std::make_unique<TModel>()) {
  InitDrawing(*Model_);
}

TDrawing::~TDrawing() = default;
TDrawing::TDrawing(TDrawing&& other) noexcept = default;
TDrawing& TDrawing::operator=(TDrawing&& other) noexcept = default;

TReadOutcome TDrawing::Read(std::string_view path) {
  TModel& m = Model();
  InitDrawing(m);
  return ReadExchangeFileOutcome(m, path);
}

TReadOutcome TDrawing::ReadBytes(std::string_view bytes) {
  TModel& m = Model();
  InitDrawing(m);
  return ReadExchangeBytes(m, bytes);
}

bool TDrawing::Write(std::string_view path, const TOverrides& overrides) {
  TModel& m = Model();
  StartWrite(m);
  return WriteAllToExchangeFile(m, path, overrides, nullptr);
}

std::string TDrawing::WriteBytes(const TOverrides& overrides) {
  TModel& m = Model();
  StartWrite(m);
  WriteAll(m, overrides, nullptr);
  std::string bytes = BufferBytes(m);
  // The bytes are already copied out, so the buffer can go.
  DiscardOutput(m);
  return bytes;
}

bool TDrawing::Remove(std::int32_t kind, std::int32_t index) {
  // Removed entries carry this kind, so a search for it could match one of them.
  if (kind == kKindNone)
    return false;
  for (TJwwEntRef& entry : Order())
    if (entry.Kind == kind && entry.Index == index) {
      // The entry stays in its place, so the positions of the others do not shift.
      entry.Kind = kKindNone;
      return true;
    }
  return false;
}

} // namespace JwwGaibu
