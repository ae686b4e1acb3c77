// The model's inner parts: field storing and the reader's room between lines.
#pragma once

#include "Model.h"
#include "model/Tokens.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace JwwGaibu {

// A kind code as a type, so that one call can be told its kind at compile time.
template <std::int32_t Kind> using TKindTag = std::integral_constant<std::int32_t, Kind>;

// The array and the count of kind K in a model.
template <std::int32_t K> auto ArrayAndCount(TModel& m) {
#define JWWGAIBU_KIND_ROW(kind, record, array, count, ...)                                         \
  if constexpr (K == kind)                                                                         \
    return std::tie(m.array, m.count);                                                             \
  else
  JWWGAIBU_KINDS(JWWGAIBU_KIND_ROW)
#undef JWWGAIBU_KIND_ROW
  static_assert(K < 0, "no array for this kind");
}
// The same of the calling thread's unit-level variables.
template <std::int32_t K> auto ArrayAndCount() {
#define JWWGAIBU_KIND_ROW(kind, record, array, count, ...)                                         \
  if constexpr (K == kind)                                                                         \
    return std::tie(JwwGaibu::array, JwwGaibu::count);                                             \
  else
  JWWGAIBU_KINDS(JWWGAIBU_KIND_ROW)
#undef JWWGAIBU_KIND_ROW
  static_assert(K < 0, "no array for this kind");
}

// The record type of kind K.
template <std::int32_t K>
using TRecordOf = typename std::remove_reference_t<decltype(std::get<0>(
    ArrayAndCount<K>(std::declval<TModel&>())))>::value_type;

// Kinds that have an array: 1 .. kLastKind.
inline constexpr std::int32_t kLastKind = kKindSg;

// Every kind that has an array, in kind order: f(kind, array, count), the kind as a TKindTag, of
// the model m or of the calling thread's unit-level variables.
template <class F> void ForEachKind(TModel& m, F&& f) {
  [&]<std::int32_t... K>(std::integer_sequence<std::int32_t, K...>) {
    (std::apply([&](auto& array, auto& count) { f(TKindTag<K + 1>{}, array, count); },
                ArrayAndCount<K + 1>(m)),
     ...);
  }
  (std::make_integer_sequence<std::int32_t, kLastKind>{});
}
template <class F> void ForEachKind(F&& f) {
  [&]<std::int32_t... K>(std::integer_sequence<std::int32_t, K...>) {
    (std::apply([&](auto& array, auto& count) { f(TKindTag<K + 1>{}, array, count); },
                ArrayAndCount<K + 1>()),
     ...);
  }
  (std::make_integer_sequence<std::int32_t, kLastKind>{});
}
template <class F> void ForEachKind(const TModel& m, F&& f) {
  ForEachKind(const_cast<TModel&>(m), [&](auto kind, const auto& array, const std::int32_t& count) {
    f(kind, array, count);
  });
}

// The reader's room between lines on this thread; InitDrawing and FreeDrawing release it with the
// rest.
extern thread_local TLineScratch LineScratch;

// Stores the first kMaxFieldBytes bytes of src into dst.
void StoreField(std::string& dst, std::string_view src);

} // namespace JwwGaibu
