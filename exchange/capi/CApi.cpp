// The C API over TDrawing: records converted field by field, every failure a status.
#include "jwwgaibu_c.h"

#include "Drawing.h"
#include "Library.h"
#include "RecordChecks.h"
#include "SystemError.h"
#include "model/ModelDetail.h"

#include <concepts>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

// The handle behind the C API. Error.message points into Message, so the two are set and cleared
// together. Byte views handed out from Drawing or Written are borrowed: they hold only until the
// string behind them changes or the drawing is destroyed.
struct jww_drawing {
  JwwGaibu::TDrawing Drawing;
  jww_error Error{};
  std::string Message;
  std::string Written;           // the bytes of the last jww_write_buffer
  JwwGaibu::TUnreadLines Unread; // of the last read
};

namespace {

using namespace JwwGaibu;

// The failure of a call without a drawing, per thread.
thread_local jww_error ThreadError{};
// Owns the text that ThreadError.message points at, so that pointer lasts until the same thread's
// next call that sets or clears the thread's error.
thread_local std::string ThreadMessage;

// Replaces the whole error record of the drawing, or of the thread when d is null, so no line or
// system error of an earlier failure is left behind. It returns the status it was given, which
// lets a caller write "return Fail(...)".
int32_t Fail(jww_drawing* d, jww_status status, std::string message, std::int64_t line = 0,
             std::int64_t byteOffset = 0, int systemError = 0) {
  jww_error& e = d != nullptr ? d->Error : ThreadError;
  std::string& m = d != nullptr ? d->Message : ThreadMessage;
  m = std::move(message);
  e.kind = status;
  e.line = line;
  e.byte_offset = byteOffset;
  e.system_error = systemError;
  // This has to follow the move into m, because the pointer must be to the buffer m holds now.
  e.message = m.c_str();
  return status;
}

// A null d lands in the thread's error. The entry points can therefore pass on the very pointer
// they have just found to be null.
int32_t BadArgument(jww_drawing* d, const char* what) {
  return Fail(d, JWW_BAD_ARGUMENT, what);
}

// The status of a call; a success clears the last error of the drawing, or of the thread for a
// call without one.
int32_t Done(jww_drawing* d, int32_t status) {
  // A failing status passes through untouched, since Fail has already stored its details and
  // clearing here would lose them.
  if (status == JWW_OK) {
    (d != nullptr ? d->Error : ThreadError) = jww_error{};
    (d != nullptr ? d->Message : ThreadMessage).clear();
  }
  return status;
}

// Runs body, which returns a status; running out of memory inside it is a status too, a value
// refused is JWW_BAD_ARGUMENT with the refusal's words.
template <class F> int32_t Guarded(jww_drawing* d, F&& body) {
  // Standard exceptions stop here and become statuses, so they do not travel through the extern
  // "C" functions into a C caller. Helpers deep inside body can thus refuse a value simply by
  // throwing.
  try {
    return Done(d, body());
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so this handler must come first; in the other order,
    // running out of memory would be reported as a bad argument.
    return Fail(d, JWW_OUT_OF_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    return Fail(d, JWW_BAD_ARGUMENT, e.what());
  }
}

// A borrowed view, not a copy: the string must outlive the use of the result, and readers must go
// by size rather than look for a closing NUL.
jww_bytes Bytes(std::string_view s) {
  return {s.data(), static_cast<int32_t>(s.size())};
}

// The bytes handed in for a field, whose name a refusal gives.
std::string String(jww_bytes b, std::string_view prefix, std::string_view field) {
  // A null pointer is accepted with size 0 and means the empty string. A null pointer with size 3
  // for the field BlockName is refused as "BlockName: bytes at a null pointer".
  if (b.size < 0 || (b.data == nullptr && b.size > 0))
    throw EBadValue(std::string(prefix) + std::string(field) +
                    (b.size < 0 ? ": a negative size" : ": bytes at a null pointer"));
  // The empty case is split off so that a null data pointer never reaches the string constructor.
  return b.size == 0 ? std::string() : std::string(b.data, static_cast<std::size_t>(b.size));
}

// Copies each field of a record into its C struct.
struct TToC {
  // Overload resolution picks the treatment of a field: equal types are assigned, the two string
  // types become borrowed views, and a pair of different types falls to the last template, which
  // converts a record nested in the record.
  template <class T> void operator()(const T& from, T& to, const char*) const { to = from; }
  void operator()(const TFontName& from, jww_bytes& to, const char*) const { to = Bytes(from); }
  void operator()(const std::string& from, jww_bytes& to, const char*) const { to = Bytes(from); }
  template <class R, class C> void operator()(const R& from, C& to, const char*) const;
};

// Copies each field of a C struct into its record, whole: CheckRecord judges the result.
struct TFromC {
  std::string Prefix; // of the fields of a record inside a record
  // The record comes first here as in TToC, so the single call f(r.x, c.x, name) in Fields serves
  // both directions; only the const on one parameter decides which side is written.
  template <class T> void operator()(T& to, const T& from, const char*) const { to = from; }
  void operator()(TFontName& to, jww_bytes from, const char* name) const {
    // The bytes are copied into the record, so the caller's buffer is not needed once the call
    // returns. A bad size or pointer throws, named with the prefix.
    to = String(from, Prefix, name);
  }
  void operator()(std::string& to, jww_bytes from, const char* name) const {
    to = String(from, Prefix, name);
  }
  template <class R, class C> void operator()(R& to, const C& from, const char* name) const;
};

// A record type or its C struct, read or written.
template <class T, class U>
concept Is = std::same_as<std::remove_const_t<T>, U>;

// Each record's fields beside its C struct's, listed once for both directions:
// f(field, cField, name).
#define F(name) f(r.name, c.name, #name)
// The F lines need the parameters to be called r, c and f, and a member to have the same name in
// the record and the C struct. That name is also turned into the text used in refusals.
void Attrs(auto& r, auto& c, auto& f) {
  F(HhpNo), F(LayerGroup), F(Layer), F(Color);
  F(LineType), F(LineWidth), F(ZFlags);
}
// Is ignores const, so this one function accepts a const record with a writable C struct and the
// reverse. Naming the exact types keeps the overloads apart. A field left out of a list would be
// dropped silently in both directions.
void Fields(Is<TJwwEntLine> auto& r, Is<jww_line> auto& c, auto& f) {
  Attrs(r, c, f);
  F(PlGroup), F(X1), F(Y1), F(X2), F(Y2);
}
void Fields(Is<TJwwEntCircle> auto& r, Is<jww_circle> auto& c, auto& f) {
  Attrs(r, c, f);
  F(Cx), F(Cy), F(R);
}
void Fields(Is<TJwwEntArc> auto& r, Is<jww_arc> auto& c, auto& f) {
  Attrs(r, c, f);
  F(Cx), F(Cy), F(R), F(StartAngle);
  F(EndAngle), F(Flatness), F(Tilt);
}
void Fields(Is<TJwwEntText> auto& r, Is<jww_text> auto& c, auto& f) {
  Attrs(r, c, f);
  F(TextType), F(TextCc), F(TextKind);
  F(TextWidth), F(TextHeight), F(TextSpacing);
  F(X), F(Y), F(Dx), F(Dy);
  F(FontName), F(Text);
}
void Fields(Is<TJwwEntPoint> auto& r, Is<jww_point> auto& c, auto& f) {
  Attrs(r, c, f);
  F(X), F(Y);
}
void Fields(Is<TJwwEntMarker> auto& r, Is<jww_marker> auto& c, auto& f) {
  Attrs(r, c, f);
  F(X), F(Y), F(Scale), F(Angle), F(MarkKind);
}
// DimLine and DimText are records themselves, so f does not assign them but goes through Convert
// and their own Fields list.
void Fields(Is<TJwwEntDim> auto& r, Is<jww_dim> auto& c, auto& f) {
  Attrs(r, c, f);
  F(DimLine), F(DimText);
}
void Fields(Is<TJwwEntBlk> auto& r, Is<jww_block> auto& c, auto& f) {
  Attrs(r, c, f);
  F(X), F(Y), F(BlockName);
}
void Fields(Is<TJwwEntSolid2> auto& r, Is<jww_solid2> auto& c, auto& f) {
  Attrs(r, c, f);
  F(RgbColor), F(X1), F(Y1), F(X2), F(Y2);
}
void Fields(Is<TJwwEntSolid3> auto& r, Is<jww_solid3> auto& c, auto& f) {
  Attrs(r, c, f);
  F(RgbColor), F(X1), F(Y1), F(X2), F(Y2);
  F(X3), F(Y3);
}
void Fields(Is<TJwwEntSolid4> auto& r, Is<jww_solid4> auto& c, auto& f) {
  Attrs(r, c, f);
  F(RgbColor), F(X1), F(Y1), F(X2), F(Y2);
  F(X3), F(Y3), F(X4), F(Y4);
}
void Fields(Is<TJwwEntSc> auto& r, Is<jww_sc> auto& c, auto& f) {
  Attrs(r, c, f);
  F(RgbColor), F(V1), F(V2), F(V3), F(V4);
  F(V5), F(V6), F(V7), F(Code);
}
void Fields(Is<TJwwEntSo> auto& r, Is<jww_so> auto& c, auto& f) {
  Attrs(r, c, f);
  F(RgbColor), F(V1), F(V2), F(V3), F(V4);
  F(V5), F(V6), F(V7), F(V8);
}
#undef F

// Convert(record, cStruct) and Convert(cStruct, record), both from the one list of Fields.
template <class R, class C>
requires std::derived_from<R, TJwwEntAttr>
void Convert(const R& r, C& c) {
  // r is const here, so Fields can only write into c. The string fields of c point into r
  // afterwards, so r must be the stored record and not a temporary.
  TToC f;
  Fields(r, c, f);
}
template <class C, class R>
requires std::derived_from<R, TJwwEntAttr>
void Convert(const C& c, R& r, std::string prefix = {}) {
  // Both Convert templates match any two arguments by shape; the requires clause chooses by which
  // argument derives from TJwwEntAttr. The prefix is empty for a record handed in directly and is
  // filled only for a nested one.
  TFromC f{std::move(prefix)};
  Fields(r, c, f);
}

template <class R, class C> void TToC::operator()(const R& from, C& to, const char*) const {
  // Defined only after Convert, which it calls: Convert, Fields and this operator recurse into
  // each other for nested records. The name is not needed, as this direction refuses nothing.
  Convert(from, to);
}
template <class R, class C> void TFromC::operator()(R& to, const C& from, const char* name) const {
  // With an empty Prefix and the name "DimText" the nested record gets the prefix "DimText.", so a
  // negative size in its FontName is refused as "DimText.FontName: a negative size".
  Convert(from, to, Prefix + name + ".");
}

// The C struct of each kind; it is copied as bytes, and begins with the attributes as jww_attr.
template <std::int32_t Kind> struct TCRecord;
// The assertions guard what the record calls rely on. Trivially copyable makes the memcpy to and
// from caller memory valid, and ZFlags, the last name in Attrs, at the same offset as in jww_attr
// shows that the leading attributes line up.
#define JWWGAIBU_C_RECORD(kind, record, array, count, cName, cRecord)                              \
  template <> struct TCRecord<kind> { using T = cRecord; };                                        \
  static_assert(std::is_trivially_copyable_v<cRecord> && std::is_standard_layout_v<cRecord>);      \
  static_assert(offsetof(cRecord, ZFlags) == offsetof(jww_attr, ZFlags));
JWWGAIBU_KINDS(JWWGAIBU_C_RECORD)
#undef JWWGAIBU_C_RECORD

// f(TKindTag<Kind>) for the kind 1..15 given at run time; false for any other kind.
template <class F> bool WithKind(std::int32_t kind, F&& f) {
  // Turns a run-time number into a compile-time kind by walking all kinds and calling f for the
  // one that matches. f is instantiated for each kind even though it runs for one at most, so its
  // body must compile for all of them.
  bool known = false;
  ForEachKind([&](auto tag, const auto&, const std::int32_t&) {
    if (tag.value == kind) {
      f(tag);
      known = true;
    }
  });
  return known;
}

// The check every record call shares: a kind 1..15 and the size of its struct.
template <class F>
int32_t WithRecordKind(jww_drawing* d, std::int32_t kind, std::size_t size, F&& f) {
  // Two refusals are kept apart: a wrong size sets status while known is still true, so it is not
  // overwritten by the message for an unknown kind.
  int32_t status = JWW_OK;
  const bool known = WithKind(kind, [&](auto tag) {
    using TC = typename TCRecord<decltype(tag)::value>::T;
    // The size must match exactly before f runs, because f copies sizeof(TC) bytes to or from the
    // caller's untyped memory.
    status = size == sizeof(TC) ? f(tag) : BadArgument(d, "the record's size is not its kind's");
  });
  return known ? status : BadArgument(d, "no entity kind of that number");
}

// The record of a C struct handed in, checked as TDrawing checks what it is given.
template <std::int32_t Kind> auto RecordOf(const void* record) {
  // The bytes are copied into a local struct first, so the caller's pointer needs no particular
  // alignment or type.
  typename TCRecord<Kind>::T c{};
  std::memcpy(&c, record, sizeof c);
  typename TKindOf<Kind>::TRecord r;
  // A bad byte field throws here, before the drawing is touched; the callers run inside Guarded,
  // which makes a status of it.
  Convert(c, r);
  return r;
}

int32_t GetRecord(jww_drawing* d, auto tag, int32_t index, void* record) {
  const auto records = d->Drawing.Records<decltype(tag)::value>();
  // The negative test comes first: cast to size_t, -1 would become a huge number and the message
  // would rest on that conversion alone.
  if (index < 0 || static_cast<std::size_t>(index) >= records.size())
    return BadArgument(d, "no record of that index");
  // The struct is zeroed, filled and only then copied out, so the caller's memory stays as it was
  // on a refusal. Its string fields point into the drawing's record and go stale when that record
  // changes.
  typename TCRecord<decltype(tag)::value>::T c{};
  Convert(records[static_cast<std::size_t>(index)], c);
  std::memcpy(record, &c, sizeof c);
  return JWW_OK;
}

int32_t SetRecord(jww_drawing* d, auto tag, int32_t index, const void* record) {
  constexpr std::int32_t kind = decltype(tag)::value;
  if (index < 0 || static_cast<std::size_t>(index) >= d->Drawing.Records<kind>().size())
    return BadArgument(d, "no record of that index");
  // RecordOf is evaluated before Set is entered, so a byte field it refuses leaves the stored
  // record unchanged.
  d->Drawing.Set<kind>(index, RecordOf<kind>(record));
  return JWW_OK;
}

int32_t AppendRecord(jww_drawing* d, auto tag, const void* record, int32_t* index) {
  constexpr std::int32_t kind = decltype(tag)::value;
  const std::int32_t i = d->Drawing.Append<kind>(RecordOf<kind>(record));
  // The index pointer is optional, and it is written only after the append has succeeded.
  if (index != nullptr)
    *index = i;
  return JWW_OK;
}

// Error 0 means there is no system reason to add, so the message stands alone; otherwise the
// system's text follows after a colon.
std::string WithReason(const std::string& message, int error) {
  return error != 0 ? message + ": " + SystemErrorText(error) : message;
}

int32_t ReadStatus(jww_drawing* d, const TReadOutcome& o, std::string_view source) {
  // Stored before the outcome is looked at, so the unread lines can be asked for after a failed
  // read as well as after a good one.
  d->Unread = o.Unread;
  const std::string where(source);
  switch (o.Kind) {
  case TReadErrorKind::None:
    return JWW_OK;
  case TReadErrorKind::Missing:
    // A missing file, like a folder below, is reported with a fixed system error and no position;
    // the line, offset and error in o are used only for the kinds further down.
    return Fail(d, JWW_MISSING, WithReason("no file at " + where, NoFileError()), 0, 0,
                NoFileError());
  case TReadErrorKind::Folder:
    return Fail(d, JWW_FOLDER, WithReason(where + " is a folder, not a file", FolderError()), 0, 0,
                FolderError());
  case TReadErrorKind::NotRegular:
    return Fail(d, JWW_NOT_REGULAR, WithReason(where + " is not a regular file", o.SystemError),
                o.Line, o.ByteOffset, o.SystemError);
  case TReadErrorKind::ReadError:
    return Fail(d, JWW_READ_ERROR, WithReason("reading " + where + " failed", o.SystemError),
                o.Line, o.ByteOffset, o.SystemError);
  case TReadErrorKind::NumberTooLarge:
    // No system error is passed, so it is stored as 0: the failure lies in the content, and the
    // line and byte offset say where.
    return Fail(d, JWW_NUMBER_TOO_LARGE,
                "a number too large for a double on line " + std::to_string(o.Line) + " of " +
                    where,
                o.Line, o.ByteOffset);
  case TReadErrorKind::OutOfMemory:
    return Fail(d, JWW_OUT_OF_MEMORY,
                "out of memory on line " + std::to_string(o.Line) + " of " + where, o.Line,
                o.ByteOffset);
  }
  // The switch has no default, so a compiler that checks enumerations can point out a new kind
  // without a case. A value outside the list ends here as a general read error.
  return Fail(d, JWW_READ_ERROR, "reading " + where + " failed");
}

// A null pointer leaves the defaults of TOverrides in place. A field added to jww_overrides must
// be copied here too, or it has no effect on either way of writing.
TOverrides OverridesOf(const jww_overrides* o) {
  TOverrides t;
  if (o != nullptr) {
    t.LayerGroup = o->LayerGroup;
    t.Layer = o->Layer;
    t.LineColor = o->LineColor;
    t.LineType = o->LineType;
    t.LineWidth = o->LineWidth;
    t.TextColor = o->TextColor;
    t.TextCc = o->TextCc;
    t.RgbColor = o->RgbColor;
  }
  return t;
}

int32_t WriteFile(jww_drawing* d, const std::string& path, const jww_overrides* overrides) {
  if (d->Drawing.Write(path, OverridesOf(overrides)))
    return JWW_OK;
  // the error of the call that failed, kept by the write before its cleanup could replace it
  const int error = LastWriteError();
  return Fail(d, JWW_WRITE_FAILED, WithReason(path + " could not be written", error), 0, 0, error);
}

// Returns the table inside the model, not a copy, so jww_set_name can change a name through it.
// Any other table number gives null, which callers must test before they look at the index.
std::vector<std::string>* NameTable(TModel& m, std::int32_t table) {
  return table == JWW_NAMES_LAYER_GROUP ? &m.LayerGroupNames
         : table == JWW_NAMES_LAYER     ? &m.LayerNames
                                        : nullptr;
}

int32_t CopyOut(std::string_view text, char* out, std::size_t capacity, std::size_t* size) {
  // The size is reported before the room is judged. A caller can pass a null out, read the length
  // from the refused call, and come again with one byte more.
  if (size != nullptr)
    *size = text.size();
  // For "abc" the size is 3: a capacity of 3 is refused, and 4 holds the text with its NUL.
  // Nothing is written to out on a refusal.
  if (out == nullptr || capacity <= text.size()) // the closing NUL needs a byte of its own
    return BadArgument(nullptr, "the room given is too small");
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return JWW_OK;
}

// The bytes in, converted by convert, into out; refused says what convert could not take.
template <class F>
int32_t ConvertText(const char* in, size_t inSize, const F& convert, const char* refused, char* out,
                    size_t capacity, size_t* size) {
  // Null input is accepted only with size 0, which is then converted as the empty string. These
  // calls have no drawing, so each failure goes to the thread's error.
  if (in == nullptr && inSize > 0)
    return BadArgument(nullptr, "null bytes");
  return Guarded(nullptr, [&]() -> int32_t {
    const auto text = convert(inSize > 0 ? std::string_view(in, inSize) : "");
    // When convert yields nothing, CopyOut is not reached and *size keeps its old value; only a
    // converted text reports its length.
    return text ? CopyOut(*text, out, capacity, size) : BadArgument(nullptr, refused);
  });
}

// A wide path as UTF-8: UTF-16 where wchar_t has 16 bits (Windows), UTF-32 elsewhere. Nothing for
// a lone surrogate or a value beyond Unicode.
std::optional<std::string> Utf8Path(const wchar_t* wide) {
  // One loop turns each code point into one to four bytes, stopping at the closing zero. Only the
  // 16-bit build has to join two units into one code point first.
  std::string out;
  for (const wchar_t* p = wide; *p != 0; ++p) {
    // The cast to the unsigned type of the same width comes first because wchar_t may be signed.
    // With 32 bits, -1 becomes 0xFFFFFFFF and is refused below as beyond Unicode.
    auto c = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*p));
    if constexpr (sizeof(wchar_t) == 2) {
      c &= 0xFFFF;
      if (c >= 0xD800 && c < 0xDC00) {
        // Reading p[1] stays inside the string: after a final high surrogate it is the closing
        // zero, which is no low surrogate, so the path is refused.
        const auto low = static_cast<std::uint32_t>(p[1]) & 0xFFFF;
        if (low < 0xDC00 || low >= 0xE000)
          return std::nullopt;
        // Each half carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        // Steps over the low half; the loop's own increment then moves to the next character.
        ++p;
      }
    }
    // Catches a low surrogate that no high one preceded and, with 32-bit units, any surrogate at
    // all, since no pairs are joined there.
    if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
      return std::nullopt;
    const auto byte = [&](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
    if (c < 0x80) {
      byte(c);
    } else if (c < 0x800) {
      // U+00E9 gives C3 A9: the top bits 3 go into the lead byte and the low six bits, 0x29, into
      // the second. The shift binds tighter than the bitwise or, so no parentheses are needed
      // around it.
      byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+3042 gives E3 81 82, its bits split as 3, 1 and 2.
      byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F));
    } else {
      // U+1F600 gives F0 9F 98 80, its bits split as 0, 1F, 18 and 0.
      byte(0xF0 | c >> 18), byte(0x80 | (c >> 12 & 0x3F)), byte(0x80 | (c >> 6 & 0x3F));
      byte(0x80 | (c & 0x3F));
    }
  }
  return out;
}

} // namespace

