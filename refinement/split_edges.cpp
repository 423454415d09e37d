/*
 * Keeps one new point for each split edge and settles where it lies. Entry makes the point at the
 * plain midpoint; OnSurface and PlaceOnSegment then ask the geometry, and the entry's place, from
 * Midpoint over Surface to Final, keeps a weaker claim from moving it later. HalveSegments,
 * IdentifyNewPoints and EnterParents split no further edges, so they belong after the splitting.
 */
#include "refinement/split_edges.h"

#include <set>

namespace kelmor {

SplitEdges::Split& SplitEdges::Entry(int a, int b) {
  // Sorting makes (7, 3) and (3, 7) one entry. Its point is 0 only when it has just been made.
  Split& split = between[IndexPair(a, b).Sorted()];
  if (split.point == 0) split.point = mesh.AddPoint(Center(mesh.points[a], mesh.points[b]));
  return split;
}

void SplitEdges::Adopt(int a, int b, int point) {
  between.Set(IndexPair(a, b).Sorted(), {.point = point, .place = Place::Final});
}

SplitEdges::SurfaceNode SplitEdges::OnSurface(const SurfaceElement& element, int i, int j) {
  Split& split = Entry(element.PNum(i), element.PNum(j));
  // An adopted point has face 0, so its info is still asked for below, though the point stays put.
  if (split.place != Place::Midpoint && split.face == element.index)
    return {split.point, split.info};

  // A point on a geometric edge has another info on each face, so each face asks for its own.
  const Point3d& p1 = mesh.points[element.PNum(i)];
  const Point3d& p2 = mesh.points[element.PNum(j)];
  const auto [p, info] = geometry.SurfaceMidpoint(p1, p2, mesh.SurfaceOfFace(element.index),
                                                  element.GeomInfo(i), element.GeomInfo(j));
  if (split.place == Place::Midpoint) {
    // An implausible answer leaves the midpoint from Entry, yet the place moves on, so a second
    // face cannot shift the point.
    if (IsPlausibleMidpoint(p, p1, p2)) mesh.points[split.point] = p;
    split.place = Place::Surface;
  }
  split.face = element.index;
  split.info = info;
  return {split.point, info};
}

Refinement::EdgePoint SplitEdges::PlaceOnSegment(const Segment& segment) {
  Split& split = Entry(segment.p1, segment.p2);
  const Point3d& p1 = mesh.points[segment.p1];
  const Point3d& p2 = mesh.points[segment.p2];
  const Refinement::EdgePoint middle =
      geometry.EdgeMidpoint(p1, p2, segment.surfnr1, segment.surfnr2, segment.egi1, segment.egi2);
  if (split.place != Place::Final) {
    // The fallback is the centre and not the present position, because a face may have moved the
    // point before.
    mesh.points[split.point] = IsPlausibleMidpoint(middle.p, p1, p2) ? middle.p : Center(p1, p2);
    split.place = Place::Final;
  }
  return middle;
}

int SplitEdges::OnSegment(const Segment& segment) {
  if (Entry(segment.p1, segment.p2).place != Place::Final) PlaceOnSegment(segment);
  return Find(segment.p1, segment.p2);
}

SurfaceElement SplitEdges::WithMiddleNodes(const SurfaceElement& triangle) {
  SurfaceElement curved = triangle;
  curved.np = 3;
  for (const auto& [i, j] : triangleEdges) {
    const auto [point, info] = OnSurface(triangle, i, j);
    ++curved.np;
    curved.PNum(curved.np) = point;
    curved.GeomInfo(curved.np) = info;
  }
  return curved;
}

Element SplitEdges::WithMiddleNodes(const Element& tet) {
  Element curved(10);
  curved.pnum = tet.pnum;
  curved.index = tet.index;
  int node = 4;
  for (const auto& [i, j] : tetEdges) curved.PNum(++node) = Inside(tet.PNum(i), tet.PNum(j));
  return curved;
}

bool SplitEdges::HalveSegments() {
  // Taken before the loop appends to the array, so that second halves are not visited.
  const int count = mesh.segments.Size();
  for (int i = 1; i <= count; ++i) {
    Segment& first = mesh.segments[i];
    const int point = Find(first.p1, first.p2);
    if (point == 0) continue;

    Segment second = first;
    const EdgeGeomInfo edgeInfo = PlaceOnSegment(first).info;
    if (first.geominfo1 != 0) {
      second.geominfo1 = geometry
                             .SurfaceMidpoint(mesh.points[first.p1], mesh.points[first.p2],
                                              first.surfnr1, first.geominfo1, first.geominfo2)
                             .info;
      first.geominfo2 = second.geominfo1;
    }
    // The ends change only now, since the geometry had to be asked about the whole segment. With
    // point 12, segment 3-7 becomes 3-12 and 12-7.
    first.p2 = second.p1 = point;
    first.egi2 = second.egi1 = edgeInfo;
    mesh.AddSegment(second);
  }
  return mesh.segments.Size() > count;
}

void SplitEdges::IdentifyNewPoints() {
  std::set<int> numbers;
  for (const auto& pair : mesh.identificationTable.Entries()) numbers.insert(pair.nr);

  for (const int nr : numbers) {
    Array<int> partners = mesh.GetIdentificationMap(nr);
    // Bisection also splits edges between new points, whose partners an earlier round finds.
    for (bool found = true; found;) {
      found = false;
      between.ForEach([&](const IndexPair& edge, const Split& split) {
        // If 1 and 2 are identified with 11 and 12, the point of edge 1-2 gets that of 11-12 as
        // partner. An end without a partner gives 0, and no edge is found.
        const int partner = Find(partners[edge.i1], partners[edge.i2]);
        if (partner == 0 || partners[split.point] != 0) return;
        mesh.AddIdentification(split.point, partner, nr);
        // Keeps the pair from being entered twice, and lets split edges that end at this point
        // find their partners.
        partners[split.point] = partner;
        found = true;
      });
    }
  }
}

void SplitEdges::EnterParents(Array<IndexPair>& parents) const {
  parents.SetSize(mesh.points.Size());
  between.ForEach([&](const IndexPair& edge, const Split& split) { parents[split.point] = edge; });
}

}  // namespace kelmor
