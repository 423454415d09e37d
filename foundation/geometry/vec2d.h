#pragma once

#include <algorithm>
#include <cmath>
#include <iosfwd>

namespace kelmor {

struct Point2d {
  double x = 0;
  double y = 0;

  constexpr Point2d() = default;
  constexpr Point2d(double px, double py) : x(px), y(py) {}

  /// Lowers (raises) each coordinate to that of `p`; this is how bounding boxes grow.
  constexpr void SetToMin(const Point2d& p) { *this = {std::min(x, p.x), std::min(y, p.y)}; }
  constexpr void SetToMax(const Point2d& p) { *this = {std::max(x, p.x), std::max(y, p.y)}; }

  constexpr bool operator==(const Point2d&) const = default;
};

struct Vec2d {
  double x = 0;
  double y = 0;

  constexpr Vec2d() = default;
  constexpr Vec2d(double vx, double vy) : x(vx), y(vy) {}
  constexpr Vec2d(const Point2d& from, const Point2d& to) : x(to.x - from.x), y(to.y - from.y) {}

  constexpr double Length2() const { return x * x + y * y; }
  double Length() const { return std::sqrt(Length2()); }

  constexpr Vec2d& operator+=(const Vec2d& v) { return *this = {x + v.x, y + v.y}; }
  constexpr Vec2d& operator-=(const Vec2d& v) { return *this = {x - v.x, y - v.y}; }
  constexpr Vec2d& operator*=(double s) { return *this = {x * s, y * s}; }

  /// A division by zero is reported and leaves the vector unchanged.
  Vec2d& operator/=(double s) {
    if (s != 0) [[likely]] {
      return *this = {x / s, y / s};
    }
    ReportDivisionByZero();
    return *this;
  }

  constexpr bool operator==(const Vec2d&) const = default;

private:
  [[gnu::cold]] static void ReportDivisionByZero();
};

constexpr Vec2d operator-(const Point2d& a, const Point2d& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Point2d operator+(const Point2d& p, const Vec2d& v) { return {p.x + v.x, p.y + v.y}; }
constexpr Point2d operator-(const Point2d& p, const Vec2d& v) { return {p.x - v.x, p.y - v.y}; }
constexpr Point2d& operator+=(Point2d& p, const Vec2d& v) { return p = p + v; }
constexpr Point2d& operator-=(Point2d& p, const Vec2d& v) { return p = p - v; }

constexpr Vec2d operator+(Vec2d a, const Vec2d& b) { return a += b; }
constexpr Vec2d operator-(Vec2d a, const Vec2d& b) { return a -= b; }
constexpr Vec2d operator-(const Vec2d& v) { return {-v.x, -v.y}; }
constexpr Vec2d operator*(double s, Vec2d v) { return v *= s; }
constexpr Vec2d operator*(Vec2d v, double s) { return v *= s; }
inline Vec2d operator/(Vec2d v, double s) { return v /= s; }

/// The dot product.
constexpr double operator*(const Vec2d& a, const Vec2d& b) { return a.x * b.x + a.y * b.y; }

/// Positive when `b` points to the left of `a`.
constexpr double Cross(const Vec2d& a, const Vec2d& b) { return a.x * b.y - a.y * b.x; }

constexpr double Dist2(const Point2d& a, const Point2d& b) { return (a - b).Length2(); }
inline double Dist(const Point2d& a, const Point2d& b) { return (a - b).Length(); }

constexpr Point2d Center(const Point2d& a, const Point2d& b) {
  return {0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
}

/// The counter-clockwise angle from the x axis, from 0 to 2π; 0 for the zero vector.
double Angle(const Vec2d& v);

/// The counter-clockwise angle from `a` to `b`, from 0 to 2π.
double Angle(const Vec2d& a, const Vec2d& b);

/// Writes "(x, y)".
std::ostream& operator<<(std::ostream& out, const Point2d& p);
std::ostream& operator<<(std::ostream& out, const Vec2d& v);

}  // namespace kelmor