extern "C" {

int32_t jww_version(int32_t* major, int32_t* minor, int32_t* patch) {
  if (major == nullptr || minor == nullptr || patch == nullptr)
    return BadArgument(nullptr, "a null pointer for the version");
  *major = JWWGAIBU_VERSION_MAJOR;
  *minor = JWWGAIBU_VERSION_MINOR;
  *patch = JWWGAIBU_VERSION_PATCH;
  // With no drawing at hand, a success clears the calling thread's error.
  return Done(nullptr, JWW_OK);
}

// Returns string literals, so the caller frees nothing and the pointer stays good for the whole
// run. It neither reads nor changes a stored error.
const char* jww_status_text(int32_t status) {
  switch (status) {
  case JWW_OK:
    return "done";
  case JWW_MISSING:
    return "no file at the path";
  case JWW_NOT_REGULAR:
    return "not a regular file: a FIFO, a device or a socket";
  case JWW_READ_ERROR:
    return "the system refused a read";
  case JWW_NUMBER_TOO_LARGE:
    return "a number too large for a double";
  case JWW_OUT_OF_MEMORY:
    return "out of memory";
  case JWW_WRITE_FAILED:
    return "the file could not be written";
  case JWW_BAD_ARGUMENT:
    return "a bad argument";
  case JWW_FOLDER:
    return "a folder at the path, not a file";
  default:
    return "no status of that number";
  }
}

int32_t jww_create(jww_drawing** out) {
  if (out == nullptr)
    return BadArgument(nullptr, "a null pointer for the new drawing");
  *out = nullptr;
  // The constructor runs inside Guarded, so a failed allocation becomes a status and *out keeps
  // the null stored just before. On success the caller owns the drawing and releases it with
  // jww_destroy.
  return Guarded(nullptr, [&]() -> int32_t {
    *out = new jww_drawing;
    return JWW_OK;
  });
}

int32_t jww_destroy(jww_drawing* drawing) {
  // the drawing's error goes with it; the thread's belongs to calls without a drawing
  if (drawing == nullptr)
    return Done(nullptr, JWW_OK);
  // All byte views and error messages obtained from this drawing end with it.
  delete drawing;
  // Done must not be called with the drawing here, as it would write into freed memory.
  return JWW_OK;
}

// Reading the error does not clear it, since Done is not called, so it can be asked for
// repeatedly. With no drawing it gives the calling thread's own error.
int32_t jww_last_error(const jww_drawing* drawing, jww_error* out) {
  if (out == nullptr)
    return BadArgument(nullptr, "a null pointer for the error");
  *out = drawing != nullptr ? drawing->Error : ThreadError;
  // The stored message is null when there has been no failure or a success has cleared it; callers
  // get an empty string instead, which they can print unchecked.
  if (out->message == nullptr)
    out->message = "";
  return JWW_OK;
}

int32_t jww_read_file(jww_drawing* d, const char* path) {
  if (d == nullptr || path == nullptr)
    return BadArgument(d, "a null drawing or path");
  return Guarded(d, [&]() -> int32_t {
    // Cleared before the read starts: if Read throws, ReadStatus is not reached and the count of
    // an earlier read would otherwise remain.
    d->Unread = {};
    return ReadStatus(d, d->Drawing.Read(path), path);
  });
}

int32_t jww_read_file_w(jww_drawing* d, const wchar_t* path) {
  if (d == nullptr || path == nullptr)
    return BadArgument(d, "a null drawing or path");
  return Guarded(d, [&]() -> int32_t {
    // Converted inside Guarded because the growing string can run out of memory. A path refused
    // here leaves the drawing and its unread lines as they were.
    const std::optional<std::string> utf8 = Utf8Path(path);
    if (!utf8)
      return BadArgument(d, "the path is not UTF-16 (or UTF-32) text");
    d->Unread = {};
    return ReadStatus(d, d->Drawing.Read(*utf8), *utf8);
  });
}

int32_t jww_read_buffer(jww_drawing* d, const void* bytes, size_t size) {
  if (d == nullptr || (bytes == nullptr && size > 0))
    return BadArgument(d, "a null drawing or bytes");
  return Guarded(d, [&]() -> int32_t {
    const std::string_view view(static_cast<const char*>(bytes), size);
    d->Unread = {};
    // Size 0 reads as empty input whatever the pointer is. "the bytes" takes the place of the path
    // in the messages ReadStatus builds.
    return ReadStatus(d, d->Drawing.ReadBytes(size > 0 ? view : std::string_view()), "the bytes");
  });
}

int32_t jww_unread_lines(const jww_drawing* cd, jww_unread* out) {
  auto* d = const_cast<jww_drawing*>(cd); // only its error changes
  if (d == nullptr || out == nullptr)
    return BadArgument(d, "a null drawing or result");
  *out = jww_unread{d->Unread.Count, d->Unread.Line, d->Unread.ByteOffset};
  return Done(d, JWW_OK);
}

int32_t jww_overrides_keep(jww_overrides* o) {
  if (o == nullptr)
    return BadArgument(nullptr, "a null pointer for the overrides");
  *o = jww_overrides{JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, 0};
  return Done(nullptr, JWW_OK);
}

int32_t jww_write_file(jww_drawing* d, const char* path, const jww_overrides* overrides) {
  if (d == nullptr || path == nullptr)
    return BadArgument(d, "a null drawing or path");
  return Guarded(d, [&]() -> int32_t { return WriteFile(d, path, overrides); });
}

int32_t jww_write_file_w(jww_drawing* d, const wchar_t* path, const jww_overrides* overrides) {
  if (d == nullptr || path == nullptr)
    return BadArgument(d, "a null drawing or path");
  return Guarded(d, [&]() -> int32_t {
    const std::optional<std::string> utf8 = Utf8Path(path);
    return utf8 ? WriteFile(d, *utf8, overrides)
                : BadArgument(d, "the path is not UTF-16 (or UTF-32) text");
  });
}

int32_t jww_write_buffer(jww_drawing* d, const jww_overrides* overrides, jww_bytes* out) {
  if (d == nullptr || out == nullptr)
    return BadArgument(d, "a null drawing or result");
  return Guarded(d, [&]() -> int32_t {
    // The result is kept in the drawing because out only borrows it: the bytes hold until the next
    // jww_write_buffer or the drawing's end. If WriteBytes throws, the earlier bytes and *out are
    // unchanged.
    d->Written = d->Drawing.WriteBytes(OverridesOf(overrides));
    *out = Bytes(d->Written);
    return JWW_OK;
  });
}

int32_t jww_count(const jww_drawing* cd, int32_t kind, int32_t* count) {
  auto* d = const_cast<jww_drawing*>(cd); // only its error changes
  if (d == nullptr || count == nullptr)
    return BadArgument(d, "a null drawing or count");
  // No struct is handed over, so there is no size to check and WithKind is enough. *count is
  // written only when the kind exists.
  const bool known = WithKind(kind, [&](auto tag) {
    *count = static_cast<int32_t>(d->Drawing.Records<decltype(tag)::value>().size());
  });
  return known ? Done(d, JWW_OK) : BadArgument(d, "no entity kind of that number");
}

int32_t jww_get(const jww_drawing* cd, int32_t kind, int32_t index, void* record, size_t size) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || record == nullptr)
    return BadArgument(d, "a null drawing or record");
  return Guarded(d, [&]() -> int32_t {
    // Kind and size are settled first and the index last, in GetRecord, where the type of the
    // record is known.
    return WithRecordKind(d, kind, size,
                          [&](auto tag) -> int32_t { return GetRecord(d, tag, index, record); });
  });
}

