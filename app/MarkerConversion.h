// What OK does to the drawing model: points become markers, markers take the chosen shape, and
// the whole drawing goes into the exchange file.
#pragma once

#include <cstdint>
#include <string_view>

#include "ExchangeFile.h"
#include "Writer.h"

namespace MarkerConversion {

// How the text of the scale box reads.
enum class TScaleResult {
  Ok,       // a scale the markers can carry
  Refused,  // not a number, not above zero, or too small for the writer to keep
  Overflow, // beyond the range of a double
};

// Reads a scale by the rules of the scale box; scale is set only when the result is Ok.
TScaleResult ReadScale(std::string_view text, double& scale);

// How OK ended.
enum class TOkResult {
  Written,     // the file holds "hd" and the result
  WriteFailed, // the file could not be written
  OutOfMemory, // the conversion, the pass or the write ran out of memory: the file holds "hq"
  OutOfMemoryNotWritten, // ran out of memory, and not even "hq" could be written
  NotTheFileRead, // another file stands at the path than the one read: neither replaced nor removed
};

// The whole of OK: the two conversions, "hd", and the output pass straight into the exchange file
// at path, with its progress on status when there is one. markKind is -1 to -7, scale one that
// ReadScale accepted. After OutOfMemory the model is freed. With read, only the file it names (or
// nothing, where it names none) is replaced or removed.
TOkResult RunOkConversion(std::int32_t markKind, double scale, JwwGaibu::TStatusControl* status,
                          std::string_view path, const JwwGaibu::TFileIdentity* read = nullptr);

// Gives every marker already in the model the scale, angle 0 and the marker kind.
void RescaleMarkers(std::int32_t markKind, double scale);

// Appends a marker for every point, in point order, at the end of the order list, and takes the
// points' own entries out of it.
void PointsToMarkers(std::int32_t markKind, double scale);

} // namespace MarkerConversion
