// The writer's state as one value: the attributes last written, the fresh flags and where the
// lines go, so that pieces of one pass can be written side by side; private to the writer.
#pragma once

#include "Model.h"
#include "OutputBuffer.h"
#include "Writer.h"
#include "write/FileText.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace JwwGaibu {

class TStatusControl;

// The writer's state: the model's state in its writing role, with the records it writes and where
// the lines go. A value made with no arguments is the state after ResetOutputState.
struct TEmitter : TState {
  TEmitter() { FreshTextCc = FreshFontName = FreshPointColor = FreshRgbColor = true; }
  // Whether both write the next entity alike: every field of the state, reals to the bit.
  bool SameStateAs(const TEmitter& o) const;
  // The same for the fields of the given bits (TouchBits) only.
  bool SameWhere(const TEmitter& o, std::uint32_t fields) const;
  // The fields of the given bits taken from o.
  void TakeFrom(const TEmitter& o, std::uint32_t fields);

  // The fields the attribute emitters have looked at or set, as TouchBits: whatever was written
  // since it was cleared depends on the state in these fields alone.
  std::uint32_t Touched = 0;

  // The model whose records the per-kind writers write.
  const TModel* Model = nullptr;

  // Where the lines go: a buffer of lines or text in the file's form; neither while only the
  // state is followed.
  TOutLines* Out = nullptr;
  TFileText* Text = nullptr;

  bool Writes() const { return Out != nullptr || Text != nullptr; }
  void Line(std::string_view text) const {
    if (Text != nullptr)
      Text->Append(text);
    else if (Out != nullptr)
      Out->Append(text);
  }
};

// Every field of the state that the writer follows: f(member of TState). The one list of them.
template <class F> constexpr void ForEachStateField(F&& f) {
  f(&TState::CurLayerGroup);
  f(&TState::CurLayer);
  f(&TState::CurLineColor);
  f(&TState::CurLineType);
  f(&TState::CurLineWidth);
  f(&TState::CurTextKind);
  f(&TState::CurTextColor);
  f(&TState::CurTextCc);
  f(&TState::CurPointColor);
  f(&TState::CurRgbColor);
  f(&TState::CurTextWidth);
  f(&TState::CurTextHeight);
  f(&TState::CurTextSpacing);
  f(&TState::CurFontName);
  f(&TState::FreshLayerGroup);
  f(&TState::FreshLayer);
  f(&TState::FreshLineColor);
  f(&TState::FreshLineType);
  f(&TState::FreshLineWidth);
  f(&TState::FreshTextKind);
  f(&TState::FreshTextCc);
  f(&TState::FreshFontName);
  f(&TState::FreshPointColor);
  f(&TState::FreshRgbColor);
}

// The fields the writer follows, taken from from.
inline void TakeWriterState(TState& to, const TState& from) {
  ForEachStateField([&](auto field) { to.*field = from.*field; });
}

// Whether two members of TEmitter are the same one.
template <class A, class B> constexpr bool SameMember(A a, B b) {
  if constexpr (std::is_same_v<A, B>)
    return a == b;
  else
    return false;
}

// The bit of each of the given fields of TEmitter, by their place in the list.
template <auto... Fields>
inline constexpr std::uint32_t TouchBits = [] {
  std::uint32_t bits = 0, bit = 1;
  ForEachStateField([&](auto field) {
    if ((SameMember(field, Fields) || ...))
      bits |= bit;
    bit <<= 1;
  });
  return bits;
}();

inline bool TEmitter::SameWhere(const TEmitter& o, std::uint32_t fields) const {
  bool same = true;
  std::uint32_t bit = 1;
  ForEachStateField([&](auto field) {
    const auto& a = this->*field;
    const auto& b = o.*field;
    if (fields & bit) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(a)>, double>)
        same = same && std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
      else
        same = same && a == b;
    }
    bit <<= 1;
  });
  return same;
}

inline bool TEmitter::SameStateAs(const TEmitter& o) const {
  return SameWhere(o, ~std::uint32_t{0});
}

