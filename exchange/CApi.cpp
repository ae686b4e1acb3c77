// The C API over TDrawing: records converted field by field, every failure a status.
#include "jwwgaibu_c.h"

#include "Drawing.h"
#include "Library.h"
#include "ModelDetail.h"

#include <cerrno>
#include <concepts>
#include <cstring>
#include <new>
#include <string>

// Puts a handle around one TDrawing and lets C callers read, edit and write it through functions
// that return a status. A call first tests its pointers, then finds the record type from the kind
// number, and converts between record and C struct through the shared Fields lists. Calls that
// allocate mostly run inside Guarded, so an exception becomes a status. A failure is kept in the
// handle, or per thread when there is no handle, until jww_last_error fetches it. Text handed out
// in a jww_bytes is a view into the handle's own strings, while text handed in is copied.
struct jww_drawing {
  JwwGaibu::TDrawing Drawing;
  jww_error Error{};
  std::string Message;
  std::string Written; // the bytes of the last jww_write_buffer
};

namespace {

using namespace JwwGaibu;

// The failure of a call without a drawing, per thread.
thread_local jww_error ThreadError{};
// Owns the characters that ThreadError.message points to, so the two are set together in Fail.
thread_local std::string ThreadMessage;

// Records a failure and returns its status, so that a caller can write "return Fail(...)". A null
// d selects the thread's pair. Calls that succeed do not clear what is stored here, so the error
// means something only after a status other than JWW_OK.
int32_t Fail(jww_drawing* d, jww_status status, std::string message, std::int64_t line = 0,
             std::int64_t byteOffset = 0, int systemError = 0) {
  jww_error& e = d != nullptr ? d->Error : ThreadError;
  std::string& m = d != nullptr ? d->Message : ThreadMessage;
  m = std::move(message);
  e.kind = status;
  e.line = line;
  e.byte_offset = byteOffset;
  e.system_error = systemError;
  // Taken after the move, because the pointer must refer to the stored string. It holds until the
  // next failure on the same drawing or thread, or until the drawing is destroyed.
  e.message = m.c_str();
  return status;
}

// Accepts a null d, which lets the entry points test several pointers at once and pass d on
// without asking which of them was null.
int32_t BadArgument(jww_drawing* d, const char* what) {
  return Fail(d, JWW_BAD_ARGUMENT, what);
}

// Runs body, which returns a status; running out of memory inside it is a status too.
template <class F> int32_t Guarded(jww_drawing* d, F&& body) {
  // No exception may cross into a C caller, so whatever derives from std::exception ends here.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the one for std::exception, from which std::bad_alloc
    // derives; the other way round, running out of memory would be reported as a bad argument.
    return Fail(d, JWW_OUT_OF_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    return Fail(d, JWW_BAD_ARGUMENT, e.what());
  }
}

// Copies nothing: the result points into s and is good only while that string lives unchanged. The
// length counts bytes, and a caller should go by it instead of looking for a terminator.
jww_bytes Bytes(std::string_view s) {
  return {s.data(), static_cast<int32_t>(s.size())};
}

// A null pointer and a size of zero or less both give the empty string, so a zeroed jww_bytes is a
// valid empty text.
std::string String(jww_bytes b) {
  return b.data == nullptr || b.size <= 0 ? std::string()
                                          : std::string(b.data, static_cast<std::size_t>(b.size));
}

// Text above kMaxFieldBytes is cut, not refused: the caller gets JWW_OK and the stored text is
// shorter than what was passed in.
std::string Field(jww_bytes b) {
  std::string s = String(b);
  if (s.size() > kMaxFieldBytes)
    s.resize(kMaxFieldBytes);
  return s;
}

// A name that keeps any length, where the other texts of a record keep kMaxFieldBytes.
struct TAnyLength {};

// Copies each field of a record into its C struct.
struct TToC {
  // Taken when both sides have the same type, such as numbers. The text overloads below differ in
  // their two types, so T cannot be deduced for them here.
  template <class T> void operator()(const T& from, T& to) const { to = from; }
  void operator()(const TFontName& from, jww_bytes& to) const { to = Bytes(from); }
  void operator()(const std::string& from, jww_bytes& to) const { to = Bytes(from); }
  // Does the same as the overload without the tag; it exists because Fields passes TAnyLength in
  // both directions and only TFromC treats it differently.
  void operator()(const std::string& from, jww_bytes& to, TAnyLength) const { to = Bytes(from); }
  // Only declared here, since its body needs Convert, which in turn needs the Fields lists below.
  template <class R, class C> void operator()(const R& from, C& to) const; // a record in a record
};

// Copies each field of a C struct into its record.
struct TFromC {
  // The destination comes first here and second in TToC, because Fields passes the record's field
  // first whichever way the data goes.
  template <class T> void operator()(T& to, const T& from) const { to = from; }
  void operator()(TFontName& to, jww_bytes from) const { to = Field(from); }
  void operator()(std::string& to, jww_bytes from) const { to = Field(from); }
  // The tag picks String over Field, so this text is not cut at kMaxFieldBytes.
  void operator()(std::string& to, jww_bytes from, TAnyLength) const { to = String(from); }
  template <class R, class C> void operator()(R& to, const C& from) const;
};

// A record type or its C struct, read or written.
template <class T, class U>
concept Is = std::same_as<std::remove_const_t<T>, U>;

// Each record's fields beside its C struct's, listed once for both directions: f(field, cField).
void Attrs(auto& r, auto& c, auto& f) {
  // The attributes shared by the record kinds. r and c are const or not depending on the
  // direction, and f writes to the side that is not.
  f(r.HhpNo, c.HhpNo), f(r.LayerGroup, c.LayerGroup), f(r.Layer, c.Layer), f(r.Color, c.Color);
  f(r.LineType, c.LineType), f(r.LineWidth, c.LineWidth), f(r.ZFlags, c.ZFlags);
}
// Each Fields overload accepts one pair of types, const or not, so a wrong pairing does not
// compile. A field left out of a list does compile, though: it reads as zero in jww_get, and
// jww_set returns it to the record's default, because both start from a fresh object.
void Fields(Is<TJwwEntLine> auto& r, Is<jww_line> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.PlGroup, c.PlGroup), f(r.X1, c.X1), f(r.Y1, c.Y1), f(r.X2, c.X2), f(r.Y2, c.Y2);
}
void Fields(Is<TJwwEntCircle> auto& r, Is<jww_circle> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.Cx, c.Cx), f(r.Cy, c.Cy), f(r.R, c.R);
}
void Fields(Is<TJwwEntArc> auto& r, Is<jww_arc> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.Cx, c.Cx), f(r.Cy, c.Cy), f(r.R, c.R), f(r.StartAngle, c.StartAngle);
  f(r.EndAngle, c.EndAngle), f(r.Flatness, c.Flatness), f(r.Tilt, c.Tilt);
}
void Fields(Is<TJwwEntText> auto& r, Is<jww_text> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.TextType, c.TextType), f(r.TextCc, c.TextCc), f(r.TextKind, c.TextKind);
  f(r.TextWidth, c.TextWidth), f(r.TextHeight, c.TextHeight), f(r.TextSpacing, c.TextSpacing);
  f(r.X, c.X), f(r.Y, c.Y), f(r.Dx, c.Dx), f(r.Dy, c.Dy);
  // Both texts go through Field on the way in and are therefore limited to kMaxFieldBytes.
  f(r.FontName, c.FontName), f(r.Text, c.Text);
}
void Fields(Is<TJwwEntPoint> auto& r, Is<jww_point> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.X, c.X), f(r.Y, c.Y);
}
void Fields(Is<TJwwEntMarker> auto& r, Is<jww_marker> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.X, c.X), f(r.Y, c.Y), f(r.Scale, c.Scale), f(r.Angle, c.Angle), f(r.MarkKind, c.MarkKind);
}
void Fields(Is<TJwwEntDim> auto& r, Is<jww_dim> auto& c, auto& f) {
  Attrs(r, c, f);
  // These two are records themselves, so f lands on its record-in-record overload, which calls
  // Convert and walks the inner record's own list, attributes included.
  f(r.DimLine, c.DimLine), f(r.DimText, c.DimText);
}
void Fields(Is<TJwwEntBlk> auto& r, Is<jww_block> auto& c, auto& f) {
  Attrs(r, c, f);
  // The tag keeps the block name whole, where an ordinary text field would be cut.
  f(r.X, c.X), f(r.Y, c.Y), f(r.BlockName, c.BlockName, TAnyLength{});
}
void Fields(Is<TJwwEntSolid2> auto& r, Is<jww_solid2> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.RgbColor, c.RgbColor), f(r.X1, c.X1), f(r.Y1, c.Y1), f(r.X2, c.X2), f(r.Y2, c.Y2);
}
void Fields(Is<TJwwEntSolid3> auto& r, Is<jww_solid3> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.RgbColor, c.RgbColor), f(r.X1, c.X1), f(r.Y1, c.Y1), f(r.X2, c.X2), f(r.Y2, c.Y2);
  f(r.X3, c.X3), f(r.Y3, c.Y3);
}
void Fields(Is<TJwwEntSolid4> auto& r, Is<jww_solid4> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.RgbColor, c.RgbColor), f(r.X1, c.X1), f(r.Y1, c.Y1), f(r.X2, c.X2), f(r.Y2, c.Y2);
  f(r.X3, c.X3), f(r.Y3, c.Y3), f(r.X4, c.X4), f(r.Y4, c.Y4);
}
void Fields(Is<TJwwEntSc> auto& r, Is<jww_sc> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.RgbColor, c.RgbColor), f(r.V1, c.V1), f(r.V2, c.V2), f(r.V3, c.V3), f(r.V4, c.V4);
  f(r.V5, c.V5), f(r.V6, c.V6), f(r.V7, c.V7), f(r.Code, c.Code);
}
void Fields(Is<TJwwEntSo> auto& r, Is<jww_so> auto& c, auto& f) {
  Attrs(r, c, f);
  f(r.RgbColor, c.RgbColor), f(r.V1, c.V1), f(r.V2, c.V2), f(r.V3, c.V3), f(r.V4, c.V4);
  f(r.V5, c.V5), f(r.V6, c.V6), f(r.V7, c.V7), f(r.V8, c.V8);
}

