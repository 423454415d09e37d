/*
 * Detects a proposed piece of surface that would lie on top of elements already there. The
 * proposal is reduced to sample points, their enlarged box picks candidates from the tree, and
 * each sample is tested against the triangles of each candidate. The result counts pairs, so one
 * sample over two triangles counts twice.
 */
#include "meshing/surface/face_cover.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/small_solvers.h"

namespace kelmor {
namespace {

// The samples are the inner nodes of a regular subdivision into this many parts per side.
constexpr int triangleDivisions = 5;
constexpr int quadDivisions = 10;

}  // namespace

void FaceCover::Add(int element) {
  tree.Insert(BoxOfNodes(mesh.surfaceElements[element], mesh.points), elements.Append(element));
}

int FaceCover::CountOverlaps(const Proposal& proposal, double height, double reach,
                             const std::function<bool(const SurfaceElement&)>& relevant) {
  // Point numbers start at 1, hence the shift. New points are samples themselves, while the old
  // corners are not, as they may belong to existing elements.
  samples.assign(proposal.points.begin() + (proposal.firstNewPoint - 1), proposal.points.end());
  for (const SurfaceElement& element : proposal.elements) AddSamples(element, proposal.points);

  Box3d box = Box3d::Empty();
  for (const Point3d& sample : samples) box.AddPoint(sample);
  box.Increase(std::min(height, reach));
  tree.GetIntersecting(box, near);

  int overlaps = 0;
  for (const int i : near) {
    const SurfaceElement& element = mesh.surfaceElements[elements[i]];
    const auto corner = [&](int k) { return mesh.points[element.PNum(k)]; };
    int count = CountSamplesOver(corner(1), corner(2), corner(3), height);
    // A quadrilateral is tested as two triangles along its diagonal from corner 1 to 3.
    if (element.np == 4) count += CountSamplesOver(corner(1), corner(3), corner(4), height);
    if (count > 0 && relevant(element)) overlaps += count;
  }
  return overlaps;
}

void FaceCover::AddSamples(const SurfaceElement& element, const Array<Point3d>& points) {
  const auto corner = [&](int k) { return points[element.PNum(k)]; };
  const bool quad = element.np == 4;
  const int divisions = quad ? quadDivisions : triangleDivisions;
  const Vec3d along = corner(2) - corner(1);
  const Vec3d across = corner(quad ? 4 : 3) - corner(1);
  // What the fourth corner deviates from a parallelogram: at s = t = 1 the sum below gives corner
  // 3 exactly.
  const Vec3d twist = quad ? (corner(3) - corner(4)) - along : Vec3d();
  for (int i = 1; i < divisions; ++i) {
    // Stops short of the sides, so a triangle gets 3 + 2 + 1 = 6 samples and a quadrilateral 9 * 9
    // = 81.
    for (int j = 1; j < (quad ? divisions : divisions - i); ++j) {
      const double s = static_cast<double>(i) / divisions;
      const double t = static_cast<double>(j) / divisions;
      samples.push_back(corner(1) + s * along + t * across + s * t * twist);
    }
  }
}

int FaceCover::CountSamplesOver(const Point3d& a, const Point3d& b, const Point3d& c,
                                double height) const {
  const Vec3d ab = b - a;
  const Vec3d ac = c - a;
  const Vec3d normal = Cross(ab, ac).Normalized();
  int count = 0;
  for (const Point3d& sample : samples) {
    const auto [s, t] = LocalCoordinates(ab, ac, sample - a);
    // The strict comparisons leave out samples on a side; the distance counts on both sides of the
    // triangle.
    if (s > 0 && t > 0 && s + t < 1 && std::abs(normal * (sample - a)) < height) ++count;
  }
  return count;
}

}  // namespace kelmor
