/*
 * Refines a mesh by halving marked tetrahedra and then whatever has a split edge, until nothing
 * has one. Bisect works on the records in lastElements, which persist between calls and are
 * rebuilt when the mesh's time stamp differs from lastTimeStamp. It marks tetrahedra from a file
 * or by local size, lets Closure cut the records and fill the shared SplitEdges, then writes the
 * records back and updates what depends on them. If the result is not valid, mesh and records
 * return to their former state.
 */
#include <algorithm>
#include <optional>
#include <set>

#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "foundation/text/files.h"
#include "foundation/text/numbers.h"
#include "mesh/all_or_nothing.h"
#include "mesh/validity.h"
#include "refinement/element_kinds.h"
#include "refinement/marked_elements.h"
#include "refinement/refinement.h"
#include "refinement/reverted_elements.h"
#include "refinement/split_edges.h"

namespace kelmor {
namespace {

// The refinement edges pass from one bisection to the next; that is what keeps the shapes bounded.
// No two states of any meshes have the same time stamp, so it tells whether these still fit.
MarkedElements lastElements;
int lastTimeStamp = 0;

bool CanBisect(const Mesh& mesh) {
  using enum ElementType;
  return CanHandle("bisection", mesh,
                   {Triangle, Triangle6, Quadrilateral, Tet, Tet10, Pyramid, Prism});
}

// Cuts the point list after the highest vertex, which relies on middle nodes having the larger
// numbers. Segment ends are included in case the mesh's count misses them: with a count of 8 and a
// segment ending at 9, 9 points stay.
void DropMiddleNodes(Mesh& mesh) {
  mesh.UpdateNumVertices();
  int vertices = mesh.GetNumVertices();
  for (Segment& segment : mesh.segments) {
    vertices = std::max({vertices, segment.p1, segment.p2});
    segment.middle = 0;
  }
  mesh.SetNP(vertices);
}

/// Marks just the chosen elements, and returns whether there is one.
template <typename Marked, typename Chosen>
bool MarkWhere(Array<Marked>& list, Chosen chosen) {
  bool any = false;
  for (Marked& element : list) {
    element.marked = chosen(element);
    any = any || element.marked;
  }
  return any;
}

// Digits are matched to tetrahedra by position, with spacing ignored. For 5 tetrahedra, "1 0 1"
// becomes 10100 and marks the first and third; missing digits count as 0, surplus ones are cut
// off.
void MarkTetsFromText(Array<MarkedTet>& tets, std::string marks) {
  std::erase_if(marks, IsSpace);
  marks.resize(tets.size(), '0');
  for (const int i : tets.Indices()) tets[i].marked = marks[i - 1] == '1';
}

/// Marks the tetrahedra that are too large for the local size. While some are more than twice too
/// large, only those within a factor two of the worst are marked. Returns whether any is.
bool MarkTetsBySize(Array<MarkedTet>& tets, const Mesh& mesh) {
  Array<double> sizes;
  for (const Point3d& p : mesh.points) sizes.Append(mesh.GetH(p));
  const auto length = [&](const MarkedTet& tet) {
    double longest = 0;
    for (const auto& [i, j] : tetEdges) {
      longest =
          std::max(longest, Dist(mesh.points[tet.points[i - 1]], mesh.points[tet.points[j - 1]]));
    }
    return longest;
  };
  const auto size = [&](const MarkedTet& tet) {
    const auto [a, b, c, d] = tet.points;
    return std::min({sizes[a], sizes[b], sizes[c], sizes[d]});
  };

  // With ratios 6, 4 and 2.5 the bound is 3, and the first two are marked. Once the worst is 2 or
  // less the bound is 1, so whatever exceeds its size is marked; if nothing does, the result is
  // false.
  double worst = 1;
  for (const MarkedTet& tet : tets) worst = std::max(worst, length(tet) / size(tet));
  const double bound = std::max(worst / 2, 1.0);
  return MarkWhere(tets, [&](const MarkedTet& tet) { return length(tet) > bound * size(tet); });
}

// Cuts both triangles alike. The first child keeps the First() end and gets the new points in
// place of Second(), at that vertex and at vertex + 3; the other child is the reverse. Each stores
// which vertex is new.
std::array<MarkedPrism, 2> BisectMarkedPrism(const MarkedPrism& prism, int bottom, int top) {
  const auto half = [&](int vertex) {
    MarkedPrism child{prism.element, vertex};
    child.element.pnum[vertex] = bottom;
    child.element.pnum[vertex + 3] = top;
    return child;
  };
  return {half(prism.Second()), half(prism.First())};
}

SurfaceElement With(SurfaceElement element, int node, SplitEdges::SurfaceNode middle) {
  element.PNum(node) = middle.point;
  element.GeomInfo(node) = middle.info;
  return element;
}

std::array<MarkedTrig, 2> BisectMarkedTrig(const MarkedTrig& trig, SplitEdges::SurfaceNode middle) {
  const auto half = [&](int vertex) {
    return MarkedTrig{With(trig.element, vertex + 1, middle), vertex};
  };
  return {half(trig.Second()), half(trig.First())};
}

// The cut always joins edges 1-2 and 4-3, so one child keeps nodes 1 and 4 and the other 2 and 3,
// in their old places for the next bisection.
std::array<MarkedQuad, 2> BisectMarkedQuad(const MarkedQuad& quad, SplitEdges::SurfaceNode bottom,
                                           SplitEdges::SurfaceNode top) {
  return {MarkedQuad{With(With(quad.element, 2, bottom), 3, top)},
          MarkedQuad{With(With(quad.element, 1, bottom), 4, top)}};
}

/// Cuts the marked elements, and then those that have a split edge, until there are none.
class Closure {
public:
  Closure(const Mesh& target, MarkedElements& marked, SplitEdges& splitEdges)
      : mesh(target), elements(marked), edges(splitEdges) {}

