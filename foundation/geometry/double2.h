#pragma once

#include <cmath>

#include "foundation/geometry/vec2d.h"
#include "foundation/geometry/vec3d.h"

// Two numbers in one register. Each is rounded exactly as it would be alone, but two roots or
// quotients take no longer than one, and those set the pace of the optimisers' innermost loops.

namespace kelmor {

using Double2 = double __attribute__((vector_size(2 * sizeof(double))));

inline Double2 Sqrt(Double2 v) { return Double2{std::sqrt(v[0]), std::sqrt(v[1])}; }
inline Double2 Pow(Double2 v, double p) { return Double2{std::pow(v[0], p), std::pow(v[1], p)}; }
inline double Sum(Double2 v) { return v[0] + v[1]; }

/// Two vectors of the plane, component by component.
struct Vec2dPair {
  Double2 x{};
  Double2 y{};

  Vec2dPair() = default;
  Vec2dPair(Double2 vx, Double2 vy) : x(vx), y(vy) {}
  Vec2dPair(const Vec2d& first, const Vec2d& second) : x{first.x, second.x}, y{first.y, second.y} {}

  Vec2d operator[](int k) const { return {x[k], y[k]}; }
  Double2 Length() const { return Sqrt(x * x + y * y); }
};

inline Vec2dPair operator+(const Vec2dPair& a, const Vec2dPair& b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vec2dPair operator-(const Vec2dPair& a, const Vec2dPair& b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vec2dPair operator*(Double2 s, const Vec2dPair& v) { return {s * v.x, s * v.y}; }
inline Double2 Cross(const Vec2dPair& a, const Vec2dPair& b) { return a.x * b.y - a.y * b.x; }

/// Two vectors of space, component by component.
struct Vec3dPair {
  Double2 x{};
  Double2 y{};
  Double2 z{};

  Vec3dPair() = default;
  Vec3dPair(Double2 vx, Double2 vy, Double2 vz) : x(vx), y(vy), z(vz) {}
  /// Takes vectors, or points for their position vectors.
  template <typename Triple>
  Vec3dPair(const Triple& first, const Triple& second)
      : x{first.x, second.x}, y{first.y, second.y}, z{first.z, second.z} {}

  Double2 Length() const { return Sqrt(x * x + y * y + z * z); }

  /// Adds s·v.
  void Add(Double2 s, const Vec3dPair& v) { *this = {x + s * v.x, y + s * v.y, z + s * v.z}; }
};

inline Vec3d Sum(const Vec3dPair& v) { return {Sum(v.x), Sum(v.y), Sum(v.z)}; }

inline Vec3dPair operator-(const Vec3dPair& a, const Vec3dPair& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

/// The dot products.
inline Double2 operator*(const Vec3dPair& a, const Vec3dPair& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3dPair Cross(const Vec3dPair& a, const Vec3dPair& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace kelmor
