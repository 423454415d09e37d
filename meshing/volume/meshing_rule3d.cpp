/*
 * Derives the lookup data of a volume rule from its points, faces, elements and free zone, and
 * checks that the rule is coherent. The derivation first makes sure there is a free set, then
 * finds each set's hull triangles, then the edges between those triangles, and last how far
 * reference points and faces lie from the base face. The check tests number ranges before it uses
 * any number as an index. Numbers start at 1, so 0 can stand for "none".
 */
#include "meshing/volume/meshing_rule3d.h"

#include <algorithm>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

constexpr double samePlace = 1e-8;
// Keeps rounding from deciding which triangles of a plane quadrilateral lie on a hull.
constexpr double hullTolerance = 1e-10;

bool AllWithin(std::span<const int> numbers, int last) {
  return std::all_of(numbers.begin(), numbers.end(), [&](int i) { return i >= 1 && i <= last; });
}

bool Contains(const SurfaceElement& face, int point) {
  return std::find(face.Points().begin(), face.Points().end(), point) != face.Points().end();
}

/// Lowers the nearness of the points to one more than that of the nearest; true if any changed.
bool SpreadNearness(std::span<const int> neighbours, Array<int>& nearness) {
  // Reads the first neighbour unconditionally, so the span must not be empty. Values 0, 5, 1
  // become 0, 1, 1.
  int least = nearness[neighbours.front()];
  for (const int point : neighbours) least = std::min(least, nearness[point]);
  bool changed = false;
  for (const int point : neighbours) {
    if (nearness[point] <= least + 1) continue;
    nearness[point] = least + 1;
    changed = true;
  }
  return changed;
}

}  // namespace

// Returns the corner of `b` opposite an edge shared with `a`, or 0 if they share none. The
// direction of the edge does not matter: for `a` = 1, 2, 3 and `b` = 2, 4, 3 the result is 4.
int MeshingRule3d::NeighbourTrianglePoint(const IndexTriple& a, const IndexTriple& b) {
  for (int k = 1; k <= 3; k++) {
    if (a.Contains(b[k % 3 + 1]) && a.Contains(b[(k + 1) % 3 + 1])) return b[k];
  }
  return 0;
}

bool MeshingRule3d::NumbersAreInRange() const {
  bool ok = refFaceCount > 0 && !freezone.Empty();
  for (const int i : faces.Indices()) {
    // Reference faces may use only reference points, while the new faces after them may also use
    // points the rule adds.
    ok = ok && AllWithin(faces[i].Points(), i <= refFaceCount ? refPointCount : points.Size());
  }
  for (const IndexPair& edge : edges) {
    ok = ok && AllWithin(std::array{edge.i1, edge.i2}, refPointCount);
  }
  for (const Element& element : elements) {
    // The edges of a prism, and the base of a pyramid, must be known to the front.
    ok = ok && AllWithin(element.Points(), element.np == 6 ? refPointCount : points.Size());
    ok = ok && (element.np != 5 || AllWithin(element.Points().first(4), refPointCount));
  }
  for (const IndexQuad& tet : orientations) {
    ok = ok && AllWithin(std::array{tet.i1, tet.i2, tet.i3, tet.i4}, points.Size());
  }
  for (const FreeSet& set : freesets) ok = ok && AllWithin(set.members, freezone.Size());
  return ok;
}

// Appends to the orientations and hull faces, so a second call on the same rule would duplicate
// them. The numbers used here as indices are not checked.
void MeshingRule3d::ComputeDerivedData() {
  freezonePointAt.Assign(refPointCount, 0);
  for (const int i : freezone.Indices()) {
    for (const int j : freezonePointAt.Indices()) {
      // An entry stays 0 where no free zone point coincides with the reference point; if several
      // do, the last one wins.
      if (Dist(freezone[i], points[j]) < samePlace) freezonePointAt[j] = i;
    }
  }

  for (const Element& element : elements) {
    const std::array<int, Element::maxNodes>& p = element.pnum;
    if (element.np == 4) orientations.Append({p[0], p[1], p[2], p[3]});
    if (element.np == 5) {
      // The diagonal from the first to the third base corner splits the pyramid into two
      // tetrahedra, both with the apex last.
      orientations.Append({p[0], p[1], p[2], p[4]});
      orientations.Append({p[0], p[2], p[3], p[4]});
    }
  }

  if (freesets.Empty()) {
    freesets.SetSize(1);
    for (const int i : freezone.Indices()) freesets[1].members.Append(i);
  }
  for (FreeSet& set : freesets) {
    FindFreeFaces(set);
    FindFreeSetEdges(set);
  }
  ComputeNearness();
}

