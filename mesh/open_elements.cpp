/*
 * Finds the faces behind which a domain is still unmeshed, and uses them to mark which volume
 * elements are free to change. CollectOpenFaces goes point by point: surface sides open ledger
 * entries, element faces close them or open new ones, and what stays open is kept.
 * FindOpenElements stores that list in the mesh and constrains its points.
 * FreePointsNearOpenElements reads the stored list, so it must be up to date by then.
 */
#include <ostream>

#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/faces_by_point.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

/// The faces at one point, each with the domain that is still unmeshed behind it. A face is known
/// by its first three points, and found through a short chain that starts at the second.
class FaceLedger {
public:
  explicit FaceLedger(int pointCount) : chainAt(pointCount) {}

  void Open(const IndexQuad& face, int domain) {
    if (Entry* entry = Find(face)) {
      entry->face = face;
      entry->domain = domain;
    } else {
      // Append yields the new entry's number, which becomes the chain's head. The old head was
      // read before that and lives on as `next`; 0 ends a chain.
      chainAt[face.i2] = entries.Append({face, domain, chainAt[face.i2]});
    }
  }

  /// An element's face either closes what was open behind it, or leaves its far side open.
  void AddElementFace(const IndexQuad& inward, int domain) {
    // Neighbours see a shared face from opposite sides, hence the reversed lookup. Of two
    // tetrahedra of domain 1 on one face, the first finds nothing and opens it; the second finds
    // that entry and sets its domain to 0.
    Entry* const entry = Find(OtherSide(inward));
    if (entry == nullptr) {
      Open(inward, domain);
    } else if (entry->domain == domain) {
      entry->domain = 0;
    } else if (entry->domain == 0) {
      PrintWarning("more elements on face");
    }
  }

  /// Appends the faces that are still open, and empties the ledger for the next point.
  void Flush(Array<SurfaceElement>& openElements) {
    for (const Entry& entry : entries) {
      const auto [a, b, c, d] = entry.face;
      // Done for closed faces too, or the next point would follow a stale head into the emptied
      // list.
      chainAt[b] = 0;
      if (entry.domain == 0) continue;
      openElements.Append(d == 0 ? SurfaceElement(a, b, c) : SurfaceElement(a, b, c, d));
      openElements.Last().index = entry.domain;
    }
    entries.Clear();
  }

private:
  struct Entry {
    IndexQuad face;
    int domain;  // 0 once it is closed
    int next;
  };

  Entry* Find(const IndexQuad& face) {
    for (int i = chainAt[face.i2]; i != 0; i = entries[i].next) {
      // The first point is common to the whole round and the chain implies the second, so the
      // third decides.
      if (entries[i].face.i3 == face.i3) return &entries[i];
    }
    return nullptr;
  }

  Array<Entry> entries;
  Array<int> chainAt;
};

Array<SurfaceElement> CollectOpenFaces(const Mesh& mesh, int onlyDomain) {
  const FacesByPoint faces(mesh, onlyDomain);
  FaceLedger ledger(mesh.points.Size());
  Array<SurfaceElement> open;
  for (const int point : mesh.points.Indices()) {
    // Surface sides go first, because an element face can only close an entry that already exists.
    faces.ForEachSurfaceSide(
        point, [&](const IndexQuad& face, int domain, int) { ledger.Open(face, domain); });
    faces.ForEachElementFace(point, [&](const IndexQuad& face, int domain, int) {
      ledger.AddElementFace(face, domain);
    });
    ledger.Flush(open);
  }
  return open;
}

void ReportOpenElements(const Array<SurfaceElement>& open) {
  const int quads = static_cast<int>(std::count_if(
      open.begin(), open.end(), [](const SurfaceElement& face) { return face.np == 4; }));
  if (quads == 0) {
    PrintMessage(5, open.Size(), " open elements");
  } else {
    PrintMessage(5, open.Size(), " (", open.Size() - quads, " + ", quads, ") open elements");
  }
}

}  // namespace

void Mesh::FindOpenElements(int domain) {
  const SyncLock lock(mutex);
  EnsureSurfaceTables();
  openElements = CollectOpenFaces(*this, domain);
  ReportOpenElements(openElements);

  for (const SurfaceElement& face : openElements) {
    EnterBoundaryEdges(face);
    for (const int point : face.Points().first(3)) Constrain(point, PointType::Fixed);
  }
  for (int i = MarkSegmentEdges(); i > 0; --i) *errorOut << "no boundedge, but seg edge\n";
}

void Mesh::FreePointsNearOpenElements(int layers) {
  constexpr int unreached = 9999;
  Array<int> layerOf;
  layerOf.Assign(points.Size(), unreached);
  for (const SurfaceElement& face : openElements) {
    for (const int point : face.Points()) layerOf[point] = 1;
  }
  const auto nearestLayer = [&](const Element& element) {
    int nearest = unreached;
    for (const int point : element.Points()) nearest = std::min(nearest, layerOf[point]);
    return nearest;
  };

  // Open faces have layer 1, and each sweep settles at least one layer more, so `layers` sweeps
  // make the values exact up to layers + 1, as far as the tests below look. An element without a
  // reached point offers 10000, which the minimum discards.
  for (int sweep = 0; sweep < layers; ++sweep) {
    for (const Element& element : volumeElements) {
      if (element.IsDeleted()) continue;
      const int next = nearestLayer(element) + 1;
      for (const int point : element.Points()) layerOf[point] = std::min(layerOf[point], next);
    }
  }

  int freeCount = 0;
  elementFixed.SetSize(volumeElements.Size());
  for (const int i : volumeElements.Indices()) {
    if (volumeElements[i].IsDeleted()) continue;
    const bool isFree = nearestLayer(volumeElements[i]) <= layers;
    elementFixed[i] = isFree ? 0 : 1;
    if (isFree) ++freeCount;
  }
  const int fixedCount = volumeElements.Size() - freeCount;
  PrintMessage(5, "free: ", freeCount, ", fixed: ", fixedCount);
  *debugOut << "free: " << freeCount << ", fixed: " << fixedCount << '\n';

  for (const int point : points.Indices()) {
    // A free element has a point in layer `layers` or nearer, so its points reach layers + 1 at
    // most and are spared here.
    if (layerOf[point] > layers + 1) Constrain(point, PointType::Fixed);
  }
}

}  // namespace kelmor
