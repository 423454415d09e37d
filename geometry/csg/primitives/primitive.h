#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/geometry/box3d.h"
#include "foundation/geometry/transformation3d.h"
#include "geometry/csg/primitives/surface.h"

namespace kelmor {

/// Where a point, a direction or a box lies with respect to a solid.
enum class Location {
  Outside = 0,
  Inside = 1,
  Boundary = 2,  ///< For a box: cut by the boundary, or too near it to tell.
};

/// The numbers that define a primitive, with the name of its class.
struct PrimitiveData {
  std::string className;
  std::vector<double> coefficients;
};

/// A solid bounded by surfaces that are numbered from 1.
class Primitive {
public:
  /// A radius, normal or axis shorter than this defines no surface.
  static constexpr double smallestLength = 1e-30;

  virtual ~Primitive() = default;
  Primitive(const Primitive&) = delete;
  Primitive& operator=(const Primitive&) = delete;

  virtual Location ClassifyBox(const SubdivBox3d& box) const = 0;
  /// With eps = 0, only a point exactly on the boundary may be reported there.
  virtual Location ClassifyPoint(const Point3d& p, double eps) const = 0;
  /// The side into which v points from the boundary point p. eps is the distance within which p
  /// lies on a surface; v runs in it when their slope is below `directionEps`.
  virtual Location ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const = 0;

  int SurfaceCount() const { return surfaces.Size(); }
  Surface& SurfaceAt(int i) { return *surfaces[i].surface; }
  const Surface& SurfaceAt(int i) const { return *surfaces[i].surface; }
  /// Whether the primitive lies on the outer side of its surface i.
  virtual bool IsSurfaceFlipped(int /*i*/) const { return false; }
  /// Whether the primitive is the common part of the sides of its surfaces on which it lies.
  virtual bool IsIntersectionOfSides() const { return SurfaceCount() == 1; }
  /// The number that the model gave to surface i.
  int SurfaceNumber(int i) const { return surfaces[i].number; }
  void SetSurfaceNumber(int i, int number) { surfaces[i].number = number; }

  /// Leaves active only those surfaces that may bound the primitive inside the box.
  virtual void RestrictToBox(const SubdivBox3d& /*box*/) {}
  virtual void UndoRestriction();
  bool IsSurfaceActive(int i) const { return surfaces[i].active; }

  virtual PrimitiveData GetPrimitiveData() const;
  /// Takes numbers in the order of `GetPrimitiveData`. False, and nothing changes, when there are
  /// too few or too many, when they define no solid, or when the class cannot be redefined.
  [[nodiscard]] virtual bool SetPrimitiveData(std::span<const double> coefficients);

  /// The same shape with fresh surfaces: unnamed, unnumbered, without size or boundary condition.
  virtual std::unique_ptr<Primitive> Clone() const = 0;
  /// The transformation is a translation or a rotation.
  virtual void Transform(const Transformation3d& transformation) = 0;

protected:
  Primitive() = default;

  /// Appends a surface, which the derived class owns.
  void AddSurface(Surface& surface) { surfaces.Append({&surface}); }
  void SetSurfaceActive(int i, bool active) { surfaces[i].active = active; }

  /// Whether there are `count` numbers, each small enough for its square to be computed with.
  static bool AreCoefficients(std::span<const double> numbers, std::size_t count);
  /// The point whose coordinates begin at `offset`.
  static Point3d PointAt(std::span<const double> numbers, std::size_t offset) {
    return {numbers[offset], numbers[offset + 1], numbers[offset + 2]};
  }

private:
  struct SurfaceUse {
    Surface* surface = nullptr;
    int number = 0;
    bool active = true;
  };

  Array<SurfaceUse> surfaces;
};

/// The half-space f ≤ 0: one object is both the primitive and its surface.
class OneSurfacePrimitive : public Surface, public Primitive {
public:
  Location ClassifyPoint(const Point3d& p, double eps) const override;
  Location ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const override;

protected:
  OneSurfacePrimitive() { AddSurface(*this); }
};

/// A "sphere", "plane", "cylinder", "cone" or "brick" of unit size. Any other class name is
/// reported and gives null.
std::unique_ptr<Primitive> CreatePrimitive(std::string_view className);

}  // namespace kelmor