int32_t jww_set(jww_drawing* d, int32_t kind, int32_t index, const void* record, size_t size) {
  if (d == nullptr || record == nullptr)
    return BadArgument(d, "a null drawing or record");
  return Guarded(d, [&]() -> int32_t {
    return WithRecordKind(d, kind, size,
                          [&](auto tag) -> int32_t { return SetRecord(d, tag, index, record); });
  });
}

int32_t jww_append(jww_drawing* d, int32_t kind, const void* record, size_t size, int32_t* index) {
  if (d == nullptr || record == nullptr)
    return BadArgument(d, "a null drawing or record");
  return Guarded(d, [&]() -> int32_t {
    return WithRecordKind(d, kind, size,
                          [&](auto tag) -> int32_t { return AppendRecord(d, tag, record, index); });
  });
}

// The typed calls of each kind: its own struct, no size to get wrong, no kind of the same size.
#define JWW_TYPED(kind, record, array, count, name, type)                                          \
  int32_t jww_get_##name(const jww_drawing* cd, int32_t index, type* out) {                        \
    auto* d = const_cast<jww_drawing*>(cd);                                                        \
    if (d == nullptr || out == nullptr)                                                            \
      return BadArgument(d, "a null drawing or record");                                           \
    return Guarded(d, [&] { return GetRecord(d, TKindTag<kind>{}, index, out); });                 \
  }                                                                                                \
  int32_t jww_set_##name(jww_drawing* d, int32_t index, const type* in) {                          \
    if (d == nullptr || in == nullptr)                                                             \
      return BadArgument(d, "a null drawing or record");                                           \
    return Guarded(d, [&] { return SetRecord(d, TKindTag<kind>{}, index, in); });                  \
  }                                                                                                \
  int32_t jww_append_##name(jww_drawing* d, const type* in, int32_t* index) {                      \
    if (d == nullptr || in == nullptr)                                                             \
      return BadArgument(d, "a null drawing or record");                                           \
    return Guarded(d, [&] { return AppendRecord(d, TKindTag<kind>{}, in, index); });               \
  }
