#pragma once

#include <random>

#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// Seeded random numbers, points and vectors that are the same with every standard library.
class RandomGeometry {
public:
  explicit RandomGeometry(unsigned seed = 1) : engine(seed) {}

  double Real(double low = -1, double high = 1) {
    return low + (high - low) * (static_cast<double>(engine()) / std::mt19937::max());
  }
  /// Both bounds included.
  int Integer(int low, int high) { return low + static_cast<int>(engine() % (high - low + 1)); }

  Vec3d Vec(double low = -1, double high = 1) {
    return {Real(low, high), Real(low, high), Real(low, high)};
  }
  Point3d Point(double low = -1, double high = 1) { return Point3d(Vec(low, high)); }

private:
  std::mt19937 engine;
};

}  // namespace kelmor
