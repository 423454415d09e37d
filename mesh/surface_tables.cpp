#include <array>
#include <utility>
#include <vector>

#include "foundation/messages/sync_lock.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

PointType TypeOfPointOn(int faceCount) {
  if (faceCount == 1) return PointType::Surface;
  return faceCount == 2 ? PointType::Edge : PointType::Fixed;
}

std::vector<int> Describe(const Array<SurfaceElement>& elements) {
  std::vector<int> numbers;
  numbers.reserve(5 * elements.size());
  for (const SurfaceElement& element : elements) {
    if (element.IsDeleted()) continue;
    numbers.push_back(element.index);
    numbers.push_back(element.np);
    for (const int point : element.Points()) numbers.push_back(point);
  }
  return numbers;
}

/// Which faces and edges of a tetrahedron lie in the boundary. Nodes count from 0.
class BoundaryContact {
public:
  BoundaryContact(const Mesh& mesh, const Element& tet) {
    for (int i = 0; i < 4; ++i) {
      const auto [a, b, c] = tetFaces[i];
      surfaceFaceOf[i] = mesh.SurfaceFaceAt(tet.PNum(a), tet.PNum(b), tet.PNum(c));
      isSurfaceFace[i] = surfaceFaceOf[i] != 0;
    }
    for (const auto [a, b] : tetEdges) {
      edges[a - 1][b - 1] = edges[b - 1][a - 1] = mesh.GetBoundaryEdge(tet.PNum(a), tet.PNum(b));
    }
  }

  /// Two faces on one smooth surface enclose an angle of nearly 180 degrees. Faces of two faces of
  /// the geometry meet at the edge between them, which is a feature edge even where the mesh has
  /// no segment on it, as in a mesh imported from a format that keeps none.
  bool HasTwoFacesOnOneSurface() const {
    for (int edge = 0; edge < 6; ++edge) {
      const auto [a, b] = tetEdges[edge];
      const auto [c, d] = tetEdges[5 - edge];  // the opposite edge
      if (isSurfaceFace[a - 1] && surfaceFaceOf[a - 1] == surfaceFaceOf[b - 1] &&
          edges[c - 1][d - 1] != BoundaryEdge::OfSegment) {
        return true;
      }
    }
    return false;
  }

  /// At a point of a smooth surface, all boundary edges lie nearly in one plane. Three of them
  /// make the element flat, and two may only span a face of the surface itself.
  bool LiesFlatAt(int node) const {
    int boundaryEdges = 0;
    int offBoundary = 0;
    for (int other = 0; other < 4; ++other) {
      if (edges[node][other] != BoundaryEdge::None) {
        ++boundaryEdges;
      } else if (other != node) {
        offBoundary = other;
      }
    }
    return boundaryEdges == 3 || (boundaryEdges == 2 && !isSurfaceFace[offBoundary]);
  }

private:
  std::array<bool, 4> isSurfaceFace{};  // the face opposite each node
  std::array<int, 4> surfaceFaceOf{};   // its face descriptor, or 0
  std::array<std::array<BoundaryEdge, 4>, 4> edges{};
};

bool FoldsOverBoundary(const Mesh& mesh, const Element& tet) {
  int innerPoints = 0;
  for (int i = 0; i < 4; ++i) innerPoints += mesh.pointTypes[tet.pnum[i]] == PointType::Inner;
  if (innerPoints >= 2) return false;

  const BoundaryContact contact(mesh, tet);
  for (int i = 0; i < 4; ++i) {
    if (mesh.pointTypes[tet.pnum[i]] == PointType::Surface && contact.LiesFlatAt(i)) return true;
  }
  return contact.HasTwoFacesOnOneSurface();
}

}  // namespace

void Mesh::BuildSurfaceTables() {
  const SyncLock lock(mutex);
  facesAtPoint.SetSize(points.Size());
  for (const SurfaceElement& element : surfaceElements) {
    if (element.IsDeleted()) continue;
    for (const int point : element.Points()) facesAtPoint.AddUnique(point, element.index);
  }
  TabulateSurfaceElements();
  for (const SurfaceElement& face : openElements) EnterBoundaryEdges(face);
  MarkSegmentEdges();

  ClassifyPoints();
  elementFixed.Assign(volumeElements.Size(), 0);
}