// Each row of the kinds table yields a get, a set and an append function. They build the kind's
// tag themselves and share GetRecord, SetRecord and AppendRecord with the untyped calls, so both
// ways follow the same rules.
JWWGAIBU_KINDS(JWW_TYPED)
#undef JWW_TYPED

int32_t jww_remove(jww_drawing* d, int32_t kind, int32_t index) {
  if (d == nullptr)
    return BadArgument(d, "a null drawing");
  // Remove judges kind and index together, so one message covers both refusals.
  return d->Drawing.Remove(kind, index) ? Done(d, JWW_OK)
                                        : BadArgument(d, "no entity of that kind and index");
}

int32_t jww_order_count(const jww_drawing* cd, int32_t* count) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || count == nullptr)
    return BadArgument(d, "a null drawing or count");
  *count = static_cast<int32_t>(d->Drawing.Order().size());
  return Done(d, JWW_OK);
}

// position counts through the entities of all kinds together, while the index returned is the
// entity's place within its own kind, as jww_get takes it.
int32_t jww_order_get(const jww_drawing* cd, int32_t position, int32_t* kind, int32_t* index) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || kind == nullptr || index == nullptr)
    return BadArgument(d, "a null drawing, kind or index");
  const auto order = d->Drawing.Order();
  if (position < 0 || static_cast<std::size_t>(position) >= order.size())
    return BadArgument(d, "no entry of the order at that position");
  *kind = order[static_cast<std::size_t>(position)].Kind;
  *index = order[static_cast<std::size_t>(position)].Index;
  return Done(d, JWW_OK);
}