// Convert(record, cStruct) and Convert(cStruct, record), both from the one list of Fields.
template <class R, class C>
requires std::derived_from<R, TJwwEntAttr>
void Convert(const R& r, C& c) {
  // Both Convert templates take a const source and a target, so only the requires clause separates
  // them: the side derived from TJwwEntAttr is the record, and the C structs do not derive from
  // it.
  TToC f;
  Fields(r, c, f);
}
template <class C, class R>
requires std::derived_from<R, TJwwEntAttr>
void Convert(const C& c, R& r) {
  TFromC f;
  // The arguments change places because Fields wants the record first, even though it is the
  // target here.
  Fields(r, c, f);
}

// Defined after both Convert templates and the lists, which closes the circle: Convert calls
// Fields, Fields calls f, and f calls Convert for an inner record.
template <class R, class C> void TToC::operator()(const R& from, C& to) const {
  Convert(from, to);
}
template <class R, class C> void TFromC::operator()(R& to, const C& from) const {
  Convert(from, to);
}

// The C struct of each kind.
template <std::int32_t Kind> struct TCRecord;
template <> struct TCRecord<kKindLine> { using T = jww_line; };
template <> struct TCRecord<kKindCircle> { using T = jww_circle; };
template <> struct TCRecord<kKindArc> { using T = jww_arc; };
template <> struct TCRecord<kKindText> { using T = jww_text; };
template <> struct TCRecord<kKindPoint> { using T = jww_point; };
template <> struct TCRecord<kKindMarker> { using T = jww_marker; };
template <> struct TCRecord<kKindDim> { using T = jww_dim; };
template <> struct TCRecord<kKindBlk> { using T = jww_block; };
template <> struct TCRecord<kKindSolid2> { using T = jww_solid2; };
template <> struct TCRecord<kKindSolid3> { using T = jww_solid3; };
template <> struct TCRecord<kKindSolid4> { using T = jww_solid4; };
template <> struct TCRecord<kKindSc> { using T = jww_sc; };
// This kind shares jww_sc with kKindSc. Fields pairs that struct with TJwwEntSc alone, so both
// kinds must also share the record type.
template <> struct TCRecord<kKindSe> { using T = jww_sc; };
template <> struct TCRecord<kKindSo> { using T = jww_so; };
// Shares jww_so with kKindSo, under the same condition on the record type.
template <> struct TCRecord<kKindSg> { using T = jww_so; };

