/*
 * Finds the directed edges along which a face still lacks a surface element. An EdgeLedger takes
 * the segments first and then the elements: an element closes the edge it runs along, or opens the
 * reverse for its neighbour. FindOpenSegments stores what is left as openSegments and derives the
 * point types from it. RemoveElementsAtOpenSegments builds on that result to clear away the
 * elements around the gaps.
 */
#include <ostream>

#include "foundation/containers/bag_hash_table.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

// Looks the point up by its mesh number; 0 if it is not a node of the element.
int GeomInfoAt(const SurfaceElement& element, int point) {
  for (int k = 1; k <= element.np; ++k) {
    if (element.PNum(k) == point) return element.GeomInfo(k);
  }
  return 0;
}

void ReportSegment(const Segment& segment, const char* fault) {
  for (std::ostream* out : {errorOut, debugOut}) {
    *out << "WARNING: Segment " << segment << fault << '\n';
  }
}

/// The directed edges that wait for a surface element to run along them.
class EdgeLedger {
public:
  // The table has room for one edge per segment and four per surface element.
  EdgeLedger(const Mesh& source, int onlyFace)
      : mesh(source),
        face(onlyFace),
        edges(source.segments.Size() + 4 * source.surfaceElements.Size() + 1) {}

  void EnterSegments() {
    for (const int i : mesh.segments.Indices()) {
      const Segment& segment = mesh.segments[i];
      if (!Takes(segment)) continue;
      if (edges.Used({segment.p1, segment.p2})) ReportSegment(segment, " already used");
      // The minus sign tells a segment from a surface element later on. Numbers start at 1, so the
      // two cannot meet at 0.
      edges.Set({segment.p1, segment.p2}, {segment.si, -i});
    }
    // Needs a pass of its own: the partner of segment 3-8 runs 8-3 and may stand later in the
    // list.
    for (const Segment& segment : mesh.segments) {
      if (Takes(segment) && !edges.Used({segment.p2, segment.p1})) {
        ReportSegment(segment, " brother not used");
      }
    }
  }

  void EnterSurfaceElements() {
    for (const int i : mesh.surfaceElements.Indices()) {
      const SurfaceElement& element = mesh.surfaceElements[i];
      if (element.IsDeleted() || (face != 0 && element.index != face)) continue;
      for (const IndexPair edge : element.Edges()) {
        // Say element 7 of face 2 has the edge 4-9. If 4-9 waits for face 2, it is closed. If it
        // is unknown, 9-4 is entered with origin 7, and a neighbour in face 2 that runs from 9 to
        // 4 closes it.
        Claim* const claim = edges.Find(edge);
        if (claim == nullptr) {
          edges.Set(edge.Reversed(), {element.index, i});
        } else if (claim->face == element.index) {
          claim->face = 0;
        } else {
          PrintWarning("hash table si not fitting for segment: ", edge.i1, "-", edge.i2,
                       " other = ", claim->origin);
        }
      }
    }
  }

  Array<Segment> OpenSegments() const {
    Array<Segment> open;
    *debugOut << "open segments: \n";
    edges.ForEach([&](const IndexPair& edge, const Claim& claim) {
      if (claim.face == 0) return;
      open.Append(SegmentFor(edge, claim));
      *debugOut << (claim.origin < 0 ? "line seg: " : "trig seg: ") << edge.i1 << " - " << edge.i2
                << " len = " << Dist(mesh.points[edge.i1], mesh.points[edge.i2]) << '\n';
    });
    return open;
  }

private:
  struct Claim {
    int face = 0;    // 0 once the edge is closed
    int origin = 0;  // the surface element that opened it, or minus the segment
  };

  bool Takes(const Segment& segment) const {
    return !segment.IsDeleted() && (face == 0 || segment.si == face);
  }

  Segment SegmentFor(const IndexPair& edge, const Claim& claim) const {
    Segment segment;
    segment.p1 = edge.i1;
    segment.p2 = edge.i2;
    segment.si = claim.face;
    // Geometry info belongs to a point on a particular face, so it is taken from whatever opened
    // the edge.
    if (claim.origin < 0) {
      segment.geominfo1 = mesh.segments[-claim.origin].geominfo1;
      segment.geominfo2 = mesh.segments[-claim.origin].geominfo2;
    } else {
      segment.geominfo1 = GeomInfoAt(mesh.surfaceElements[claim.origin], edge.i1);
      segment.geominfo2 = GeomInfoAt(mesh.surfaceElements[claim.origin], edge.i2);
    }
    return segment;
  }

  const Mesh& mesh;
  int face;
  BagHashTable2<Claim> edges;
};

}  // namespace

void Mesh::FindOpenSegments(int surfnr) {
  PrintMessage(5, "Test Opensegments");
  EdgeLedger ledger(*this, surfnr);
  ledger.EnterSegments();
  ledger.EnterSurfaceElements();

  const SyncLock lock(mutex);
  openSegments = ledger.OpenSegments();
  PrintMessage(3, openSegments.Size(), " open segments found");
  *debugOut << openSegments.Size() << " open segments found\n";

  // Starts afresh: every point counts as a surface point until a segment, given or open, ends
  // there.
  pointTypes.Assign(points.Size(), PointType::Surface);
  for (const Array<Segment>* list : {&segments, &openSegments}) {
    for (const Segment& segment : *list) {
      if (segment.IsDeleted()) continue;
      for (const int end : {segment.p1, segment.p2}) Constrain(end, PointType::Edge);
    }
  }
}

void Mesh::RemoveElementsAtOpenSegments() {
  // Refreshes openSegments, and comes before the lock because it takes the same one itself. The
  // list is not renewed after the removal below.
  FindOpenSegments();
  BitArray isOpenEnd(points.Size());
  for (const Segment& segment : openSegments) {
    isOpenEnd.Set(segment.p1);
    isOpenEnd.Set(segment.p2);
  }

  const SyncLock lock(mutex);
  // One node at an open end is enough to remove an element. Counting down means that an element
  // moved into a gap from a higher number has already been examined.
  for (int i = surfaceElements.Size(); i >= 1; --i) {
    const std::span<const int> nodes = surfaceElements[i].Points();
    if (surfaceElements[i].IsDeleted() ||
        std::any_of(nodes.begin(), nodes.end(), [&](int point) { return isOpenEnd.Test(point); })) {
      surfaceElements.DeleteElement(i);
    }
  }
  RenewTimeStamp();
}

}  // namespace kelmor
