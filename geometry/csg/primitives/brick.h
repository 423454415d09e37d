#pragma once

#include <array>

#include "geometry/csg/primitives/plain.h"

namespace kelmor {

/// A parallelepiped. Surfaces 1 and 2 are the near and the far face across its third edge, 3 and 4
/// those across the second, 5 and 6 those across the first.
class Brick : public Primitive {
public:
  /// A corner, and the three corners that edges join to it.
  Brick(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4);

  Location ClassifyBox(const SubdivBox3d& box) const override;
  Location ClassifyPoint(const Point3d& p, double eps) const override;
  Location ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const override;
  bool IsIntersectionOfSides() const override { return true; }
  void RestrictToBox(const SubdivBox3d& box) override;

  /// "brick": the four corners.
  PrimitiveData GetPrimitiveData() const override;
  [[nodiscard]] bool SetPrimitiveData(std::span<const double> coefficients) override;
  std::unique_ptr<Primitive> Clone() const override;
  void Transform(const Transformation3d& transformation) override;

protected:
  /// Derives the faces from the corners.
  virtual void CalcData();

  std::array<Point3d, 4> corners;

private:
  std::array<Plain, 6> faces;
};

/// A brick along the axes, which compares boxes by their coordinates alone.
class OrthoBrick final : public Brick {
public:
  OrthoBrick(const Point3d& pmin, const Point3d& pmax);

  Location ClassifyBox(const SubdivBox3d& box) const override;
  void RestrictToBox(const SubdivBox3d& box) override;
  std::unique_ptr<Primitive> Clone() const override;

private:
  void CalcData() override;

  /// Nothing once new data or a rotation have turned the brick; it is then like any other.
  std::optional<Box3d> extent;
};

}  // namespace kelmor
