#include "mesh/io/foreign_mesh.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "foundation/containers/index_map.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_reader.h"
#include "mesh/io/mesh_draft.h"

namespace kelmor {
namespace {

/// A closed surface without a geometry behind it.
FaceDescriptor BoundaryOfOneDomain() { return {0, 1, 0, 0}; }

bool SkipIntegers(TextReader& in, int count) {
  for (int i = 0, unused = 0; i < count; ++i) {
    if (!in.Read(unused)) return false;
  }
  return true;
}

/// The surface elements come with a label in place of a face, and `faceOf(i)` gives the rest of the
/// face of element i. Each distinct face becomes a descriptor, in ascending order of label, inner
/// and outer domain, with the label as its boundary condition.
template <typename FaceOf>
void MakeFacesFromLabels(MeshDraft& draft, FaceOf faceOf) {
  using Key = std::tuple<int, int, int>;
  std::map<Key, std::pair<FaceDescriptor, int>> faces;
  Array<Key> keys;
  for (const int i : draft.surfaceElements.Indices()) {
    FaceDescriptor face = faceOf(i);
    face.bcprop = draft.surfaceElements[i].index;
    const Key key{face.bcprop, face.domin, face.domout};
    faces.try_emplace(key, face, 0);
    keys.Append(key);
  }
  for (auto& [key, face] : faces) face.second = draft.faceDescriptors.Append(face.first);
  for (const int i : draft.surfaceElements.Indices()) {
    draft.surfaceElements[i].index = faces[keys[i]].second;
  }
}

/// The tetrahedra that have a face, at most two in a sound mesh.
struct TetsAtFace {
  struct Side {
    int material = 0;
    int apex = 0;  ///< The corner off the face.
  };
  std::array<Side, 2> sides;
  int count = 0;
  bool hasTriangle = false;

