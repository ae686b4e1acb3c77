/*
 * Lets code written for one unit-level model serve many drawings: a scope takes a lock, swaps each
 * TModel field with its unit-level namesake, and swaps them back at its end. Construction, reading
 * and writing run inside such a scope, so drawings take turns there. Reading resets the model and
 * then feeds lines to the ordinary rules; writing goes through the output buffer, which is swapped
 * along with the rest. Taking an entity out edits the drawing's own order list without a scope.
 */
#include "Drawing.h"

#include "FileText.h"
#include "MyFunc.h"
#include "Reader.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

namespace JwwGaibu {

namespace {

// Held while a drawing stands in for the unit-level model.
std::mutex UnitModelLock;

// f(unit, held) for every unit-level variable of the model and the output buffer, once each.
template <class F> void ForEachVariable(TModel& m, F&& f) {
  // A variable left out of this list would stay shared between drawings, so a new TModel field
  // needs its line here. An array and its count belong together, since the count says how many
  // records are valid.
  f(Lines, m.Lines);
  f(Circles, m.Circles);
  f(Arcs, m.Arcs);
  f(Texts, m.Texts);
  f(Points, m.Points);
  f(Markers, m.Markers);
  f(Dims, m.Dims);
  f(Blocks, m.Blocks);
  f(Solids2, m.Solids2);
  f(Solids3, m.Solids3);
  f(Solids4, m.Solids4);
  f(Scs, m.Scs);
  f(Ses, m.Ses);
  f(Sos, m.Sos);
  f(Sgs, m.Sgs);
  f(LineCount, m.LineCount);
  f(CircleCount, m.CircleCount);
  f(ArcCount, m.ArcCount);
  f(TextCount, m.TextCount);
  f(PointCount, m.PointCount);
  f(MarkerCount, m.MarkerCount);
  f(DimCount, m.DimCount);
  f(BlockCount, m.BlockCount);
  f(Solid2Count, m.Solid2Count);
  f(Solid3Count, m.Solid3Count);
  f(Solid4Count, m.Solid4Count);
  f(ScCount, m.ScCount);
  f(SeCount, m.SeCount);
  f(SoCount, m.SoCount);
  f(SgCount, m.SgCount);
  f(EntList, m.EntList);
  f(EntCount, m.EntCount);

  f(HkValue, m.HkValue);
  f(FileParam, m.FileParam);
  f(LayerGroupScales, m.LayerGroupScales);
  f(PaperWidth, m.PaperWidth);
  f(PaperHeight, m.PaperHeight);
  f(TextPresets, m.TextPresets);
  f(BzFlag, m.BzFlag);
  f(HnValues, m.HnValues);

  f(InitLayerGroup, m.InitLayerGroup);
  f(InitLayer, m.InitLayer);
  f(InitLineColor, m.InitLineColor);
  f(InitLineType, m.InitLineType);
  f(InitLineWidth, m.InitLineWidth);
  f(InitTextKind, m.InitTextKind);
  f(InitTextColor, m.InitTextColor);
  f(InitTextWidth, m.InitTextWidth);
  f(InitTextHeight, m.InitTextHeight);
  f(InitTextSpacing, m.InitTextSpacing);
  f(InitFontName, m.InitFontName);

  f(HpPoints, m.HpPoints);
  f(HpCount, m.HpCount);
  f(LayerGroupValues, m.LayerGroupValues);
  f(LayerGroupNames, m.LayerGroupNames);
  f(LayerValues, m.LayerValues);
  f(LayerNames, m.LayerNames);

  f(FreshLayerGroup, m.FreshLayerGroup);
  f(FreshLayer, m.FreshLayer);
  f(FreshLineColor, m.FreshLineColor);
  f(FreshLineType, m.FreshLineType);
  f(FreshLineWidth, m.FreshLineWidth);
  f(FreshTextKind, m.FreshTextKind);
  f(FreshTextCc, m.FreshTextCc);
  f(FreshFontName, m.FreshFontName);
  f(FreshPointColor, m.FreshPointColor);
  f(FreshRgbColor, m.FreshRgbColor);

  f(CurHhpNo, m.CurHhpNo);
  f(CurLayerGroup, m.CurLayerGroup);
  f(CurLayer, m.CurLayer);
  f(CurLineColor, m.CurLineColor);
  f(CurLineType, m.CurLineType);
  f(CurLineWidth, m.CurLineWidth);
  f(CurTextKind, m.CurTextKind);
  f(CurTextColor, m.CurTextColor);
  f(CurTextCc, m.CurTextCc);
  f(CurZFlags, m.CurZFlags);
  f(CurPointColor, m.CurPointColor);
  f(CurRgbColor, m.CurRgbColor);
  f(CurTextWidth, m.CurTextWidth);
  f(CurTextHeight, m.CurTextHeight);
  f(CurTextSpacing, m.CurTextSpacing);
  f(CurFontName, m.CurFontName);

  f(PlGroupCount, m.PlGroupCount);
  f(InPolyline, m.InPolyline);
  f(InDimension, m.InDimension);
  f(PendingDimLine, m.PendingDimLine);

  f(OutLines, m.OutLines);
  f(OutCount, m.OutCount);
}

// Its own inverse: a second call restores both sides. In between, m holds the caller's unit-level
// values, so code inside a scope must use the unit-level names, not Model().
void SwapWithUnitModel(TModel& m) {
  ForEachVariable(m, [](auto& unit, auto& held) {
    using std::swap;
    swap(unit, held);
  });
}

// The line rules of the file reader over bytes in memory: LF or CR LF ends a line, a lone CR is
// dropped, a Ctrl-Z at the start of a line ends the file. The outcome says where it stopped.
TReadOutcome ParseBytes(std::string_view bytes) {
  TReadOutcome outcome;
  std::string line;
  std::size_t start = 0;
  std::int64_t number = 0;
  try {
    while (start < bytes.size()) {
      ++number;
      std::size_t end = bytes.find('\n', start);
      if (end == std::string_view::npos)
        end = bytes.size();
      std::string_view raw = bytes.substr(start, end - start);
      // Tested before CRs are dropped, so a CR ahead of the mark keeps it from ending the input.
      if (!raw.empty() && raw.front() == '\x1A')
        break;
      if (raw.find('\r') != std::string_view::npos) {
        line.clear();
        for (const char c : raw)
          if (c != '\r')
            line.push_back(c);
        raw = line;
      }
      ParseLine(raw);
      // Without a final LF, end is the size and start passes it: for "a\nb" start goes 0, 2, 4.
      // Moving on only after ParseLine leaves start at a line that fails.
      start = end + 1;
    }
    return outcome;
  } catch (const MyFunc::EFloatOverflow&) {
    outcome.Kind = TReadErrorKind::NumberTooLarge;
  } catch (const std::bad_alloc&) {
    outcome.Kind = TReadErrorKind::OutOfMemory;
  }
  // If the second line of "ab\ncd" fails, Line is 2 and ByteOffset 3.
  outcome.Result = TReadResult::Incomplete;
  outcome.Line = number;
  outcome.ByteOffset = static_cast<std::int64_t>(start);
  return outcome;
}

// The output buffer in the file's own form: "hq" when empty, lines joined after a quote.
std::string BufferBytes() {
  if (OutCount == 0)
    return "hq\r\n";
  TFileText text(1 << 20);
  OutLines.ForEach([&](std::string_view line) { text.Append(line); });
  std::string bytes;
  bytes.reserve(text.Size());
  text.ForEachBlock([&](std::string_view block) { bytes += block; });
  return bytes;
}

} // namespace

// The mutex is not recursive: code inside a scope must not open another on the same thread, for
// this drawing or a different one.
TDrawing::TScope::TScope(TModel& model) : Model_(model) {
  UnitModelLock.lock();
  SwapWithUnitModel(Model_);
}

// Swapping before unlocking keeps the next scope from taking this drawing's data for the
// unit-level model. This also runs when the scoped code throws.
TDrawing::TScope::~TScope() {
  SwapWithUnitModel(Model_);
  UnitModelLock.unlock();
}

TDrawing::TDrawing() : Model_(std::make_unique<TModel>()) {
  Use(InitDrawing);
}

TDrawing::~TDrawing() = default;
TDrawing::TDrawing(TDrawing&& other) noexcept = default;
TDrawing& TDrawing::operator=(TDrawing&& other) noexcept = default;

TReadOutcome TDrawing::Read(std::string_view path) {
  return Use([&] {
    // The reset comes before the file is opened, so a missing file leaves an empty drawing.
    InitDrawing();
    return ReadExchangeFileOutcome(path);
  });
}

TReadOutcome TDrawing::ReadBytes(std::string_view bytes) {
  return Use([&] {
    InitDrawing();
    return ParseBytes(bytes);
  });
}

bool TDrawing::Write(std::string_view path, const TOverrides& overrides) {
  return Use([&] {
    ResetOutputState();
    DiscardOutput();
    // Must follow DiscardOutput, which would drop it.
    OutLine("hd");
    return WriteAllToExchangeFile(path, overrides, nullptr);
  });
}

std::string TDrawing::WriteBytes(const TOverrides& overrides) {
  return Use([&] {
    ResetOutputState();
    DiscardOutput();
    OutLine("hd");
    WriteAll(overrides, nullptr);
    std::string bytes = BufferBytes();
    // The text is copied out first; Write needs no such call because WriteAllToExchangeFile
    // discards the buffer itself.
    DiscardOutput();
    return bytes;
  });
}

bool TDrawing::Remove(std::int32_t kind, std::int32_t index) {
  // Entries already taken out carry this kind and keep their Index, so a search for it could match
  // one and report success.
  if (kind == kKindNone)
    return false;
  for (TJwwEntRef& entry : Order())
    if (entry.Kind == kind && entry.Index == index) {
      // The entry keeps its place and EntCount is unchanged; a second call for the same entity
      // finds no match and returns false.
      entry.Kind = kKindNone;
      return true;
    }
  return false;
}

} // namespace JwwGaibu
