#include "MarkerConversion.h"

#include "JwwGaibu.h"
#include "MyFunc.h"
#include "Parallel.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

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

// Entries worth a thread of the conversion of their own, and the most threads it is worth: its
// loops only copy, and more threads wait on memory and on the system's page faults (at 5,000,000
// entities 0.055 s on four, 0.063 on six and 0.085 on eight or fifteen).
constexpr std::int64_t kEntriesPerThread = 250000;
constexpr std::int32_t kMostThreads = 4;

std::int32_t ConversionThreads(std::int64_t entries) {
  return std::min(ThreadCountFor(entries, kEntriesPerThread), kMostThreads);
}

// Entries of one piece of the conversion's loops.
constexpr std::int32_t kPieceEntries = 1 << 16;

// Calls f(begin, end) for the pieces of 0 .. count - 1, side by side on up to threads threads.
template <class F> void InPieces(std::int32_t threads, std::int32_t count, const F& f) {
  RunParallel(threads, (count + kPieceEntries - 1) / kPieceEntries, [&](std::int32_t k) {
    const std::int32_t begin = k * kPieceEntries;
    f(begin, std::min(count, begin + kPieceEntries));
  });
}

// An array of length default records whose memory the threads back side by side first; only the
// zeroing is left serial. No large pages: where the memory is mostly file cache, as after a read,
// the system compacts it for each large page as it is touched, and the conversion of 5,000,000
// entities took 0.13 to 1.8 s instead of 0.14 on one thread.
template <class T> std::vector<T> Backed(std::size_t length, std::int32_t threads) {
  std::vector<T> v;
  v.reserve(length);
  auto* const bytes = reinterpret_cast<char*>(v.data());
  const std::size_t size = length * sizeof(T);
  if (threads > 1 && ReadMemory::CanPrefault()) {
    constexpr std::size_t kPieceBytes = std::size_t{2} << 20;
    RunParallel(threads, static_cast<std::int32_t>((size + kPieceBytes - 1) / kPieceBytes),
                [&](std::int32_t k) {
                  const std::size_t at = static_cast<std::size_t>(k) * kPieceBytes;
                  ReadMemory::Prefault(bytes + at, std::min(kPieceBytes, size - at));
                });
  }
  v.resize(length);
  return v;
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
TOkResult AnswerOutOfMemory(std::string_view path, const TFileIdentity* read) {
  DiscardOutput();
  FreeDrawing();
  switch (read == nullptr ? (WriteExchangeFile(path) ? TWriteResult::Written : TWriteResult::Failed)
                          : WriteExchangeFileOver(path, *read)) {
  case TWriteResult::Written:
    return TOkResult::OutOfMemory;
  case TWriteResult::NotTheRead:
    return TOkResult::NotTheFileRead;
  case TWriteResult::Failed:
    break;
  }
  return TOkResult::OutOfMemoryNotWritten;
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
                          std::string_view path, const TFileIdentity* read) {
  try {
    Show(status, "点マーカ変更中です");
    RescaleMarkers(markKind, scale);
    Show(status, "ピモロ変更中です");
    PointsToMarkers(markKind, scale);
    OutLine(kHdLine);
    const TOverrides keepAll;
    std::optional<TPassThenFile> passThenFile;
    if (status != nullptr)
      passThenFile.emplace(*status);
    TStatusControl* const shown = passThenFile ? &*passThenFile : nullptr;
    const TWriteResult written =
        read == nullptr ? (WriteAllToExchangeFile(path, keepAll, shown) ? TWriteResult::Written
                                                                        : TWriteResult::Failed)
                        : WriteAllToExchangeFileOver(path, *read, keepAll, shown);
    return written == TWriteResult::Written      ? TOkResult::Written
           : written == TWriteResult::NotTheRead ? TOkResult::NotTheFileRead
                                                 : TOkResult::WriteFailed;
  } catch (const std::bad_alloc&) {
    return AnswerOutOfMemory(path, read);
  } catch (const std::length_error&) { // more records than a 32-bit address space can index
    return AnswerOutOfMemory(path, read);
  }
}

void RescaleMarkers(std::int32_t markKind, double scale) {
  // the calling thread's model, which the pieces on other threads work on too
  TUnitModel unit;
  TModel& d = unit.Get();
  InPieces(ConversionThreads(d.MarkerCount), d.MarkerCount,
           [&](std::int32_t begin, std::int32_t end) {
             for (std::int32_t i = begin; i < end; ++i) {
               TJwwEntMarker& m = d.Markers[static_cast<std::size_t>(i)];
               m.Scale = scale;
               m.Angle = 0.0;
               m.MarkKind = markKind;
             }
           });
}

void PointsToMarkers(std::int32_t markKind, double scale) {
  TUnitModel unit;
  TModel& d = unit.Get();
  const std::int32_t points = d.PointCount, oldMarkers = d.MarkerCount, oldEntCount = d.EntCount;
  if (points > 0) {
    // Each array new and whole at once, filled side by side: growing them by the block rule
    // would cost a copy of each. One at a time, so that few old copies live beside the new.
    const std::int32_t threads = ConversionThreads(std::int64_t{oldEntCount} + points);
    {
      std::vector<TJwwEntMarker> markers =
          Backed<TJwwEntMarker>(BlockLength(oldMarkers + points), threads);
      InPieces(threads, oldMarkers, [&](std::int32_t begin, std::int32_t end) {
        std::copy(d.Markers.begin() + begin, d.Markers.begin() + end, markers.begin() + begin);
      });
      InPieces(threads, points, [&](std::int32_t begin, std::int32_t end) {
        for (std::int32_t i = begin; i < end; ++i) {
          const TJwwEntPoint& p = d.Points[static_cast<std::size_t>(i)];
          TJwwEntMarker& m = markers[static_cast<std::size_t>(oldMarkers + i)];
          static_cast<TJwwEntAttr&>(m) = p; // the point's seven attributes, its colour included
          m.X = p.X;
          m.Y = p.Y;
          m.Scale = scale;
          m.Angle = 0.0;
          m.MarkKind = markKind;
        }
      });
      d.Markers.swap(markers);
      d.MarkerCount = oldMarkers + points;
    }
    // The points are all markers now: their memory goes before the order list takes more.
    d.PointCount = 0;
    std::vector<TJwwEntPoint>().swap(d.Points);
    {
      std::vector<TJwwEntRef> entList =
          Backed<TJwwEntRef>(BlockLength(oldEntCount + points), threads);
      InPieces(threads, oldEntCount, [&](std::int32_t begin, std::int32_t end) {
        for (std::int32_t i = begin; i < end; ++i) {
          TJwwEntRef e = d.EntList[static_cast<std::size_t>(i)];
          if (e.Kind == kKindPoint)
            e.Kind = kKindNone;
          entList[static_cast<std::size_t>(i)] = e;
        }
      });
      InPieces(threads, points, [&](std::int32_t begin, std::int32_t end) {
        for (std::int32_t i = begin; i < end; ++i)
          entList[static_cast<std::size_t>(oldEntCount + i)] = {kKindMarker, oldMarkers + i};
      });
      d.EntList.swap(entList);
      d.EntCount = oldEntCount + points;
    }
  }
  d.PointCount = 0;
  std::vector<TJwwEntPoint>().swap(d.Points);
}

} // namespace MarkerConversion
