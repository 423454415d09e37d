#include "geometry/csg/identifications/identification.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/containers/index_bit_set.h"
#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"
#include "foundation/geometry/small_solvers.h"
#include "foundation/messages/fatal.h"
#include "foundation/messages/messages.h"
#include "foundation/search/search_tree.h"
#include "geometry/csg/analysis/special_points.h"
#include "geometry/csg/edges/mesh_point_index.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

constexpr double tangentCosine = 0.001;
constexpr double twinTolerance = 0.001;
// The search for the nearest partner starts with this part of the mesh's diameter.
constexpr double firstReachFraction = 1e-3;
// Of the spread of the points, added in each direction when a field is fitted to them.
constexpr double affineSettling = 1e-9;

/// For each mesh point, the points that it is paired with under identification `nr` (0: any).
Table<int> PartnerTable(const Mesh& mesh, int nr) {
  Table<int> partners(mesh.points.Size());
  for (const IndexPair& pair : mesh.GetIdentificationPairs(nr)) partners.Add(pair.i1, pair.i2);
  return partners;
}

/// The undirected segments of a face.
IndexMap<IndexPair, int> SegmentsOfFace(const Mesh& mesh, int face) {
  IndexMap<IndexPair, int> segments;
  for (const Segment& segment : mesh.segments) {
    if (segment.si == face) segments.Insert(IndexPair(segment.p1, segment.p2).Sorted());
  }
  return segments;
}

bool AreImages(const IndexMap<IndexPair, int>& first, const IndexMap<IndexPair, int>& second,
               const Table<int>& partners) {
  IndexMap<IndexPair, int> reached;
  for (const auto& entry : first) {
    bool found = false;
    for (const int a : partners[entry.key.i1]) {
      for (const int b : partners[entry.key.i2]) {
        const IndexPair image = IndexPair(a, b).Sorted();
        if (!second.Used(image)) continue;
        reached.Insert(image);
        found = true;
      }
    }
    if (!found) return false;
  }
  return reached.Size() == second.Size();
}

/// Whether the element's normal agrees with the surface's.
bool FacesOutward(const Mesh& mesh, const SurfaceElement& element, const Surface& surface) {
  const auto corner = [&](int k) { return mesh.points[element.PNumMod(k)]; };
  // The diagonals of a quadrilateral, or two sides of a triangle.
  return Cross(corner(3) - corner(1), corner(4) - corner(2)) * surface.Gradient(corner(1)) > 0;
}

/// A vector field that changes linearly in space.
struct AffineField {
  Point3d centre;
  Vec3d mean;
  std::array<Vec3d, 3> gradients;  ///< of the three components

  Vec3d operator()(const Point3d& p) const {
    const Vec3d offset = p - centre;
    return mean + Vec3d(gradients[0] * offset, gradients[1] * offset, gradients[2] * offset);
  }
};

/// The least-squares fit to the values at the points. Where the points lie in a plane or on a
/// line, the field does not change across it.
AffineField FitAffine(const Array<std::pair<Point3d, Vec3d>>& values) {
  Vec3d centre;
  AffineField field;
  for (const auto& [p, value] : values) {
    centre += Vec3d(p);
    field.mean += value;
  }
  field.centre = Point3d(centre / values.Size());
  field.mean /= values.Size();

  std::array<Vec3d, 3> spread{};   // the columns of the covariance of the points
  std::array<Vec3d, 3> moments{};  // of each component of the values with the points
  for (const auto& [p, value] : values) {
    const Vec3d offset = p - field.centre;
    for (int i = 0; i < 3; ++i) {
      spread[i] += offset.X(i + 1) * offset;
      moments[i] += (value.X(i + 1) - field.mean.X(i + 1)) * offset;
    }
  }
  // A little more spread in every direction settles the directions that the points do not span.
  const double settling = affineSettling * (spread[0].x + spread[1].y + spread[2].z);
  for (int i = 0; i < 3; ++i) spread[i].X(i + 1) += settling;
  for (int i = 0; i < 3; ++i) {
    field.gradients[i] =
        SolveLinearSystem(spread[0], spread[1], spread[2], moments[i]).value_or(Vec3d());
  }
  return field;
}

}  // namespace

