#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/containers/bit_array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"
#include "foundation/geometry/box3d.h"
#include "foundation/geometry/vec3d.h"
#include "mesh/element.h"
#include "mesh/face_descriptor.h"
#include "mesh/identification_table.h"
#include "mesh/mesh_size_tree.h"
#include "mesh/mesh_topology.h"
#include "mesh/meshing_job.h"
#include "mesh/segment.h"
#include "mesh/surface_element.h"
#include "mesh/time_stamp.h"

namespace kelmor {

class BoxSearchTree;

/// How freely a point may move; a smaller type is the more constrained.
enum class PointType : std::uint8_t { Fixed = 1, Edge = 2, Surface = 3, Inner = 4 };

/// Why an edge is in `Mesh::boundaryEdgeTable`.
enum class BoundaryEdge : std::uint8_t { None = 0, OfFace = 1, OfSegment = 2 };

/// What the number given to `Mesh::RestrictLocalHAt` names.
enum class SizeSelection { Face = 0, Edge = 1, SurfaceElement = 2, Point = 3, Segment = 4 };

enum class BoundaryConsistency { Consistent = 0, Inconsistent = 2 };
enum class BoundaryOverlap { None = 0, Found = 1 };

/// The element that holds a point, and the point's coordinates in the reference element.
struct PointLocation {
  int element = 0;
  Point3d local;
};

/// The extreme angles of the tetrahedra, in degrees (0 without tetrahedra), and their faults.
struct AngleStatistics {
  double minFaceAngle = 0;  ///< Inside the planes of the faces.
  double maxFaceAngle = 0;
  double minDihedralAngle = 0;  ///< Between the planes.
  double maxDihedralAngle = 0;
  int negative = 0;
  int illegal = 0;
  int bad = 0;
};

/// The box of all nodes of a surface or volume element.
template <typename AnyElement>
Box3d BoxOfNodes(const AnyElement& element, const Array<Point3d>& points) {
  Box3d box = Box3d::Empty();
  for (const int point : element.Points()) box.AddPoint(points[point]);
  return box;
}

/// The lock of a mesh. A copy of the mesh gets a lock of its own.
struct MeshMutex : std::recursive_mutex {
  MeshMutex() = default;
  MeshMutex(const MeshMutex& /*other*/) noexcept : std::recursive_mutex() {}
  MeshMutex& operator=(const MeshMutex& /*other*/) noexcept { return *this; }
};

/// Points, segments, surface and volume elements, all numbered from 1, with what is derived from
/// them.
///
/// A record is deleted by its `Delete()` and stays in its array until `Compress`. Whoever changes
/// records in place calls `RenewTimeStamp`. One thread works on a mesh at a time; whatever moves
/// or frees the records' storage holds `mutex`, as a view does while it reads.
class Mesh {
public:
  /// Selectors of `GetBox`; a positive one names a face.
  static constexpr int allPoints = 0;
  static constexpr int allFaces = -1;

  // ---- The container (mesh.cpp) ----

  // Each returns the new record's number. A record may name points that are added after it.
  int AddPoint(const Point3d& p);
  /// Its ends become edge points, unless they are fixed.
  int AddSegment(const Segment& segment);
  /// Its inner points become surface points.
  int AddSurfaceElement(const SurfaceElement& element);
  /// The stored element's legality is untested.
  int AddVolumeElement(const Element& element);
  int AddFaceDescriptor(const FaceDescriptor& face);
  int AddLockedPoint(int point);

  /// Empties the mesh, but keeps the size tree, `globalH`, `dimension` and `bisectionCount`.
  void Clear();
  /// Deletes all volume elements and compresses.
  void DeleteVolumeElements();
  /// Removes the deleted records, moving the last one into each gap, and the points that no record,
  /// open element or lock uses; the others keep their order. Ends with `BuildSurfaceTables`.
  void Compress();
  /// Sets the number of points and of parent pairs. Elements that name a dropped point are left
  /// for the caller to replace; all else that names one is dropped with it.
  void SetNP(int count);
  /// Fixes the points whose bit is set; `fixed` has one bit for each point.
  void FixPoints(const BitArray& fixed);
  void RenewTimeStamp() { timeStamp = NextTimeStamp(); }

