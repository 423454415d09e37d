#pragma once

#include <memory>
#include <span>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/box3d.h"
#include "foundation/geometry/intersection.h"
#include "mesh/surface_element.h"
#include "meshing/volume/geom_search3d.h"

namespace kelmor {

class BoxSearchTree;

/// Some faces of a front, with points numbered for themselves.
struct FrontPatch {
  Array<Point3d> points;
  Array<SurfaceElement> faces;
  /// The front's numbers of `points` and of `faces`.
  Array<int> frontPointNr;
  Array<int> frontFaceNr;
  /// Faces 1 to `nNear` may take part in a rule; the others are only obstacles.
  int nNear = 0;
  /// The connected pairs among `points`, the smaller number first.
  std::vector<IndexPair> pairs;
};

/// The 3D advancing front: the triangles and quadrilaterals around the part of a domain that is
/// still to be filled. The normal (p2 - p1) x (p3 - p1) of a face points out of that part.
///
/// Point numbers are stable, and handed out again once a point has lost its last face. Face
/// numbers hold until the next `SelectBaseElement`.
class Adfront3 {
public:
  Adfront3();
  ~Adfront3();

  /// Returns the front's number of the point; `globalNr` is its number in the mesh.
  int AddPoint(const Point3d& p, int globalNr);
  /// Takes a face in front point numbers and returns its number.
  int AddFace(const SurfaceElement& face);
  void DeleteFace(int faceNr);
  /// Marks two points as the ends of a lateral prism or pyramid edge. A pair that names a point
  /// which the front does not have is ignored.
  void AddConnectedPair(const IndexPair& pair);

  /// Records that no rule could be applied to the face.
  void IncrementClass(int faceNr) { frontFaces[faceNr].faceClass++; }
  /// Makes the present faces layer 0, from which the front numbers count.
  void SetStartFront();

  /// The face to work on next, or 0 when none is left. Faces near the start front and faces that
  /// failed less often come first.
  int SelectBaseElement();
  /// Drops the records of deleted faces and finds the connected components anew.
  void RebuildTables();

  /// Cuts out the faces of the base face's component that come within `xh` of its first point.
  /// The base face is local face 1, followed by the faces whose centroids lie within `rNear`.
  /// Returns the class of the base face.
  int GetLocals(int base, float xh, float rNear, FrontPatch& locals);
  /// Cuts out the faces that hang together with a face through edges. False, with `group`
  /// undefined, when there are more than `maxFaces`.
  [[nodiscard]] bool GetGroup(int faceNr, int maxFaces, FrontPatch& group);
  /// Whether a face that does not belong to a closed group lies in the space that it encloses.
  bool EnclosesOtherFaces(const FrontPatch& group);
  /// The valid faces whose boxes meet the box, valid until the next query.
  const std::vector<int>& FacesInBox(const Box3d& box) {
    FindFacesInBox(box);
    return candidates;
  }

  /// Whether p lies inside a front of triangles. Looks at every face.
  bool Inside(const Point3d& p) const;
  /// Builds the face tree for `SameSide`; it does not follow later changes of the front.
  void CreateTrees();
  /// Whether the segment from p1 to p2 crosses the front an even number of times. Needs
  /// `CreateTrees`.
  bool SameSide(const Point3d& p1, const Point3d& p2) const;
  /// The same, counting only the listed faces.
  bool SameSide(const Point3d& p1, const Point3d& p2, std::span<const int> faceList) const;

  int PointCount() const { return frontPoints.Size(); }
  const Point3d& GetPoint(int pointNr) const { return frontPoints[pointNr].p; }
  int GetGlobalNr(int pointNr) const { return frontPoints[pointNr].globalNr; }

  /// The number of valid faces. They are numbered 1 to this count while none has been deleted.
  int FaceCount() const { return nFrontFaces; }
  int QuadCount() const { return nFrontQuads; }
  /// The highest face number, deleted faces included.
  int FaceRecordCount() const { return frontFaces.Size(); }
  bool IsValidFace(int faceNr) const { return frontFaces[faceNr].IsValid(); }
  const SurfaceElement& GetFace(int faceNr) const { return frontFaces[faceNr].face; }
  const Box3d& GetFaceBoundingBox(int faceNr) const { return frontFaces[faceNr].box; }

  double EnclosedVolume() const { return enclosedVolume; }

private:
  struct Front3dPoint {
    Point3d p;
    int globalNr = 0;
    int nFaces = 0;
    /// How many layers of elements lie between the point and the start front.
    int frontNr = 1000;
    /// The connected component; kept up only for points that have a face.
    int cluster = 0;
    /// The volume of the component that is named after this point.
    double clusterVolume = 0;
  };

  struct Front3dFace {
    SurfaceElement face;
    Box3d box;
    /// Of the first three points.
    Point3d centroid;
    /// 1 plus the number of failures with this face as base face.
    int faceClass = 1;
    int cluster = 0;

    bool IsValid() const { return !face.IsDeleted(); }
  };

  double VolumeContribution(const SurfaceElement& face) const;
  int SelectionValue(const Front3dFace& record) const;
  TriangleCorners Triangle(const SurfaceElement& face) const;
  int FindRoot(int pointNr);
  void FindClusters();
  void RefillSearch();
  template <class Visit>
  void ForEachFaceInBox(const Box3d& box, Visit visit);
  void FindFacesInBox(const Box3d& box);
  void StartPatch(FrontPatch& patch);
  void AppendToPatch(int faceNr, FrontPatch& patch);
  void FinishPatch(FrontPatch& patch);
  void CutOut(FrontPatch& patch);

  Array<Front3dPoint> frontPoints;
  Array<Front3dFace> frontFaces;
  std::vector<int> freePoints;
  /// Per point: the points connected to it. Empty until the first pair.
  Array<std::vector<int>> connectedPairs;

  int nFrontFaces = 0;
  int nFrontQuads = 0;
  double enclosedVolume = 0;

  GeomSearch3d search;
  /// Goes off for good when the front has become small.
  bool useHash = true;
  std::unique_ptr<BoxSearchTree> faceTree;

  int rebuildCounter = -1;
  int lastBase = 0;
  int minValue = -1;

  /// Working storage of the queries.
  std::vector<int> candidates;
  std::vector<int> farFaces;
  /// Per point: its number in the patch that is being cut out; 0 between the queries. Apart from
  /// the points, as a patch looks up every corner of its faces here.
  std::vector<int> localNrOf;
  /// Per point and per face: whether `GetGroup` has taken it; 0 between the queries.
  std::vector<char> isMarked;
  std::vector<char> isInGroup;
};

}  // namespace kelmor
