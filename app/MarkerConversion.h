// What OK does to the drawing model: points become markers, markers take the chosen shape.
#pragma once

#include <cstdint>

namespace MarkerConversion {

// Gives every marker already in the model the scale, angle 0 and the marker kind.
void RescaleMarkers(std::int32_t markKind, double scale);

// Appends a marker for every point, in point order, at the end of the order list, and takes the
// points' own entries out of it.
void PointsToMarkers(std::int32_t markKind, double scale);

} // namespace MarkerConversion