int32_t jww_get_header(const jww_drawing* cd, jww_header* out) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || out == nullptr)
    return BadArgument(d, "a null drawing or header");
  const TModel& m = d->Drawing.Model();
  // Filled as a zeroed local and copied to the caller at the end, so entries the model has no
  // value for read as 0.
  jww_header h{};
  h.HkValue = m.HkValue;
  // This and InitFontName are views into the model; they go stale when the header is set again, a
  // file is read or the drawing is destroyed.
  h.FileParam = Bytes(m.FileParam);
  // The size is that of the C array, so the model's array must have the same length and element
  // type; jww_set_header copies back under the same condition.
  std::memcpy(h.LayerGroupScales, m.LayerGroupScales, sizeof h.LayerGroupScales);
  h.PaperWidth = m.PaperWidth;
  h.PaperHeight = m.PaperHeight;
  for (std::size_t i = 0; i < 11; ++i)
    h.TextPresets[i] = {m.TextPresets[i].Width, m.TextPresets[i].Height, m.TextPresets[i].Spacing,
                        m.TextPresets[i].Color};
  h.BzFlag = m.BzFlag ? 1 : 0;
  std::memcpy(h.HnValues, m.HnValues, sizeof h.HnValues);
  h.InitLayerGroup = m.InitLayerGroup, h.InitLayer = m.InitLayer;
  h.InitLineColor = m.InitLineColor, h.InitLineType = m.InitLineType;
  h.InitLineWidth = m.InitLineWidth, h.InitTextKind = m.InitTextKind;
  h.InitTextColor = m.InitTextColor, h.InitTextWidth = m.InitTextWidth;
  h.InitTextHeight = m.InitTextHeight, h.InitTextSpacing = m.InitTextSpacing;
  h.InitFontName = Bytes(m.InitFontName);
  h.HpCount = m.HpCount;
  // The model's vectors can be shorter than the C arrays. With 10 group values, entries 10 to 15
  // keep the zero of h{}. Longer vectors are cut off at 16, and the layer values at 256.
  for (std::size_t i = 0; i < 16 && i < m.LayerGroupValues.size(); ++i)
    h.LayerGroupValues[i] = m.LayerGroupValues[i];
  for (std::size_t i = 0; i < 256 && i < m.LayerValues.size(); ++i)
    h.LayerValues[i] = m.LayerValues[i];
  *out = h;
  return Done(d, JWW_OK);
}

