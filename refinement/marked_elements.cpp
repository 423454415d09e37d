#include "refinement/marked_elements.h"

#include <algorithm>
#include <numeric>

#include "foundation/containers/index_map.h"
#include "foundation/containers/index_sort.h"
#include "foundation/messages/messages.h"
#include "refinement/element_kinds.h"

namespace kelmor {
namespace {

using LocalEdge = std::array<int, 2>;
constexpr LocalEdge pyramidEdges[] = {{1, 2}, {3, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}};
constexpr LocalEdge prismEdges[] = {{1, 2}, {1, 3}, {2, 3}, {4, 5}, {4, 6}, {5, 6}};

IndexPair EdgeKey(int a, int b) { return IndexPair(a, b).Sorted(); }

/// The edges that run across a layer of prisms. They are never cut, so whatever touches one has to
/// be cut as a prism is.
class VerticalEdges {
public:
  explicit VerticalEdges(const Mesh& mesh) {
    for (const ElementType kind : {ElementType::Prism, ElementType::Pyramid}) {
      for (const Element& element : mesh.volumeElements) {
        if (element.IsDeleted() || element.type != kind) continue;
        const Element prism = AsPrism(Upright(element));
        for (int i = 1; i <= 3; ++i) edges.Insert(EdgeKey(prism.PNum(i), prism.PNum(i + 3)));
      }
    }
  }

  /// The edge between local nodes i and j.
  template <typename Record>
  bool Has(const Record& element, int i, int j) const {
    return edges.Size() > 0 && element.PNum(i) != element.PNum(j) &&
           edges.Used(EdgeKey(element.PNum(i), element.PNum(j)));
  }

  /// The element, turned so that `AsPrism` keeps its vertical edges.
  Element Upright(const Element& element) const {
    if (element.type == ElementType::Prism) return element;
    if (element.type == ElementType::Pyramid) {
      return Has(element, 1, 2) ? TurnedPyramid(element) : element;
    }
    for (const auto& [i, j] : tetEdges) {
      if (Has(element, i, j)) return WithEdgeFirst(element, i, j);
    }
    return SubElement(element, {1, 2, 3, 4});
  }

  /// The element without middle nodes, and as a prism's side if it has a vertical edge.
  SurfaceElement Upright(const SurfaceElement& element) const {
    if (element.np == 4)
      return Has(element, 1, 2) || Has(element, 3, 4) ? TurnedQuad(element) : element;
    for (int i = 1; i <= 3; ++i) {
      if (Has(element, i, i % 3 + 1)) return AsPrismSide(element, i);
    }
    return SubElement(element, {1, 2, 3});
  }

  bool IsCutAsPrism(const Element& upright) const { return !upright.IsTet() || Has(upright, 1, 2); }

private:
  IndexMap<IndexPair, bool> edges;
};

/// A strict order of all edges, by length. The edges above one another in a prism stand together,
/// so that its two triangles have corresponding refinement edges.
class EdgeOrder {
public:
  void Add(const Element& element) {
    const auto add = [&](const auto& edges) {
      for (const auto& [i, j] : edges) Id(element.PNum(i), element.PNum(j));
    };
    if (element.type == ElementType::Prism) {
      add(prismEdges);
    } else if (element.type == ElementType::Pyramid) {
      add(pyramidEdges);
    } else {
      add(tetEdges);
    }
  }

  void Add(const SurfaceElement& element) {
    for (int i = 1; i <= element.np; ++i) Id(element.PNum(i), element.PNumMod(i + 1));
  }

  void JoinLayers(const Element& prism) {
    for (const auto& [i, j] : triangleEdges) {
      const int bottom = Representative(Id(prism.PNum(i), prism.PNum(j)));
      const int top = Representative(Id(prism.PNum(i + 3), prism.PNum(j + 3)));
      representatives[std::max(bottom, top)] = std::min(bottom, top);
    }
  }