/// Leaves the tables of edges and faces with just those of the surface elements. Volume meshing
/// asks for this after every pass and several times for each domain, and never changes the surface;
/// then it is enough to take back what `FindOpenElements` has added.
void Mesh::TabulateSurfaceElements() {
  std::vector<int> surface = Describe(surfaceElements);
  if (boundaryEdgeTable && segmentEdgeTable && surfaceFaceTable && surface == tabulatedSurface) {
    for (const auto& segment : *segmentEdgeTable) {
      boundaryEdgeTable->Set(segment.key, BoundaryEdge::OfFace);
    }
    boundaryEdgeTable->Truncate(tabulatedEdgeCount);
    return;
  }

  // A closed surface of triangles has three edges for every two of them.
  boundaryEdgeTable.emplace(3 * (surfaceElements.Size() + openElements.Size()) / 2);
  surfaceFaceTable.emplace(surfaceElements.Size());
  for (const SurfaceElement& element : surfaceElements) {
    if (element.IsDeleted()) continue;
    EnterBoundaryEdges(element);
    surfaceFaceTable->Set(IndexTriple(element.PNum(1), element.PNum(2), element.PNum(3)).Sorted(),
                          element.index);
  }
  tabulatedSurface = std::move(surface);
  tabulatedEdgeCount = boundaryEdgeTable->Size();
}

int Mesh::MarkSegmentEdges() {
  segmentEdgeTable.emplace();
  int offBoundary = 0;
  for (const Segment& segment : segments) {
    if (segment.IsDeleted()) continue;
    const IndexPair edge = IndexPair(segment.p1, segment.p2).Sorted();
    BoundaryEdge& kind = (*boundaryEdgeTable)[edge];
    if (kind == BoundaryEdge::None) ++offBoundary;
    kind = BoundaryEdge::OfSegment;
    segmentEdgeTable->Set(edge, 1);
  }
  return offBoundary;
}

void Mesh::EnterBoundaryEdges(const SurfaceElement& face) {
  for (const IndexPair edge : face.Edges()) {
    boundaryEdgeTable->Set(edge.Sorted(), BoundaryEdge::OfFace);
  }
}

void Mesh::ClassifyPoints() {
  // Without a surface to project onto, no point of the boundary may move.
  const bool hasGeometry = !faceDescriptors.Empty() && faceDescriptors[1].surfnr != 0;
  pointTypes.Assign(points.Size(), PointType::Inner);
  for (const int point : points.Indices()) {
    if (const int faceCount = facesAtPoint.EntrySize(point)) {
      pointTypes[point] = hasGeometry ? TypeOfPointOn(faceCount) : PointType::Fixed;
    }
  }
  for (const Segment& segment : segments) {
    if (segment.IsDeleted()) continue;
    for (const int end : {segment.p1, segment.p2}) Constrain(end, PointType::Edge);
  }
  for (const int point : lockedPoints) Constrain(point, PointType::Fixed);
  for (const SurfaceElement& face : openElements) {
    for (const int point : face.Points()) Constrain(point, PointType::Fixed);
  }
}

void Mesh::EnsureSurfaceTables() {
  if (!boundaryEdgeTable || !segmentEdgeTable || !surfaceFaceTable) BuildSurfaceTables();
}

bool Mesh::IsLegalTet(Element& element) {
  EnsureSurfaceTables();
  const bool illegal = element.IsTet() && !element.IsDeleted() && FoldsOverBoundary(*this, element);
  element.flags.illegal = illegal;
  element.flags.legalityTested = true;
  return !illegal;
}

int Mesh::MarkIllegalElements() {
  int count = 0;
  for (Element& element : volumeElements) {
    if (!element.IsDeleted() && !IsLegalCached(element)) ++count;
  }
  return count;
}

}  // namespace kelmor
