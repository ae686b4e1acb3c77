// The drawing model: entity records, the order list and the drawing state.
#pragma once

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

// Entity arrays: the length of each follows the 1000-slot block rule; the count says how many
// records are valid.
extern std::vector<TJwwEntLine> Lines;     // kind 1, lines and polyline segments
extern std::vector<TJwwEntCircle> Circles; // kind 2
extern std::vector<TJwwEntArc> Arcs;       // kind 3
extern std::vector<TJwwEntText> Texts;     // kind 4
extern std::vector<TJwwEntPoint> Points;   // kind 5
extern std::vector<TJwwEntMarker> Markers; // kind 6
extern std::vector<TJwwEntDim> Dims;       // kind 7
extern std::vector<TJwwEntBlk> Blocks;     // kind 8, read but never written
extern std::vector<TJwwEntSolid2> Solids2; // kind 9
extern std::vector<TJwwEntSolid3> Solids3; // kind 10
extern std::vector<TJwwEntSolid4> Solids4; // kind 11
extern std::vector<TJwwEntSc> Scs;         // kind 12
extern std::vector<TJwwEntSe> Ses;         // kind 13
extern std::vector<TJwwEntSo> Sos;         // kind 14
extern std::vector<TJwwEntSg> Sgs;         // kind 15
// The number of valid records of each kind, in the order of the arrays.
extern std::int32_t LineCount, CircleCount, ArcCount, TextCount, PointCount, MarkerCount, DimCount,
    BlockCount, Solid2Count, Solid3Count, Solid4Count, ScCount, SeCount, SoCount, SgCount;

// The order list, in input order: one entry per entity.
extern std::vector<TJwwEntRef> EntList;
// The number of valid entries of EntList.
extern std::int32_t EntCount;

// Header values.
extern double HkValue;                 // "hk"
extern std::string FileParam;          // "file="
extern double LayerGroupScales[16];    // "hs", one scale per layer group
extern double PaperWidth, PaperHeight; // "hzs"
extern TJwwTextPreset TextPresets[11]; // "hcw", "hch", "hcd", "hcc"; index 1..10
extern bool BzFlag;                    // "bz" was read; the output pass writes it first
extern double HnValues[4];             // "hn"

// Initial attributes: the first value of each seen in the input.
extern std::int32_t InitLayerGroup, InitLayer, InitLineColor, InitLineType, InitLineWidth,
    InitTextKind, InitTextColor;
extern double InitTextWidth, InitTextHeight, InitTextSpacing; // of the first "cn", when custom-size
extern std::string InitFontName;                              // the first font name read

// Numbered points ("hp"), index 1..99 used.
extern std::vector<TJwwHp> HpPoints;
// The number of "hp" lines read, repeats of a number included.
extern std::int32_t HpCount;

// Layer tables; layers at index group * 16 + layer.
extern std::vector<std::int32_t> LayerGroupValues; // the number after "lg", per layer group
extern std::vector<std::string> LayerGroupNames;   // "lgn" names, per layer group
extern std::vector<std::int32_t> LayerValues;      // the number after "ly", per layer
extern std::vector<std::string> LayerNames;        // "lyn" names, per layer

// Fresh flags: while reading, no value seen yet; while writing, the next value must be written.
extern bool FreshLayerGroup, FreshLayer, FreshLineColor, FreshLineType, FreshLineWidth,
    FreshTextKind, FreshTextCc, FreshFontName, FreshPointColor, FreshRgbColor;

// Current attributes: in force while reading, last written while writing.
extern std::int32_t CurHhpNo, CurLayerGroup, CurLayer, CurLineColor, CurLineType, CurLineWidth,
    CurTextKind, CurTextColor, CurTextCc, CurZFlags, CurPointColor, CurRgbColor;
extern double CurTextWidth, CurTextHeight, CurTextSpacing; // the custom text size
extern std::string CurFontName;                            // the font name in force

// Grouping modes of the reader.
extern std::int32_t PlGroupCount;    // "pl" lines read so far: the PlGroup of the current polyline
extern bool InPolyline, InDimension; // bare coordinate lines join a polyline; "msg" was read
extern TJwwEntLine PendingDimLine;   // the last coordinate line read in a dimension

// "<ＭＳ ゴシック>" in Shift_JIS: the font name in force before any "cn$" line.
inline constexpr std::string_view kDefaultFontName =
    "<\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e>";

// Every variable of the model to its default, every array and the output buffer empty.
void InitDrawing();
// Fresh flags true and the current attributes back to their defaults, for the writer.
void ResetOutputState();
// Releases the storage of the arrays, tables and output buffer; counts stay as they are.
void FreeDrawing();

// Raises count by one, grows the array by the block rule and returns the new record (zeroed).
template <class T> T& GrowBlock(std::vector<T>& array, std::int32_t& count) {
  ++count;
  if (count % 1000 == 1)
    array.resize(static_cast<std::size_t>(count) + 999); // resize grows capacity geometrically
  return array[static_cast<std::size_t>(count) - 1];
}

// Appends {kind, index} to the order list.
inline void AddEnt(std::int32_t kind, std::int32_t index) {
  GrowBlock(EntList, EntCount) = TJwwEntRef{kind, index};
}

// Copies the seven current attributes into a record.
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
template <class T> T& AppendEnt(std::int32_t kind, std::vector<T>& array, std::int32_t& count) {
  AddEnt(kind, count);
  T& rec = GrowBlock(array, count);
  StampAttr(rec);
  return rec;
}

} // namespace JwwGaibu
