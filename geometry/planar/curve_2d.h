#pragma once

#include <cstdint>
#include <ostream>

#include "foundation/containers/array.h"
#include "foundation/geometry/vec2d.h"

namespace kelmor {

class Manifold {
public:
  virtual ~Manifold() = default;
};

class Curve2d : public Manifold {};

/// A plane curve given by a parameter in an interval.
class ExplicitCurve2d : public Curve2d {
public:
  virtual double MinParameter() const = 0;
  virtual double MaxParameter() const = 0;
  virtual Point2d Evaluate(double t) const = 0;
  virtual Vec2d Tangent(double t) const = 0;
  virtual Vec2d SecondDerivative(double t) const = 0;
  /// The unit vector to the right of the tangent.
  virtual Vec2d Normal(double t) const;

  /// The parameter of the curve point nearest to p.
  virtual double ProjectParameter(const Point2d& p) const = 0;
  /// Moves p to the nearest curve point.
  virtual void Project(Point2d& p) const;
  /// The normal at the curve point nearest to p.
  virtual Vec2d NormalAtPoint(const Point2d& p) const;
  /// The parameter between t0 and t1 of the foot of the perpendicular from p. When the curve does
  /// not approach p at t0 and leave it at t1, that is reported and the answer is 0.
  virtual double NumericalProject(const Point2d& p, double t0, double t1) const;

  /// The largest curvature among 1000 samples of the pieces in use.
  virtual double MaxCurvature() const;
  /// The largest curvature among the samples that lie within the radius of p.
  virtual double MaxCurvatureNear(const Point2d& p, double radius) const;
  /// The centre of the osculating circle; a very distant point where the curve is straight.
  virtual Point2d CurvatureCentre(double t) const;

  virtual void Print(std::ostream& out) const;

  /// Whether no restriction excludes the piece of curve at t.
  virtual bool SegmentInUse(double t) const;
  /// Excludes the pieces that cannot reach the square of that half side around p. Restrictions
  /// nest.
  virtual void RestrictToSquare(const Point2d& p, double radius);
  /// Lifts the latest restriction.
  virtual void UndoRestriction();
};

/// A closed uniform spline with a continuous tangent. Its period is the number of control points,
/// of which it needs at least one.
class BSplineCurve2d : public ExplicitCurve2d {
public:
  void AddPoint(const Point2d& p);

  double MinParameter() const override { return 0; }
  double MaxParameter() const override { return points.Size(); }
  Point2d Evaluate(double t) const override;
  Vec2d Tangent(double t) const override;
  Vec2d SecondDerivative(double t) const override;
  double ProjectParameter(const Point2d& p) const override;
  void Print(std::ostream& out) const override;

  bool SegmentInUse(double t) const override;
  void RestrictToSquare(const Point2d& p, double radius) override;
  void UndoRestriction() override;

private:
  /// The four control points that shape the curve at some parameter, and how far that parameter
  /// lies into their piece, from 0 to 1.
  struct Piece {
    Vec2d p1, p2, p3, p4;
    double fraction;
  };

  int PieceNumber(double t) const;
  Piece PieceAt(double t) const;

  Array<Point2d> points;
  /// Per piece: 0 while in use, else the level of the restriction that excluded it.
  Array<int> segmentMarks;
  int restrictionLevel = 0;
  mutable std::int64_t evaluationCount = 0;
};

}  // namespace kelmor