int32_t jww_set_header(jww_drawing* d, const jww_header* h) {
  if (d == nullptr || h == nullptr)
    return BadArgument(d, "a null drawing or header");
  return Guarded(d, [&]() -> int32_t {
    // every value checked before the first is stored: a refusal leaves the drawing as it was
    const std::string fileParam = String(h->FileParam, "", "FileParam");
    // Both strings are copied out of the caller's memory before anything is stored, since bad
    // bytes and lack of memory show up here.
    const std::string initFontName = String(h->InitFontName, "", "InitFontName");
    CheckText("", "FileParam", fileParam, kAnyLength);
    CheckText("", "InitFontName", initFontName, kAnyLength);
    // The results of the checks are not looked at, so a refusal leaves by exception: nothing below
    // it runs, and Guarded makes a status of it.
    CheckLayerNumber("", "InitLayerGroup", h->InitLayerGroup);
    CheckLayerNumber("", "InitLayer", h->InitLayer);
    CheckFinite("", "HkValue", h->HkValue);
    for (const double v : h->LayerGroupScales)
      CheckFinite("", "LayerGroupScales", v);
    CheckFinite("", "PaperWidth", h->PaperWidth);
    CheckFinite("", "PaperHeight", h->PaperHeight);
    for (const jww_text_preset& p : h->TextPresets) {
      CheckFinite("TextPresets.", "Width", p.Width);
      CheckFinite("TextPresets.", "Height", p.Height);
      CheckFinite("TextPresets.", "Spacing", p.Spacing);
    }
    for (const double v : h->HnValues)
      CheckFinite("", "HnValues", v);
    CheckFinite("", "InitTextWidth", h->InitTextWidth);
    CheckFinite("", "InitTextHeight", h->InitTextHeight);
    CheckFinite("", "InitTextSpacing", h->InitTextSpacing);
    // A new check belongs above this point; from here on the model is being changed and nothing
    // puts the old values back.
    TModel& m = d->Drawing.Model();
    m.HkValue = h->HkValue;
    m.FileParam = fileParam;
    std::memcpy(m.LayerGroupScales, h->LayerGroupScales, sizeof m.LayerGroupScales);
    m.PaperWidth = h->PaperWidth;
    m.PaperHeight = h->PaperHeight;
    for (std::size_t i = 0; i < 11; ++i)
      m.TextPresets[i] = {h->TextPresets[i].Width, h->TextPresets[i].Height,
                          h->TextPresets[i].Spacing, h->TextPresets[i].Color};
    // Any number but 0 counts as set, so a 5 stored here is read back by jww_get_header as 1.
    m.BzFlag = h->BzFlag != 0;
    std::memcpy(m.HnValues, h->HnValues, sizeof m.HnValues);
    m.InitLayerGroup = h->InitLayerGroup, m.InitLayer = h->InitLayer;
    m.InitLineColor = h->InitLineColor, m.InitLineType = h->InitLineType;
    m.InitLineWidth = h->InitLineWidth, m.InitTextKind = h->InitTextKind;
    m.InitTextColor = h->InitTextColor, m.InitTextWidth = h->InitTextWidth;
    m.InitTextHeight = h->InitTextHeight, m.InitTextSpacing = h->InitTextSpacing;
    m.InitFontName = initFontName;
    m.HpCount = h->HpCount;
    // The vector takes the length of the C array whatever it was before, so getting a header and
    // setting it again can lengthen short vectors with zeros.
    m.LayerGroupValues.assign(std::begin(h->LayerGroupValues), std::end(h->LayerGroupValues));
    m.LayerValues.assign(std::begin(h->LayerValues), std::end(h->LayerValues));
    return JWW_OK;
  });
}