  /// Whether the face bounds a domain, and so needs a triangle.
  [[nodiscard]] bool IsWall() const {
    return count == 1 || (count == 2 && sides[0].material != sides[1].material);
  }
};

/// The domains beside each triangle, from the tetrahedra that have it for a face: first the one
/// that its right-hand normal points away from, then the one it points to, 0 where there is none. A
/// triangle that no tetrahedron has bounds domain 1 behind it, as a surface alone does. Warns of
/// faces that bound a domain and have no triangle, since the mesh is then not valid.
Array<std::array<int, 2>> DomainsBesideTriangles(const MeshDraft& draft) {
  IndexMap<IndexTriple, TetsAtFace> tetsAt;
  for (const Element& tet : draft.volumeElements) {
    for (int apex = 1; apex <= 4; ++apex) {
      IndexTriple face;
      for (int corner = 1, k = 1; corner <= 4; ++corner) {
        if (corner != apex) face[k++] = tet.PNum(corner);
      }
      TetsAtFace& at = tetsAt[face.Sorted()];
      if (at.count < 2) at.sides[at.count] = {tet.index, tet.PNum(apex)};
      ++at.count;
    }
  }

  const auto exist = [&](std::initializer_list<int> numbers) {
    return std::all_of(numbers.begin(), numbers.end(),
                       [&](int p) { return draft.points.InRange(p); });
  };
  Array<std::array<int, 2>> domains;
  for (const SurfaceElement& triangle : draft.surfaceElements) {
    const int a = triangle.PNum(1);
    const int b = triangle.PNum(2);
    const int c = triangle.PNum(3);
    TetsAtFace* at = tetsAt.Find(IndexTriple(a, b, c).Sorted());
    if (at != nullptr) at->hasTriangle = true;
    if (at == nullptr || !exist({a, b, c})) {
      domains.Append({1, 0});
      continue;
    }
    const Point3d& origin = draft.points[a];
    const Vec3d normal = Cross(draft.points[b] - origin, draft.points[c] - origin);
    std::array<int, 2> beside{0, 0};
    for (int k = 0; k < std::min(at->count, 2); ++k) {
      const auto [material, apex] = at->sides[k];
      if (exist({apex})) beside[normal * (draft.points[apex] - origin) > 0 ? 1 : 0] = material;
    }
    domains.Append(beside);
  }

  const int bare =
      static_cast<int>(std::count_if(tetsAt.begin(), tetsAt.end(), [](const auto& face) {
        return face.value.IsWall() && !face.value.hasTriangle;
      }));
  if (bare > 0) {
    PrintWarning(bare, " faces of the tetrahedra lie on the outside or between two domains ",
                 "without a triangle: the mesh is not valid");
  }
  return domains;
}

bool ReadSurfaceFormat(TextReader& in, Mesh& mesh) {
  OutputMessage("Surface file\n");
  MeshDraft draft(in);
  const auto readTriangle = [&] {
    SurfaceElement triangle;
    triangle.index = 1;
    for (int& point : triangle.Points()) {
      if (!in.Read(point)) return false;
      if (draft.points.InRange(point)) continue;
      *errorOut << "Point Number " << point << " out of range 1..." << draft.points.Size() << '\n';
      return in.Fail("point ", point, " does not exist");
    }
    draft.surfaceElements.Append(triangle);
    return true;
  };

  in.Word();
  if (!draft.ReadList([&] { return draft.ReadPoint(); }) || !draft.ReadList(readTriangle)) {
    return false;
  }
  draft.faceDescriptors.Append(BoundaryOfOneDomain());
  OutputMessage(
      Join("points: ", draft.points.Size(), " faces: ", draft.surfaceElements.Size(), "\n"));
  return draft.MoveInto(mesh);
}

/// Four words of heading, and then records that each begin with their own number, up to a -1.
template <typename ReadRecord>
bool ReadUniversalBlock(TextReader& in, ReadRecord readRecord) {
  for (int i = 0; i < 4; ++i) in.Word();
  for (int number = 0; in.Read(number);) {
    if (number == -1) return true;
    if (!readRecord()) break;
  }
  return false;
}

bool ReadUniversalFormat(TextReader& in, Mesh& mesh) {
  MeshDraft draft(in);
  const auto readNode = [&] { return SkipIntegers(in, 3) && draft.ReadPoint(); };
  const auto readTriangle = [&] {
    return SkipIntegers(in, 7) && draft.ReadSurfaceElement(3, 1) && SkipIntegers(in, 5);
  };

  while (!in.AtEnd()) {
    const std::string_view word = in.Word();
    if (word == "NODES") {
      OutputMessage("nodes found\n");
      if (!ReadUniversalBlock(in, readNode)) return false;
    } else if (word == "ELEMENTS") {
      OutputMessage("elements found\n");
      if (!ReadUniversalBlock(in, readTriangle)) return false;
    }
  }
  if (draft.points.Empty()) return in.Fail("there are no nodes");
  draft.faceDescriptors.Append(BoundaryOfOneDomain());
  if (!draft.MoveInto(mesh)) return false;

  std::ostringstream line;
  const Box3d box = mesh.GetBox();
  line << "bounding-box = " << box.PMin() << "-" << box.PMax() << '\n';
  OutputMessage(line.str());
  return true;
}

bool ReadPlanarFormat(TextReader& in, Mesh& mesh) {
  OutputMessage("Reading VARN2D Mesh\n");
  MeshDraft draft(in);
  const auto readElement = [&] {
    int label = 0;
    int np = 0;
    return in.Read(label, np) && draft.ReadSurfaceElement(np, label);
  };
  const auto readPoint = [&] {
    Point3d p;
    if (!in.Read(p.x, p.y)) return false;
    draft.points.Append(p);
    return true;
  };

  // The boundary: a curve's condition and two points. A planar mesh has segments on its outline
  // and between its domains. A file that leaves its boundary out may write zeros.
  const auto readSegment = [&] {
    Segment segment;
    if (!in.Read(segment.si) || !draft.ReadPointNumber(segment.p1, 0) ||
        !draft.ReadPointNumber(segment.p2, 0)) {
      return false;
    }
    if (segment.p1 == 0 && segment.p2 == 0) return true;
    if (segment.p1 == 0 || segment.p2 == 0) return in.Fail("a segment needs two points");
    segment.edgenr = segment.si;
    draft.segments.Append(segment);
    return true;
  };

  in.Word();
  if (!draft.ReadList(readSegment) || !draft.ReadList(readElement) || !draft.ReadList(readPoint)) {
    return false;
  }
  // The label of an element is its domain, which a planar mesh keeps as the surface of its face.
  MakeFacesFromLabels(draft, [&](int element) {
    return FaceDescriptor(draft.surfaceElements[element].index, 0, 0, 0);
  });
  if (!draft.MoveInto(mesh)) return false;
  mesh.dimension = 2;
  return true;
}

bool ReadNeutralFormat(TextReader& in, Mesh& mesh) {
  OutputMessage("Reading Neutral Format\n");
  MeshDraft draft(in);
  const auto readTet = [&] {
    int material = 0;
    return in.ReadInRange(material, 0, largestLabel, "material") &&
           draft.ReadVolumeElement(4, material);
  };
  const auto readTriangle = [&] {
    int label = 0;
    return in.Read(label) && draft.ReadSurfaceElement(3, label);
  };

  if (!draft.ReadList([&] { return draft.ReadPoint(); }) || !draft.ReadList(readTet) ||
      !draft.ReadList(readTriangle)) {
    return false;
  }
  // A mesh of several domains has faces between them, and faces of each on the outside.
  const Array<std::array<int, 2>> domains = DomainsBesideTriangles(draft);
  MakeFacesFromLabels(draft, [&](int element) {
    const auto [inside, outside] = domains[element];
    return FaceDescriptor(0, inside, outside, 0);
  });
  return draft.MoveInto(mesh);
}

struct Format {
  std::string_view ending;
  bool (*read)(TextReader&, Mesh&);
};

constexpr Format formats[] = {{".surf", ReadSurfaceFormat},
                              {".unv", ReadUniversalFormat},
                              {".mesh2d", ReadPlanarFormat},
                              {".mesh", ReadNeutralFormat}};

/// Announces the import. Null, after a file error, for an unknown ending.
const Format* BeginImport(const std::string& name) {
  OutputMessage("Read User File\n");
  for (const Format& format : formats) {
    if (name.size() > format.ending.size() && name.ends_with(format.ending)) return &format;
  }
  PrintFileError(name, ": the name of a mesh to import ends in .surf, .unv, .mesh2d or .mesh");
  return nullptr;
}

}  // namespace

bool ReadUserFile(Mesh& mesh, const std::string& filename) {
  const Format* const format = BeginImport(filename);
  if (format == nullptr) return false;
  std::optional<TextReader> in = TextReader::Open(filename);
  if (!in || !format->read(*in, mesh)) return false;
  mesh.surfaceFromFile = true;
  return true;
}

bool ReadUserText(Mesh& mesh, std::string_view text, const std::string& name) {
  const Format* const format = BeginImport(name);
  TextReader in(name, std::string(text));
  if (format == nullptr || !format->read(in, mesh)) return false;
  mesh.surfaceFromFile = true;
  return true;
}

}  // namespace kelmor
