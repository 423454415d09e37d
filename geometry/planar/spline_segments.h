#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/geometry/vec2d.h"

namespace kelmor {

struct SplinePoint2d {
  double x = 0;
  double y = 0;
  double refinement = 1;  ///< The mesh size here is the global size divided by this.

  Point2d Position() const { return {x, y}; }
};

/// An end of a mesh segment on a curve.
struct CurveNode {
  Point2d position;
  double parameter = 0;
};

/// One curve of the boundary of a planar geometry.
class splinesegment {
public:
  virtual ~splinesegment() = default;

  /// Unless a kind knows better, the length of an inscribed polygon of 100 chords.
  virtual double Length() const;
  /// The point at parameter t, from 0 at the start to 1 at the end.
  virtual Point2d GetPoint(double t) const = 0;
  virtual const SplinePoint2d& StartPoint() const = 0;
  virtual const SplinePoint2d& EndPoint() const = 0;
  /// Writes the coefficients of x², y², xy, x, y and 1 of the curve's conic, as a line.
  virtual void PrintCoefficients(std::ostream& out) const = 0;

  /// n points, evenly spaced in the parameter, from the start to the end.
  Array<Point2d> GetPoints(int n) const;

  /// The point at parameter t of the polygon of 100 chords.
  Point2d GetChordPoint(double t) const;

  /// Cuts the curve into pieces of size h / `refinement` at most. Away from a refined end the size
  /// grows by the distance divided by `grading`. The nodes, both ends included, lie on the polygon
  /// of 100 chords. Nothing when there would be more than `maxPieces`.
  std::optional<std::vector<CurveNode>> Partition(double h, double grading, int maxPieces) const;

  int leftDomain = 0;     ///< The domain that the curve bounds in its own direction; 0 for none.
  int rightDomain = 0;    ///< The domain that it bounds in the reverse direction; 0 for none.
  double refinement = 1;  ///< The mesh size along it is at most the global size divided by this.
};

class linesegment : public splinesegment {
public:
  linesegment(const SplinePoint2d& start, const SplinePoint2d& end) : p1(start), p2(end) {}

  double Length() const override;
  Point2d GetPoint(double t) const override;
  const SplinePoint2d& StartPoint() const override { return p1; }
  const SplinePoint2d& EndPoint() const override { return p2; }
  void PrintCoefficients(std::ostream& out) const override;

private:
  SplinePoint2d p1, p2;
};

/// A rational quadratic Bézier curve, weighted so that an isosceles right angle of control points
/// gives a quarter circle.
class splinesegment3 : public splinesegment {
public:
  splinesegment3(const SplinePoint2d& start, const SplinePoint2d& control, const SplinePoint2d& end)
      : p1(start), p2(control), p3(end) {}

  Point2d GetPoint(double t) const override;
  const SplinePoint2d& StartPoint() const override { return p1; }
  const SplinePoint2d& EndPoint() const override { return p3; }
  void PrintCoefficients(std::ostream& out) const override;

private:
  SplinePoint2d p1, p2, p3;
};

/// The shorter circle arc from the start to the end whose tangents there meet in the control point.
class circlesegment : public splinesegment {
public:
  /// The three points must not lie on one line.
  circlesegment(const SplinePoint2d& start, const SplinePoint2d& control, const SplinePoint2d& end);

  Point2d GetPoint(double t) const override;
  const SplinePoint2d& StartPoint() const override { return p1; }
  const SplinePoint2d& EndPoint() const override { return p3; }
  void PrintCoefficients(std::ostream& out) const override;

private:
  SplinePoint2d p1, p3;
  Point2d centre;
  double radius = 0;
  double startAngle = 0;
  double endAngle = 0;
};

}  // namespace kelmor
