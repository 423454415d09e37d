#pragma once

#include <memory>
#include <optional>

#include "foundation/containers/index_map.h"
#include "mesh/geom_info_list.h"
#include "mesh/mesh.h"

namespace kelmor {

class Adfront2;
class RuleApplication2d;
class SurfaceIndex;

/// A point of the surface in the plane of the current base line.
struct PlanePoint {
  Point2d position;  ///< In units of the local mesh size.
  /// Negative: off the active chart. Points of two different positive zones do not belong
  /// together; zone 0 goes with every zone.
  int zone = 0;
};

/// The boundary of the active chart, which no new element may cross.
struct ChartBoundary {
  Array<Point2d> planePoints;
  Array<Point3d> points;   ///< The same points in space.
  Array<IndexPair> lines;  ///< Pairs of numbers into the two arrays.
};

/// Meshes one face by a rule-based advancing front: with triangles, or mainly with quadrilaterals
/// when `meshingParameters.quad` is set at construction.
///
/// A mesher is given the boundary of the face, run once and destroyed. It sees the geometry only
/// through its virtual operations, whose base versions describe a plane z = const.
class Meshing2 {
public:
  /// The box contains the face.
  explicit Meshing2(const Box3d& domainBox);
  virtual ~Meshing2();
  Meshing2(const Meshing2&) = delete;
  Meshing2& operator=(const Meshing2&) = delete;

  /// Puts a mesh point on the front and returns its front number. Only the ends of boundary lines
  /// are needed, in any order; a mesh point that is given again keeps its number. `geomInfos` are
  /// infos that the point has besides those of the lines at it.
  int AddPoint(const Point3d& p, int meshPoint, const GeomInfoList* geomInfos = nullptr);
  /// Adds a boundary line between two front points, with the face on its left.
  void addboundaryelement(int point1, int point2, int geomInfo1, int geomInfo2);
  /// The time, as `ElapsedSeconds` gives it, from which the progress messages count.
  void SetStartTime(double seconds) { startTime = seconds; }

  /// Adds points and surface elements of face `facenr`, of size h at most, until the front is
  /// closed. False when lines are left, because of a stop request or because no rule fits; the
  /// elements made so far stay, and it is for the caller to report the failure.
  [[nodiscard]] bool MeshSurface(Mesh& mesh, double h, int facenr);
  /// The same within a loop over faces, at a cost that grows with this face alone.
  [[nodiscard]] bool MeshSurface(Mesh& mesh, double h, int facenr, SurfaceIndex& index);

protected:
  /// Resets the rule counts.
  virtual void StartMesh();
  /// Writes the rule counts to the debug file.
  virtual void EndMesh();

  /// The size wanted at p, where the mesh asks for h.
  virtual double GetLocalH(const Point3d& p, double h) const;

  /// Chooses the plane, and the active chart, for the base line from p1 to p2: p1 becomes the
  /// origin, p2 lies on the positive x axis, and the face to be meshed on the side of positive y.
  virtual void DefinePlaneTransformation(const Point3d& p1, const Point3d& p2, int geomInfo1,
                                         int geomInfo2);
  virtual PlanePoint TransformToPlane(const Point3d& p, const GeomInfoList& geomInfos, double h);
  /// Nothing when the surface has no point there.
  virtual std::optional<Point3d> TransformFromPlane(const Point2d& planePoint, double h);

  virtual bool BelongsToActiveChart(const Point3d& p, int geomInfo);
  /// The geometry info of a new point; nothing when it does not lie on the active chart.
  virtual std::optional<int> ComputePointGeomInfo(const Point3d& p);
  /// The one among a point's infos that lies on the active chart, if any does.
  virtual std::optional<int> SelectChartGeomInfo(const GeomInfoList& geomInfos);
  /// Whether end 1 or 2 of the front line from p1 to p2, which has that info, lies on the chart.
  virtual bool IsLineVertexOnChart(const Point3d& p1, const Point3d& p2, int end, int geomInfo);
  /// Fills the arrays, which arrive empty.
  virtual void GetChartBoundary(ChartBoundary& boundary, double h);

  /// The area of all faces together, for the percentage; 0 or less leaves the percentage alone.
  virtual double Area() const;

private:
  class Run;

  void LoadRules();

  Box3d box;
  std::unique_ptr<Adfront2> adfront;
  IndexMap<int, int> frontPointOfMeshPoint;
  std::unique_ptr<RuleApplication2d> ruleApplication;
  double startTime = 0;

  Point3d planeOrigin;
  Vec3d planeEx;
  Vec3d planeEy;
};

}  // namespace kelmor
