/*
 * Refuses drawing records whose values could not be written to the file and read back unchanged.
 * Each CheckRecord overload passes its fields through a TCheck, which adds a name prefix and calls
 * the public check for that kind of value. The first bad field throws EBadValue, so later fields
 * go unexamined. Layer numbers are checked ahead of the other fields, and the remaining integers,
 * such as colours and codes, are not checked.
 */
#include "RecordChecks.h"

#include "Drawing.h"

#include <cmath>
#include <string>

namespace JwwGaibu {

namespace {

// Builds messages such as "DimLine.X1: infinite or NaN, which the file cannot hold".
[[noreturn]] void Refuse(std::string_view prefix, std::string_view field, std::string_view why) {
  std::string message(prefix);
  message.append(field).append(": ").append(why);
  throw EBadValue(message);
}

// Calls check(name, value) on the fields a record can hold unreadable values in.
struct TCheck {
  // Empty for a plain record, and "DimLine." or "DimText." for the parts of a dimension. It is a
  // view, so the characters must outlive the check; the callers here pass literals.
  std::string_view Prefix;
  void operator()(std::string_view field, double v) const { CheckFinite(Prefix, field, v); }
  void Layer(std::string_view field, std::int32_t v) const { CheckLayerNumber(Prefix, field, v); }
  void Text(std::string_view field, std::string_view v, std::size_t maxBytes) const {
    CheckText(Prefix, field, v, maxBytes);
  }
};

void Attrs(const TJwwEntAttr& r, const TCheck& c) {
  c.Layer("LayerGroup", r.LayerGroup);
  c.Layer("Layer", r.Layer);
}

void Check(const TJwwEntLine& r, const TCheck& c) {
  Attrs(r, c);
  c("X1", r.X1), c("Y1", r.Y1), c("X2", r.X2), c("Y2", r.Y2);
}

void Check(const TJwwEntText& r, const TCheck& c) {
  Attrs(r, c);
  c("TextWidth", r.TextWidth), c("TextHeight", r.TextHeight), c("TextSpacing", r.TextSpacing);
  c("X", r.X), c("Y", r.Y), c("Dx", r.Dx), c("Dy", r.Dy);
  // The reader cuts the font name at this many bytes, so a longer one would come back shortened.
  c.Text("FontName", r.FontName, kMaxFieldBytes);
  c.Text("Text", r.Text, kMaxFieldBytes);
}

} // namespace

void CheckText(std::string_view prefix, std::string_view field, std::string_view bytes,
               std::size_t maxBytes) {
  // The length 3 is given explicitly because a view built from the bare literal would end at its
  // NUL and never look for that byte.
  if (bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    Refuse(prefix, field, "holds CR, LF or NUL, which would end or cut its line of the file");
  // Bytes are counted, not characters, and exactly maxBytes passes. With kAnyLength no size can
  // exceed the limit.
  if (bytes.size() > maxBytes)
    Refuse(prefix, field,
           std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(maxBytes) +
               " the reader keeps");
}

void CheckLayerNumber(std::string_view prefix, std::string_view field, std::int32_t value) {
  // The reader takes a layer or group from a single hex digit and computes group * 16 + layer, so
  // 16 would not survive the round trip.
  if (value < 0 || value > 15)
    Refuse(prefix, field, std::to_string(value) + " is outside 0 to 15");
}

void CheckFinite(std::string_view prefix, std::string_view field, double value) {
  if (!std::isfinite(value))
    Refuse(prefix, field, "infinite or NaN, which the file cannot hold");
}

void CheckRecord(const TJwwEntLine& r) {
  Check(r, TCheck{});
}

void CheckRecord(const TJwwEntCircle& r) {
  const TCheck c;
  Attrs(r, c);
  c("Cx", r.Cx), c("Cy", r.Cy), c("R", r.R);
}

void CheckRecord(const TJwwEntArc& r) {
  const TCheck c;
  Attrs(r, c);
  c("Cx", r.Cx), c("Cy", r.Cy), c("R", r.R), c("StartAngle", r.StartAngle);
  c("EndAngle", r.EndAngle), c("Flatness", r.Flatness), c("Tilt", r.Tilt);
}

void CheckRecord(const TJwwEntText& r) {
  Check(r, TCheck{});
}

void CheckRecord(const TJwwEntPoint& r) {
  const TCheck c;
  Attrs(r, c);
  c("X", r.X), c("Y", r.Y);
}

void CheckRecord(const TJwwEntMarker& r) {
  const TCheck c;
  Attrs(r, c);
  c("X", r.X), c("Y", r.Y), c("Scale", r.Scale), c("Angle", r.Angle);
}

void CheckRecord(const TJwwEntDim& r) {
  // A dimension has attributes of its own besides those of its line and text, so three sets of
  // layer numbers are checked. The prefixes tell them apart in the message.
  Attrs(r, TCheck{});
  Check(r.DimLine, TCheck{"DimLine."});
  Check(r.DimText, TCheck{"DimText."});
}

void CheckRecord(const TJwwEntBlk& r) {
  const TCheck c;
  Attrs(r, c);
  c("X", r.X), c("Y", r.Y);
  // The reader stores a block name whole, so only CR, LF and NUL are refused.
  c.Text("BlockName", r.BlockName, kAnyLength);
}

void CheckRecord(const TJwwEntSolid2& r) {
  const TCheck c;
  Attrs(r, c);
  c("X1", r.X1), c("Y1", r.Y1), c("X2", r.X2), c("Y2", r.Y2);
}

void CheckRecord(const TJwwEntSolid3& r) {
  const TCheck c;
  Attrs(r, c);
  c("X1", r.X1), c("Y1", r.Y1), c("X2", r.X2), c("Y2", r.Y2), c("X3", r.X3), c("Y3", r.Y3);
}

void CheckRecord(const TJwwEntSolid4& r) {
  const TCheck c;
  Attrs(r, c);
  c("X1", r.X1), c("Y1", r.Y1), c("X2", r.X2), c("Y2", r.Y2), c("X3", r.X3), c("Y3", r.Y3);
  c("X4", r.X4), c("Y4", r.Y4);
}

void CheckRecord(const TJwwEntSc& r) {
  const TCheck c;
  Attrs(r, c);
  // Code is left out because it is an integer and cannot be infinite or NaN.
  c("V1", r.V1), c("V2", r.V2), c("V3", r.V3), c("V4", r.V4), c("V5", r.V5), c("V6", r.V6);
  c("V7", r.V7);
}

void CheckRecord(const TJwwEntSo& r) {
  const TCheck c;
  Attrs(r, c);
  c("V1", r.V1), c("V2", r.V2), c("V3", r.V3), c("V4", r.V4), c("V5", r.V5), c("V6", r.V6);
  c("V7", r.V7), c("V8", r.V8);
}

} // namespace JwwGaibu
