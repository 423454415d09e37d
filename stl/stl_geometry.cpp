/*
 * Runs a triangulated surface through its stages: topology, edge data, feature edges, charts,
 * faces and lines. Each stage reads what the one before it left in the members, so the order of
 * calls matters. The two hooks, for rebuilt topology and for moved points, drop or remeasure what
 * no longer fits. Clearing leaves the edge statuses alone, so the analysis can derive its feature
 * edges from them again.
 */
#include "stl/stl_geometry.h"

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/mesh.h"
#include "stl/charts/make_atlas.h"
#include "stl/edges/faces.h"
#include "stl/edges/link_edges.h"
#include "stl/stl_parameters.h"
#include "stl/topology/flat_triangles.h"
#include "stl/topology/intersecting_triangles.h"

namespace kelmor {

STLGeometry::STLGeometry() { Clear(); }

void STLGeometry::InitSTLGeometry(const Array<STLFacet>& facets) {
  PrintFunctionStart("Init STL Geometry");
  STLTopology::InitSTLGeometry(facets);
  PrintMessage(5, "NO points= ", points.Size());
  initialised = true;
  // An inconsistent surface still counts as initialised but gets no edge data and no overlap
  // marks.
  if (status != STLStatus::Good) return;
  // This can renumber points and triangles, so it precedes everything computed per edge or
  // triangle below.
  CloseNeedles(*this);

  edgedata.CalcEdgeData();
  edgedata.CalcEdgeDataAngles();
  CheckGeometryOverlapping();
}

void STLGeometry::OnTopologyBuilt() {
  Clear();
  if (status == STLStatus::Good) LendNormalsToSlivers(*this);
  edgedata.edgeanglesoutdated = true;
  edgedata.DiscardUndo();
  doctor.Reset(triangles.Size());
}

// The numbers still hold, so an existing mesh can be refined; but the charts may no longer be flat.
void STLGeometry::OnPointsMoved() {
  progress.analysisdone = false;
  activechart.ResetMeshingChart();
  for (STLLine& line : lines) line.Measure(points);
  for (int chart = 1; chart <= atlas.GetChartCount(); ++chart) {
    atlas.GetChart(chart).DiscardSearchTree();
  }
}

void STLGeometry::Clear() {
  PrintFunctionStart("Clear");
  progress = {};
  ClearEdges();
  edges.ClearLineEndPoints();
  edges.ClearSpiralPoints();
  lines.Clear();
  linemeshes.Clear();
  linemeshpoints.Clear();
  nofaces = 0;
  // Faces count from 1, so 0 means that the triangle has none yet.
  for (STLTriangle& triangle : triangles) triangle.facenum = 0;
  atlas.Reset();
  activechart.ResetMeshingChart();

  doctor.selectedmultiedge.Clear();
  doctor.markedsegs.Clear();
  // These settings are global, so clearing one geometry, or constructing one, resets the selection
  // for the whole program.
  stlDoctorSettings.selecttrig = 0;
  stlDoctorSettings.nodeofseltrig = 1;
  SetStatusPercent(100);
}

void STLGeometry::ClearEdges() {
  progress.analysisdone = false;
  edges.ClearEdges();
}

void STLGeometry::FindEdgesFromAngles() {
  edgedata.ApplyAngleRule();
  edges.BuildFromStatuses();
  edges.ReportCount("built");
}

void STLGeometry::RebuildEdges() {
  linemeshes.Clear();
  FindEdgesFromAngles();
}

bool STLGeometry::AnalyseGeometry(Mesh& mesh) {
  Clear();
  RebuildEdges();
  // A stop here leaves the new feature edges in place, but no faces or lines, and the mesh keeps
  // its old face descriptors.
  if (!MakeAtlas(*this, mesh)) return false;
  BuildFaces(*this);
  AddFaceEdges(*this);
  lines = LinkEdges(*this, edges);

  const SyncLock lock(mesh.mutex);
  mesh.faceDescriptors.Clear();
  for (int face = 1; face <= nofaces; ++face) mesh.AddFaceDescriptor(FaceDescriptor(face, 1, 0, 0));
  return true;
}

int STLGeometry::CheckGeometryOverlapping() {
  doctor.ClearMarkedTrigs();
  // Pairs are ordered: if triangles 4 and 9 are found both ways round, they appear as (4, 9) and
  // (9, 4) and count as two.
  const Array<IndexPair> pairs = FindIntersectingTriangles(*this);
  for (const auto [trig, other] : pairs) {
    PrintMessage(5, "Intersecting Triangles: trig ", trig, " with ", other, "!");
    doctor.SetMarkedTrig(trig, 1);
    doctor.SetMarkedTrig(other, 1);
  }
  PrintMessage(3, "Check Geometry Overlapping: overlapping triangles = ", pairs.Size());
  return pairs.Size();
}

STLStatistics STLGeometry::GetStatistics() const {
  STLStatistics statistics{triangles.Size(), boundingbox, !triangles.Empty()};
  for (const int trig : neighbourtrigs.Indices()) {
    // An edge without a partner gives fewer entries than three.
    if (neighbourtrigs.EntrySize(trig) != 3) statistics.closed = false;
  }
  return statistics;
}

}  // namespace kelmor