// f(TKindTag<Kind>) for the kind 1..15 given at run time; false for any other kind.
template <class F> bool WithKind(std::int32_t kind, F&& f) {
  // Turns a run-time number into a compile-time one: ForEachKind hands over a tag for each kind,
  // and f is called with the tag whose value matches. f is instantiated for all the kinds, so its
  // body must compile for each of them.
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
  // Holds the result of f or of the size test; it is returned only if the kind was found, so its
  // starting JWW_OK never hides an unknown kind.
  int32_t status = JWW_OK;
  const bool known = WithKind(kind, [&](auto tag) {
    using TC = typename TCRecord<decltype(tag)::value>::T;
    // The callers copy sizeof(TC) bytes to or from the caller's memory, so the size has to match
    // exactly before f may run.
    status = size == sizeof(TC) ? f(tag) : BadArgument(d, "the record's size is not its kind's");
  });
  return known ? status : BadArgument(d, "no entity kind of that number");
}

// Maps the outcome of a read to a status, with source naming the file or the bytes in the message.
// It builds strings, so it is called inside Guarded.
int32_t ReadStatus(jww_drawing* d, const TReadOutcome& o, std::string_view source) {
  const std::string where(source);
  switch (o.Kind) {
  // Success leaves the stored error as it was.
  case TReadErrorKind::None:
    return JWW_OK;
  case TReadErrorKind::Missing:
    return Fail(d, JWW_MISSING, "no file at " + where);
  case TReadErrorKind::NotRegular:
    return Fail(d, JWW_NOT_REGULAR, where + " is not a regular file", o.Line, o.ByteOffset,
                o.SystemError);
  case TReadErrorKind::ReadError:
    // The system's text is added only for a nonzero error number, as zero would add a text that
    // speaks of no error.
    return Fail(d, JWW_READ_ERROR,
                "reading " + where + " failed" +
                    (o.SystemError != 0 ? ": " + std::string(std::strerror(o.SystemError)) : ""),
                o.Line, o.ByteOffset, o.SystemError);
  case TReadErrorKind::NumberTooLarge:
    return Fail(d, JWW_NUMBER_TOO_LARGE,
                "a number too large for a double on line " + std::to_string(o.Line) + " of " +
                    where,
                o.Line, o.ByteOffset);
  case TReadErrorKind::OutOfMemory:
    return Fail(d, JWW_OUT_OF_MEMORY,
                "out of memory on line " + std::to_string(o.Line) + " of " + where, o.Line,
                o.ByteOffset);
  }
  // Reached only if Kind holds none of the listed values. The switch has no default label, so a
  // compiler can warn when an enumerator is added and not handled.
  return Fail(d, JWW_READ_ERROR, "reading " + where + " failed");
}