Identification::Identification(int number, const CsgModel& csgModel, const Surface& first,
                               const Surface& second, std::string_view kindName)
    : nr(number), model(csgModel), s1(first), s2(second), kind(kindName) {}

std::string Identification::Between() const {
  // The statement named each surface by a solid whose first surface it is.
  const auto nameOf = [&](const Surface& surface) {
    const int number = model.GetSurfaceNumber(surface);
    const SymbolTable<Solid*>& solids = model.GetSolids();
    for (const int i : solids.Indices()) {
      IndexBitSet numbers;
      solids.Get(i)->GetSurfaceIndices(numbers);
      if (numbers.Size() > 0 && numbers.GetIndex(1) == number) return solids.GetName(i);
    }
    return surface.Name();
  };
  return Join("between ", nameOf(s1), " and ", nameOf(s2));
}

bool Identification::LiesAlong(const SpecialPoint& point, const Surface& surface) {
  return surface.IsOnSurface(point.p, boundaryEps) &&
         std::abs(surface.UnitNormal(point.p) * point.v) <= tangentCosine;
}

bool Identification::IsFaceOn(const Mesh& mesh, int face, const Surface& surface) const {
  return model.AreIdenticSurfaces(mesh.faceDescriptors[face].surfnr,
                                  model.GetSurfaceNumber(surface));
}

bool Identification::Identifyable(const SpecialPoint& a, const SpecialPoint& b) const {
  if (!LiesAlong(a, s1) || !LiesAlong(b, s2)) return false;
  const double cosine = (b.p - a.p).Normalized() * s1.UnitNormal(a.p);
  return (a.v - b.v).Length() + (1 - cosine * cosine) < twinTolerance;
}

bool Identification::MayBeIdentified(const SpecialPoint& point) const {
  return LiesAlong(point, s1) || LiesAlong(point, s2);
}

bool Identification::CrossesLayer(const SpecialPoint& /*a*/, const SpecialPoint& /*b*/) const {
  return false;
}

std::optional<Point3d> Identification::ImageOf(const Point3d& p, double reach) const {
  Point3d onFirst = p;
  Point3d onSecond = p;
  s1.ProjectPoint(onFirst);
  s2.ProjectPoint(onSecond);
  if (std::min(Dist(p, onFirst), Dist(p, onSecond)) > reach) return std::nullopt;
  return Dist(p, onFirst) < Dist(p, onSecond) ? onSecond : onFirst;
}

void Identification::AddPair(Mesh& mesh, int point, int partner) const {
  if (!s1.IsOnSurface(mesh.points[point], boundaryEps)) std::swap(point, partner);
  mesh.AddIdentification(point, partner, nr);
}

void Identification::GetIdentifiedPoints(MeshPointIndex& index, std::span<int> points,
                                         std::span<const Vec3d> shifts) const {
  IndexMap<int, int> partners;
  for (const IndexPair& pair : index.mesh.GetIdentificationPairs(nr)) {
    partners.Set(pair.i1, pair.i2);
    partners.Set(pair.i2, pair.i1);
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    int& partner = partners[points[i]];
    if (partner == 0) {
      partner = GetIdentifiedPoint(index, points[i], shifts.empty() ? Vec3d() : shifts[i]);
    }
    points[i] = partner;
  }
}

Vec3d Identification::Skew(const Mesh& mesh, int point, int partner) const {
  return mesh.points[partner] - ProjectAcross(mesh.points[point]);
}

Point3d Identification::ProjectAcross(const Point3d& p) const {
  Point3d image = p;
  (s1.IsOnSurface(p, boundaryEps) ? s2 : s1).ProjectPoint(image);
  return image;
}

int Identification::GetIdentifiedPoint(MeshPointIndex& index, int point, const Vec3d& shift) const {
  const Point3d p = index.mesh.points[point];
  const bool inverse = !s1.IsOnSurface(p, boundaryEps);
  if (inverse && !s2.IsOnSurface(p, boundaryEps)) {
    s1.Print(*debugOut << "GetIdenfifiedPoint: Not possible\np = " << p << "\nsurf1: ");
    s2.Print(*debugOut << "surf2: ");
    *errorOut << "GetIdenfifiedPoint: Not possible\n";
    PrintError("The point ", p, " lies on neither surface of identification ", nr);
    FatalExit();
  }

  Point3d image = ProjectAcross(p);
  if (shift != Vec3d()) {
    image += shift;
    (inverse ? s1 : s2).ProjectPoint(image);
  }
  const int partner = index.FirstOrAdd(image);
  AddPair(index.mesh, point, partner);
  *debugOut << "Identify points(" << kind << "), nr = " << nr << ": " << p << " and " << image
            << (inverse ? " inverse\n" : "\n");
  return partner;
}

