#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <span>
#include <utility>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

/// Spreads the orientation of a first element over all that are connected to it through edges.
///
/// The elements are taken as repeated sweeps over the array would find them. The order matters only
/// where the surface cannot be oriented, or three elements share an edge.
class OrientationSpreader {
public:
  explicit OrientationSpreader(Mesh& mesh)
      : elements(mesh.surfaceElements), elementsAt(mesh.points.Size()), isDone(elements.Size()) {
    for (const int i : elements.Indices()) {
      if (elements[i].IsDeleted()) continue;
      for (const int point : elements[i].Corners()) elementsAt.Add(point, i);
    }
  }

  void Run() {
    for (const int first : elements.Indices()) {
      if (!elements[first].IsDeleted()) waiting.emplace(0, first);
      while (!waiting.empty()) {
        const auto [sweep, element] = waiting.top();
        waiting.pop();
        if (!isDone.Test(element)) Orient(sweep, element);
      }
    }
  }

private:
  using Visit = std::pair<int, int>;  // the sweep and the element

  void Orient(int sweep, int element) {
    bool disagrees = false;
    for (const IndexPair edge : elements[element].Edges()) {
      for (const int other : elementsAt[edge.i1]) {
        for (const IndexPair otherEdge : elements[other].Edges()) {
          if (other == element || otherEdge.Sorted() != edge.Sorted()) continue;
          if (isDone.Test(other)) {
            disagrees |= otherEdge == edge;
          } else {
            waiting.emplace(other > element ? sweep : sweep + 1, other);
          }
        }
      }
    }
    if (disagrees) elements[element].Reverse();
    isDone.Set(element);
  }

  Array<SurfaceElement>& elements;
  Table<int> elementsAt;
  BitArray isDone;
  std::priority_queue<Visit, std::vector<Visit>, std::greater<>> waiting;
};

/// Finds the pieces of one face after another, as sets of points that its elements join.
class PieceFinder {
public:
  explicit PieceFinder(const Mesh& mesh)
      : elements(mesh.surfaceElements),
        parent(mesh.points.Size()),
        pieceAtRoot(mesh.points.Size()) {}

  /// Numbers the pieces from 1 in the order of their first elements, and returns how many there
  /// are.
  int Number(std::span<const int> face, Array<int>& pieceOfElement) {
    for (const int i : face) {
      for (const int point : elements[i].Points()) {
        parent[point] = point;
        pieceAtRoot[point] = 0;
      }
    }
    for (const int i : face) {
      const int root = Root(elements[i].PNum(1));
      for (const int point : elements[i].Points()) parent[Root(point)] = root;
    }
    int count = 0;
    for (const int i : face) {
      int& piece = pieceAtRoot[Root(elements[i].PNum(1))];
      if (piece == 0) piece = ++count;
      pieceOfElement[i] = piece;
    }
    return count;
  }

private:
  int Root(int point) {
    while (parent[point] != point) {
      parent[point] = parent[parent[point]];
      point = parent[point];
    }
    return point;
  }

  const Array<SurfaceElement>& elements;
  Array<int> parent;
  Array<int> pieceAtRoot;
};

// Every quadrilateral is cut along the diagonal through its smallest point number, so that the
// elements on its two sides cut it alike. The first table of each pair is for the diagonal 1-3 of a
// quadrilateral or pyramid, and 2-6 of a prism whose smallest point is 1.
constexpr std::array<int, 3> quadSplits[2][2] = {{{1, 2, 3}, {1, 3, 4}}, {{1, 2, 4}, {4, 2, 3}}};
constexpr std::array<int, 4> pyramidSplits[2][2] = {{{1, 2, 3, 5}, {1, 3, 4, 5}},
                                                    {{1, 2, 4, 5}, {4, 2, 3, 5}}};
constexpr std::array<int, 4> prismSplits[2][3] = {{{1, 4, 5, 6}, {1, 2, 3, 6}, {1, 2, 5, 6}},
                                                  {{1, 4, 5, 6}, {1, 2, 3, 5}, {3, 1, 5, 6}}};

/// 0 when the diagonal a-c of the face with the local nodes a, b, c, d is the one to cut, else 1.
template <typename AnyElement>
int Diagonal(const AnyElement& element, int a, int b, int c, int d) {
  return std::min(element.PNum(a), element.PNum(c)) < std::min(element.PNum(b), element.PNum(d))
             ? 0
             : 1;
}

/// The same prism, perhaps mirrored, with its smallest point first.
Element WithSmallestFirst(Element prism) {
  const std::span<int> bottom = prism.Points().first(3);
  const std::span<int> top = prism.Points().last(3);
  if (*std::min_element(top.begin(), top.end()) < *std::min_element(bottom.begin(), bottom.end())) {
    std::swap_ranges(bottom.begin(), bottom.end(), top.begin());
  }
  const auto shift = std::min_element(bottom.begin(), bottom.end()) - bottom.begin();
  for (const std::span<int> end : {bottom, top}) {
    std::rotate(end.begin(), end.begin() + shift, end.end());
  }
  return prism;
}