inline void TEmitter::TakeFrom(const TEmitter& o, std::uint32_t fields) {
  std::uint32_t bit = 1;
  ForEachStateField([&](auto field) {
    if (fields & bit)
      this->*field = o.*field;
    bit <<= 1;
  });
}

// The model's state, writing the model's records into its output buffer.
TEmitter ModelEmitter(TModel& m);
TEmitter ModelEmitter();

// Puts the state back into the model and publishes the output buffer's count.
void KeepEmitter(TModel& m, const TEmitter& e);
void KeepEmitter(const TEmitter& e);

// The model's state for one emitter call of the public interface, put back when it ends.
class TModelEmitter {
public:
  explicit TModelEmitter(TModel& m = TUnitModel().Get()) : M(m), E(ModelEmitter(m)) {}
  ~TModelEmitter() { KeepEmitter(M, E); }
  TModelEmitter(const TModelEmitter&) = delete;
  TModelEmitter& operator=(const TModelEmitter&) = delete;
  TEmitter& Get() { return E; }
  TModel& M;
  TEmitter E;
};

// Pieces of this many entries for any pass, however short (tests); 0 goes back to the default,
// under which a short pass runs on one thread.
void SetPassPieceEntries(std::int32_t entries);

// WriteAll on m.
void WriteAll(TModel& m, const TOverrides& overrides, TStatusControl* statusControl);

// WriteAll on m with its lines going to sink as they are complete, the lines of the output buffer
// first; the buffer is empty afterwards. After Escape the sink is restarted.
void WriteAllInto(TModel& m, TTextSink& sink, const TOverrides& overrides,
                  TStatusControl* statusControl);

void PutLayerGroup(TEmitter& e, std::int32_t value);
void PutLayer(TEmitter& e, std::int32_t value);
void PutLineColor(TEmitter& e, std::int32_t colour, std::int32_t mode);
void PutLineType(TEmitter& e, std::int32_t lineType, std::int32_t mode);
void PutLineWidth(TEmitter& e, std::int32_t width);
void PutTextKind(TEmitter& e, std::int32_t kind, std::int32_t colour, std::int32_t mode,
                 double width, double height, double spacing);
void PutTextCc(TEmitter& e, std::int32_t cc);
void PutFontName(TEmitter& e, std::string_view name);
void PutPointColor(TEmitter& e, std::int32_t colour, std::int32_t mode);
void PutRgbColor(TEmitter& e, std::int32_t rgb);
void PutZFlags(TEmitter& e, std::int32_t flags);

// The geometry and solid emitters write nothing while only the state is followed.
void PutLineCoords(TEmitter& e, double x1, double y1, double x2, double y2);
void PutPlStart(TEmitter& e);
void PutPlEnd(TEmitter& e);
void PutPoint(TEmitter& e, double x, double y);
void PutMarker(TEmitter& e, std::int32_t kind, double x, double y, double scale, double angle);
void PutCircle(TEmitter& e, double cx, double cy, double r);
void PutArc(TEmitter& e, double cx, double cy, double r, double startAngle, double endAngle,
            double flatness, double tilt);
void PutText(TEmitter& e, std::int32_t textType, std::string_view text, double x, double y,
             double dx, double dy);
void PutDim(TEmitter& e, std::string_view text, double x1, double y1, double x2, double y2,
            double tx, double ty, double tdx, double tdy);
void PutSolid2(TEmitter& e, double x1, double y1, double x2, double y2);
void PutSolid3(TEmitter& e, double x1, double y1, double x2, double y2, double x3, double y3);
void PutSolid4(TEmitter& e, double x1, double y1, double x2, double y2, double x3, double y3,
               double x4, double y4);
void PutSc(TEmitter& e, std::int32_t code, double v1, double v2, double v3, double v4, double v5,
           double v6, double v7);
void PutSe(TEmitter& e, std::int32_t code, double v1, double v2, double v3, double v4, double v5,
           double v6, double v7);
void PutSo(TEmitter& e, double v1, double v2, double v3, double v4, double v5, double v6, double v7,
           double v8);
void PutSg(TEmitter& e, double v1, double v2, double v3, double v4, double v5, double v6, double v7,
           double v8);

} // namespace JwwGaibu
