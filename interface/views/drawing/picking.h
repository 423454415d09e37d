#pragma once

#include <functional>

namespace kelmor {

struct PickResult {
  int name = 0;  ///< Of the nearest primitive whose name is not 0; 0 when there is none.
  int hits = 0;
};

/// Finds what `draw` would put at a pixel of the drawing area, y counted downwards, without
/// changing the picture. `draw` names its primitives with `glLoadName`, and may run several times.
PickResult PickAtPixel(int x, int y, const std::function<void()>& draw);

}  // namespace kelmor
