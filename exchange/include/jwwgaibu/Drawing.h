// A drawing held as a value: a model of its own beside the unit-level one, any number of them,
// different ones on different threads at once, each read and written on its own model.
#pragma once

#include "ExchangeFile.h"
#include "Model.h"
#include "OutputBuffer.h"
#include "Writer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace JwwGaibu {

// The record type, array and count of an entity kind 1..15 in a TModel.
template <std::int32_t Kind> struct TKindOf;
#define JWWGAIBU_KIND_OF(kind, record, array, count, ...)                                          \
  template <> struct TKindOf<kind> {                                                               \
    using TRecord = record;                                                                        \
    static std::vector<record>& Array(TModel& m) { return m.array; }                               \
    static std::int32_t& Count(TModel& m) { return m.count; }                                      \
  };
JWWGAIBU_KINDS(JWWGAIBU_KIND_OF)
#undef JWWGAIBU_KIND_OF

// A value a drawing refuses because a write could not give it back as it is; what() names the
// field and says why.
class EBadValue : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// Throws EBadValue for the first field of rec that cannot read back as itself: a text or font
// name with CR, LF or NUL or of more than kMaxFieldBytes bytes, a block name with CR, LF or NUL,
// a layer group or layer outside 0..15, a number that is infinite or NaN. Nothing else is refused.
void CheckRecord(const TJwwEntLine& rec);
void CheckRecord(const TJwwEntCircle& rec);
void CheckRecord(const TJwwEntArc& rec);
void CheckRecord(const TJwwEntText& rec);
void CheckRecord(const TJwwEntPoint& rec);
void CheckRecord(const TJwwEntMarker& rec);
void CheckRecord(const TJwwEntDim& rec);
void CheckRecord(const TJwwEntBlk& rec);
void CheckRecord(const TJwwEntSolid2& rec);
void CheckRecord(const TJwwEntSolid3& rec);
void CheckRecord(const TJwwEntSolid4& rec);
void CheckRecord(const TJwwEntSc& rec);
void CheckRecord(const TJwwEntSo& rec);

// A drawing of its own: read into it, read and change its records, write it. Different drawings
// may be used on different threads at once; one drawing on one thread at a time.
class TDrawing {
public:
  // An empty drawing, as InitDrawing leaves the model.
  TDrawing();
  ~TDrawing();
  TDrawing(TDrawing&& other) noexcept;
  TDrawing& operator=(TDrawing&& other) noexcept;
  TDrawing(const TDrawing&) = delete;
  TDrawing& operator=(const TDrawing&) = delete;

  // Replaces the drawing with the file at path (UTF-8); what came before a failure stays. The
  // outcome's Unread counts the lines no command took.
  TReadOutcome Read(std::string_view path);
  // Replaces the drawing with the lines of bytes, read as a file holding them would be.
  TReadOutcome ReadBytes(std::string_view bytes);

  // Writes "hd" and the whole drawing, with the overrides, into the file at path (UTF-8), whole
  // or not at all; false when it could not be written. The writer's state starts afresh.
  bool Write(std::string_view path, const TOverrides& overrides = {});
  // The bytes Write would put into the file.
  std::string WriteBytes(const TOverrides& overrides = {});

  // Every variable of the drawing, under the names of the unit-level ones.
  TModel& Model() { return *Model_; }
  const TModel& Model() const { return const_cast<TDrawing*>(this)->Model(); }