int32_t jww_get_name(const jww_drawing* cd, int32_t table, int32_t index, jww_bytes* out) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || out == nullptr)
    return BadArgument(d, "a null drawing or name");
  // The table pointer is tested before names->size() is reached. The name handed out is a view
  // that ends when that name is replaced.
  const std::vector<std::string>* names = NameTable(d->Drawing.Model(), table);
  if (names == nullptr || index < 0 || static_cast<std::size_t>(index) >= names->size())
    return BadArgument(d, "no name table or index of that number");
  *out = Bytes((*names)[static_cast<std::size_t>(index)]);
  return Done(d, JWW_OK);
}

int32_t jww_set_name(jww_drawing* d, int32_t table, int32_t index, jww_bytes name) {
  if (d == nullptr)
    return BadArgument(d, "a null drawing");
  return Guarded(d, [&]() -> int32_t {
    std::vector<std::string>* names = NameTable(d->Drawing.Model(), table);
    if (names == nullptr || index < 0 || static_cast<std::size_t>(index) >= names->size())
      return BadArgument(d, "no name table or index of that number");
    // The two-way choice is enough, as NameTable has already refused every table number but the
    // two.
    const char* field = table == JWW_NAMES_LAYER_GROUP ? "LayerGroupNames" : "LayerNames";
    std::string bytes = String(name, "", field);
    // The new name is checked while still in a local and then moved in, so a refused one leaves
    // the old name standing. The length of the table does not change.
    CheckText("", field, bytes, kAnyLength);
    (*names)[static_cast<std::size_t>(index)] = std::move(bytes);
    return JWW_OK;
  });
}

int32_t jww_get_hp(const jww_drawing* cd, int32_t index, jww_hp* out) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || out == nullptr)
    return BadArgument(d, "a null drawing or point");
  const std::vector<TJwwHp>& hp = d->Drawing.Model().HpPoints;
  // Points can be read and replaced only where the list already has an entry; neither call
  // lengthens it.
  if (index < 0 || static_cast<std::size_t>(index) >= hp.size())
    return BadArgument(d, "no numbered point of that index");
  const TJwwHp& p = hp[static_cast<std::size_t>(index)];
  *out = jww_hp{p.Used, p.X, p.Y, p.HpKind};
  return Done(d, JWW_OK);
}