  /// Fixes the order, once all edges are in. A class counts with its shortest member.
  void NumberEdgesForBisect(const Array<Point3d>& points) {
    constexpr double notRepresentative = 1e20;
    Array<double> lengths;
    Table<int> members(ids.Size());
    for (const auto& [edge, id] : ids) {
      const int representative = Representative(id);
      const double length = Dist(points[edge.i1], points[edge.i2]);
      lengths.Append(representative == id ? length : notRepresentative);
      lengths[representative] = std::min(lengths[representative], length);
      members.Add(representative, id);
    }
    numbers.SetSize(ids.Size());
    int number = 0;
    for (const int representative : IndexSort(lengths)) {
      for (const int id : members[representative]) numbers[id] = ++number;
    }
  }

  /// Of three local vertices, the one opposite the last edge in the order.
  template <typename Points>
  int OppositeLongest(const Points& points, int a, int b, int c) const {
    const int ab = Number(points[a], points[b]);
    const int ac = Number(points[a], points[c]);
    const int bc = Number(points[b], points[c]);
    if (ab >= ac && ab >= bc) return c;
    return ac >= bc ? b : a;
  }

  int Number(int a, int b) const { return numbers[ids.Index(EdgeKey(a, b))]; }

private:
  int Id(int a, int b) {
    int& id = ids[EdgeKey(a, b)];
    if (id == 0) id = representatives.Append(ids.Size());
    return id;
  }

  int Representative(int id) {
    while (representatives[id] != id)
      id = representatives[id] = representatives[representatives[id]];
    return id;
  }

