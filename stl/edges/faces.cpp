/*
 * Splits the surface into faces at the feature edges, counts its connected bodies, and gives faces
 * without a feature edge a border taken from the atlas. AddFaceEdges relies on the face numbers
 * that BuildFaces stores and on charts that already exist. The edges it adds leave those face
 * numbers as they are.
 */
#include "stl/edges/faces.h"

#include "foundation/messages/messages.h"
#include "stl/topology/surface_checks.h"

namespace kelmor {

void BuildFaces(STLGeometry& geometry) {
  const STLRegions faces =
      FindRegions(geometry, [&](const STLSide& side) { return geometry.edges.Contains(side); });
  geometry.nofaces = faces.count;
  for (const int trig : geometry.triangles.Indices()) {
    geometry.triangles[trig].facenum = faces.regionOfTrig[trig];
  }
  GetNOBodys(geometry);
  PrintMessage(3, "generated ", geometry.nofaces, " faces");
}

int GetNOBodys(const STLTopology& surface) {
  const int count = FindBodies(surface).count;
  PrintMessage(3, "Geometry has ", count, " separated bodys");
  return count;
}

void AddFaceEdges(STLGeometry& geometry) {
  PrintFunctionStart("Add starting edges for faces");
  struct Face {
    int firstChart = 0;
    bool hasEdge = false;
  };
  Array<Face> faces(geometry.nofaces);
  for (const int trig : geometry.triangles.Indices()) {
    Face& face = faces[geometry.triangles[trig].facenum];
    // Chart number 0 stands for none yet, so the face keeps the chart of its lowest-numbered
    // triangle.
    if (face.firstChart == 0) face.firstChart = geometry.atlas.GetChartNr(trig);
    for (const STLSide& side : geometry.triangles[trig].Sides()) {
      if (geometry.edges.Contains(side)) face.hasEdge = true;
    }
  }

  for (const int face : faces.Indices()) {
    if (faces[face].hasEdge) continue;
    PrintMessage(5, "Face", face, " has no edge!");
    const int chart = faces[face].firstChart;
    for (const int trig : geometry.atlas.GetChart(chart).InnerTriangles()) {
      for (const STLSide& side : geometry.triangles[trig].Sides()) {
        // A side belongs to the chart's border when the triangle across it lies in another chart.
        if (geometry.atlas.GetChartNr(side.neighbour) != chart) {
          geometry.edges.AddEdge(side.from, side.to);
        }
      }
    }
  }
}

}  // namespace kelmor
