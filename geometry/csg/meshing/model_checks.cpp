#include "geometry/csg/meshing/model_checks.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "foundation/containers/bit_array.h"
#include "foundation/containers/index_map.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "geometry/csg/analysis/extent.h"
#include "geometry/csg/analysis/face_probe.h"
#include "geometry/csg/analysis/overlap.h"
#include "geometry/csg/identifications/identification.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/element_counts.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {

namespace {

constexpr double sampleFacets = 3;
// The faces are measured on triangles about as fine as those that show them, refined along their
// edges down to this part of the model's size; what is smaller is left out.
constexpr double measureFacets = 20;
constexpr double measureDetail = 1e-4;
constexpr int measurePoints = 200'000;
// How far from a segment, in its lengths, a face is looked at. Well inside the face, and clear
// of the surfaces that end it.
constexpr double besideSegment = 0.25;

const std::string& NameOf(const CsgModel& model, int entry) {
  return model.GetTopLevelEntry(entry).solid->Name();
}

bool FitsModel(const CsgModel& model, const Mesh& mesh) {
  const auto isDomain = [&](int domain) {
    return domain >= 0 && domain <= model.GetNTopLevelEntries();
  };
  return std::all_of(mesh.faceDescriptors.begin(), mesh.faceDescriptors.end(),
                     [&](const FaceDescriptor& face) {
                       return model.GetSurface(face.surfnr) && isDomain(face.domin) &&
                              isDomain(face.domout);
                     }) &&
         std::all_of(mesh.segments.begin(), mesh.segments.end(), [&](const Segment& segment) {
           return !segment.IsDeleted() && mesh.faceDescriptors.InRange(segment.si);
         });
}

/// The side of the surface on which the solid lies, where the surface is a face of it at p.
SolidSide SideOfFace(const CsgModel& model, const Solid& solid, int number, const Point3d& p) {
  const SubSolid tangential = solid.TangentialSolid(p, model.BoundaryEps());
  return tangential ? FaceProbe(model, *tangential, p).SideAt(number, p) : SolidSide::None;
}

/// Two solids that lie on the same side of a face at p share the space just behind it: their
/// numbers, or nothing.
std::optional<IndexPair> FindSharedSide(const CsgModel& model, int number, const Point3d& p) {
  int inner = 0;
  int outer = 0;
  for (int k = 1; k <= model.GetNTopLevelEntries(); ++k) {
    const TopLevelEntry& entry = model.GetTopLevelEntry(k);
    if (entry.surface) continue;
    const SolidSide side = SideOfFace(model, *entry.solid, number, p);
    if (side == SolidSide::None) continue;
    int& first = side == SolidSide::Inner ? inner : outer;
    if (first != 0) return IndexPair(first, k);
    first = k;
  }
  return std::nullopt;
}

/// Points of the face beside the segment, on either side of it: the face lies on one of them.
std::array<Point3d, 2> PointsBeside(const Surface& surface, const Point3d& a, const Point3d& b) {
  Point3d middle = Center(a, b);
  surface.ProjectPoint(middle);
  const Vec3d across =
      besideSegment * Dist(a, b) * LeftOf((b - a).Normalized(), surface.UnitNormal(middle));
  std::array<Point3d, 2> beside{middle + across, middle - across};
  for (Point3d& p : beside) surface.ProjectPoint(p);
  return beside;
}

void PrintOverlap(const CsgModel& model, int a, int b, const Point3d& p) {
  const std::string& name = NameOf(model, a);
  const bool sameName = name == NameOf(model, b);
  // Such a name makes a solid a top-level object of its own, and a tlo then makes it a second.
  const bool namedAll = sameName && name.starts_with("all");
  PrintError("The top-level solids ", name, " and ", NameOf(model, b), " overlap at ", p,
             sameName ? Join(", as top-level objects ", a, " and ", b) : "",
             namedAll ? " (a solid whose name begins with \"all\" is one without a tlo)" : "");
}

/// Faces that cross show in the surface mesh; this finds a solid that lies within another, or
/// that coincides with another or with a part of it. The edges of such solids are found once, for
/// one of them, so a domain would go missing.
bool CheckDisjoint(const CsgModel& model, const Mesh& mesh) {
  IndexMap<IndexPair, int> tested;
  for (const Segment& segment : mesh.segments) {
    const FaceDescriptor& face = mesh.faceDescriptors[segment.si];
    const int own = std::max(face.domin, face.domout);
    if (own == 0 || !tested.Insert({segment.si, segment.edgenr})) continue;
    const Point3d& p = mesh.points[segment.p2];
    for (int other = 1; other <= model.GetNTopLevelEntries(); ++other) {
      const TopLevelEntry& entry = model.GetTopLevelEntry(other);
      if (other == own || entry.surface ||
          !entry.solid->ContainsPointStrictly(p, model.BoundaryEps())) {
        continue;
      }
      PrintOverlap(model, own, other, p);
      return false;
    }
    const Surface& surface = *model.GetSurface(face.surfnr);
    for (const Point3d& q : PointsBeside(surface, mesh.points[segment.p1], p)) {
      if (const auto pair = FindSharedSide(model, face.surfnr, q)) {
        PrintOverlap(model, pair->i1, pair->i2, q);
        return false;
      }
    }
  }
  return true;
}

/// Solids whose faces pass through each other by little have surface meshes that may miss each
/// other, and deeper crossings show only as faces that cut each other. Their own tests find both.
bool CheckNoCommonVolume(const CsgModel& model) {
  for (int a = 1; a <= model.GetNTopLevelEntries(); ++a) {
    const TopLevelEntry& first = model.GetTopLevelEntry(a);
    if (first.surface) continue;
    for (int b = a + 1; b <= model.GetNTopLevelEntries(); ++b) {
      const TopLevelEntry& second = model.GetTopLevelEntry(b);
      if (second.surface) continue;
      if (const auto p = FindCommonPoint(model, *first.solid, *second.solid)) {
        PrintOverlap(model, a, b, *p);
        return false;
      }
    }
  }
  return true;
}

/// A point at which the surface is a face of the solid, from a few on the piece that is displayed.
std::optional<Point3d> FindPointOnFace(const CsgModel& model, const Solid& solid, int number) {
  const Surface& surface = *model.GetSurface(number);
  TriangleApproximation piece;
  surface.ApproximateByTriangles(piece, model.GetBoundingBox(), sampleFacets);
  for (const auto& [corners, unused] : piece.triangles) {
    const Point3d& a = piece.points[corners[0]];
    // Off the middle, where a symmetric design is apt to have an edge.
    Point3d p =
        a + 0.2719 * (piece.points[corners[1]] - a) + 0.3413 * (piece.points[corners[2]] - a);
    surface.ProjectPoint(p);
    if (SideOfFace(model, solid, number, p) != SolidSide::None) return p;
  }
  return std::nullopt;
}

/// A piece whose edges are all missed, being too small or too far out, leaves no open edge behind.
/// The mesh would be valid, and of another solid.
bool CheckComplete(const CsgModel& model, const Mesh& mesh) {
  IndexMap<IndexPair, int> known;
  for (const FaceDescriptor& face : mesh.faceDescriptors) {
    for (const int domain : {face.domin, face.domout}) {
      if (domain != 0) known.Insert({face.surfnr, domain});
    }
  }
  Array<int> numbers;
  for (int domain = 1; domain <= model.GetNTopLevelEntries(); ++domain) {
    const TopLevelEntry& entry = model.GetTopLevelEntry(domain);
    if (entry.surface) continue;
    entry.solid->GetSurfaceIndices(numbers);
    for (const int number : numbers) {
      if (StopRequested()) return true;
      if (known.Used({model.Representative(number), domain})) continue;
      if (const auto p = FindPointOnFace(model, *entry.solid, number)) {
        PrintError("The solid ", NameOf(model, domain), " has a face at ", *p,
                   " whose edges were not found: it is too small, or outside the bounding box");
        return false;
      }
    }
  }
  return true;
}

/// The triangles that the faces of the top-level entries need at the sizes asked, entry by entry.
class SurfaceCount {
public:
  explicit SurfaceCount(const CsgModel& csgModel) : model(csgModel) {}

