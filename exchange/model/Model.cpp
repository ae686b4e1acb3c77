/*
 * Keeps drawing state in two forms, a TModel and per-thread variables, and moves between them by
 * swapping. The same JWWGAIBU lists generate the variables and the swap, so an entry added to a
 * list reaches both. InitDrawing and FreeDrawing without a model borrow the variables through a
 * TUnitModel and run the TModel version on them, while OutLine and DiscardOutput without one work
 * on the variables directly.
 */
#include "Model.h"

#include "OutputBuffer.h"
#include "model/ModelDetail.h"

#include <algorithm>
#include <ostream>

namespace JwwGaibu {

std::ostream& operator<<(std::ostream& out, const TFontName& name) {
  return out << name.View();
}

#define JWWGAIBU_UNIT(type, name, init) thread_local type name{init};
#define JWWGAIBU_UNIT_KIND(kind, record, array, count, ...)                                        \
  thread_local std::vector<record> array;                                                          \
  thread_local std::int32_t count = 0;
JWWGAIBU_STATE(JWWGAIBU_UNIT)
JWWGAIBU_KINDS(JWWGAIBU_UNIT_KIND)
JWWGAIBU_MODEL(JWWGAIBU_UNIT)
#undef JWWGAIBU_UNIT_KIND
#undef JWWGAIBU_UNIT

void SwapWithUnit(TModel& m) {
  using std::swap;
#define JWWGAIBU_SWAP(type, name, init) swap(m.name, JwwGaibu::name);
// Each count is swapped along with its array, so the two still agree on either side.
#define JWWGAIBU_SWAP_KIND(kind, record, array, count, ...)                                        \
  swap(m.array, JwwGaibu::array);                                                                  \
  swap(m.count, JwwGaibu::count);
  JWWGAIBU_STATE(JWWGAIBU_SWAP)
  JWWGAIBU_KINDS(JWWGAIBU_SWAP_KIND)
  JWWGAIBU_MODEL(JWWGAIBU_SWAP)
#undef JWWGAIBU_SWAP_KIND
#undef JWWGAIBU_SWAP
}

namespace {

// The model the unit-level variables move into, and how many TUnitModel share it now.
struct TUnitHold {
  TModel Model;
  std::int32_t Depth = 0;
};
thread_local TUnitHold UnitHold;

} // namespace

TUnitModel::TUnitModel() : Model_(UnitHold.Model) {
  // Only the outermost guard swaps. A nested one takes Depth from 1 to 2 and uses the model
  // already filled; swapping again would move the values back out while the outer guard still
  // works on them.
  if (UnitHold.Depth++ == 0)
    SwapWithUnit(Model_);
}

// Until the last guard on this thread goes, the unit-level variables hold what the held model had
// before, so code under a guard must reach the drawing through the model.
TUnitModel::~TUnitModel() {
  if (--UnitHold.Depth == 0)
    SwapWithUnit(Model_);
}

thread_local TLineScratch LineScratch;

namespace {

// Empties a vector and gives its storage back.
template <class T> void Release(std::vector<T>& v) {
  // clear() would keep the capacity; here the temporary takes the buffer and frees it.
  std::vector<T>().swap(v);
}

template <class T> void Reset(std::vector<T>& v, std::size_t length) {
  // Without this, resize would keep old values in the elements that already exist.
  Release(v);
  v.resize(length);
}

void ReleaseArrays(TModel& m) {
  ForEachKind(m, [](auto, auto& array, std::int32_t) { Release(array); });
  Release(m.EntList);
}

// The reader's room on this thread goes with the model it read.
void ReleaseScratch() {
  std::string().swap(LineScratch.Bytes); // a move from an empty string would keep the room
  LineScratch.Tokens = TTokens{};
}

} // namespace

void OutLine(TModel& m, std::string_view text) {
  m.OutLines.Append(text);
  m.OutCount = m.OutLines.Count();
}

void DiscardOutput(TModel& m) {
  m.OutLines.Clear();
  m.OutCount = 0;
}

void OutLine(std::string_view text) {
  OutLines.Append(text);
  OutCount = OutLines.Count();
}

void DiscardOutput() {
  OutLines.Clear();
  OutCount = 0;
}

void InitDrawing(TModel& m) {
  ReleaseArrays(m);
  ForEachKind(m, [](auto, auto&, std::int32_t& count) { count = 0; });
  m.EntCount = 0;

  m.HkValue = 0.0;
  m.FileParam.clear();
  std::fill(std::begin(m.LayerGroupScales), std::end(m.LayerGroupScales), 1.0);
  m.PaperWidth = 1189.0;
  m.PaperHeight = 841.0;
  std::fill(std::begin(m.TextPresets), std::end(m.TextPresets), TJwwTextPreset{});
  m.BzFlag = false;
  std::fill(std::begin(m.HnValues), std::end(m.HnValues), 0.0);

  Reset(m.HpPoints, 100);
  m.HpCount = 0;
  Reset(m.LayerGroupValues, 16);
  Reset(m.LayerGroupNames, 16);
  Reset(m.LayerValues, 256);
  Reset(m.LayerNames, 256);

  // Assigns just the TState base of the model, leaving the members TModel declares itself as set
  // above.
  static_cast<TState&>(m) = TState{};
  DiscardOutput(m);
}

void InitDrawing() {
  ReleaseScratch();
  // The temporary guard lives until the end of this statement, so the values swap back only after
  // the call has returned.
  InitDrawing(TUnitModel().Get());
}

// Leaves the layer tables empty, not 16 or 256 long, so InitDrawing must run before they are
// indexed again. Paper size and layer group scales keep their values.
void FreeDrawing(TModel& m) {
  ReleaseArrays(m);
  // the counts go with the storage, so that nothing counts records that are no longer there
  ForEachKind(m, [](auto, auto&, std::int32_t& count) { count = 0; });
  m.EntCount = 0;
  m.HpCount = 0;
  Release(m.HpPoints);
  Release(m.LayerGroupValues);
  Release(m.LayerGroupNames);
  Release(m.LayerValues);
  Release(m.LayerNames);
  DiscardOutput(m);
}

void FreeDrawing() {
  ReleaseScratch();
  FreeDrawing(TUnitModel().Get());
}

void StoreField(std::string& dst, std::string_view src) {
  // The limit counts bytes; a shorter field is stored whole, and an empty one empties dst.
  dst.assign(src.substr(0, kMaxFieldBytes));
}

} // namespace JwwGaibu
