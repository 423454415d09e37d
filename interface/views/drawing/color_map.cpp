/*
 * Turns a value into a place on the colour scale, and a place into a colour.
 */
#include "interface/views/drawing/color_map.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelmor {

double RampPosition(double value, const ValueRange& range, bool inverted) {
  const double share = (value - range.min) / (range.max - range.min);
  // An empty range can give 0 / 0. That is caught before `std::clamp`, which would let it through.
  const double clamped = std::isnan(share) ? 0 : std::clamp(share, 0.0, 1.0);
  return inverted ? clamped : 1 - clamped;
}

Color RampColor(double position) {
  constexpr std::array stops = {colors::red, colors::yellow, colors::green, colors::cyan,
                                colors::blue};
  constexpr int intervals = stops.size() - 1;
  // Position 0.375 gives 1.5, halfway from yellow to green. Position 1 gives 4, which is capped to
  // 3 so that `interval + 1` stays within the stops.
  const int interval = std::min(static_cast<int>(intervals * position), intervals - 1);
  const double share = intervals * position - interval;
  const Color& from = stops[interval];
  const Color& to = stops[interval + 1];
  return {std::lerp(from.red, to.red, share), std::lerp(from.green, to.green, share),
          std::lerp(from.blue, to.blue, share)};
}

}  // namespace kelmor
