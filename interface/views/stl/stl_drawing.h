#pragma once

#include "interface/views/drawing/color_map.h"
#include "stl/stl_geometry.h"

// What the views of an STL geometry are made of.

namespace kelmor {

/// For FillInLayer: the filled triangles lie behind all that DrawOverlays puts on them.
constexpr double stlSurfaceLayer = 2;

/// Whether the triangle is drawn and can be picked: all are, unless the vicinity is shown.
bool IsInShownVicinity(const STLGeometry& geometry, int trig);

/// The polygons that follow are drawn as outlines of this colour.
void UseOutlines(const Color& color);
/// With their stored normals, so that a wrong one shows as a dark patch.
void DrawAllTriangles(const STLTopology& surface);

/// The picture of a geometry of which nothing but the triangles is ready.
void DrawUnfinishedSurface(const STLTopology& surface);

/// Whichever of these are switched on: a face, a chart, the outlines, the marks, the edges or
/// meshed lines, their end points, and the doctor's selection.
void DrawOverlays(const STLGeometry& geometry);

}  // namespace kelmor
