#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mesh/mesh.h"

namespace kelmor {

class SurfaceIndex;

enum class SwapCriterion {
  Topological = 0,  ///< Brings the number of triangles at each point nearer to the ideal.
  Metric = 1,       ///< Lowers the triangles' badness.
};

/// How often a rule of `GenericImprove` has fitted, and how often it was applied.
struct ImprovementCounts {
  std::int64_t mapped = 0;
  int used = 0;
};

/// The passes that improve a surface mesh. Each changes the mesh in place, renews its time stamp,
/// and ends early, with a consistent mesh, at a stop request.
///
/// The passes see the geometry only through the virtual operations, whose base versions describe
/// a plane z = const.
class MeshOptimize2d {
public:
  virtual ~MeshOptimize2d() = default;

  /// Moves every surface point to where the elements around it are best.
  void SmoothMesh(Mesh& mesh);
  /// Flips the edges between two triangles whose other diagonal is better. A face with
  /// quadrilaterals gets `GenericImprove` instead. Returns whether anything changed.
  bool EdgeSwapping(Mesh& mesh, SwapCriterion criterion);
  /// Collapses inner edges of a triangle mesh where that lowers the badness. The elements that
  /// vanish stay in the mesh, marked deleted.
  void CombineImprove(Mesh& mesh);
  /// Replaces small groups of triangles and quadrilaterals by better ones, then compresses the
  /// mesh, which renumbers its points and elements. For one face with a `surfaceIndex`, the old
  /// elements stay marked deleted, and the caller compresses after its last face.
  void GenericImprove(Mesh& mesh);
  /// The pass of a letter: "m" smoothing, "s" topological and "S" metric swapping, "c" combining.
  /// Any other letter does nothing.
  void RunPass(Mesh& mesh, char letter);

  /// Announces the point that the following calls are about.
  virtual void SelectChart(const Point3d& p, int geomInfo);
  /// Moves p onto the surface.
  virtual void ProjectPoint(int surface, Point3d& p);
  /// Moves p onto the curve in which two surfaces meet.
  virtual void ProjectPointToEdge(int surface1, int surface2, Point3d& p);
  /// The geometry info of a point that was just projected; nothing when it may not go there.
  virtual std::optional<int> CalcPointGeomInfo(const Point3d& p);
  /// The unit normal.
  virtual Vec3d GetNormal(int surface, const Point3d& p);

  int faceIndex = 0;         ///< The face to work on; 0 for all.
  double metricWeight = 0;   ///< Weight of the size term in a triangle's badness.
  bool showProgress = true;  ///< Print dots while smoothing.
  /// Set within a loop over faces, so that a pass costs what its face does, not the whole mesh.
  SurfaceIndex* surfaceIndex = nullptr;

private:
  bool ImproveByRules(Mesh& mesh, SurfaceIndex& index, std::span<const int> faces);

  std::vector<ImprovementCounts> improvementCounts;
};

}  // namespace kelmor