  // The valid records of a kind 1..15: exactly the counted ones.
  template <std::int32_t Kind> std::span<typename TKindOf<Kind>::TRecord> Records() {
    TModel& m = Model();
    return {TKindOf<Kind>::Array(m).data(), static_cast<std::size_t>(TKindOf<Kind>::Count(m))};
  }
  template <std::int32_t Kind> std::span<const typename TKindOf<Kind>::TRecord> Records() const {
    return const_cast<TDrawing*>(this)->Records<Kind>();
  }
  std::span<TJwwEntLine> Lines() { return Records<kKindLine>(); }
  std::span<TJwwEntCircle> Circles() { return Records<kKindCircle>(); }
  std::span<TJwwEntArc> Arcs() { return Records<kKindArc>(); }
  std::span<TJwwEntText> Texts() { return Records<kKindText>(); }
  std::span<TJwwEntPoint> Points() { return Records<kKindPoint>(); }
  std::span<TJwwEntMarker> Markers() { return Records<kKindMarker>(); }
  std::span<TJwwEntDim> Dims() { return Records<kKindDim>(); }
  std::span<TJwwEntBlk> Blocks() { return Records<kKindBlk>(); }
  std::span<TJwwEntSolid2> Solids2() { return Records<kKindSolid2>(); }
  std::span<TJwwEntSolid3> Solids3() { return Records<kKindSolid3>(); }
  std::span<TJwwEntSolid4> Solids4() { return Records<kKindSolid4>(); }
  std::span<TJwwEntSc> Scs() { return Records<kKindSc>(); }
  std::span<TJwwEntSe> Ses() { return Records<kKindSe>(); }
  std::span<TJwwEntSo> Sos() { return Records<kKindSo>(); }
  std::span<TJwwEntSg> Sgs() { return Records<kKindSg>(); }
  // The order list: one {Kind, Index} per entity, in file order; kind 0 is an entity taken out.
  std::span<TJwwEntRef> Order() {
    TModel& m = Model();
    return {m.EntList.data(), static_cast<std::size_t>(m.EntCount)};
  }
  std::span<const TJwwEntRef> Order() const { return const_cast<TDrawing*>(this)->Order(); }

  // Appends a copy of rec as the last entity, with its own attributes; returns its index. Throws
  // EBadValue, the drawing unchanged, for a record CheckRecord refuses.
  template <std::int32_t Kind> std::int32_t Append(const typename TKindOf<Kind>::TRecord& rec) {
    CheckRecord(rec);
    TModel& m = Model();
    std::int32_t& count = TKindOf<Kind>::Count(m);
    const std::int32_t index = count;
    GrowBlock(TKindOf<Kind>::Array(m), count) = rec;
    // the record first: should the order list fail to grow, a record without an entry is harmless
    GrowBlock(m.EntList, m.EntCount) = TJwwEntRef{Kind, index};
    return index;
  }
  // Replaces record index of a kind with rec; throws EBadValue, the drawing unchanged, for a
  // record CheckRecord refuses, std::out_of_range for an index past the records.
  template <std::int32_t Kind>
  void Set(std::int32_t index, const typename TKindOf<Kind>::TRecord& rec) {
    const auto records = Records<Kind>();
    if (index < 0 || static_cast<std::size_t>(index) >= records.size())
      throw std::out_of_range("no record of that index");
    CheckRecord(rec);
    records[static_cast<std::size_t>(index)] = rec;
  }
  // Takes the entity {kind, index} out of the order list, so that it is not written; its record
  // stays, so every index stays valid. False when no entry holds it.
  bool Remove(std::int32_t kind, std::int32_t index);

  // Runs f() with this drawing as the calling thread's model: every unit-level name and function
  // of the library then works on this drawing, on this thread only, while other threads and other
  // drawings go on at the same time. Inside f the drawing is its unit-level names; its own
  // functions are for before and after.
  template <class F> decltype(auto) Use(F&& f) {
    const TScope scope(*this);
    return std::forward<F>(f)();
  }

private:
  // The drawing's model exchanged with the calling thread's own for the time of a Use; a Use
  // inside a Use of the same drawing leaves it where it is.
  class TScope {
  public:
    explicit TScope(TDrawing& drawing);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

  private:
    TDrawing& Drawing_;
    bool Outer_;
  };

  std::unique_ptr<TModel> Model_;
  bool InUse_ = false;
};

} // namespace JwwGaibu