  /// The largest domain number of the face descriptors.
  int GetNDomains() const;
  /// The geometry's number for the surface of a face; 0 when there is no such face.
  int SurfaceOfFace(int face) const {
    return faceDescriptors.InRange(face) ? faceDescriptors[face].surfnr : 0;
  }
  bool HasOpenQuads() const;
  /// Whether the face has only three-node triangles. For face 0: whether the options ask for that.
  bool PureTrigMesh(int face) const;
  /// The box of all points, or of the first three points of the selected surface elements.
  /// The zero box when nothing is selected.
  Box3d GetBox(int selector = allPoints) const;

  /// Counts the vertices: the largest point number that is a corner of an element.
  void UpdateNumVertices();
  /// That count, or the number of points when points have been added since.
  int GetNumVertices() const { return vertexCount < 0 ? points.Size() : vertexCount; }
  void UpdateTopology() { topology.Update(); }
  void UpdateClusters() { clusters.Update(); }

  void AddIdentification(int p1, int p2, int nr);
  /// The number of the pair in this order, or 0.
  int GetIdentification(int p1, int p2) const { return identificationTable.Get(p1, p2); }
  /// The number of the pair in either order, or 0.
  int GetIdentificationSym(int p1, int p2) const;
  /// For each point, its partner under identification `nr`, or 0.
  Array<int> GetIdentificationMap(int nr) const;
  /// The pairs of identification `nr` (0: of all), in the order of `IdentificationTable::Entries`.
  Array<IndexPair> GetIdentificationPairs(int nr) const;

  // ---- Point location (point_location.cpp) ----

  /// Makes `GetElementOfPoint` fast until the mesh next changes. Cheap when it has not changed.
  void BuildElementSearchTree();
  /// The first volume element that contains p; in a planar mesh, the first surface element.
  std::optional<PointLocation> GetElementOfPoint(const Point3d& p) const;

  // ---- Surface tables and legality (surface_tables.cpp) ----

  /// Rebuilds `facesAtPoint`, the lookup tables and `pointTypes`, and frees every element. The
  /// edges of the segments are marked too: two faces of a tetrahedron may lie in the surface only
  /// where they meet at a segment, so legality cannot be judged without them.
  void BuildSurfaceTables();

  // Lookups in the tables as they were last built, for points in any order; false without tables.

  BoundaryEdge GetBoundaryEdge(int a, int b) const {
    if (!boundaryEdgeTable) return BoundaryEdge::None;
    const BoundaryEdge* const kind = boundaryEdgeTable->Find(IndexPair(a, b).Sorted());
    return kind != nullptr ? *kind : BoundaryEdge::None;
  }
  /// An edge of a surface element, an open element or a marked segment.
  bool IsBoundaryEdge(int a, int b) const { return GetBoundaryEdge(a, b) != BoundaryEdge::None; }
  /// The first three points of a surface element.
  bool IsSurfaceFace(int a, int b, int c) const {
    return surfaceFaceTable && surfaceFaceTable->Used(IndexTriple(a, b, c).Sorted());
  }
  /// The face descriptor of the surface element on these points, or 0 for none.
  int SurfaceFaceAt(int a, int b, int c) const {
    const int* const face =
        surfaceFaceTable ? surfaceFaceTable->Find(IndexTriple(a, b, c).Sorted()) : nullptr;
    return face != nullptr ? *face : 0;
  }

  /// False for a tetrahedron that lies flat against the boundary, so that no smoothing can mend it.
  /// Always tests, and stores the answer in the element's flags.
  bool IsLegalTet(Element& element);
  /// The stored answer if there is one, else `IsLegalTet`.
  bool IsLegalCached(Element& element) {
    return element.flags.legalityTested ? !element.flags.illegal : IsLegalTet(element);
  }
  /// Tests the untested volume elements; returns the number of illegal ones.
  int MarkIllegalElements();