bool AreDistinct(std::span<const int> points) {
  for (auto point = points.begin(); point != points.end(); ++point) {
    if (std::find(points.begin(), point, *point) != point) return false;
  }
  return true;
}

/// Replaces volume element i by those tetrahedra of `whole` that have not collapsed.
void SplitVolumeElement(Mesh& mesh, int i, const Element whole,
                        std::span<const std::array<int, 4>> split) {
  bool isReplaced = false;
  for (const auto [a, b, c, d] : split) {
    Element tet(whole.PNum(a), whole.PNum(b), whole.PNum(c), whole.PNum(d));
    tet.index = whole.index;
    if (!AreDistinct(tet.Points())) continue;
    if (std::exchange(isReplaced, true)) {
      mesh.AddVolumeElement(tet);
    } else {
      mesh.volumeElements[i] = tet;
    }
  }
}

void SplitQuadrilateral(Mesh& mesh, int i) {
  const SurfaceElement quad = mesh.surfaceElements[i];
  bool isReplaced = false;
  for (const std::array<int, 3>& nodes : quadSplits[Diagonal(quad, 1, 2, 3, 4)]) {
    SurfaceElement triangle;
    triangle.index = quad.index;
    for (int k = 0; k < 3; ++k) {
      triangle.pnum[k] = quad.PNum(nodes[k]);
      triangle.geominfo[k] = quad.GeomInfo(nodes[k]);
    }
    if (!AreDistinct(triangle.Points())) continue;
    if (std::exchange(isReplaced, true)) {
      mesh.AddSurfaceElement(triangle);
    } else {
      mesh.surfaceElements[i] = triangle;
    }
  }
}

}  // namespace

void Mesh::OrientSurfaceElements() {
  OrientationSpreader(*this).Run();
  RenewTimeStamp();
}

void Mesh::SplitSeparatedFaces() {
  const int faceCount = faceDescriptors.Size();
  Table<int> elementsOfFace(faceCount);
  for (const int i : surfaceElements.Indices()) {
    const SurfaceElement& element = surfaceElements[i];
    if (element.IsDeleted() || !faceDescriptors.InRange(element.index)) continue;
    elementsOfFace.Add(element.index, i);
  }

  PieceFinder finder(*this);
  Array<int> pieceOfElement(surfaceElements.Size());
  Array<int> pieceCount;
  Array<int> originalFace;
  Table<int> descriptorsOfPieces(faceCount);
  for (const int face : elementsOfFace.Indices()) {
    pieceCount.Append(finder.Number(elementsOfFace[face], pieceOfElement));
    descriptorsOfPieces.Add(face, originalFace.Append(face));
  }

  // The second pieces of all faces get their descriptors first, then the third ones, and so on.
  for (int descriptor = 1; descriptor <= originalFace.Size(); ++descriptor) {
    const int face = originalFace[descriptor];
    if (descriptorsOfPieces.EntrySize(face) >= pieceCount[face]) continue;
    descriptorsOfPieces.Add(face, AddFaceDescriptor(faceDescriptors[face]));
    originalFace.Append(face);
  }

  for (const int face : elementsOfFace.Indices()) {
    for (const int i : elementsOfFace[face]) {
      surfaceElements[i].index = descriptorsOfPieces.Get(face, pieceOfElement[i]);
    }
  }
  if (faceDescriptors.Size() > faceCount) RenewTimeStamp();
}

bool Mesh::Split2Tets() {
  const SyncLock lock(mutex);
  // Hexahedra are not split. One left whole would no longer match its faces once the
  // quadrilaterals on them, on the surface or of a split neighbour, became triangles; so a mesh
  // with one is refused before anything changes.
  for (const int i : volumeElements.Indices()) {
    if (volumeElements[i].type != ElementType::Hexahedron || volumeElements[i].IsDeleted())
      continue;
    PrintError("cannot split hexahedra into tetrahedra: volume element ", i,
               " is one; the mesh is unchanged");
    return false;
  }
  for (const int i : volumeElements.Indices()) {
    if (volumeElements[i].type != ElementType::Prism || volumeElements[i].IsDeleted()) continue;
    const Element prism = WithSmallestFirst(volumeElements[i]);
    SplitVolumeElement(*this, i, prism, prismSplits[Diagonal(prism, 2, 3, 6, 5)]);
  }
  for (const int i : volumeElements.Indices()) {
    const Element& pyramid = volumeElements[i];
    if (pyramid.type != ElementType::Pyramid || pyramid.IsDeleted()) continue;
    SplitVolumeElement(*this, i, pyramid, pyramidSplits[Diagonal(pyramid, 1, 2, 3, 4)]);
  }
  for (const int i : surfaceElements.Indices()) {
    if (surfaceElements[i].np == 4 && !surfaceElements[i].IsDeleted()) SplitQuadrilateral(*this, i);
  }
  for (Element& element : volumeElements) {
    if (element.IsTet() && !element.IsDeleted() && element.CalcVolume(points) < 0) {
      std::swap(element.PNum(3), element.PNum(4));
    }
  }
  RenewTimeStamp();
  return true;
}

}  // namespace kelmor