  double Total() {
    const Box3d& box = model.GetBoundingBox();
    const double detail = measureDetail * model.MaxSize();
    for (int number = 1; number <= model.GetNTopLevelEntries(); ++number) {
      TriangleApproximation faces;
      model.TriangulateEntry(number, box, detail, measureFacets, measurePoints, faces);
      Box3d extent = Box3d::Empty();
      for (const Point3d& p : faces.points) extent.AddPoint(p);
      extents.Append(Enlarged(extent, model.BoundaryEps()));
      Count(number, faces);
    }
    return total;
  }

  void PrintRefusal() const {
    const bool several = model.GetNTopLevelEntries() > 1;
    PrintError(
        "The faces would need about ", total, " triangles, more than the ", mostSurfaceElements,
        " that can be made",
        several ? Join("; those of the solid ", NameOf(model, most), " alone ", mostTriangles) : "",
        ", with sides down to ", smallest, " near ", smallestAt,
        smallestByCurvature ? ", which the curvature of the surface there asks for" : "");
  }

private:
  void Count(int number, const TriangleApproximation& faces) {
    const Solid& solid = *model.GetTopLevelEntry(number).solid;
    const double hmax = std::min(meshingParameters.meshsize, solid.maxh);
    double triangles = 0;
    for (const auto& [corners, surfaceNumber] : faces.triangles) {
      const Point3d& a = faces.points[corners[0]];
      const Point3d& b = faces.points[corners[1]];
      const Point3d& c = faces.points[corners[2]];
      const Surface& surface = *model.GetSurface(surfaceNumber);
      Point3d p = Center(a, b, c);
      surface.ProjectPoint(p);
      if (IsCountedBefore(number, p)) continue;
      const double h = surface.LocalMeshSize(p, hmax);
      triangles += TrianglesToCover(0.5 * Cross(b - a, c - a).Length(), h);
      if (h < smallest) {
        smallest = h;
        smallestAt = p;
        smallestByCurvature = h < hmax;
      }
    }
    total += triangles;
    if (triangles > mostTriangles) {
      mostTriangles = triangles;
      most = number;
    }
  }