  // ---- What is still to be meshed (open_elements.cpp, open_segments.cpp) ----

  /// Fills `openElements` with the faces that bound the unmeshed part of the domain (0: of each),
  /// ordered by their smallest point, which comes first in each. Fixes their points, and enters
  /// their edges and the segments into the edge tables.
  void FindOpenElements(int domain = 0);
  /// Fixes the volume elements and points that are more than `layers` from the open elements.
  void FreePointsNearOpenElements(int layers);
  /// Whether the optimisers must leave this volume element alone. New elements are free.
  bool IsElementFixed(int element) const {
    return element <= elementFixed.Size() && elementFixed[element] != 0;
  }
  /// Fills `openSegments` with the edges that bound the unmeshed part of the face (0: of each).
  /// Makes the ends of segments and open segments edge points, and all others surface points.
  void FindOpenSegments(int surfnr = 0);
  /// Finds the open segments and removes every surface element that touches one.
  void RemoveElementsAtOpenSegments();

  // ---- Local mesh size (local_size.cpp). Sizes that are not `IsUsableSize` are ignored. ----

  void SetGlobalH(double h);
  /// Replaces the size tree by an unrestricted one around the box.
  void SetLocalH(const Point3d& pmin, const Point3d& pmax, double grading);
  /// Without a size tree, warns and makes one around the points.
  void RestrictLocalH(const Point3d& p, double h);
  void RestrictLocalHLine(const Point3d& p1, const Point3d& p2, double h);
  /// Restricts the size on a selected part of the mesh; a number out of range is ignored.
  void RestrictLocalHAt(SizeSelection kind, int number, double h);
  double GetH(const Point3d& p) const {
    return meshSizeTree ? std::min(globalH, meshSizeTree->GetH(p)) : globalH;
  }
  /// Replaces `sizes` by those at the places; quicker than asking for each.
  void GetH(const Array<Point3d>& places, Array<double>& sizes) const;
  double GetMinH(const Point3d& pmin, const Point3d& pmax) const;
  /// Restricts the size to that of the surface elements and segments. Like the next, it makes a
  /// size tree only when there is none.
  void CalcLocalH();
  /// Restricts the size to the radius of curvature across each edge, divided by `factor`.
  void CalcLocalHFromSurfaceCurvature(double factor);

  // ---- Checks (mesh_checks.cpp) and repairs (mesh_repairs.cpp) ----

  /// Whether the open elements run along each edge equally often in both directions.
  [[nodiscard]] BoundaryConsistency CheckConsistentBoundary() const;
  /// Reports the surface elements that intersect another, and sets `overlapFlag` on just those.
  BoundaryOverlap CheckOverlappingBoundary();
  /// A place where the surface passes through itself: where two elements cross, where two overlap
  /// in a plane on a side that both take for the inside of a domain, where elements of two bodies
  /// alternate round an edge, or a point of one connected piece (a corner, or the centre of a
  /// triangle) that lies inside another piece that the piece also reaches out of. Elements that
  /// only touch do not cross.
  std::optional<Point3d> FindSurfaceCrossing() const;
  /// Reports the inverted tetrahedra and sets `flags.bad` on just those; returns their number.
  int CheckVolumeMesh();
  /// Sets `flags.bad` on just the tetrahedra that are inverted, illegal or have an angle above
  /// `badellimit` degrees. Prints the counts, and the angles if asked to.
  AngleStatistics CalcAngleStatistics(double badellimit, bool printAngles = false);

  /// Turns the surface elements of each connected region to agree with the region's first.
  void OrientSurfaceElements();
  /// Gives each piece of a face, connected through points, its own face descriptor.
  void SplitSeparatedFaces();
  /// Splits prisms, pyramids and quadrilaterals into simplices, conformingly. A mesh with a
  /// hexahedron is refused with an error and left unchanged.
  [[nodiscard]] bool Split2Tets();

  // ---- Files (io/). A failure prints a file error. ----