  // Ends after a pass in which nothing was marked, cut or newly split. The steps are joined with
  // |=, not ||, because each has to run even when an earlier one already asks for another pass.
  void Run() {
    for (bool again = true; again;) {
      CutMarked(elements.markedTets);
      CutMarked(elements.markedPrisms);
      again = MarkPrismsAtSplitEdges();
      again |= MarkTetsAtSplitEdges();

      // The surface may split an edge before the volume does, which must then have another look.
      again |= CutMarked(elements.markedTrigs);
      again |= CutMarked(elements.markedQuads);
      again |= MarkQuadsAtSplitEdges();
      again |= MarkTrigsAtSplitEdges();
      again |= edges.HalveSegments();
      again |= SplitPartnerEdges();
    }
  }

private:
  /// Returns whether an element was marked.
  template <typename Marked>
  bool CutMarked(Array<Marked>& list) {
    // The count is fixed first, so halves appended here wait for a later pass. The first half
    // takes its parent's place, which keeps the numbers of the others unchanged.
    const int count = list.Size();
    for (int i = 1; i <= count; ++i) {
      if (!list[i].marked) continue;
      const auto [first, second] = Cut(list[i]);
      list[i] = first;
      list.Append(second);
    }
    return list.Size() > count;
  }

  std::array<MarkedTet, 2> Cut(const MarkedTet& tet) {
    const auto [a, b] = tet.RefinementEdge();
    return BisectMarkedTet(tet, edges.Inside(a, b));
  }

  std::array<MarkedPrism, 2> Cut(const MarkedPrism& prism) {
    const auto& points = prism.element.pnum;
    const int bottom = edges.Inside(points[prism.First()], points[prism.Second()]);
    const int top = edges.Inside(points[prism.First() + 3], points[prism.Second() + 3]);
    return BisectMarkedPrism(prism, bottom, top);
  }

  std::array<MarkedTrig, 2> Cut(const MarkedTrig& trig) {
    return BisectMarkedTrig(trig,
                            edges.OnSurface(trig.element, trig.First() + 1, trig.Second() + 1));
  }

