/*
 * Keeps a solid as triangles over numbered points, and locates points, directions and boxes by
 * their distance to those triangles and by counting ray crossings. Points must be added first,
 * because a face computes its box, normals and dual basis from them. Each face then shares the
 * number of an existing plane of the same orientation or registers a new one. The triangles decide
 * every classification, while the planes are what the base class sees as surfaces.
 */
#include "geometry/csg/primitives/polyhedra.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/distance.h"
#include "foundation/messages/messages.h"

namespace kelmor {

namespace {

// Towards growing x, y and z, and along nothing that a designer would draw.
constexpr Vec3d rayDirection(0.123871, 0.15432, 0.43989);

constexpr double directionStep = 0.001;
constexpr double openAreaFraction = 1e-9;

}  // namespace

PolyhedraFace::PolyhedraFace(const std::array<int, 3>& numbers, const Array<Point3d>& points)
    : pointNumbers(numbers), box(points[numbers[0]], points[numbers[1]], points[numbers[2]]) {
  const Vec3d edge1 = points[numbers[1]] - points[numbers[0]];
  const Vec3d edge2 = points[numbers[2]] - points[numbers[0]];
  crossNormal = Cross(edge1, edge2);
  unitNormal = crossNormal.Normalized();
  dual = PseudoInverse(edge1, edge2).value_or(DualBasis());
}

int Polyhedra::AddPoint(const Point3d& p) {
  convex.reset();
  return points.Append(p);
}

int Polyhedra::AddFace(int i1, int i2, int i3) {
  convex.reset();
  PolyhedraFace face({i1, i2, i3}, points);
  *debugOut << "add plane, pi = " << i1 << ", " << i2 << ", " << i3 << ", pts = " << points[i1]
            << points[i2] << points[i3] << '\n';
  *debugOut << "v1,2 = " << points[i2] - points[i1] << points[i3] - points[i1]
            << ", n = " << face.unitNormal << '\n';

  const Plain plane(points[i1], face.unitNormal);
  // Ends at the first match, since planeNumber is then no longer 0. A coplanar face turned the
  // other way finds no match here and gets a plane of its own.
  for (int i = SurfaceCount(); i >= 1 && face.planeNumber == 0; --i) {
    if (plane.IsSameSurface(SurfaceAt(i), boundaryEps) == RelativeOrientation::Same) {
      face.planeNumber = i;
    }
  }
  if (face.planeNumber == 0) {
    // A deque leaves its elements in place as it grows at the end, so the surface pointers held by
    // the base class stay valid.
    AddSurface(planes.emplace_back(points[i1], face.unitNormal));
    face.planeNumber = SurfaceCount();
  }
  return faces.Append(face);
}

// Adds the area vectors, which cancel over a closed surface. A unit cube lacking one of its 12
// triangles leaves a sum of length 1 against a total of 11, far above the fraction allowed.
bool Polyhedra::IsClosed() const {
  Vec3d sum;
  double total = 0;
  for (const PolyhedraFace& face : faces) {
    sum += face.crossNormal;
    total += face.crossNormal.Length();
  }
  return sum.Length() <= openAreaFraction * total;
}

// Sums signed tetrahedra from point 1 to each face. For the corners (0,0,0), (1,0,0), (0,1,0),
// (0,0,1), the three faces through point 1 give 0 and the slanted one gives 1, hence 1/6.
double Polyhedra::Volume() const {
  double sum = 0;
  for (const PolyhedraFace& face : faces) sum += (Corner(face, 0) - points[1]) * face.crossNormal;
  return sum / 6;
}

double Polyhedra::SqrDistToFace(const PolyhedraFace& face, const Point3d& p) const {
  return SqrDistPointTriangle(Corner(face, 0), Corner(face, 1), Corner(face, 2), p);
}

bool Polyhedra::IsFaceNear(const PolyhedraFace& face, const Point3d& p, double distance) const {
  // The plane is never farther than the triangle, so this cheap test can go first. Because the
  // next comparison is strict, a distance of 0 finds no face near.
  return std::abs((Corner(face, 0) - p) * face.unitNormal) <= distance &&
         SqrDistToFace(face, p) < distance * distance;
}

bool Polyhedra::FaceBoxIntersection(const PolyhedraFace& face, const SubdivBox3d& box) const {
  return face.box.Intersects(box) && IsFaceNear(face, box.c, 0.5 * box.diam);
}

Location Polyhedra::ClassifyBox(const SubdivBox3d& box) const {
  for (const PolyhedraFace& face : faces) {
    if (FaceBoxIntersection(face, box)) return Location::Boundary;
  }
  return ClassifyPoint(box.c, 0);
}

Location Polyhedra::ClassifyPoint(const Point3d& p, double eps) const {
  bool inside = false;
  for (const PolyhedraFace& face : faces) {
    // The ray only gains in x, y and z, so a face wholly behind p in one coordinate cannot be hit.
    // This holds only while all components of rayDirection are positive.
    if (face.box.maxx < p.x - eps || face.box.maxy < p.y - eps || face.box.maxz < p.z - eps) {
      continue;
    }
    if (IsFaceNear(face, p, eps)) return Location::Boundary;
    if (RayCrosses(face, p)) inside = !inside;
  }
  return inside ? Location::Inside : Location::Outside;
}

bool Polyhedra::RayCrosses(const PolyhedraFace& face, const Point3d& p) const {
  const double approach = face.crossNormal * rayDirection;
  if (approach == 0) return false;
  const Vec3d offset = p - Corner(face, 0);
  const double lambda = -(offset * face.crossNormal) / approach;
  if (lambda < 0) return false;

  const Vec3d crossing = offset + lambda * rayDirection;
  const double mu1 = crossing * face.dual.wa;
  const double mu2 = crossing * face.dual.wb;
  return mu1 >= 0 && mu2 >= 0 && mu1 + mu2 <= 1;
}

bool Polyhedra::IsIntersectionOfSides() const {
  if (!convex) {
    convex = std::all_of(planes.begin(), planes.end(), [&](const Plain& plane) {
      return std::all_of(points.begin(), points.end(),
                         [&](const Point3d& p) { return plane.Value(p) <= boundaryEps; });
    });
  }
  return *convex;
}

Location Polyhedra::ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const {
  // The step must not get past a face that p does not lie on.
  double step = directionStep;
  for (const PolyhedraFace& face : faces) {
    // Faces within eps are passed over, as p lies on them. One at 0.0008 cuts the step from 0.001
    // to 0.0004, so the step can only shrink.
    if (IsFaceNear(face, p, 2 * step) && !IsFaceNear(face, p, eps)) {
      step = 0.5 * std::sqrt(SqrDistToFace(face, p));
    }
  }
  return ClassifyPoint(p + step * v.Normalized(), eps);
}

void Polyhedra::RestrictToBox(const SubdivBox3d& box) {
  // Faces can share a plane, so all are switched off first; setting the flag per face would let a
  // distant face undo a near one.
  for (int i = 1; i <= SurfaceCount(); ++i) SetSurfaceActive(i, false);
  for (const PolyhedraFace& face : faces) {
    if (FaceBoxIntersection(face, box)) SetSurfaceActive(face.planeNumber, true);
  }
}

PrimitiveData Polyhedra::GetPrimitiveData() const {
  return {"Polyhedra",
          {static_cast<double>(points.Size()), static_cast<double>(faces.Size()),
           static_cast<double>(SurfaceCount())}};
}

std::unique_ptr<Primitive> Polyhedra::Clone() const {
  auto clone = std::make_unique<Polyhedra>();
  clone->points = points;
  clone->faces = faces;
  // The clone must register its own planes, not those of this object. Keeping their order keeps
  // the copied plane numbers right.
  for (const Plain& plane : planes) {
    const Point3d p = plane.AnyPoint();
    clone->AddSurface(clone->planes.emplace_back(p, plane.Gradient(p)));
  }
  return clone;
}

void Polyhedra::Transform(const Transformation3d& transformation) {
  for (Point3d& p : points) p = transformation.Transform(p);
  for (Plain& plane : planes) plane.Transform(transformation);
  for (PolyhedraFace& face : faces) {
    // Rebuilding the face from the moved points resets its plane number to 0, so it is carried
    // over.
    const int planeNumber = face.planeNumber;
    face = PolyhedraFace(face.pointNumbers, points);
    face.planeNumber = planeNumber;
  }
}

}  // namespace kelmor
