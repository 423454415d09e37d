/*
 * Draws a triangulated surface with filled triangles at the back and highlights, outlines and
 * lines on top. Most highlights pass their condition to DrawShownTriangles, which leaves out what
 * lies outside the shown vicinity and hands the rest to DrawTriangles. What is switched on is read
 * from the global view parameters and doctor settings at each call. The functions change the
 * polygon mode, line width and depth mask without setting them back, so a caller that draws more
 * afterwards must save and restore that state.
 */
#include "interface/views/stl/stl_drawing.h"

#include <array>
#include <cstdint>
#include <span>

#include "interface/views/drawing/opengl.h"
#include "interface/views/vis_parameters.h"
#include "stl/doctor/edge_editing.h"
#include "stl/doctor/selection.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

constexpr Color surfaceBlue = {0.1, 0.1, 1};
constexpr Color markedBlue = {0.1, 0.5, 0.9};
constexpr Color markedMagenta = {1, 0.1, 1};
constexpr Color selectionViolet = {0.7, 0.7, 1};
constexpr Color faceGrey = Color::Grey(0.8);
constexpr Color outlineGrey = Color::Grey(0.3);
constexpr Color darkOutlineGrey = Color::Grey(0.2);
constexpr Color orange = {0.8, 0.6, 0.1};
constexpr Color green = {0, 0.9, 0};
constexpr Color red = {0.9, 0, 0};

// Both in the order of EdgeStatus. An undefined edge is drawn only when it is selected.
constexpr std::array edgeColors = {red, green, orange};
// The first three are lighter shades of `edgeColors`, so that a selected edge still shows its
// status.
constexpr std::array selectedEdgeColors = {Color{1, 0.5, 0.5}, Color{0.2, 1, 0.2},
                                           Color{1, 0.8, 0.3}, selectionViolet};

// Less than `stlSurfaceLayer`, which is 2, so that a highlight wins over the fill of the same
// triangle.
constexpr double highlightLayer = 1.5;
constexpr GLfloat selectedEdgePixels = 2;
constexpr GLfloat starPixels = 4;
constexpr double endPointPixels = 5;
constexpr double starShareOfPerimeter = 0.01;
constexpr double crossShareOfSegment = 0.02;

constexpr std::array<Vec3d, 3> starRays = {{{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}}};
// A view of the first two rays and not a copy.
constexpr std::span<const Vec3d> crossRays(starRays.data(), 2);

// Each ray gives one line through the centre, so a batch of lines must be open.
void EmitStar(const Point3d& center, std::span<const Vec3d> rays, double reach) {
  for (const Vec3d& ray : rays) EmitLine(center - reach * ray, center + reach * ray);
}

void DrawTriangles(const STLTopology& surface, const Array<int>& trigs) {
  const Primitives triangles(GL_TRIANGLES);
  for (const int trig : trigs) {
    // OpenGL keeps the current normal, so this one holds for all three corners and the triangle is
    // shaded flat.
    EmitNormal(surface.triangles[trig].normal);
    for (const int point : surface.triangles[trig].corners) EmitVertex(surface.points[point]);
  }
}

/// Draws those triangles of the shown vicinity that are `wanted`.
template <typename Predicate>
void DrawShownTriangles(const STLGeometry& geometry, const Predicate& wanted) {
  Array<int> trigs;
  for (const int trig : geometry.triangles.Indices()) {
    if (IsInShownVicinity(geometry, trig) && wanted(trig)) trigs.Append(trig);
  }
  DrawTriangles(geometry, trigs);
}

/// The number of the chart or face that the user has chosen; any two ints may add up to it.
std::int64_t ChosenNumber() {
  return std::int64_t{visParameters.chartnumber} + visParameters.chartnumberoffset;
}

void DrawFace(const STLGeometry& geometry) {
  UseMaterial(faceGrey);
  // A number that no triangle carries draws nothing, so it needs no range check here.
  DrawShownTriangles(geometry,
                     [&](int trig) { return geometry.triangles[trig].facenum == ChosenNumber(); });
}

void DrawChart(const STLGeometry& geometry, std::int64_t number) {
  // The check must precede the cast, since the sum of two ints may not fit into one. It also makes
  // a number without a chart draw nothing.
  if (number < 1 || number > geometry.atlas.GetChartCount()) return;
  const STLChart& chart = geometry.atlas.GetChart(static_cast<int>(number));
  UseMaterial(orange);
  // A chart is drawn whole, even while only a vicinity is shown.
  DrawTriangles(geometry, chart.InnerTriangles());
  UseMaterial(green);
  DrawTriangles(geometry, chart.OuterTriangles());
}

void DrawMarks(const STLGeometry& geometry) {
  UseOutlines(markedBlue);
  DrawShownTriangles(geometry, [&](int trig) { return geometry.doctor.IsMarkedTrig(trig); });
  UseFlatColor(markedMagenta);
  const Primitives lines(GL_LINES);
  // The points are taken in pairs: the first and second bound one segment, the third and fourth
  // the next.
  for (const Point3d& end : geometry.doctor.markedsegs) EmitVertex(end);
}

void DrawMeshedLines(const STLGeometry& geometry) {
  UseFlatColor(green);
  const Primitives lines(GL_LINES);
  for (const STLLine& line : geometry.linemeshes) {
    // A line has one point more than it has segments, so `segment + 1` stays in range: 3 segments
    // join points 1 to 4.
    for (int segment = 1; segment <= line.SegmentCount(); ++segment) {
      const Point3d& from = geometry.linemeshpoints[line.PointNumber(segment)];
      const Point3d& to = geometry.linemeshpoints[line.PointNumber(segment + 1)];
      EmitColor(green);
      EmitLine(from, to);
      EmitColor(red);
      // Crosses scale with their segment: one of length 10 gives a reach of 0.2. A point between
      // two segments gets a cross from each, so unequal neighbours show there as two sizes.
      EmitStar(from, crossRays, crossShareOfSegment * Dist(from, to));
      EmitStar(to, crossRays, crossShareOfSegment * Dist(from, to));
    }
  }
}

