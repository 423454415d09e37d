#pragma once

#include <string>

#include "foundation/text/text_reader.h"
#include "stl/stl_geometry.h"

// The files in which the doctor keeps edges and marks; docs/file-formats.md describes them. Each
// operation returns false after printing an error, and a file that fails changes no status or mark.

namespace kelmor {

/// Writes the confirmed edges to "edges.kl".
[[nodiscard]] bool ExportEdges(const STLGeometry& geometry);
/// Confirms the edges of "edges.kl", provided that all its points are points of the geometry; else
/// changes nothing. What it confirms can be undone.
[[nodiscard]] bool ImportEdges(STLGeometry& geometry);
[[nodiscard]] bool ReadEdges(STLGeometry& geometry, TextReader& reader);

/// The status of every edge.
[[nodiscard]] bool SaveEdgeData(const STLGeometry& geometry, const std::string& fileName);
[[nodiscard]] bool LoadEdgeData(STLGeometry& geometry, const std::string& fileName);

/// Writes the marked triangles and segments to "markedtrigs.kl".
[[nodiscard]] bool SaveMarkedTrigs(const STLGeometry& geometry);
/// Takes the marks of "markedtrigs.kl", and adds its segments to those already marked.
[[nodiscard]] bool LoadMarkedTrigs(STLGeometry& geometry);
[[nodiscard]] bool ReadMarkedTrigs(STLGeometry& geometry, TextReader& reader);

}  // namespace kelmor
