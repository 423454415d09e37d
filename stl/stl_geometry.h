#pragma once

#include "foundation/containers/array.h"
#include "stl/charts/active_chart.h"
#include "stl/charts/stl_atlas.h"
#include "stl/doctor/doctor_state.h"
#include "stl/edges/edge_status_list.h"
#include "stl/edges/feature_edges.h"
#include "stl/edges/stl_line.h"
#include "stl/topology/stl_topology.h"

namespace kelmor {

class Mesh;

/// How far the meshing of a geometry has come, so that a later job can go on from there.
struct STLProgress {
  bool analysisdone = false;
  bool surfacemeshdone = false;
  bool surfaceoptimisationdone = false;
  bool volumemeshdone = false;
};

struct STLStatistics {
  int triangleCount = 0;
  Box3d box;
  bool closed = false;  ///< Every triangle has exactly three neighbours.
};

/// A triangulated surface together with all that is derived from it on the way to a mesh.
///
/// The class only keeps its parts in step: a new topology discards everything that holds the old
/// numbers. The algorithms are operations of the parts or free functions beside them. Whenever a
/// job tests for a stop, all parts are safe to read, though they may be empty or incomplete.
class STLGeometry : public STLTopology {
public:
  STLGeometry();

  /// Builds the topology and, if that is consistent, the edge data, and marks overlaps.
  void InitSTLGeometry(const Array<STLFacet>& facets) override;

  /// Discards the analysis, the progress and the selection. The edge statuses stay.
  void Clear();
  /// Discards the feature edges; the geometry then counts as not analysed.
  void ClearEdges();
  /// Applies the angle rule to the edge statuses and derives the feature edges from them.
  void FindEdgesFromAngles();
  /// The same, after discarding the meshed lines.
  void RebuildEdges();

  /// Finds the feature edges, charts, faces and lines of a geometry whose status is Good. `mesh`
  /// needs a size tree, and gets a face descriptor per face. False when stopped.
  [[nodiscard]] bool AnalyseGeometry(Mesh& mesh);

  /// Marks exactly the triangles that intersect another. Returns twice the number of such pairs.
  int CheckGeometryOverlapping();

  STLStatistics GetStatistics() const;

  STLEdgeStatusList edgedata{*this};
  STLFeatureEdges edges{*this};
  Array<STLLine> lines;
  int nofaces = 0;
  STLAtlas atlas;
  STLActiveChart activechart{*this, atlas};
  Array<STLLine> linemeshes;  ///< One per line once they are meshed, through `linemeshpoints`.
  Array<Point3d> linemeshpoints;
  STLDoctorState doctor;
  STLProgress progress;
  bool initialised = false;

private:
  void OnTopologyBuilt() override;
  void OnPointsMoved() override;
};

}  // namespace kelmor