// A null pointer is allowed and leaves t at the defaults of TOverrides, which is how a C caller
// writes without overrides.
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

// Returns a pointer into the model, or null for an unknown table number, which the callers test
// before they look at the index.
std::vector<std::string>* NameTable(TModel& m, std::int32_t table) {
  return table == JWW_NAMES_LAYER_GROUP ? &m.LayerGroupNames
         : table == JWW_NAMES_LAYER     ? &m.LayerNames
                                        : nullptr;
}

// Copies text with a terminator into the caller's room. The size is stored before the room is
// tested, so a first call with a null out fails but tells the length, and a second call can bring
// enough room.
int32_t CopyOut(std::string_view text, char* out, std::size_t capacity, std::size_t* size) {
  if (size != nullptr)
    *size = text.size();
  // One byte more than the text is needed for the terminator: "abc" sets size to 3, is refused
  // with a capacity of 3 and fits with 4.
  if (out == nullptr || capacity <= text.size())
    return BadArgument(nullptr, "the room given is too small");
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return JWW_OK;
}

// The bytes in, converted by convert, into out; refused says what convert could not take.
template <class F>
int32_t ConvertText(const char* in, size_t inSize, const F& convert, const char* refused, char* out,
                    size_t capacity, size_t* size) {
  // Null is accepted with a size of 0 and stands for the empty text.
  if (in == nullptr && inSize > 0)
    return BadArgument(nullptr, "null bytes");
  return Guarded(nullptr, [&]() -> int32_t {
    const auto text = convert(inSize > 0 ? std::string_view(in, inSize) : "");
    // A refused conversion returns before CopyOut, so neither out nor size is written then.
    return text ? CopyOut(*text, out, capacity, size) : BadArgument(nullptr, refused);
  });
}

} // namespace

