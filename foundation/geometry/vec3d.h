#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iosfwd>
#include <utility>

namespace kelmor {

struct Vec3d;

struct Point3d {
  double x = 0;
  double y = 0;
  double z = 0;

  constexpr Point3d() = default;
  constexpr Point3d(double px, double py, double pz) : x(px), y(py), z(pz) {}
  /// The point with the position vector `v`.
  constexpr explicit Point3d(const Vec3d& v);

  /// The coordinate along axis 1, 2 or 3.
  constexpr double& X(int axis) {
    assert(axis >= 1 && axis <= 3);
    return axis == 1 ? x : axis == 2 ? y : z;
  }
  constexpr double X(int axis) const { return Point3d(*this).X(axis); }

  /// Lowers (raises) each coordinate to that of `p`; this is how bounding boxes grow.
  constexpr void SetToMin(const Point3d& p) {
    *this = {std::min(x, p.x), std::min(y, p.y), std::min(z, p.z)};
  }
  constexpr void SetToMax(const Point3d& p) {
    *this = {std::max(x, p.x), std::max(y, p.y), std::max(z, p.z)};
  }

  constexpr bool operator==(const Point3d&) const = default;
};

struct Vec3d {
  double x = 0;
  double y = 0;
  double z = 0;

  constexpr Vec3d() = default;
  constexpr Vec3d(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
  constexpr Vec3d(const Point3d& from, const Point3d& to)
      : x(to.x - from.x), y(to.y - from.y), z(to.z - from.z) {}
  /// The position vector of `p`.
  constexpr explicit Vec3d(const Point3d& p) : x(p.x), y(p.y), z(p.z) {}

  /// The component along axis 1, 2 or 3.
  constexpr double& X(int axis) {
    assert(axis >= 1 && axis <= 3);
    return axis == 1 ? x : axis == 2 ? y : z;
  }
  constexpr double X(int axis) const { return Vec3d(*this).X(axis); }

  constexpr double Length2() const { return x * x + y * y + z * z; }
  double Length() const { return std::sqrt(Length2()); }

  constexpr Vec3d& operator+=(const Vec3d& v) { return *this = {x + v.x, y + v.y, z + v.z}; }
  constexpr Vec3d& operator-=(const Vec3d& v) { return *this = {x - v.x, y - v.y, z - v.z}; }
  constexpr Vec3d& operator*=(double s) { return *this = {x * s, y * s, z * s}; }

  /// A division by zero is reported and leaves the vector unchanged.
  Vec3d& operator/=(double s) {
    if (s != 0) [[likely]] {
      return *this = {x / s, y / s, z / s};
    }
    ReportDivisionByZero(x, y, z);
    return *this;
  }

  /// Adds s·v.
  constexpr Vec3d& Add(double s, const Vec3d& v) {
    return *this = {x + s * v.x, y + s * v.y, z + s * v.z};
  }

  /// Scales to length 1. The zero vector stays zero, and nothing is reported.
  void Normalize() {
    const double length = Length();
    if (length != 0) *this = {x / length, y / length, z / length};
  }
  [[nodiscard]] Vec3d Normalized() const {
    Vec3d unit = *this;
    unit.Normalize();
    return unit;
  }

  /// A unit vector orthogonal to this one; (1, 0, 0) for the zero vector.
  [[nodiscard]] Vec3d GetNormal() const;

  constexpr bool operator==(const Vec3d&) const = default;

private:
  // Takes the components by value, so that the vector can stay in registers on the usual path.
  [[gnu::cold]] static void ReportDivisionByZero(double vx, double vy, double vz);
};

constexpr Point3d::Point3d(const Vec3d& v) : x(v.x), y(v.y), z(v.z) {}

constexpr Vec3d operator-(const Point3d& a, const Point3d& b) { return {b, a}; }
constexpr Point3d operator+(const Point3d& p, const Vec3d& v) {
  return {p.x + v.x, p.y + v.y, p.z + v.z};
}
constexpr Point3d operator-(const Point3d& p, const Vec3d& v) {
  return {p.x - v.x, p.y - v.y, p.z - v.z};
}
constexpr Point3d& operator+=(Point3d& p, const Vec3d& v) { return p = p + v; }
constexpr Point3d& operator-=(Point3d& p, const Vec3d& v) { return p = p - v; }

constexpr Vec3d operator+(const Vec3d& a, const Vec3d& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3d operator-(const Vec3d& a, const Vec3d& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3d operator-(const Vec3d& v) { return {-v.x, -v.y, -v.z}; }
constexpr Vec3d operator*(double s, const Vec3d& v) { return {s * v.x, s * v.y, s * v.z}; }
constexpr Vec3d operator*(const Vec3d& v, double s) { return s * v; }
inline Vec3d operator/(Vec3d v, double s) { return v /= s; }

/// The dot product.
constexpr double operator*(const Vec3d& a, const Vec3d& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vec3d Cross(const Vec3d& a, const Vec3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// The triple product (a × b)·c: positive for a right-handed triple.
constexpr double Determinant(const Vec3d& a, const Vec3d& b, const Vec3d& c) {
  return Cross(a, b) * c;
}

constexpr double Dist2(const Point3d& a, const Point3d& b) { return (a - b).Length2(); }
inline double Dist(const Point3d& a, const Point3d& b) { return (a - b).Length(); }

/// The mean of the points.
constexpr Point3d Center(const Point3d& a, const Point3d& b) {
  return Point3d(0.5 * (Vec3d(a) + Vec3d(b)));
}
constexpr Point3d Center(const Point3d& a, const Point3d& b, const Point3d& c) {
  return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
}
constexpr Point3d Center(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d) {
  return Point3d(0.25 * (Vec3d(a) + Vec3d(b) + Vec3d(c) + Vec3d(d)));
}

inline bool IsFinite(const Vec3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const Point3d& p) { return IsFinite(Vec3d(p)); }

/// The angle between two vectors, from 0 to π; not a number when one of them is zero.
double Angle(const Vec3d& a, const Vec3d& b);

/// Transposes the matrix whose rows are `a`, `b` and `c`.
constexpr void Transpose(Vec3d& a, Vec3d& b, Vec3d& c) {
  std::swap(a.y, b.x);
  std::swap(a.z, c.x);
  std::swap(b.z, c.y);
}

/// Writes "(x, y, z)".
std::ostream& operator<<(std::ostream& out, const Point3d& p);
std::ostream& operator<<(std::ostream& out, const Vec3d& v);

}  // namespace kelmor
