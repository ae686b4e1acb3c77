/*
 * Holds the drawing model as global variables that the reader and the writer share, and manages
 * their life cycle. InitDrawing must run before a drawing is built, since it sizes the tables and
 * sets the defaults. ResetOutputState restarts only the writer's attribute state, and FreeDrawing
 * gives up the storage. The counts, not the vector lengths, say how many records are valid, so
 * storage and counts have to be reset together.
 */
#include "Model.h"

#include "Emitter.h"
#include "ModelDetail.h"
#include "OutputBuffer.h"

#include <algorithm>
#include <ostream>

namespace JwwGaibu {

std::ostream& operator<<(std::ostream& out, const TFontName& name) {
  return out << name.View();
}

std::vector<TJwwEntLine> Lines;
std::vector<TJwwEntCircle> Circles;
std::vector<TJwwEntArc> Arcs;
std::vector<TJwwEntText> Texts;
std::vector<TJwwEntPoint> Points;
std::vector<TJwwEntMarker> Markers;
std::vector<TJwwEntDim> Dims;
std::vector<TJwwEntBlk> Blocks;
std::vector<TJwwEntSolid2> Solids2;
std::vector<TJwwEntSolid3> Solids3;
std::vector<TJwwEntSolid4> Solids4;
std::vector<TJwwEntSc> Scs;
std::vector<TJwwEntSe> Ses;
std::vector<TJwwEntSo> Sos;
std::vector<TJwwEntSg> Sgs;
std::int32_t LineCount, CircleCount, ArcCount, TextCount, PointCount, MarkerCount, DimCount,
    BlockCount, Solid2Count, Solid3Count, Solid4Count, ScCount, SeCount, SoCount, SgCount;

std::vector<TJwwEntRef> EntList;
std::int32_t EntCount;

double HkValue;
std::string FileParam;
// Static storage starts these at zero; the scales of 1.0 and the default paper size come from
// InitDrawing.
double LayerGroupScales[16];
double PaperWidth, PaperHeight;
TJwwTextPreset TextPresets[11];
bool BzFlag;
double HnValues[4];

std::int32_t InitLayerGroup, InitLayer, InitLineColor, InitLineType, InitLineWidth, InitTextKind,
    InitTextColor;
double InitTextWidth, InitTextHeight, InitTextSpacing;
std::string InitFontName;

std::vector<TJwwHp> HpPoints;
std::int32_t HpCount;

std::vector<std::int32_t> LayerGroupValues;
std::vector<std::string> LayerGroupNames;
std::vector<std::int32_t> LayerValues;
std::vector<std::string> LayerNames;

bool FreshLayerGroup, FreshLayer, FreshLineColor, FreshLineType, FreshLineWidth, FreshTextKind,
    FreshTextCc, FreshFontName, FreshPointColor, FreshRgbColor;

std::int32_t CurHhpNo, CurLayerGroup, CurLayer, CurLineColor, CurLineType, CurLineWidth,
    CurTextKind, CurTextColor, CurTextCc, CurZFlags, CurPointColor, CurRgbColor;
double CurTextWidth, CurTextHeight, CurTextSpacing;
std::string CurFontName;

std::int32_t PlGroupCount;
bool InPolyline, InDimension;
TJwwEntLine PendingDimLine;

TLineScratch LineScratch;

namespace {

// Empties a vector and gives its storage back.
template <class T> void Release(std::vector<T>& v) {
  // Calling clear() would keep the capacity; swapping with a temporary lets the old storage go
  // with it.
  std::vector<T>().swap(v);
}

// Releasing first makes every element a fresh default instead of keeping old values in the slots
// that remain.
template <class T> void Reset(std::vector<T>& v, std::size_t length) {
  Release(v);
  v.resize(length);
}

// The current attributes and fresh flags that the writer starts from.
void WriterDefaults() {
  KeepEmitter(TEmitter{});
}

// Leaves the counts alone, so callers must zero them. With a count still at 5, the next GrowBlock
// would reach 6, skip the resize that happens only at 1, 1001 and so on, and index an empty
// vector.
void ReleaseArrays() {
  ForEachKind([](auto, auto& array, std::int32_t) { Release(array); });
  Release(EntList);
  std::string().swap(LineScratch.Bytes); // a move from an empty string would keep the room
  LineScratch.Tokens = TTokens{};
}

} // namespace

void InitDrawing() {
  ReleaseArrays();
  ForEachKind([](auto, auto&, std::int32_t& count) { count = 0; });
  EntCount = 0;

  HkValue = 0.0;
  FileParam.clear();
  std::fill(std::begin(LayerGroupScales), std::end(LayerGroupScales), 1.0);
  PaperWidth = 1189.0;
  PaperHeight = 841.0;
  std::fill(std::begin(TextPresets), std::end(TextPresets), TJwwTextPreset{});
  BzFlag = false;
  std::fill(std::begin(HnValues), std::end(HnValues), 0.0);

  // Taking the initial attributes from a default TEmitter keeps them equal to the values the
  // writer starts from.
  const TEmitter d;
  InitLayerGroup = d.LayerGroup;
  InitLayer = d.Layer;
  InitLineColor = d.LineColor;
  InitLineType = d.LineType;
  InitLineWidth = d.LineWidth;
  InitTextKind = d.TextKind;
  InitTextWidth = d.TextWidth;
  InitTextHeight = d.TextHeight;
  InitTextSpacing = d.TextSpacing;
  InitTextColor = d.TextColor;
  InitFontName.clear();

  // Numbers 1..99 index this table directly, which takes 100 slots with slot 0 left over.
  Reset(HpPoints, 100);
  HpCount = 0;
  Reset(LayerGroupValues, 16);
  Reset(LayerGroupNames, 16);
  // 16 groups of 16 layers: layer 3 of group 2 is at 2 * 16 + 3 = 35.
  Reset(LayerValues, 256);
  Reset(LayerNames, 256);

  // Has to run before the flags below are cleared, because it sets the fresh flags for writing.
  WriterDefaults();
  // The reader starts with these four not fresh.
  FreshTextCc = FreshFontName = FreshPointColor = FreshRgbColor = false;
  CurHhpNo = 0;
  CurZFlags = 0;

  PlGroupCount = 0;
  InPolyline = false;
  InDimension = false;
  // Until a coordinate line is read, this is a line from (0,0) to (1,0) with colour and line type
  // 1.
  PendingDimLine = TJwwEntLine{};
  PendingDimLine.Color = 1;
  PendingDimLine.LineType = 1;
  PendingDimLine.X2 = 1.0;

  DiscardOutput();
}

// The records, the order list and the lines already in the output buffer stay untouched.
void ResetOutputState() {
  WriterDefaults();
}

// Header values and current attributes keep their values. The layer and point tables end up with
// length zero, so InitDrawing must run before they are indexed again.
void FreeDrawing() {
  ReleaseArrays();
  // the counts go with the storage, so that nothing counts records that are no longer there
  ForEachKind([](auto, auto&, std::int32_t& count) { count = 0; });
  EntCount = 0;
  HpCount = 0;
  Release(HpPoints);
  Release(LayerGroupValues);
  Release(LayerGroupNames);
  Release(LayerValues);
  Release(LayerNames);
  DiscardOutput();
}

// The limit counts bytes, not characters: a source of 300 bytes keeps its first 255, and a shorter
// one is stored whole.
void StoreField(std::string& dst, std::string_view src) {
  dst.assign(src.substr(0, kMaxFieldBytes));
}

} // namespace JwwGaibu