extern "C" {

int32_t jww_version(int32_t* major, int32_t* minor, int32_t* patch) {
  if (major == nullptr || minor == nullptr || patch == nullptr)
    return BadArgument(nullptr, "a null pointer for the version");
  *major = JWWGAIBU_VERSION_MAJOR;
  *minor = JWWGAIBU_VERSION_MINOR;
  *patch = JWWGAIBU_VERSION_PATCH;
  return JWW_OK;
}

int32_t jww_create(jww_drawing** out) {
  if (out == nullptr)
    return BadArgument(nullptr, "a null pointer for the new drawing");
  *out = nullptr;
  // There is no drawing yet to hold an error, so a failure goes to the thread's. *out was set to
  // null beforehand and stays null, which jww_destroy accepts.
  return Guarded(nullptr, [&]() -> int32_t {
    *out = new jww_drawing;
    return JWW_OK;
  });
}

// Deleting null does nothing. For a real drawing this also ends the views, error messages and
// written bytes that it handed out.
int32_t jww_destroy(jww_drawing* drawing) {
  delete drawing;
  return JWW_OK;
}

int32_t jww_last_error(const jww_drawing* drawing, jww_error* out) {
  if (out == nullptr)
    return BadArgument(nullptr, "a null pointer for the error");
  *out = drawing != nullptr ? drawing->Error : ThreadError;
  // Before the first failure no message is stored; an empty string is given instead, so a caller
  // can print it without a test.
  if (out->message == nullptr)
    out->message = "";
  return JWW_OK;
}

int32_t jww_read_file(jww_drawing* d, const char* path) {
  if (d == nullptr || path == nullptr)
    return BadArgument(d, "a null drawing or path");
  return Guarded(d, [&]() -> int32_t { return ReadStatus(d, d->Drawing.Read(path), path); });
}

int32_t jww_read_buffer(jww_drawing* d, const void* bytes, size_t size) {
  if (d == nullptr || (bytes == nullptr && size > 0))
    return BadArgument(d, "a null drawing or bytes");
  return Guarded(d, [&]() -> int32_t {
    const std::string_view view(static_cast<const char*>(bytes), size);
    // The length replaces any terminator, so the bytes may contain zeros. "the bytes" takes the
    // place of a path in the error messages.
    return ReadStatus(d, d->Drawing.ReadBytes(size > 0 ? view : std::string_view()), "the bytes");
  });
}

// The struct is filled by position: seven fields get JWW_KEEP and the last gets 0. A field added
// to or moved in jww_overrides must be followed here and in OverridesOf.
int32_t jww_overrides_keep(jww_overrides* o) {
  if (o == nullptr)
    return BadArgument(nullptr, "a null pointer for the overrides");
  *o = jww_overrides{JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, JWW_KEEP, 0};
  return JWW_OK;
}

int32_t jww_write_file(jww_drawing* d, const char* path, const jww_overrides* overrides) {
  if (d == nullptr || path == nullptr)
    return BadArgument(d, "a null drawing or path");
  return Guarded(d, [&]() -> int32_t {
    // Calls that succeed usually leave errno alone, so a value left over from earlier would
    // otherwise be reported as the reason for this failure.
    errno = 0;
    if (d->Drawing.Write(path, OverridesOf(overrides)))
      return JWW_OK;
    // Saved at once, because building the message below may change errno.
    const int error = errno;
    return Fail(d, JWW_WRITE_FAILED,
                std::string(path) + " could not be written" +
                    (error != 0 ? ": " + std::string(std::strerror(error)) : ""),
                0, 0, error);
  });
}

int32_t jww_write_buffer(jww_drawing* d, const jww_overrides* overrides, jww_bytes* out) {
  if (d == nullptr || out == nullptr)
    return BadArgument(d, "a null drawing or result");
  return Guarded(d, [&]() -> int32_t {
    // The drawing keeps the bytes so that *out can point at them without a release call. The next
    // jww_write_buffer on this drawing replaces them, so a caller must copy what it needs for
    // longer.
    d->Written = d->Drawing.WriteBytes(OverridesOf(overrides));
    *out = Bytes(d->Written);
    return JWW_OK;
  });
}

int32_t jww_count(const jww_drawing* cd, int32_t kind, int32_t* count) {
  // The cast is sound because jww_create makes the object non-const.
  auto* d = const_cast<jww_drawing*>(cd); // only its error changes
  if (d == nullptr || count == nullptr)
    return BadArgument(d, "a null drawing or count");
  // Uses WithKind directly, as no record is passed and there is no size to compare.
  const bool known = WithKind(kind, [&](auto tag) {
    *count = static_cast<int32_t>(d->Drawing.Records<decltype(tag)::value>().size());
  });
  return known ? JWW_OK : BadArgument(d, "no entity kind of that number");
}

int32_t jww_get(const jww_drawing* cd, int32_t kind, int32_t index, void* record, size_t size) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || record == nullptr)
    return BadArgument(d, "a null drawing or record");
  // Runs without Guarded: the conversion copies numbers and makes views of text, without
  // allocating. The texts in the result therefore belong to the drawing and change or end with the
  // stored record.
  return WithRecordKind(d, kind, size, [&](auto tag) -> int32_t {
    const auto records = d->Drawing.Records<decltype(tag)::value>();
    if (index < 0 || static_cast<std::size_t>(index) >= records.size())
      return BadArgument(d, "no record of that index");
    using TC = typename TCRecord<decltype(tag)::value>::T;
    TC c{};
    Convert(records[static_cast<std::size_t>(index)], c);
    // Copied as bytes, since a void pointer promises nothing about the type or alignment behind
    // it.
    std::memcpy(record, &c, sizeof c);
    return JWW_OK;
  });
}