void DrawEdges(const STLTopology& surface) {
  UseFlatColor(orange);
  const Primitives lines(GL_LINES);
  for (const STLTopologyEdge& edge : surface.topedges) {
    // This must come before the colour is looked up, because `edgeColors` has no entry for an
    // undefined edge.
    if (edge.status == EdgeStatus::Undefined) continue;
    if (edge.status == EdgeStatus::Excluded && !stlDoctorSettings.showexcluded) continue;
    EmitColor(edgeColors[static_cast<std::size_t>(edge.status)]);
    EmitLine(surface.points[edge.point1], surface.points[edge.point2]);
  }
}

void DrawLineEndPoints(const STLGeometry& geometry) {
  UseFlatColor(red);
  for (const int point : geometry.points.Indices()) {
    if (geometry.edges.IsLineEndPoint(point)) DrawDot(geometry.points[point], endPointPixels);
  }
}

void DrawSelectedEdges(const STLTopology& surface, const Array<IndexPair>& edges) {
  if (edges.Empty()) return;
  // The first edge gives the colour for the whole selection. The check for an empty array above
  // makes `edges[1]` valid.
  const STLTopologyEdge& first = surface.topedges[surface.GetTopEdgeNum(edges[1].i1, edges[1].i2)];
  UseFlatColor(selectedEdgeColors[static_cast<std::size_t>(first.status)]);
  // OpenGL does not allow the width to change between glBegin and glEnd, so it is set before the
  // batch opens.
  glLineWidth(selectedEdgePixels);
  const Primitives lines(GL_LINES);
  for (const auto [a, b] : edges) EmitLine(surface.points[a], surface.points[b]);
}

void DrawSelectedPoint(const STLTopology& surface, const STLSide& side) {
  const Point3d& p = surface.points[side.from];
  const Point3d& q = surface.points[side.to];
  const Point3d& r = surface.points[side.opposite];
  UseFlatColor(selectionViolet);
  glLineWidth(starPixels);
  const Primitives lines(GL_LINES);
  // The star scales with the triangle: sides of 3, 4 and 5 give a reach of 0.12. Since the rays
  // have length √3, each arm is about 0.21 long.
  EmitStar(p, starRays, starShareOfPerimeter * (Dist(p, q) + Dist(q, r) + Dist(r, p)));
}

void DrawSelection(const STLGeometry& geometry) {
  const std::optional<STLSide> side = SelectedSide(geometry);
  // A selected triangle outside the shown vicinity is not drawn, so its selection is not drawn
  // either.
  if (!side || !IsInShownVicinity(geometry, stlDoctorSettings.selecttrig)) return;
  // Star and edges each set their own line width, so the star's 4 pixels do not carry over to the
  // edges that follow.
  if (stlDoctorSettings.selectmode == STLSelectMode::Point) DrawSelectedPoint(geometry, *side);
  DrawSelectedEdges(geometry, SelectedEdges(geometry));
}

}  // namespace

bool IsInShownVicinity(const STLGeometry& geometry, int trig) {
  return !stlDoctorSettings.showvicinity || geometry.doctor.Vicinity(trig);
}

void UseOutlines(const Color& color) {
  // The mode stays on for later polygons, but lines and points are not affected by it.
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  UseFlatColor(color);
}

void DrawAllTriangles(const STLTopology& surface) {
  Array<int> trigs;
  for (const int trig : surface.triangles.Indices()) trigs.Append(trig);
  DrawTriangles(surface, trigs);
}

void DrawUnfinishedSurface(const STLTopology& surface) {
  FillInLayer(stlSurfaceLayer);
  UseMaterial(surfaceBlue);
  DrawAllTriangles(surface);
  if (!visParameters.showtrias) return;
  // The same triangles are drawn again as lines, after the fill, which lies in a layer further
  // back.
  UseOutlines(darkOutlineGrey);
  DrawAllTriangles(surface);
}

void DrawOverlays(const STLGeometry& geometry) {
  const STLDoctorSettings& settings = stlDoctorSettings;
  FillInLayer(highlightLayer);
  if (settings.showfaces) DrawFace(geometry);
  // The chart chosen by number goes before the active one; the two are never drawn together.
  if (visParameters.showmarktrias) {
    DrawChart(geometry, ChosenNumber());
  } else if (visParameters.showactivechart) {
    DrawChart(geometry, geometry.activechart.Number());
  }
  if (visParameters.showtrias) {
    UseOutlines(outlineGrey);
    DrawShownTriangles(geometry, [](int /*trig*/) { return true; });
  }

  // All that follows runs along the outlines, and the later is to cover the earlier.
  LiftOffSurface();
  // The lines are still tested against the depth of the surface but leave none of their own, so an
  // earlier line cannot hide a later one in the same place. The fills above need to write depth
  // and therefore come first.
  glDepthMask(GL_FALSE);
  if (visParameters.showedges) {
    // Without meshed lines the edges are drawn instead, so that the switch does not leave the
    // picture without any.
    if (settings.drawmeshededges && !geometry.linemeshes.Empty()) {
      DrawMeshedLines(geometry);
    } else {
      DrawEdges(geometry);
    }
  }
  if (settings.showmarkedtrigs) DrawMarks(geometry);
  if (settings.showedgecornerpoints) DrawLineEndPoints(geometry);
  // Drawn last, so that the selection covers the edges and marks it runs along.
  DrawSelection(geometry);
}

}  // namespace kelmor
