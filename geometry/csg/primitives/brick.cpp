/*
 * Represents a brick as the intersection of six half-spaces derived from one corner and its three
 * neighbours. Queries combine the answers of the single faces, so whatever changes the corners
 * must run `CalcData` afterwards. The variant along the axes also keeps a coordinate box for
 * quicker answers, and falls back on the faces when its corners no longer fit one.
 */
#include "geometry/csg/primitives/brick.h"

#include <algorithm>
#include <cmath>

namespace kelmor {

namespace {

// Edges that span less than this part of the volume they could span make no brick.
constexpr double flatBrickVolume = 1e-12;

// The lowest corner and its neighbours along x, y and z, in the order in which `Brick` keeps its
// corners.
std::array<Point3d, 4> OrthoCorners(const Box3d& box) {
  return {box.GetCorner(1), box.GetCorner(2), box.GetCorner(3), box.GetCorner(5)};
}

}  // namespace

Brick::Brick(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4)
    : corners{p1, p2, p3, p4} {
  // The order of registration makes surface i the face at index i - 1, which `RestrictToBox`
  // relies on.
  for (Plain& face : faces) AddSurface(face);
  Brick::CalcData();
}

void Brick::CalcData() {
  const std::array<Vec3d, 3> edges{corners[1] - corners[0], corners[2] - corners[0],
                                   corners[3] - corners[0]};
  // Left-handed edges span the same solid, and its normals are to point outwards all the same.
  const double handedness = Determinant(edges[0], edges[1], edges[2]) < 0 ? -1 : 1;
  // Edge k gives the pair of faces it crosses: k = 0 fills indices 4 and 5, k = 2 fills 0 and 1.
  // The near one passes through the shared corner, the far one through the end of the edge.
  for (int k = 0; k < 3; ++k) {
    const Vec3d normal = handedness * Cross(edges[(k + 1) % 3], edges[(k + 2) % 3]);
    faces[4 - 2 * k].Set(corners[0], -normal);
    faces[5 - 2 * k].Set(corners[k + 1], normal);
  }
}

// One face with the box on its outer side settles the matter, while Inside needs all six. Boundary
// is cautious: a box beside a slanted edge may cross two planes and still miss the brick.
Location Brick::ClassifyBox(const SubdivBox3d& box) const {
  Location result = Location::Inside;
  for (const Plain& face : faces) {
    const Location side = face.ClassifyBox(box);
    if (side == Location::Outside) return side;
    if (side == Location::Boundary) result = side;
  }
  return result;
}

Location Brick::ClassifyPoint(const Point3d& p, double eps) const {
  // The largest signed distance decides, as a point is inside only if it is behind every face.
  // With eps 0.01, a point 0.005 behind the nearest face counts as Boundary.
  double largest = faces[0].Value(p);
  for (const Plain& face : faces) largest = std::max(largest, face.Value(p));
  if (largest > eps) return Location::Outside;
  return largest < -eps ? Location::Inside : Location::Boundary;
}

// Only faces that p lies on can stop the direction; with none, the answer is Inside, so p must not
// be outside the brick.
Location Brick::ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const {
  Location result = Location::Inside;
  for (const Plain& face : faces) {
    if (!face.IsOnSurface(p, eps)) continue;
    const double slope = face.Gradient(p) * v;
    if (slope >= directionEps) return Location::Outside;
    if (slope >= -directionEps) result = Location::Boundary;
  }
  return result;
}

void Brick::RestrictToBox(const SubdivBox3d& box) {
  for (int i = 1; i <= SurfaceCount(); ++i) {
    SetSurfaceActive(i, faces[i - 1].ClassifyBox(box) == Location::Boundary);
  }
}

PrimitiveData Brick::GetPrimitiveData() const {
  PrimitiveData data{"brick", {}};
  for (const Point3d& p : corners) {
    for (int axis = 1; axis <= 3; ++axis) data.coefficients.push_back(p.X(axis));
  }
  return data;
}

bool Brick::SetPrimitiveData(std::span<const double> coefficients) {
  if (!AreCoefficients(coefficients, 12)) return false;
  const std::array<Point3d, 4> p{PointAt(coefficients, 0), PointAt(coefficients, 3),
                                 PointAt(coefficients, 6), PointAt(coefficients, 9)};
  const double volume = std::abs(Determinant(p[1] - p[0], p[2] - p[0], p[3] - p[0]));
  // The second test is relative to size: three edges of length 1000 could span 1e9, so a volume
  // below 1e-3 is refused. The corners are not touched until both tests pass.
  if (volume < smallestLength ||
      volume < flatBrickVolume * Dist(p[0], p[1]) * Dist(p[0], p[2]) * Dist(p[0], p[3])) {
    return false;
  }
  corners = p;
  // The call is virtual, so an `OrthoBrick` renews its extent too.
  CalcData();
  return true;
}

std::unique_ptr<Primitive> Brick::Clone() const {
  return std::make_unique<Brick>(corners[0], corners[1], corners[2], corners[3]);
}

void Brick::Transform(const Transformation3d& transformation) {
  for (Point3d& corner : corners) corner = transformation.Transform(corner);
  CalcData();
}

OrthoBrick::OrthoBrick(const Point3d& pmin, const Point3d& pmax)
    : Brick(pmin, {pmax.x, pmin.y, pmin.z}, {pmin.x, pmax.y, pmin.z}, {pmin.x, pmin.y, pmax.z}) {
  // While the base constructor runs, calls do not reach this class, so the extent has to be
  // derived here.
  OrthoBrick::CalcData();
}

void OrthoBrick::CalcData() {
  Brick::CalcData();
  extent = Box3d(corners[0], {corners[1].x, corners[2].y, corners[3].z});
  // The comparison is exact. After a quarter turn about z, the first edge runs along y, the
  // rebuilt corners differ, and the extent is dropped.
  if (OrthoCorners(*extent) != corners) extent.reset();
}

Location OrthoBrick::ClassifyBox(const SubdivBox3d& box) const {
  if (!extent) return Brick::ClassifyBox(box);
  if (!extent->Intersects(box)) return Location::Outside;
  const bool inside = extent->minx < box.minx && extent->maxx > box.maxx &&
                      extent->miny < box.miny && extent->maxy > box.maxy &&
                      extent->minz < box.minz && extent->maxz > box.maxz;
  return inside ? Location::Inside : Location::Boundary;
}

void OrthoBrick::RestrictToBox(const SubdivBox3d& box) {
  if (!extent) return Brick::RestrictToBox(box);
  // Axis 1 sets surfaces 5 and 6, axis 3 sets 1 and 2. A face flush with a side of the box stays
  // inactive, since both comparisons are strict.
  for (int axis = 1; axis <= 3; ++axis) {
    const auto cutsBox = [&](const Point3d& corner) {
      return box.PMin().X(axis) < corner.X(axis) && corner.X(axis) < box.PMax().X(axis);
    };
    SetSurfaceActive(7 - 2 * axis, cutsBox(extent->PMin()));
    SetSurfaceActive(8 - 2 * axis, cutsBox(extent->PMax()));
  }
}

std::unique_ptr<Primitive> OrthoBrick::Clone() const {
  // Two opposite corners cannot describe a turned brick, so its copy is a general `Brick`.
  if (!extent) return Brick::Clone();
  return std::make_unique<OrthoBrick>(extent->PMin(), extent->PMax());
}

}  // namespace kelmor