  std::array<MarkedQuad, 2> Cut(const MarkedQuad& quad) {
    const int point = edges.Inside(quad.element.PNum(1), quad.element.PNum(2));
    *debugOut << "project point " << point << " old: " << mesh.points[point];
    const auto bottom = edges.OnSurface(quad.element, 1, 2);
    *debugOut << " new: " << mesh.points[point] << '\n';
    return BisectMarkedQuad(quad, bottom, edges.OnSurface(quad.element, 4, 3));
  }

  // These return whether they marked an element.

  bool MarkTetsAtSplitEdges() {
    // The marks are computed afresh, replacing earlier ones. Any split edge marks the tetrahedron,
    // yet Cut halves it at its own refinement edge; if the split edge survives in a child, the
    // next pass marks that child.
    return MarkWhere(elements.markedTets,
                     [&](const MarkedTet& tet) { return AnySplit(tet.points.data(), tetEdges); });
  }
  bool MarkPrismsAtSplitEdges() {
    // Only the edges of the two triangles are tested, since Cut never splits the edges that join
    // them.
    return MarkWhere(elements.markedPrisms, [&](const MarkedPrism& prism) {
      const int* const points = prism.element.pnum.data();
      return AnySplit(points, triangleEdges) || AnySplit(points + 3, triangleEdges);
    });
  }
  bool MarkTrigsAtSplitEdges() {
    return MarkWhere(elements.markedTrigs, [&](const MarkedTrig& trig) {
      return AnySplit(trig.element.pnum.data(), triangleEdges);
    });
  }
  bool MarkQuadsAtSplitEdges() {
    return MarkWhere(elements.markedQuads, [&](const MarkedQuad& quad) {
      const auto& points = quad.element.pnum;
      return edges.Find(points[0], points[1]) != 0 || edges.Find(points[3], points[2]) != 0;
    });
  }

  /// A periodic face must stay the copy of its partner: where an edge of one is split, so is the
  /// edge of the other face between the partners of its ends.
  bool SplitPartnerEdges() {
    if (mesh.identificationTable.Entries().empty()) return false;
    // Edges between points that this bisection made are found once those have partners.
    edges.IdentifyNewPoints();
    std::set<IndexPair> surfaceEdges;
    const auto enter = [&](const SurfaceElement& element) {
      const int corners = element.NumCorners();
      for (int i = 1; i <= corners; ++i) {
        surfaceEdges.insert(IndexPair(element.PNum(i), element.PNum(i % corners + 1)).Sorted());
      }
    };
    for (const MarkedTrig& trig : elements.markedTrigs) enter(trig.element);
    for (const MarkedQuad& quad : elements.markedQuads) enter(quad.element);

    // The images are collected before Inside is called on them, because a new split would change
    // the edges while ForEachSplit goes through them.
    Array<IndexPair> wanted;
    std::set<int> numbers;
    for (const auto& entry : mesh.identificationTable.Entries()) numbers.insert(entry.nr);
    for (const int nr : numbers) {
      const Array<int> forward = mesh.GetIdentificationMap(nr);
      // If 3 maps to 7, forward[3] is 7 and backward[7] is 3; 0 means no partner. Both directions
      // are tried, so a split on either face reaches the other.
      Array<int> backward(forward.Size());
      for (const int p : forward.Indices()) {
        if (forward[p] != 0 && backward.InRange(forward[p])) backward[forward[p]] = p;
      }
      for (const Array<int>* partners : {&forward, static_cast<const Array<int>*>(&backward)}) {
        edges.ForEachSplit([&](const IndexPair& edge) {
          if (!partners->InRange(edge.i1) || !partners->InRange(edge.i2)) return;
          // The image must also be an edge of a surface element, or Inside would split a pair of
          // points that no surface edge joins.
          const IndexPair image((*partners)[edge.i1], (*partners)[edge.i2]);
          if (image.i1 != 0 && image.i2 != 0 && edges.Find(image.i1, image.i2) == 0 &&
              surfaceEdges.contains(image.Sorted())) {
            wanted.Append(image);
          }
        });
      }
    }
    for (const IndexPair& image : wanted) edges.Inside(image.i1, image.i2);
    return !wanted.Empty();
  }