void Identification::PairNearest(Mesh& mesh, const PointTest& isFirst, const PointTest& isSecond,
                                 const PairTest& fits, std::string_view debugText) const {
  const Box3d extent = mesh.GetBox();
  PointSearchTree seconds(extent);
  for (const int j : mesh.points.Indices()) {
    if (isSecond(mesh.points[j])) seconds.Insert(mesh.points[j], j);
  }

  // A point paired already is the end of an edge copied from its twin, and keeps that partner.
  // Beside a sloping side, the end of a neighbouring edge may lie nearer than it.
  const Array<int> partners = mesh.GetIdentificationMap(nr);
  for (const int i : mesh.points.Indices()) {
    const Point3d& p = mesh.points[i];
    if (partners[i] != 0 || !isFirst(p)) continue;
    std::pair<double, int> nearest(0, 0);
    double reach = firstReachFraction * extent.Diameter();
    while (nearest.second == 0 && reach < 2 * extent.Diameter()) {
      const Box3d box = Enlarged(Box3d(p), reach);
      seconds.ForEachIntersecting(box.PMin(), box.PMax(), [&](int j) {
        const std::pair candidate(Dist(p, mesh.points[j]), j);
        if (j != i && candidate.first <= reach && (nearest.second == 0 || candidate < nearest) &&
            fits(p, mesh.points[j])) {
          nearest = candidate;
        }
      });
      reach *= 2;
    }
    if (nearest.second == 0) continue;
    *debugOut << debugText << p << " - " << mesh.points[nearest.second] << '\n';
    mesh.AddIdentification(i, nearest.second, nr);
  }
}

void Identification::IdentifyFaces(const Mesh& mesh) {
  identifiedFaces.Clear();
  const Table<int> partners = PartnerTable(mesh, 0);
  for (const int f1 : mesh.faceDescriptors.Indices()) {
    if (!IsFaceOn(mesh, f1, s1) || IsFaceOn(mesh, f1, s2)) continue;
    const IndexMap<IndexPair, int> segments = SegmentsOfFace(mesh, f1);
    for (const int f2 : mesh.faceDescriptors.Indices()) {
      if (!IsFaceOn(mesh, f2, s2)) continue;
      *debugOut << "check faces " << f1 << " and " << f2 << '\n';
      if (!AreImages(segments, SegmentsOfFace(mesh, f2), partners)) continue;
      *debugOut << "Identify faces " << f1 << " and " << f2 << '\n';
      identifiedFaces.Append(IndexPair(f1, f2).Sorted());
    }
  }
}

bool Identification::IdentifiesFace(int face) const {
  return std::any_of(identifiedFaces.begin(), identifiedFaces.end(),
                     [&](const IndexPair& pair) { return pair.Contains(face); });
}

std::optional<std::string> Identification::CopyFaceMesh(Array<Segment>& boundary, Mesh& mesh,
                                                        int face) const {
  if (boundary.Empty() || !IdentifiesFace(face)) return std::nullopt;
  Array<SurfaceElement> copies;
  Array<int> points;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.IsDeleted() || !identifiedFaces.Contains(IndexPair(face, element.index).Sorted())) {
      continue;
    }
    copies.Append(element);
    for (const int point : element.Points()) points.Append(point);
  }
  if (copies.Empty()) return std::nullopt;
  OutputMessage(Join(" copy face ", face, " from face ", copies.Last().index));

  MeshPointIndex index(mesh, model.LengthScale());
  const Array<Vec3d> shifts = LeanInside(mesh, points, index.SameDistance());
  GetIdentifiedPoints(index, points, std::span(shifts));
  const Surface& surface = *model.GetSurface(mesh.faceDescriptors[face].surfnr);
  int next = 1;
  std::optional<bool> reversed;
  for (SurfaceElement& copy : copies) {
    for (int& point : copy.Points()) point = points[next++];
    const bool inward = !FacesOutward(mesh, copy, surface);
    // The copies all face one way, unless the mesh folds over where it has been moved.
    if (reversed.value_or(inward) != inward) {
      return Join("The mesh copied across the layer ", Between(), " (identification ", nr,
                  ") folds over near ", mesh.points[copy.PNum(1)],
                  ": its side leans too far for elements of this size");
    }
    reversed = inward;
  }
  for (SurfaceElement& copy : copies) {
    if (*reversed) copy.Reverse();
    copy.index = face;
    mesh.AddSurfaceElement(copy);
  }
  boundary.Clear();
  return std::nullopt;
}