  /// Writes the native mesh file, without the deleted records.
  [[nodiscard]] bool Save(const std::string& filename) const;
  /// False, with an error, when that file rounds the coordinates too coarsely for some elements.
  [[nodiscard]] bool SurvivesSaving() const;
  /// Adds the content of a native mesh file to this mesh, which is normally empty. On failure
  /// the mesh stays as it was.
  [[nodiscard]] bool Load(const std::string& filename);
  /// The same from memory; `name` is for the messages.
  [[nodiscard]] bool LoadFromText(std::string_view text, const std::string& name);
  /// Applies the restrictions of a mesh-size file, all of them or, when one cannot be read, none.
  [[nodiscard]] bool LoadMeshSize(const std::string& filename);
  [[nodiscard]] bool LoadMeshSizeFromText(std::string_view text, const std::string& name);

  // ---- The records ----

  int dimension = 3;  ///< 2 for a planar mesh.
  Array<Point3d> points;
  Array<PointType> pointTypes;  ///< Longer than `points` while records wait for their points.
  Array<Segment> segments;
  Array<SurfaceElement> surfaceElements;
  Array<Element> volumeElements;
  Array<FaceDescriptor> faceDescriptors;
  Array<int> lockedPoints;  ///< Always fixed, and kept by `Compress` even when unused.
  IdentificationTable identificationTable;
  int maxIdentification = 0;

  double globalH = 1e10;
  std::optional<MeshSizeTree> meshSizeTree;

  /// For each point, the two that refinement made it between, or (0, 0). May be shorter.
  Array<IndexPair> parentPairs;
  int bisectionCount = 1;  ///< 1 until the first bisection, which counts its calls here.

  /// The step that was stopped or has failed on this mesh. What it left may look whole, with a
  /// body or a face missing, so no later step may build on it.
  std::optional<MeshingStep> unfinishedStep;
  /// Whether the surface was read from a file. A surface that the program did not make may pass
  /// through itself, so the volume mesher checks it before it fills it.
  bool surfaceFromFile = false;

  // ---- Derived data, as of the last call that built it ----

  Table<int> facesAtPoint;  ///< The face descriptors that meet at each point.
  // The keys of these three are sorted.
  std::optional<IndexMap<IndexPair, BoundaryEdge>> boundaryEdgeTable;
  std::optional<IndexMap<IndexPair, int>> segmentEdgeTable;
  std::optional<IndexMap<IndexTriple, int>> surfaceFaceTable;  ///< Gives the face descriptor.
  Array<std::uint8_t> elementFixed;                            ///< See `IsElementFixed`.
  /// The normal of each points out of the unmeshed region, and its `index` is that region's domain.
  Array<SurfaceElement> openElements;
  Array<Segment> openSegments;
  MeshTopology topology;
  MeshClusters clusters;

  int timeStamp = NextTimeStamp();  ///< Renewed by every change.
  int majorTimeStamp = timeStamp;   ///< Renewed by loading: the views then fit themselves anew.
  mutable MeshMutex mutex;

private:
  /// Keeps the points that have a new number, and follows them in what does not hold on to a point.
  void KeepPoints(const Array<int>& newNumbers);
  /// Lowers the type of a point to `type`. A number without a type is passed over.
  void Constrain(int point, PointType type) {
    if (pointTypes.InRange(point)) pointTypes[point] = std::min(pointTypes[point], type);
  }
  void TabulateSurfaceElements();
  void ClassifyPoints();
  void EnterBoundaryEdges(const SurfaceElement& face);
  /// Marks the edges of the segments in both edge tables, entering those that no face has; returns
  /// their number.
  int MarkSegmentEdges();
  void GrowPointTypes(int count);
  void EnsureSurfaceTables();

  /// The face number, node count and points of each surface element that the lookup tables were
  /// made from, and the number of their edges, which come first in `boundaryEdgeTable`.
  std::vector<int> tabulatedSurface;
  int tabulatedEdgeCount = 0;

  int vertexCount = -1;  ///< Negative while it is not known.
  std::shared_ptr<const BoxSearchTree> elementTree;
  int elementTreeStamp = 0;
};

}  // namespace kelmor
