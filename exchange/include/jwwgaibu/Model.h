// The drawing model: entity records, the order list and the drawing state.
#pragma once

#include "OutputBuffer.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace JwwGaibu {

// Longest text or font name an entity record keeps, in bytes.
inline constexpr std::size_t kMaxFieldBytes = 255;

// Entity kind codes as the order list stores them.
enum : std::int32_t {
  kKindNone = 0,
  kKindLine = 1,
  kKindCircle = 2,
  kKindArc = 3,
  kKindText = 4,
  kKindPoint = 5,
  kKindMarker = 6,
  kKindDim = 7,
  kKindBlk = 8,
  kKindSolid2 = 9,
  kKindSolid3 = 10,
  kKindSolid4 = 11,
  kKindSc = 12,
  kKindSe = 13,
  kKindSo = 14,
  kKindSg = 15,
};

// The seven attribute fields every entity record begins with.
struct TJwwEntAttr {
  std::int32_t HhpNo = 0;
  std::int32_t LayerGroup = 0;
  std::int32_t Layer = 0;
  std::int32_t Color = 0;
  std::int32_t LineType = 0;
  std::int32_t LineWidth = 0;
  std::int32_t ZFlags = 0; // bit 0 "z1" .. bit 4 "z5"
};

// A line, or one segment of a polyline.
struct TJwwEntLine : TJwwEntAttr {
  std::int32_t PlGroup = 0; // polyline number from 1, 0 outside a polyline
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// A full circle.
struct TJwwEntCircle : TJwwEntAttr {
  double Cx = 0, Cy = 0, R = 0;
};

// An arc: the seven numbers of its "ci" line, in order.
struct TJwwEntArc : TJwwEntAttr {
  double Cx = 0, Cy = 0, R = 0, StartAngle = 0, EndAngle = 0, Flatness = 0, Tilt = 0;
};

// The font name of a text record: its bytes, shared by every record that has the same name from
// the same font line rather than copied into each. Reads as a std::string_view, compares with
// strings, and takes any string; a record's copy shares the bytes too.
class TFontName {
public:
  TFontName() = default;
  TFontName(std::string_view name)
      : Bytes_(name.empty() ? nullptr : std::make_shared<const std::string>(name)) {}
  TFontName& operator=(std::string_view name) { return *this = TFontName(name); }
  operator std::string_view() const {
    return Bytes_ ? std::string_view(*Bytes_) : std::string_view();
  }
  std::string_view View() const { return *this; }
  const char* data() const { return View().data(); }
  std::size_t size() const { return View().size(); }
  bool empty() const { return size() == 0; }
  friend bool operator==(const TFontName& a, const TFontName& b) { return a.View() == b.View(); }
  friend bool operator==(const TFontName& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const TFontName& a, const char* b) { return a.View() == b; }
  friend bool operator==(const TFontName& a, const std::string& b) { return a.View() == b; }

private:
  std::shared_ptr<const std::string> Bytes_;
};
std::ostream& operator<<(std::ostream& out, const TFontName& name);

// The text commands in the order of their TextType: the reader's row of texts takes these and no
// other token 0, and the writer writes a text with the one of its type.
inline constexpr std::string_view kTextCommands[] = {"ch", "cv", "cs", "cr", "co",
                                                     "cp", "ct", "ck", "cz", "c2"};

// A text with its size, colour, direction and font.
struct TJwwEntText : TJwwEntAttr {
  std::int32_t TextType = 0; // 0 "ch" .. 9 "c2"
  std::int32_t TextCc = 0;
  std::int32_t TextKind = 0; // 0 custom size, 1..10 preset
  double TextWidth = 0, TextHeight = 0, TextSpacing = 0;
  double X = 0, Y = 0, Dx = 0, Dy = 0;
  TFontName FontName; // at most kMaxFieldBytes, Shift_JIS bytes
  std::string Text;   // at most kMaxFieldBytes, Shift_JIS bytes
};

// A plain point.
struct TJwwEntPoint : TJwwEntAttr {
  double X = 0, Y = 0;
};

// A point marker of a shape, scale and angle.
struct TJwwEntMarker : TJwwEntAttr {
  double X = 0, Y = 0, Scale = 0, Angle = 0;
  std::int32_t MarkKind = 0;
};

// A dimension: its measured line and its text.
struct TJwwEntDim : TJwwEntAttr {
  TJwwEntLine DimLine;
  TJwwEntText DimText;
};

// A block reference by name.
struct TJwwEntBlk : TJwwEntAttr {
  double X = 0, Y = 0;
  std::string BlockName; // any length
};

// A solid of two corners.
struct TJwwEntSolid2 : TJwwEntAttr {
  std::int32_t RgbColor = 0;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// A solid of three corners.
struct TJwwEntSolid3 : TJwwEntAttr {
  std::int32_t RgbColor = 0;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
};

// A solid of four corners.
struct TJwwEntSolid4 : TJwwEntAttr {
  std::int32_t RgbColor = 0;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
};

// The solid commands "sc" and "se": a code and seven values.
struct TJwwEntSc : TJwwEntAttr {
  std::int32_t RgbColor = 0;
  double V1 = 0, V2 = 0, V3 = 0, V4 = 0, V5 = 0, V6 = 0, V7 = 0;
  std::int32_t Code = 0;
};
using TJwwEntSe = TJwwEntSc; // "se" has the layout of "sc"

// The solid commands "so" and "sg": eight values.
struct TJwwEntSo : TJwwEntAttr {
  std::int32_t RgbColor = 0;
  double V1 = 0, V2 = 0, V3 = 0, V4 = 0, V5 = 0, V6 = 0, V7 = 0, V8 = 0;
};
using TJwwEntSg = TJwwEntSo; // "sg" has the layout of "so"

// One order-list entry: the kind and the index in that kind's array.
struct TJwwEntRef {
  std::int32_t Kind = 0;
  std::int32_t Index = 0;
};

// Size and colour of the text kinds 1..10.
struct TJwwTextPreset {
  double Width = 3.0, Height = 3.0, Spacing = 0.0;
  std::int32_t Color = 2;
};

// A numbered point.
struct TJwwHp {
  std::uint8_t Used = 0;
  double X = 0, Y = 0;
  std::int32_t HpKind = 0; // 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

// The entity kinds that have an array, in kind order: X(code, record, array, count, C name, C
// struct), the last two the kind's calls and struct in the C API. The one list of the kinds: the
// model's arrays and counts, their unit-level names, every walk over the kinds and the C API's
// calls per kind come from it.
#define JWWGAIBU_KINDS(X)                                                                          \
  X(kKindLine, TJwwEntLine, Lines, LineCount, line, jww_line)                                      \
  X(kKindCircle, TJwwEntCircle, Circles, CircleCount, circle, jww_circle)                          \
  X(kKindArc, TJwwEntArc, Arcs, ArcCount, arc, jww_arc)                                            \
  X(kKindText, TJwwEntText, Texts, TextCount, text, jww_text)                                      \
  X(kKindPoint, TJwwEntPoint, Points, PointCount, point, jww_point)                                \
  X(kKindMarker, TJwwEntMarker, Markers, MarkerCount, marker, jww_marker)                          \
  X(kKindDim, TJwwEntDim, Dims, DimCount, dim, jww_dim)                                            \
  X(kKindBlk, TJwwEntBlk, Blocks, BlockCount, block, jww_block)                                    \
  X(kKindSolid2, TJwwEntSolid2, Solids2, Solid2Count, solid2, jww_solid2)                          \
  X(kKindSolid3, TJwwEntSolid3, Solids3, Solid3Count, solid3, jww_solid3)                          \
  X(kKindSolid4, TJwwEntSolid4, Solids4, Solid4Count, solid4, jww_solid4)                          \
  X(kKindSc, TJwwEntSc, Scs, ScCount, sc, jww_sc)                                                  \
  X(kKindSe, TJwwEntSe, Ses, SeCount, se, jww_sc)                                                  \
  X(kKindSo, TJwwEntSo, Sos, SoCount, so, jww_so)                                                  \
  X(kKindSg, TJwwEntSg, Sgs, SgCount, sg, jww_so)

// "<ＭＳ ゴシック>" in Shift_JIS: the font name in force before any "cn$" line.
inline constexpr std::string_view kDefaultFontName =
    "<\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e>";

// The pending dimension line before any coordinate line: from (0, 0) to (1, 0), colour 1, line
// type 1.
inline TJwwEntLine DefaultPendingDimLine() {
  TJwwEntLine line;
  line.Color = 1;
  line.LineType = 1;
  line.X2 = 1.0;
  return line;
}

// The state that the reader and the writer carry from line to line, X(type, name, default), in
// four groups:
// - current attributes (Cur): in force while reading, last written while writing; the text size
//   is the custom one, the font name the one in force;
// - fresh flags (Fresh): while reading, no value seen yet; while writing, the next value must be
//   written; the reader starts with the last four not fresh;
// - initial attributes (Init): the first value of each seen in the input; the text size of the
//   first "cn" when custom-size, the first font name read;
// - grouping modes of the reader: the "pl" lines read so far (the PlGroup of the current
//   polyline), bare coordinate lines joining a polyline, "msg" read, and the last coordinate
//   line read in a dimension.
// The one list of the state's fields.
#define JWWGAIBU_STATE(X)                                                                          \
  X(std::int32_t, CurHhpNo, 0)                                                                     \
  X(std::int32_t, CurLayerGroup, 0)                                                                \
  X(std::int32_t, CurLayer, 0)                                                                     \
  X(std::int32_t, CurLineColor, 1)                                                                 \
  X(std::int32_t, CurLineType, 1)                                                                  \
  X(std::int32_t, CurLineWidth, 0)                                                                 \
  X(std::int32_t, CurTextKind, 1)                                                                  \
  X(std::int32_t, CurTextColor, 1)                                                                 \
  X(std::int32_t, CurTextCc, 0)                                                                    \
  X(std::int32_t, CurZFlags, 0)                                                                    \
  X(std::int32_t, CurPointColor, 1)                                                                \
  X(std::int32_t, CurRgbColor, 0)                                                                  \
  X(double, CurTextWidth, 2.0)                                                                     \
  X(double, CurTextHeight, 2.0)                                                                    \
  X(double, CurTextSpacing, 0.0)                                                                   \
  X(std::string, CurFontName, std::string(kDefaultFontName))                                       \
  X(bool, FreshLayerGroup, true)                                                                   \
  X(bool, FreshLayer, true)                                                                        \
  X(bool, FreshLineColor, true)                                                                    \
  X(bool, FreshLineType, true)                                                                     \
  X(bool, FreshLineWidth, true)                                                                    \
  X(bool, FreshTextKind, true)                                                                     \
  X(bool, FreshTextCc, false)                                                                      \
  X(bool, FreshFontName, false)                                                                    \
  X(bool, FreshPointColor, false)                                                                  \
  X(bool, FreshRgbColor, false)                                                                    \
  X(std::int32_t, InitLayerGroup, 0)                                                               \
  X(std::int32_t, InitLayer, 0)                                                                    \
  X(std::int32_t, InitLineColor, 1)                                                                \
  X(std::int32_t, InitLineType, 1)                                                                 \
  X(std::int32_t, InitLineWidth, 0)                                                                \
  X(std::int32_t, InitTextKind, 1)                                                                 \
  X(std::int32_t, InitTextColor, 1)                                                                \
  X(double, InitTextWidth, 2.0)                                                                    \
  X(double, InitTextHeight, 2.0)                                                                   \
  X(double, InitTextSpacing, 0.0)                                                                  \
  X(std::string, InitFontName, )                                                                   \
  X(std::int32_t, PlGroupCount, 0)                                                                 \
  X(bool, InPolyline, false)                                                                       \
  X(bool, InDimension, false)                                                                      \
  X(TJwwEntLine, PendingDimLine, DefaultPendingDimLine())

// The fixed tables of the header.
using TLayerGroupScales = double[16];
using TTextPresets = TJwwTextPreset[11];
using THnValues = double[4];

// The rest of the model after the entity arrays, X(type, name, default): the order list (one
// entry per entity, in input order) and its count; the header values ("hk", "file=", "hs" per
// layer group, "hzs", "hcw" "hch" "hcd" "hcc" for the text kinds 1..10, "bz", which the output
// pass writes first, "hn"); the numbered points ("hp", index 1..99 used) and the "hp" lines read,
// repeats included; the layer tables (the number after "lg" and the "lgn" name per layer group,
// the number after "ly" and the "lyn" name per layer at index group * 16 + layer); the output
// buffer and its number of lines. The one list of them.
#define JWWGAIBU_MODEL(X)                                                                          \
  X(std::vector<TJwwEntRef>, EntList, )                                                            \
  X(std::int32_t, EntCount, 0)                                                                     \
  X(double, HkValue, 0.0)                                                                          \
  X(std::string, FileParam, )                                                                      \
  X(TLayerGroupScales, LayerGroupScales, {})                                                       \
  X(double, PaperWidth, 1189.0)                                                                    \
  X(double, PaperHeight, 841.0)                                                                    \
  X(TTextPresets, TextPresets, {})                                                                 \
  X(bool, BzFlag, false)                                                                           \
  X(THnValues, HnValues, {})                                                                       \
  X(std::vector<TJwwHp>, HpPoints, )                                                               \
  X(std::int32_t, HpCount, 0)                                                                      \
  X(std::vector<std::int32_t>, LayerGroupValues, )                                                 \
  X(std::vector<std::string>, LayerGroupNames, )                                                   \
  X(std::vector<std::int32_t>, LayerValues, )                                                      \
  X(std::vector<std::string>, LayerNames, )                                                        \
  X(TOutLines, OutLines, )                                                                         \
  X(std::int32_t, OutCount, 0)

#define JWWGAIBU_MEMBER(type, name, init) type name{init};
#define JWWGAIBU_KIND_MEMBERS(kind, record, array, count, ...)                                     \
  std::vector<record> array;                                                                       \
  std::int32_t count = 0;

// The state as one value. A value made with no arguments is the state InitDrawing gives. The
// model's state, the state a chunk of the file starts from and leaves, and the writer's state are
// each one of these.
struct TState {
  JWWGAIBU_STATE(JWWGAIBU_MEMBER)
};

// The drawing model as a value: the state, the entity arrays (their length follows the 1000-slot
// block rule; the count says how many records are valid) and the rest of the model.
struct TModel : TState {
  JWWGAIBU_KINDS(JWWGAIBU_KIND_MEMBERS)
  JWWGAIBU_MODEL(JWWGAIBU_MEMBER)
};

#undef JWWGAIBU_KIND_MEMBERS
#undef JWWGAIBU_MEMBER

// The unit-level names: the calling thread's own model, variable by variable. Each thread has its
// own; inside TDrawing::Use they hold that drawing.
#define JWWGAIBU_UNIT(type, name, init) extern thread_local type name;
#define JWWGAIBU_UNIT_KIND(kind, record, array, count, ...)                                        \
  extern thread_local std::vector<record> array;                                                   \
  extern thread_local std::int32_t count;
JWWGAIBU_STATE(JWWGAIBU_UNIT)
JWWGAIBU_KINDS(JWWGAIBU_UNIT_KIND)
JWWGAIBU_MODEL(JWWGAIBU_UNIT)
#undef JWWGAIBU_UNIT_KIND
#undef JWWGAIBU_UNIT

// Exchanges the contents of m with the calling thread's unit-level variables, storage by pointers.
void SwapWithUnit(TModel& m);

// The calling thread's unit-level variables as one model while it lives: they move into a model
// of the thread's own and back at its end. One inside another shares the outer one's model.
class TUnitModel {
public:
  TUnitModel();
  ~TUnitModel();
  TUnitModel(const TUnitModel&) = delete;
  TUnitModel& operator=(const TUnitModel&) = delete;
  TModel& Get() { return Model_; }

private:
  TModel& Model_;
};

// Appends the first 255 bytes of text to the model's output buffer.
void OutLine(TModel& m, std::string_view text);
// Empties the model's output buffer and releases its storage.
void DiscardOutput(TModel& m);

// Every variable of the model to its default, every array and the output buffer empty.
void InitDrawing();
void InitDrawing(TModel& m);
// Fresh flags true and the current attributes back to their defaults, for the writer.
void ResetOutputState();
void ResetOutputState(TState& s);
// Releases the storage of the arrays, tables and output buffer; their counts go back to 0.
void FreeDrawing();
void FreeDrawing(TModel& m);

// Raises count by one, grows the array by the block rule and returns the new record (zeroed).
template <class T> T& GrowBlock(std::vector<T>& array, std::int32_t& count) {
  ++count;
  if (count % kBlockSlots == 1) // resize grows capacity geometrically
    array.resize(static_cast<std::size_t>(count) + (kBlockSlots - 1));
  return array[static_cast<std::size_t>(count) - 1];
}

// Appends {kind, index} to the order list.
inline void AddEnt(TModel& m, std::int32_t kind, std::int32_t index) {
  GrowBlock(m.EntList, m.EntCount) = TJwwEntRef{kind, index};
}
inline void AddEnt(std::int32_t kind, std::int32_t index) {
  GrowBlock(EntList, EntCount) = TJwwEntRef{kind, index};
}

// Copies the seven current attributes into a record.
template <class TStateLike> void StampAttr(const TStateLike& s, TJwwEntAttr& rec) {
  rec.HhpNo = s.CurHhpNo;
  rec.LayerGroup = s.CurLayerGroup;
  rec.Layer = s.CurLayer;
  rec.Color = s.CurLineColor;
  rec.LineType = s.CurLineType;
  rec.LineWidth = s.CurLineWidth;
  rec.ZFlags = s.CurZFlags;
}
inline void StampAttr(TJwwEntAttr& rec) {
  rec.HhpNo = CurHhpNo;
  rec.LayerGroup = CurLayerGroup;
  rec.Layer = CurLayer;
  rec.Color = CurLineColor;
  rec.LineType = CurLineType;
  rec.LineWidth = CurLineWidth;
  rec.ZFlags = CurZFlags;
}

// Appends a record of the given kind by the entity sequence: order entry, count, stamp.
template <class T>
T& AppendEnt(TModel& m, std::int32_t kind, std::vector<T>& array, std::int32_t& count) {
  AddEnt(m, kind, count);
  T& rec = GrowBlock(array, count);
  StampAttr(m, rec);
  return rec;
}
template <class T> T& AppendEnt(std::int32_t kind, std::vector<T>& array, std::int32_t& count) {
  AddEnt(kind, count);
  T& rec = GrowBlock(array, count);
  StampAttr(rec);
  return rec;
}

} // namespace JwwGaibu