int32_t jww_set(jww_drawing* d, int32_t kind, int32_t index, const void* record, size_t size) {
  if (d == nullptr || record == nullptr)
    return BadArgument(d, "a null drawing or record");
  return Guarded(d, [&]() -> int32_t {
    return WithRecordKind(d, kind, size, [&](auto tag) -> int32_t {
      const auto records = d->Drawing.Records<decltype(tag)::value>();
      if (index < 0 || static_cast<std::size_t>(index) >= records.size())
        return BadArgument(d, "no record of that index");
      using TC = typename TCRecord<decltype(tag)::value>::T;
      TC c{};
      std::memcpy(&c, record, sizeof c);
      // The new record is built completely before the old one is touched. If copying a text runs
      // out of memory the old record stays, and texts that are views into that same record, as
      // jww_get returns them, are still readable.
      typename TKindOf<decltype(tag)::value>::TRecord r;
      Convert(c, r);
      // Replaces the contents in place; kind and index remain the same.
      records[static_cast<std::size_t>(index)] = std::move(r);
      return JWW_OK;
    });
  });
}

int32_t jww_append(jww_drawing* d, int32_t kind, const void* record, size_t size, int32_t* index) {
  if (d == nullptr || record == nullptr)
    return BadArgument(d, "a null drawing or record");
  return Guarded(d, [&]() -> int32_t {
    return WithRecordKind(d, kind, size, [&](auto tag) -> int32_t {
      using TC = typename TCRecord<decltype(tag)::value>::T;
      TC c{};
      std::memcpy(&c, record, sizeof c);
      typename TKindOf<decltype(tag)::value>::TRecord r;
      // The texts are copied into r before Append changes the drawing, so they may be views into
      // its records.
      Convert(c, r);
      // The new record's index within its kind, not its position in the order; index may be null
      // if the caller does not want it.
      const std::int32_t i = d->Drawing.Append<decltype(tag)::value>(r);
      if (index != nullptr)
        *index = i;
      return JWW_OK;
    });
  });
}

int32_t jww_remove(jww_drawing* d, int32_t kind, int32_t index) {
  if (d == nullptr)
    return BadArgument(d, "a null drawing");
  // Remove tests kind and index itself and returns false when there is no such entity.
  return d->Drawing.Remove(kind, index) ? JWW_OK
                                        : BadArgument(d, "no entity of that kind and index");
}

// Counts the entries of the order, which may include entries of kind JWW_KIND_NONE; a caller
// walking the order has to skip those, so this need not equal the sum of jww_count.
int32_t jww_order_count(const jww_drawing* cd, int32_t* count) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || count == nullptr)
    return BadArgument(d, "a null drawing or count");
  *count = static_cast<int32_t>(d->Drawing.Order().size());
  return JWW_OK;
}

int32_t jww_order_get(const jww_drawing* cd, int32_t position, int32_t* kind, int32_t* index) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || kind == nullptr || index == nullptr)
    return BadArgument(d, "a null drawing, kind or index");
  const auto order = d->Drawing.Order();
  if (position < 0 || static_cast<std::size_t>(position) >= order.size())
    return BadArgument(d, "no entry of the order at that position");
  *kind = order[static_cast<std::size_t>(position)].Kind;
  *index = order[static_cast<std::size_t>(position)].Index;
  return JWW_OK;
}

int32_t jww_get_header(const jww_drawing* cd, jww_header* out) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || out == nullptr)
    return BadArgument(d, "a null drawing or header");
  const TModel& m = d->Drawing.Model();
  // Filled as a local and copied to *out at the end. Starting from zeros matters for the value
  // arrays below, which may be filled only in part.
  jww_header h{};
  h.HkValue = m.HkValue;
  h.FileParam = Bytes(m.FileParam);
  // The two arrays must have the same element type and length; the size is taken from the target
  // here and in jww_set_header.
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
  // The model's list can be shorter than the fixed array: with 10 values, entries 10 to 15 stay 0.
  // Values beyond the sixteenth are not passed on.
  for (std::size_t i = 0; i < 16 && i < m.LayerGroupValues.size(); ++i)
    h.LayerGroupValues[i] = m.LayerGroupValues[i];
  // The same rule with 256 places.
  for (std::size_t i = 0; i < 256 && i < m.LayerValues.size(); ++i)
    h.LayerValues[i] = m.LayerValues[i];
  *out = h;
  return JWW_OK;
}