  IndexMap<IndexPair, int> ids;
  Array<int> representatives;  // a union-find forest; the root of a class is its smallest id
  Array<int> numbers;
};

MarkedTet DefineMarkedTet(const Element& element, const EdgeOrder& order) {
  MarkedTet tet{.material = element.index};
  std::copy_n(element.pnum.begin(), 4, tet.points.begin());

  int longest = 0;
  for (const auto& [i, j] : tetEdges) {
    const int number = order.Number(element.PNum(i), element.PNum(j));
    if (number <= longest) continue;
    longest = number;
    tet.edge = {static_cast<std::uint8_t>(i - 1), static_cast<std::uint8_t>(j - 1)};
  }
  for (int face = 0; face < 4; ++face) {
    tet.faceVertices[face] =
        order.OppositeLongest(tet.points, (face + 1) % 4, (face + 2) % 4, (face + 3) % 4);
  }
  return tet;
}

MarkedPrism DefineMarkedPrism(const Element& element, const EdgeOrder& order) {
  const Element prism = AsPrism(element);
  return {prism, order.OppositeLongest(prism.pnum, 0, 1, 2)};
}

MarkedTrig DefineMarkedTrig(const SurfaceElement& element, const EdgeOrder& order) {
  return {element, order.OppositeLongest(element.pnum, 0, 1, 2)};
}

MarkedQuad DefineMarkedQuad(const SurfaceElement& element) { return {element}; }

/// The pyramid or tetrahedron that a prism with one or two collapsed edges is.
Element Uncollapsed(const Element& prism) {
  int collapsed = 0;
  for (int i = 1; i <= 3; ++i) collapsed = 2 * collapsed + (prism.PNum(i) == prism.PNum(i + 3));
  switch (collapsed) {
    case 0b100:
      return SubElement(prism, {3, 2, 5, 6, 1});
    case 0b010:
      return SubElement(prism, {1, 3, 6, 4, 2});
    case 0b001:
      return SubElement(prism, {2, 1, 4, 5, 3});
    case 0b011:
      return SubElement(prism, {1, 2, 3, 4});
    case 0b101:
      return SubElement(prism, {2, 3, 1, 5});
    case 0b110:
      return SubElement(prism, {3, 1, 2, 6});
    default:
      return prism;
  }
}

SurfaceElement Uncollapsed(const SurfaceElement& quad) {
  if (quad.PNum(2) == quad.PNum(3)) return SubElement(quad, {4, 1, 2});
  return quad.PNum(1) == quad.PNum(4) ? SubElement(quad, {1, 2, 3}) : quad;
}

/// The half in which the new point takes the place of vertex `lost`, so that `kept` is the end of
/// the refinement edge that stays.
MarkedTet Half(const MarkedTet& parent, int point, std::uint8_t lost, std::uint8_t kept) {
  const auto& faces = parent.faceVertices;
  const bool planar = std::any_of(faces.begin(), faces.end(), [&](std::uint8_t vertex) {
    return std::count(faces.begin(), faces.end(), vertex) == 3;
  });

  MarkedTet half{.points = parent.points, .material = parent.material};
  half.points[lost] = point;
  half.flagged = planar && !parent.flagged;

  // The face opposite the new point is inherited whole, and its refinement edge becomes the
  // element's. The two halved faces are next cut opposite the new point, and so is the new face
  // between the halves, unless the parent ends a cycle of planar markings.
  const std::uint8_t inherited = faces[lost];
  half.faceVertices.fill(lost);
  half.faceVertices[lost] = inherited;
  if (planar && parent.flagged) half.faceVertices[kept] = inherited;

  std::uint8_t end = 0;
  while (end == lost || end == inherited) ++end;
  half.edge = {end, static_cast<std::uint8_t>(6 - lost - inherited - end)};
  return half;
}

}  // namespace

MarkedElements DefineMarkedElements(const Mesh& mesh) {
  *errorOut << "sorting ... " << std::flush;
  const VerticalEdges vertical(mesh);
  const auto forEachUpright = [&](const auto& elements, auto visit) {
    for (const auto& element : elements) {
      if (!element.IsDeleted()) visit(vertical.Upright(element));
    }
  };

  EdgeOrder order;
  forEachUpright(mesh.volumeElements, [&](const Element& element) {
    order.Add(element);
    if (vertical.IsCutAsPrism(element)) order.JoinLayers(AsPrism(element));
  });
  forEachUpright(mesh.surfaceElements, [&](const SurfaceElement& element) { order.Add(element); });
  order.NumberEdgesForBisect(mesh.points);

  MarkedElements marked;
  forEachUpright(mesh.volumeElements, [&](const Element& element) {
    if (vertical.IsCutAsPrism(element)) {
      marked.markedPrisms.Append(DefineMarkedPrism(element, order));
    } else {
      marked.markedTets.Append(DefineMarkedTet(element, order));
    }
  });
  forEachUpright(mesh.surfaceElements, [&](const SurfaceElement& element) {
    if (element.np == 3) {
      marked.markedTrigs.Append(DefineMarkedTrig(element, order));
    } else {
      marked.markedQuads.Append(DefineMarkedQuad(element));
    }
  });
  *errorOut << "copied " << marked.markedTets.Size() << " tets, " << marked.markedTrigs.Size()
            << " trigs\n";
  return marked;
}

void RebuildElements(const MarkedElements& elements, Mesh& mesh) {
  mesh.volumeElements.Clear();
  for (const MarkedTet& tet : elements.markedTets) {
    Element element(tet.points[0], tet.points[1], tet.points[2], tet.points[3]);
    element.index = tet.material;
    mesh.AddVolumeElement(element);
  }
  for (const MarkedPrism& prism : elements.markedPrisms) {
    mesh.AddVolumeElement(Uncollapsed(prism.element));
  }

  mesh.surfaceElements.Clear();
  for (const MarkedTrig& trig : elements.markedTrigs) mesh.AddSurfaceElement(trig.element);
  for (const MarkedQuad& quad : elements.markedQuads) {
    mesh.AddSurfaceElement(Uncollapsed(quad.element));
  }
  mesh.RenewTimeStamp();
}

std::array<MarkedTet, 2> BisectMarkedTet(const MarkedTet& tet, int point) {
  const auto [a, b] = tet.edge;
  return {Half(tet, point, b, a), Half(tet, point, a, b)};
}

}  // namespace kelmor
