#pragma once

namespace kelmor {

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static constexpr Color Grey(double level) { return {level, level, level}; }
  bool operator==(const Color&) const = default;
};

namespace colors {
constexpr Color black = Color::Grey(0);
constexpr Color white = Color::Grey(1);
constexpr Color red = {1, 0, 0};
constexpr Color yellow = {1, 1, 0};
constexpr Color green = {0, 1, 0};
constexpr Color cyan = {0, 1, 1};
constexpr Color blue = {0, 0, 1};
constexpr Color magenta = {1, 0, 1};
}  // namespace colors

/// The values at the two ends of a colour scale.
struct ValueRange {
  double min = 0;
  double max = 1;

  bool operator==(const ValueRange&) const = default;
};

/// Where a value lies on the ramp: the maximum at 0 and the minimum at 1, unless `inverted`. A
/// value beyond the range counts as that end, and one that is not a number as the minimum.
double RampPosition(double value, const ValueRange& range, bool inverted);

/// From red at 0 through yellow, green and cyan to blue at 1.
Color RampColor(double position);

}  // namespace kelmor