int32_t jww_set_header(jww_drawing* d, const jww_header* h) {
  if (d == nullptr || h == nullptr)
    return BadArgument(d, "a null drawing or header");
  return Guarded(d, [&]() -> int32_t {
    TModel& m = d->Drawing.Model();
    m.HkValue = h->HkValue;
    // String makes its copy before the assignment, so a header obtained from this same drawing,
    // whose text is a view into m.FileParam, can be passed back. The length is not limited here,
    // unlike that of InitFontName.
    m.FileParam = String(h->FileParam);
    std::memcpy(m.LayerGroupScales, h->LayerGroupScales, sizeof m.LayerGroupScales);
    m.PaperWidth = h->PaperWidth;
    m.PaperHeight = h->PaperHeight;
    for (std::size_t i = 0; i < 11; ++i)
      m.TextPresets[i] = {h->TextPresets[i].Width, h->TextPresets[i].Height,
                          h->TextPresets[i].Spacing, h->TextPresets[i].Color};
    // Any nonzero value counts as set, and reading the header back gives 1.
    m.BzFlag = h->BzFlag != 0;
    std::memcpy(m.HnValues, h->HnValues, sizeof m.HnValues);
    m.InitLayerGroup = h->InitLayerGroup, m.InitLayer = h->InitLayer;
    m.InitLineColor = h->InitLineColor, m.InitLineType = h->InitLineType;
    m.InitLineWidth = h->InitLineWidth, m.InitTextKind = h->InitTextKind;
    m.InitTextColor = h->InitTextColor, m.InitTextWidth = h->InitTextWidth;
    m.InitTextHeight = h->InitTextHeight, m.InitTextSpacing = h->InitTextSpacing;
    m.InitFontName = Field(h->InitFontName);
    m.HpCount = h->HpCount;
    // The list takes the full length of the array whatever it had before, so a short list that
    // went out padded with zeros comes back with the zeros as real values.
    m.LayerGroupValues.assign(std::begin(h->LayerGroupValues), std::end(h->LayerGroupValues));
    m.LayerValues.assign(std::begin(h->LayerValues), std::end(h->LayerValues));
    return JWW_OK;
  });
}

int32_t jww_get_name(const jww_drawing* cd, int32_t table, int32_t index, jww_bytes* out) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || out == nullptr)
    return BadArgument(d, "a null drawing or name");
  const std::vector<std::string>* names = NameTable(d->Drawing.Model(), table);
  // The null test must come first, as the size is read through names. The failure at the first
  // index past the end also serves as the end of a caller's loop.
  if (names == nullptr || index < 0 || static_cast<std::size_t>(index) >= names->size())
    return BadArgument(d, "no name table or index of that number");
  *out = Bytes((*names)[static_cast<std::size_t>(index)]);
  return JWW_OK;
}

int32_t jww_set_name(jww_drawing* d, int32_t table, int32_t index, jww_bytes name) {
  if (d == nullptr)
    return BadArgument(d, "a null drawing");
  return Guarded(d, [&]() -> int32_t {
    std::vector<std::string>* names = NameTable(d->Drawing.Model(), table);
    if (names == nullptr || index < 0 || static_cast<std::size_t>(index) >= names->size())
      return BadArgument(d, "no name table or index of that number");
    (*names)[static_cast<std::size_t>(index)] = String(name);
    return JWW_OK;
  });
}

int32_t jww_get_hp(const jww_drawing* cd, int32_t index, jww_hp* out) {
  auto* d = const_cast<jww_drawing*>(cd);
  if (d == nullptr || out == nullptr)
    return BadArgument(d, "a null drawing or point");
  const std::vector<TJwwHp>& hp = d->Drawing.Model().HpPoints;
  if (index < 0 || static_cast<std::size_t>(index) >= hp.size())
    return BadArgument(d, "no numbered point of that index");
  const TJwwHp& p = hp[static_cast<std::size_t>(index)];
  *out = jww_hp{p.Used, p.X, p.Y, p.HpKind};
  return JWW_OK;
}