  /// A face between two solids is counted with the first.
  bool IsCountedBefore(int number, const Point3d& p) const {
    for (int k = 1; k < number; ++k) {
      const TopLevelEntry& entry = model.GetTopLevelEntry(k);
      if (!entry.surface && extents[k].Contains(p) &&
          entry.solid->ClassifyPoint(p, model.BoundaryEps()) == Location::Boundary) {
        return true;
      }
    }
    return false;
  }

  const CsgModel& model;
  Array<Box3d> extents;  ///< Of the triangles of each entry counted so far.
  double total = 0;
  int most = 0;
  double mostTriangles = 0;
  double smallest = unlimitedMeshSize;
  Point3d smallestAt;
  bool smallestByCurvature = false;
};

}  // namespace

bool CheckExtent(const CsgModel& model) {
  if (model.GetNTopLevelEntries() == 0) {
    PrintError("The geometry has no top-level object to mesh");
    return false;
  }
  for (int number = 1; number <= model.GetNTopLevelEntries(); ++number) {
    const TopLevelEntry& entry = model.GetTopLevelEntry(number);
    if (const auto p = FindPointOnCube(entry, FarDistance(model))) {
      PrintError("The solid ", NameOf(model, number), " is not bounded: it reaches ", *p);
      return false;
    }
    if (const auto p =
            entry.surface ? std::nullopt : FindFaceBeyond(model, *entry.solid, model.MaxSize())) {
      PrintError("The solid ", NameOf(model, number), " reaches beyond the bounding box, to ", *p,
                 ", where its edges were not found: give a boundingbox statement that holds it");
      return false;
    }
    if (const auto p = FindPointOnCube(entry, model.MaxSize())) {
      PrintWarning("The solid ", NameOf(model, number), " leaves the bounding box at ", *p,
                   "; edges are only looked for within it");
    }
  }
  return true;
}

double CountFaceTriangles(const CsgModel& model) { return SurfaceCount(model).Total(); }

bool CheckSurfaceCount(const CsgModel& model) {
  SurfaceCount count(model);
  if (count.Total() <= mostSurfaceElements) return true;
  count.PrintRefusal();
  return false;
}

bool CheckEdgeMesh(const CsgModel& model, const Mesh& mesh) {
  if (mesh.segments.Empty()) {
    PrintError("There is no surface to mesh: the top-level objects are empty, or lie outside the ",
               "bounding box, or their edges have not been meshed");
    return false;
  }
  if (!FitsModel(model, mesh)) {
    PrintError("The mesh does not belong to this geometry");
    return false;
  }
  if (!CheckDisjoint(model, mesh) || !CheckNoCommonVolume(model)) return false;
  for (int number = 1; number <= model.GetNTopLevelEntries(); ++number) {
    const auto bounds = [&](const FaceDescriptor& face) {
      return face.domin == number || face.domout == number || face.tlosurf == number;
    };
    if (std::none_of(mesh.faceDescriptors.begin(), mesh.faceDescriptors.end(), bounds)) {
      PrintWarning("Top-level object ", number, " (", NameOf(model, number), ") has no faces");
    }
  }
  return CheckComplete(model, mesh);
}

