// Keeping a window on the screen: the least move that brings its outer frame into a work area.
#pragma once

#include <algorithm>

#include "Forms.h"

namespace Forms {

// The top left corner of outer moved the least distance that brings the whole of outer inside
// area; a window larger than the area keeps its top left corner visible.
constexpr TPoint MoveInside(TRect outer, TRect area) {
  const auto along = [](std::int32_t at, std::int32_t length, std::int32_t start,
                        std::int32_t room) {
    return std::max(start, std::min(at, start + room - length));
  };
  return {along(outer.Left, outer.Width, area.Left, area.Width),
          along(outer.Top, outer.Height, area.Top, area.Height)};
}

} // namespace Forms