int32_t jww_set_hp(jww_drawing* d, int32_t index, const jww_hp* in) {
  if (d == nullptr || in == nullptr)
    return BadArgument(d, "a null drawing or point");
  std::vector<TJwwHp>& hp = d->Drawing.Model().HpPoints;
  if (index < 0 || static_cast<std::size_t>(index) >= hp.size())
    return BadArgument(d, "no numbered point of that index");
  // Used is compared with zero before it is narrowed to 8 bits: a plain cast would turn 256 into
  // 0, whereas this stores 1.
  hp[static_cast<std::size_t>(index)] =
      TJwwHp{static_cast<std::uint8_t>(in->Used != 0), in->X, in->Y, in->HpKind};
  return JWW_OK;
}

int32_t jww_set_thread_count(int32_t count) {
  // Zero is passed on to SetThreads; only negative counts are refused.
  if (count < 0)
    return BadArgument(nullptr, "a negative thread count");
  SetThreads(count);
  return JWW_OK;
}

int32_t jww_exchange_file_beside_program(char* out, size_t capacity, size_t* size) {
  return Guarded(nullptr, [&]() -> int32_t {
    const std::string path = ExchangeFileBesideProgram();
    // An empty path means the system gave no answer. This is reported as a read error on the
    // thread, since the call has no drawing.
    if (path.empty())
      return Fail(nullptr, JWW_READ_ERROR, "the system does not tell the program's path");
    return CopyOut(path, out, capacity, size);
  });
}

int32_t jww_sjis_to_utf8(const char* sjis, size_t sjisSize, char* out, size_t capacity,
                         size_t* size) {
  // The input is measured by its size and needs no terminator, while the output gets one that size
  // does not count.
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
  // The sum is made in 64 bits, because first 2147483647 with count 1 would overflow 32. With 5
  // records, first 4 and count 2 give 6 and are refused, while first 5 and count 0 pass as an
  // empty range.
  return first >= 0 && count >= 0 &&
         static_cast<std::int64_t>(first) + count <= static_cast<std::int64_t>(size);
}

} // namespace

extern "C" {

int32_t jww_get_range(const jww_drawing* cd, int32_t kind, int32_t first, int32_t count,
                      void* records, size_t size) {
  auto* d = const_cast<jww_drawing*>(cd);
  // A null array is fine for an empty range. size is that of one record, not of the whole array.
  if (d == nullptr || (records == nullptr && count > 0))
    return BadArgument(d, "a null drawing or records");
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
      // The records lie one after another without gaps, record i at i times the struct's size, as
      // in a C array of that struct. Their texts are views, just as from jww_get.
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
      // Tested before anything is stored, so a bad range changes nothing.
      if (!InRange(first, count, all.size()))
        return BadArgument(d, "no records of that range");
      const auto part =
          all.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
      // what a refusal part-way through puts back
      const std::vector saved(part.begin(), part.end());
      const auto* in = static_cast<const char*>(records);
      // Each record goes through jww_set, which catches exceptions itself and returns a status;
      // that is why the restoring below runs even when memory runs out. It replaces records in
      // place, so part stays valid throughout.
      for (int32_t i = 0; i < count; ++i)
        if (const int32_t status =
                jww_set(d, kind, first + i, in + size * static_cast<std::size_t>(i), size);
            status != JWW_OK) {
          // Puts back the whole range, including records not reached yet: if the third of five
          // fails, all five get their saved values again. The error that jww_set stored is kept
          // for jww_last_error.
          for (std::size_t j = 0; j < saved.size(); ++j)
            part[j] = saved[j];
          return status;
        }
      return JWW_OK;
    });
  });
}

int32_t jww_order_range(const jww_drawing* cd, int32_t first, int32_t count, int32_t* kinds,
                        int32_t* indexes) {
  auto* d = const_cast<jww_drawing*>(cd);
  // Both arrays are needed unless count is 0, as each entry is split between them.
  if (d == nullptr || ((kinds == nullptr || indexes == nullptr) && count > 0))
    return BadArgument(d, "a null drawing, kinds or indexes");
  const auto order = d->Drawing.Order();
  if (!InRange(first, count, order.size()))
    return BadArgument(d, "no entries of the order in that range");
  for (int32_t i = 0; i < count; ++i) {
    // Entry i of the range fills place i in both arrays, so kinds[i] and indexes[i] together name
    // one entity for jww_get.
    kinds[i] = order[static_cast<std::size_t>(first + i)].Kind;
    indexes[i] = order[static_cast<std::size_t>(first + i)].Index;
  }
  return JWW_OK;
}

} // extern "C"