bool CheckLayerSides(const CsgModel& model, const Mesh& mesh) {
  IndexMap<int, int> domainsWithQuads;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.IsDeleted() || element.np != 4) continue;
    const FaceDescriptor& face = mesh.faceDescriptors[element.index];
    for (const int domain : {face.domin, face.domout}) domainsWithQuads.Insert(domain);
  }
  const auto isFace = [&](int face) { return face >= 1 && face <= mesh.faceDescriptors.Size(); };
  for (const auto& identification : model.identifications) {
    if (!identification->FillsLayer()) continue;
    for (const IndexPair& pair : identification->GetIdentifiedFaces()) {
      const int first = pair.i1;
      const int second = pair.i2;
      if (!isFace(first) || !isFace(second)) continue;
      const FaceDescriptor& a = mesh.faceDescriptors[first];
      const FaceDescriptor& b = mesh.faceDescriptors[second];
      for (const int domain : {a.domin, a.domout}) {
        if (domain == 0 || (domain != b.domin && domain != b.domout) ||
            domainsWithQuads.Used(domain)) {
          continue;
        }
        PrintError("The layer ", identification->Between(), " (identification ",
                   identification->Number(), ") has no side, from which its sheet of prisms would ",
                   "grow: cut it open, or leave out the identification");
        return false;
      }
    }
  }
  return true;
}

bool CheckLayerFilled(const CsgModel& model, const Mesh& mesh) {
  // The triangles at the ends of the prisms of each domain.
  std::set<std::pair<int, IndexTriple>> prismEnds;
  for (const Element& element : mesh.volumeElements) {
    if (element.IsDeleted() || element.type != ElementType::Prism) continue;
    for (const int first : {1, 4}) {
      const IndexTriple end(element.PNum(first), element.PNum(first + 1), element.PNum(first + 2));
      prismEnds.insert({element.index, end.Sorted()});
    }
  }
  for (const auto& identification : model.identifications) {
    if (!identification->FillsLayer()) continue;
    const Array<const Surface*> surfaces = identification->Surfaces();
    // 1 for a face on the first surface, 2 on the second, 0 on neither.
    const auto sideOf = [&](const FaceDescriptor& face) {
      for (const int k : {1, 2}) {
        if (model.AreIdenticSurfaces(face.surfnr, model.GetSurfaceNumber(*surfaces[k]))) return k;
      }
      return 0;
    };
    // A domain with faces on both surfaces lies between them, whether or not the faces were
    // found to be images of each other.
    IndexMap<int, int> sidesOfDomain;
    for (const FaceDescriptor& face : mesh.faceDescriptors) {
      const int side = sideOf(face);
      if (side == 0) continue;
      for (const int domain : {face.domin, face.domout}) {
        if (domain != 0) sidesOfDomain[domain] |= side;
      }
    }
    // Only points that the identification paired tell that the mesh was made with it, and not
    // put in place since.
    BitArray paired(mesh.points.Size());
    for (const IndexPair& pair : mesh.GetIdentificationPairs(identification->Number())) {
      paired.Set(pair.i1);
      paired.Set(pair.i2);
    }
    for (const SurfaceElement& element : mesh.surfaceElements) {
      if (element.IsDeleted() || element.np != 3) continue;
      const FaceDescriptor& face = mesh.faceDescriptors[element.index];
      const std::span<const int> points = element.Points();
      if (sideOf(face) == 0 || std::none_of(points.begin(), points.end(),
                                            [&](int point) { return paired.Test(point); })) {
        continue;
      }
      const IndexTriple corners(element.PNum(1), element.PNum(2), element.PNum(3));
      for (const int domain : {face.domin, face.domout}) {
        const int* sides = sidesOfDomain.Find(domain);
        if (domain == 0 || sides == nullptr || *sides != 3 ||
            prismEnds.contains({domain, corners.Sorted()})) {
          continue;
        }
        PrintError("The layer ", identification->Between(), " (identification ",
                   identification->Number(), ") is not one sheet of prisms: no prism stands on ",
                   "its face at ", mesh.points[element.PNum(1)]);
        return false;
      }
    }
  }
  return true;
}

}  // namespace kelmor