void MeshingRule3d::FindFreeFaces(FreeSet& set) const {
  const Array<int>& members = set.members;
  for (const int j : members.Indices()) {
    const Point3d& origin = freezone[members[j]];
    for (const int k : IndexRange(j + 1, members.Size())) {
      // Starts at `j + 1`, not `k + 1`, so that both orientations of a triangle are tried. Keeping
      // `j` lowest avoids storing its rotations as well.
      for (const int l : IndexRange(j + 1, members.Size())) {
        if (k == l) continue;
        const Vec3d normal =
            Cross(freezone[members[k]] - origin, freezone[members[l]] - origin).Normalized();
        const auto isBehind = [&](int m) {
          // The normal has unit length, so this compares a signed distance. A plane quadrilateral
          // on the hull yields four triangles, two for each diagonal.
          return (freezone[m] - origin) * normal <= hullTolerance;
        };
        if (std::all_of(members.begin(), members.end(), isBehind)) {
          set.faces.Append({.corners = {members[j], members[k], members[l]}, .normal = {}});
        }
      }
    }
  }
}

void MeshingRule3d::FindFreeSetEdges(FreeSet& set) const {
  // A reference quadrilateral is on the hull with the triangles of both its diagonals. Tested
  // against each other they would pass only while it is exactly plane.
  const auto spanQuad = [&](const IndexTriple& triangle, int fourth) {
    return std::any_of(faces.begin(), faces.begin() + refFaceCount, [&](const auto& face) {
      return Contains(face, triangle.i1) && Contains(face, triangle.i2) &&
             Contains(face, triangle.i3) && Contains(face, fourth);
    });
  };
  for (const int j : set.faces.Indices()) {
    const IndexTriple& corners = set.faces[j].corners;
    for (const int k : IndexRange(j + 1, set.faces.Size())) {
      const int farPoint = NeighbourTrianglePoint(corners, set.faces[k].corners);
      // Stores the triangle's index with the neighbour's corner off the shared edge, once per pair
      // because `k` is above `j`.
      if (farPoint != 0 && !spanQuad(corners, farPoint)) set.edges.push_back({j, farPoint});
    }
  }
}

void MeshingRule3d::ComputeNearness() {
  pnearness.Assign(refPointCount, anyNearness);
  for (const int point : faces[1].Points()) pnearness[point] = 0;
  // Repeats until nothing changes, since a lowered point can lower others in faces already
  // visited. Values only fall, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (const int i : IndexRange(1, refFaceCount)) {
      changed |= SpreadNearness(faces[i].Points(), pnearness);
    }
    for (const Element& element : elements) {
      for (int j = 1; element.np == 6 && j <= 3; j++) {
        // Each upright prism edge links its two ends even where no reference face joins them.
        changed |= SpreadNearness(std::array{element.PNum(j), element.PNum(j + 3)}, pnearness);
      }
    }
  }

  *debugOut << "pnearness = ";
  for (const int nearness : pnearness) *debugOut << nearness << ' ';
  *debugOut << '\n';

  faceNearness.Assign(refFaceCount, 0);
  for (const int i : faceNearness.Indices()) {
    // A sum over corners: the base face gets 0, and a face with nearnesses 0, 0, 1 gets 1.
    for (const int point : faces[i].Points()) faceNearness[i] += pnearness[point];
  }
}

bool MeshingRule3d::CheckConsistency() const {
  if (!NumbersAreInRange()) return false;

  // The deleted faces and the reversed new ones must close up: each edge as often in one direction
  // as in the other.
  Array<int> occurrences(points.Size());
  std::vector<IndexPair> forward;
  std::vector<IndexPair> backward;
  for (const int i : faces.Indices()) {
    const bool isNew = i > refFaceCount;
    if (!isNew && !deletedFaces.Contains(i)) continue;
    for (const int j : IndexRange(1, faces[i].np)) {
      const IndexPair edge(faces[i].PNum(j), faces[i].PNumMod(j + 1));
      occurrences[edge.i1]++;
      // With face 1, 2, 3 deleted and 1, 2, 4 new, the edge 1-2 meets its reverse 2-1 and cancels.
      forward.push_back(isNew ? edge.Reversed() : edge);
      backward.push_back(forward.back().Reversed());
    }
  }
  // A point used by a single face cannot lie on a closed surface, so one such point rejects the
  // rule.
  return !occurrences.Contains(1) &&
         std::is_permutation(forward.begin(), forward.end(), backward.begin());
}

}  // namespace kelmor