  bool AnySplit(const int* points, std::span<const std::array<int, 2>> localEdges) const {
    return std::any_of(localEdges.begin(), localEdges.end(), [&](const std::array<int, 2>& edge) {
      return edges.Find(points[edge[0] - 1], points[edge[1] - 1]) != 0;
    });
  }

  const Mesh& mesh;
  MarkedElements& elements;
  SplitEdges& edges;
};

void PrintCounts(const MarkedElements& elements, const Mesh& mesh) {
  *messageOut << elements.markedTets.Size() << " tets\n"
              << elements.markedTrigs.Size() << " trigs\n";
  if (!elements.markedPrisms.Empty()) {
    *messageOut << elements.markedPrisms.Size() << " prisms\n"
                << elements.markedQuads.Size() << " quads\n";
  }
  *messageOut << mesh.points.Size() << " points" << std::endl;
}

}  // namespace

bool BisectCopyMesh(const Mesh& mesh) {
  if (!CanBisect(mesh)) return false;
  lastElements = DefineMarkedElements(mesh);
  lastTimeStamp = mesh.timeStamp;
  return true;
}

bool Refinement::Bisect(Mesh& mesh, const BisectionOptions& options) const {
  *errorOut << "Mesh bisection\n";
  std::optional<std::string> marks;
  if (!options.refinementFile.empty()) {
    *messageOut << "load refinementinfo from file " << options.refinementFile << '\n';
    // An unreadable file ends the call before the mesh or the records are touched.
    marks = ReadFile(options.refinementFile);
    if (!marks) return false;
  }
  if (mesh.timeStamp != lastTimeStamp && !BisectCopyMesh(mesh)) return false;

  // The marked elements belong to the mesh: a bisection that fails leaves both as they were.
  const MarkedElements elementsBefore = lastElements;
  const bool bisected = AllOrNothing(mesh, [&] {
    const SyncLock lock(mesh.mutex);
    MarkedElements& elements = lastElements;
    DropDeletedRecords(mesh);
    DropMiddleNodes(mesh);
    // The old count is tested, so the pairs are cleared only when it goes from 1 to 2; further
    // bisections keep the pairs already there.
    if (mesh.bisectionCount++ == 1) mesh.parentPairs.FillZero();

    const int count = elements.markedTets.Size() + elements.markedPrisms.Size() +
                      elements.markedTrigs.Size() + elements.markedQuads.Size();
    SplitEdges edges(mesh, *this, 5 * (count + 2));
    if (marks) MarkTetsFromText(elements.markedTets, *marks);
    // With a file the size test is skipped, as it would overwrite the marks. If nothing is too
    // large, the steps below still run, because the middle nodes are already dropped.
    if (marks || MarkTetsBySize(elements.markedTets, mesh)) {
      Closure(mesh, elements, edges).Run();
      PrintCounts(elements, mesh);
    }

    RebuildElements(elements, mesh);
    edges.EnterParents(mesh.parentPairs);
    mesh.UpdateTopology();
    mesh.UpdateClusters();
    mesh.UpdateNumVertices();
    edges.IdentifyNewPoints();

    // Among tetrahedra the closure always conforms; an element between two layers of prisms can
    // follow only one of them.
    const bool valid =
        RepairRevertedElements(mesh, edges) && (elements.markedPrisms.Empty() || VerifyMesh(mesh));
    // Taken after the changes above, so that the next call finds the records fitting the mesh and
    // continues from their refinement edges.
    lastTimeStamp = mesh.timeStamp;
    return valid;
  });
  if (!bisected) {
    lastElements = elementsBefore;
    // The mesh may carry another stamp after the failure; the restored records would then be
    // discarded at the next call.
    lastTimeStamp = mesh.timeStamp;
  }
  return bisected;
}

}  // namespace kelmor
