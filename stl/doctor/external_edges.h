#pragma once

#include "stl/stl_geometry.h"

// Editing the doctor's list of external edges, which the mesher does not read. No operation adds
// an edge that the list already holds.

namespace kelmor {

void AddExternalEdgeAtSelectedTrig(STLGeometry& geometry);
void DeleteExternalEdgeAtSelectedTrig(STLGeometry& geometry);
/// Deletes the sides of the triangles in the vicinity, while that is shown.
void DeleteExternalEdgeInVicinity(STLGeometry& geometry);

/// If the selected side is a feature edge, adds it and the feature edges that continue it both ways
/// up to a branch, an end or an edge of the list.
void AddExternalEdgesFromGeomLine(STLGeometry& geometry);

// These four go by the lines of the last analysis.

void AddClosedLinesToExternalEdges(STLGeometry& geometry);
/// Adds the lines that meet another edge at one of their ends.
void AddAllNotSingleLinesToExternalEdges(STLGeometry& geometry);
/// Adds the lines that are at least `dirtytrigfact` times as long as the geometry's diagonal.
void AddLongLinesToExternalEdges(STLGeometry& geometry);
/// Deletes the lines of one or two segments, and the loops of three.
void DeleteDirtyExternalEdges(STLGeometry& geometry);

/// Replaces the list by the feature edges.
void BuildExternalEdgesFromEdges(STLGeometry& geometry);

}  // namespace kelmor