Array<Vec3d> Identification::LeanInside(const Mesh& mesh, const Array<int>& points,
                                        double straight) const {
  // The boundary of a face that is copied is paired already.
  IndexMap<int, Vec3d> skewOf;
  for (const IndexPair& pair : mesh.GetIdentificationPairs(nr)) {
    skewOf.Set(pair.i1, Skew(mesh, pair.i1, pair.i2));
    skewOf.Set(pair.i2, Skew(mesh, pair.i2, pair.i1));
  }
  Array<std::pair<Point3d, Vec3d>> skews;
  IndexMap<int, int> seen;
  bool leans = false;
  for (const int point : points) {
    const Vec3d* const skew = skewOf.Find(point);
    if (!skew || !seen.Insert(point)) continue;
    skews.Append({mesh.points[point], *skew});
    leans = leans || skew->Length() > straight;
  }
  if (!leans) return {};

  // Inside, the skew is the affine field nearest to that of the boundary, which it keeps where
  // the sides lean alike or evenly apart, plus what the boundary has beyond that, blended by the
  // inverse square distances.
  const AffineField fit = FitAffine(skews);
  for (auto& [p, skew] : skews) skew -= fit(p);
  Array<Vec3d> shifts;
  for (const int point : points) {
    if (const Vec3d* const skew = skewOf.Find(point)) {
      shifts.Append(*skew);
      continue;
    }
    const Point3d& p = mesh.points[point];
    Vec3d sum;
    double weights = 0;
    for (const auto& [q, rest] : skews) {
      const double weight = 1 / Dist2(p, q);
      sum += weight * rest;
      weights += weight;
    }
    shifts.Append(fit(p) + sum / weights);
  }
  return shifts;
}

int Identification::BuildQuadLayer(Array<Segment>& boundary, Mesh& mesh, int face) const {
  // The directed lines that have unmeshed surface on their left.
  IndexMap<IndexPair, int> front;
  for (const Segment& segment : boundary) ++front[{segment.p1, segment.p2}];
  const Table<int> partners = PartnerTable(mesh, nr);
  const Surface& surface = *model.GetSurface(mesh.faceDescriptors[face].surfnr);

  int count = 0;
  const auto tryQuad = [&](SurfaceElement quad) {
    // Facing inward, it would span a gap between two parts of the face.
    const int* opposite = front.Find({quad.PNum(3), quad.PNum(4)});
    if (!opposite || *opposite <= 0 || !FacesOutward(mesh, quad, surface)) return;
    for (const IndexPair side : quad.Edges()) {
      front[side] > 0 ? --front[side] : ++front[side.Reversed()];
    }
    quad.index = face;
    quad.geominfo.fill(face);
    mesh.AddSurfaceElement(quad);
    *debugOut << "add rect element: " << quad.PNum(1) << " - " << quad.PNum(2) << " - "
              << quad.PNum(3) << " - " << quad.PNum(4) << '\n';
    ++count;
  };
  for (const Segment& segment : boundary) {
    for (const int b1 : partners[segment.p2]) {
      for (const int b2 : partners[segment.p1]) tryQuad({segment.p1, segment.p2, b1, b2});
    }
  }
  if (count == 0) return 0;

  Segment line = boundary[1];
  boundary.Clear();
  for (const auto& [ends, uses] : front) {
    line.p1 = ends.i1;
    line.p2 = ends.i2;
    if (uses > 0) boundary.Append(line);
  }
  return count;
}

}  // namespace kelmor
