#include "MarkerConversion.h"

#include "JwwGaibu.h"
#include "MyFunc.h"

#include <new>
#include <stdexcept>

namespace MarkerConversion {

using namespace JwwGaibu;

namespace {

// A phase with one caption: it is the phase's last.
void Show(TStatusControl* status, std::string_view caption) {
  if (status == nullptr)
    return;
  status->SetCaptionNow(caption);
  status->EndOfPhase();
}

// The pass's status control, which shows the file's caption once the pass's checks are over: from
// then on the pass writes the file.
class TPassThenFile final : public TStatusControl {
public:
  explicit TPassThenFile(TStatusControl& inner) : Inner_(inner) {}
  void SetCaptionNow(std::string_view text) override { Inner_.SetCaptionNow(text); }
  void EndOfPhase() override {
    Inner_.EndOfPhase();
    Show(&Inner_, "ファイル生成中です");
  }

private:
  TStatusControl& Inner_;
};

// The model goes first: its memory is what "hq" needs to be written.
TOkResult AnswerOutOfMemory(std::string_view path) {
  DiscardOutput();
  FreeDrawing();
  return WriteExchangeFile(path) ? TOkResult::OutOfMemory : TOkResult::OutOfMemoryNotWritten;
}

} // namespace

TScaleResult ReadScale(std::string_view text, double& scale) {
  double value = 0.0;
  try {
    value = MyFunc::StrToFloatSafe(text);
  } catch (const MyFunc::EFloatOverflow&) {
    return TScaleResult::Overflow;
  }
  // The writer takes a scale at or below its tolerance for a missing one and writes 1 instead.
  if (!(static_cast<long double>(value) > kEmitTolerance))
    return TScaleResult::Refused;
  scale = value;
  return TScaleResult::Ok;
}

TOkResult RunOkConversion(std::int32_t markKind, double scale, TStatusControl* status,
                          std::string_view path) {
  try {
    Show(status, "点マーカ変更中です");
    RescaleMarkers(markKind, scale);
    Show(status, "ピモロ変更中です");
    PointsToMarkers(markKind, scale);
    OutLine("hd");
    const TOverrides keepAll;
    bool written = false;
    if (status == nullptr) {
      written = WriteAllToExchangeFile(path, keepAll, nullptr);
    } else {
      TPassThenFile passThenFile(*status);
      written = WriteAllToExchangeFile(path, keepAll, &passThenFile);
    }
    return written ? TOkResult::Written : TOkResult::WriteFailed;
  } catch (const std::bad_alloc&) {
    return AnswerOutOfMemory(path);
  } catch (const std::length_error&) { // more records than a 32-bit address space can index
    return AnswerOutOfMemory(path);
  }
}

void RescaleMarkers(std::int32_t markKind, double scale) {
  for (std::int32_t i = 0; i < MarkerCount; ++i) {
    TJwwEntMarker& m = Markers[static_cast<std::size_t>(i)];
    m.Scale = scale;
    m.Angle = 0.0;
    m.MarkKind = markKind;
  }
}

void PointsToMarkers(std::int32_t markKind, double scale) {
  const std::int32_t oldEntCount = EntCount;
  // Room for every marker at once, in whole blocks: growing by copies would cost a copy of the
  // arrays and, while both copies live, their memory.
  const auto blocksFor = [](std::int32_t n) {
    return static_cast<std::size_t>(n / 1000 + 1) * 1000;
  };
  Markers.reserve(blocksFor(MarkerCount + PointCount));
  EntList.reserve(blocksFor(EntCount + PointCount));
  for (std::int32_t i = 0; i < PointCount; ++i) {
    const TJwwEntPoint& p = Points[static_cast<std::size_t>(i)];
    AddEnt(kKindMarker, MarkerCount);
    TJwwEntMarker& m = GrowBlock(Markers, MarkerCount);
    static_cast<TJwwEntAttr&>(m) = p; // the point's seven attributes, its colour included
    m.X = p.X;
    m.Y = p.Y;
    m.Scale = scale;
    m.Angle = 0.0;
    m.MarkKind = markKind;
  }
  PointCount = 0;
  std::vector<TJwwEntPoint>().swap(Points);
  for (std::int32_t i = 0; i < oldEntCount; ++i) {
    TJwwEntRef& e = EntList[static_cast<std::size_t>(i)];
    if (e.Kind == kKindPoint)
      e.Kind = kKindNone;
  }
}

} // namespace MarkerConversion
