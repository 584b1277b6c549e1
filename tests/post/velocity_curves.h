#pragma once

#include <cstddef>
#include <vector>

#include "platform/canvas.h"

namespace wyndra::testing {

// The velocity graph draws its six axis curves last, as polylines: those six
// in axis order, or none where the canvas holds fewer.
inline std::vector<const platform::CanvasItem*> velocity_curves(const platform::Canvas& canvas) {
  std::vector<const platform::CanvasItem*> curves;
  for (const auto& item : canvas.items())
    if (item.kind == platform::CanvasItem::Kind::polyline) curves.push_back(&item);
  if (curves.size() < 6) return {};
  curves.erase(curves.begin(), curves.end() - 6);
  return curves;
}

}  // namespace wyndra::testing
