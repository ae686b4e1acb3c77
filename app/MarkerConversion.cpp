#include "MarkerConversion.h"

#include "JwwGaibu.h"

namespace MarkerConversion {

using namespace JwwGaibu;

void RescaleMarkers(std::int32_t markKind, double scale) {
  for (std::int32_t i = 0; i < MarkerCount; ++i) {
    TJwwEntMarker& m = Markers[static_cast<std::size_t>(i)];
    m.Scale = scale;
    m.Angle = 0.0;
    m.MarkKind = markKind;
  }
}

void PointsToMarkers(std::int32_t markKind, double scale) {
  const std::int32_t oldEntCount = EntCount;
  for (std::int32_t i = 0; i < PointCount; ++i) {
    const TJwwEntPoint& p = Points[static_cast<std::size_t>(i)];
    AddEnt(kKindMarker, MarkerCount);
    TJwwEntMarker& m = GrowBlock(Markers, MarkerCount);
    static_cast<TJwwEntAttr&>(m) = p; // the point's seven attributes, its colour included
    m.X = p.X;
    m.Y = p.Y;
    m.Scale = scale;
    m.Angle = 0.0;
    m.MarkKind = markKind;
  }
  PointCount = 0;
  std::vector<TJwwEntPoint>().swap(Points);
  for (std::int32_t i = 0; i < oldEntCount; ++i) {
    TJwwEntRef& e = EntList[static_cast<std::size_t>(i)];
    if (e.Kind == kKindPoint)
      e.Kind = kKindNone;
  }
}

} // namespace MarkerConversion
