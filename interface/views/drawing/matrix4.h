/*
 * Builds the basic affine maps and combines them by multiplication. The entry at a row and column
 * is `entries[4 * column + row]`, so the shift of a translation sits in entries 12 to 14.
 */
#pragma once

#include <array>
#include <cmath>
#include <numbers>

#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// An affine map in homogeneous coordinates, stored column by column as OpenGL takes it.
struct Matrix4 {
  static constexpr Matrix4 Translation(const Vec3d& v) {
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v.x, v.y, v.z, 1}};
  }
  static constexpr Matrix4 Scaling(double s) {
    return {{s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1}};
  }
  // Positive angles turn y towards z: at 90 degrees the y axis lands on the z axis.
  static Matrix4 RotationX(double degrees) {
    const double c = std::cos(degrees * std::numbers::pi / 180);
    const double s = std::sin(degrees * std::numbers::pi / 180);
    return {{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
  }
  // Positive angles turn z towards x, which puts the minus sign in the first column.
  static Matrix4 RotationY(double degrees) {
    const double c = std::cos(degrees * std::numbers::pi / 180);
    const double s = std::sin(degrees * std::numbers::pi / 180);
    return {{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
  }

  // The identity, unless other entries are given.
  std::array<double, 16> entries = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

/// The map that applies `b` first.
constexpr Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 product;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      // Row of `a` times column of `b`. A translation by 1 along x times a scaling by 2 takes x =
      // 3 to 7.
      for (int k = 0; k < 4; ++k) sum += a.entries[4 * k + row] * b.entries[4 * column + k];
      product.entries[4 * column + row] = sum;
    }
  }
  return product;
}

}  // namespace kelmor