int32_t jww_set_hp(jww_drawing* d, int32_t index, const jww_hp* in) {
  if (d == nullptr || in == nullptr)
    return BadArgument(d, "a null drawing or point");
  return Guarded(d, [&]() -> int32_t {
    std::vector<TJwwHp>& hp = d->Drawing.Model().HpPoints;
    if (index < 0 || static_cast<std::size_t>(index) >= hp.size())
      return BadArgument(d, "no numbered point of that index");
    // Both coordinates are checked before the entry is replaced as a whole, so a refusal cannot
    // leave it half changed.
    CheckFinite("", "X", in->X);
    CheckFinite("", "Y", in->Y);
    // Used is reduced to 0 or 1: a 5 handed in is stored as 1.
    hp[static_cast<std::size_t>(index)] =
        TJwwHp{static_cast<std::uint8_t>(in->Used != 0), in->X, in->Y, in->HpKind};
    return JWW_OK;
  });
}

int32_t jww_set_thread_count(int32_t count) {
  if (count < 0)
    return BadArgument(nullptr, "a negative thread count");
  // The setting belongs to no drawing. Zero is passed on like any positive count.
  SetThreads(count);
  return Done(nullptr, JWW_OK);
}

int32_t jww_exchange_file_beside_program(char* out, size_t capacity, size_t* size) {
  return Guarded(nullptr, [&]() -> int32_t {
    const std::string path = ExchangeFileBesideProgram();
    // An empty path means the program's place could not be found. It is tested first because
    // CopyOut would take it for a valid text of length 0.
    if (path.empty())
      return Fail(nullptr, JWW_READ_ERROR, "the system does not tell the program's path");
    return CopyOut(path, out, capacity, size);
  });
}

int32_t jww_sjis_to_utf8(const char* sjis, size_t sjisSize, char* out, size_t capacity,
                         size_t* size) {
  return ConvertText(
      sjis, sjisSize, [](std::string_view text) { return SjisToUtf8(text); },
      "the bytes are not Shift_JIS", out, capacity, size);
}

int32_t jww_utf8_to_sjis(const char* utf8, size_t utf8Size, char* out, size_t capacity,
                         size_t* size) {
  return ConvertText(
      utf8, utf8Size, [](std::string_view text) { return Utf8ToSjis(text); },
      "the text is not UTF-8 or has a character Shift_JIS lacks", out, capacity, size);
}

} // extern "C"

namespace {

// The check the range calls share: count records from first, all of them there.
bool InRange(std::int32_t first, std::int32_t count, std::size_t size) {
  // The sum is made in 64 bits: first 2147483647 with count 1 gives 2147483648 and is refused
  // rather than overflowing. With 5 records, first 5 and count 0 is a valid empty range.
  return first >= 0 && count >= 0 &&
         static_cast<std::int64_t>(first) + count <= static_cast<std::int64_t>(size);
}

} // namespace

extern "C" {

int32_t jww_get_range(const jww_drawing* cd, int32_t kind, int32_t first, int32_t count,
                      void* records, size_t size) {
  auto* d = const_cast<jww_drawing*>(cd);
  // A null array is accepted when count is 0, as nothing is copied then.
  if (d == nullptr || (records == nullptr && count > 0))
    return BadArgument(d, "a null drawing or records");
  // size is that of one record, not of the whole array; it is checked once here and is then the
  // distance between records.
  return WithRecordKind(d, kind, size, [&](auto tag) -> int32_t {
    const auto all = d->Drawing.Records<decltype(tag)::value>();
    if (!InRange(first, count, all.size()))
      return BadArgument(d, "no records of that range");
    // the conversion of jww_get, without its checks per record
    using TC = typename TCRecord<decltype(tag)::value>::T;
    auto* out = static_cast<char*>(records);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      TC c{};
      Convert(all[static_cast<std::size_t>(first) + i], c);
      // Records are packed one after another, so the caller's array must have room for count
      // structs. Their string fields are views into the drawing, as with jww_get.
      std::memcpy(out + sizeof c * i, &c, sizeof c);
    }
    return JWW_OK;
  });
}

int32_t jww_set_range(jww_drawing* d, int32_t kind, int32_t first, int32_t count,
                      const void* records, size_t size) {
  if (d == nullptr || (records == nullptr && count > 0))
    return BadArgument(d, "a null drawing or records");
  return Guarded(d, [&]() -> int32_t {
    return WithRecordKind(d, kind, size, [&](auto tag) -> int32_t {
      const auto all = d->Drawing.Records<decltype(tag)::value>();
      if (!InRange(first, count, all.size()))
        return BadArgument(d, "no records of that range");
      // part is a window on the drawing's own records, not a copy, so writing to it in the
      // rollback changes the drawing itself.
      const auto part =
          all.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
      // what a refusal part-way through puts back
      const std::vector saved(part.begin(), part.end());
      const auto* in = static_cast<const char*>(records);
      // Each record goes through jww_set and so meets the same checks as a single one. The stride
      // is size, already known to equal the struct's.
      for (int32_t i = 0; i < count; ++i)
        if (const int32_t status =
                jww_set(d, kind, first + i, in + size * static_cast<std::size_t>(i), size);
            status != JWW_OK) {
          // The whole range is put back, not just the part already written. If the second of three
          // records is refused, the first returns to its old value and the others are rewritten
          // unchanged.
          for (std::size_t j = 0; j < saved.size(); ++j)
            part[j] = saved[j];
          // jww_set has already stored the reason in the drawing, and Done leaves it alone for a
          // failing status, so the caller sees the refused record's own message.
          return status;
        }
      return JWW_OK;
    });
  });
}

int32_t jww_order_range(const jww_drawing* cd, int32_t first, int32_t count, int32_t* kinds,
                        int32_t* indexes) {
  auto* d = const_cast<jww_drawing*>(cd);
  // Both arrays are needed as soon as there is something to write; entry i of each describes the
  // same entity.
  if (d == nullptr || ((kinds == nullptr || indexes == nullptr) && count > 0))
    return BadArgument(d, "a null drawing, kinds or indexes");
  const auto order = d->Drawing.Order();
  if (!InRange(first, count, order.size()))
    return BadArgument(d, "no entries of the order in that range");
  // InRange has shown that first + count fits the order, so first + i cannot overflow.
  for (int32_t i = 0; i < count; ++i) {
    kinds[i] = order[static_cast<std::size_t>(first + i)].Kind;
    indexes[i] = order[static_cast<std::size_t>(first + i)].Index;
  }
  return JWW_OK;
}

} // extern "C"
