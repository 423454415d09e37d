#pragma once

#include <array>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/mesh.h"

namespace kelmor {

/// An element of any dimension, as the writers see it.
struct ExportCell {
  std::span<const int> Nodes() const { return std::span(nodes).first(count); }

  std::array<int, Element::maxNodes> nodes{};
  int count = 0;
  int label = 0;  ///< The domain of an element, the boundary condition of a boundary piece.
  bool isInterface = false;  ///< A surface element with a domain on either side.
};

/// The live elements of a mesh, numbered without gaps and turned as a format wants them.
struct ExportModel {
  struct Orientation {
    bool mirrorVolume = false;
    bool mirrorSurface = false;
  };

  ExportModel(const Mesh& source, Orientation orientation);

  int Dimension() const { return planar ? 2 : 3; }
  /// What the mesh fills its space with: volume elements, or surface elements in the plane.
  const std::vector<ExportCell>& Elements() const { return Dimension() == 2 ? surface : volume; }
  /// What bounds those: surface elements, or segments in the plane.
  const std::vector<ExportCell>& Boundary() const { return Dimension() == 2 ? segments : surface; }
  /// The surface without the interfaces between domains: closed and manifold around a solid.
  std::vector<ExportCell> Skin() const;
  /// The nodes under each boundary condition.
  std::map<int, std::set<int>> BoundaryNodes() const;

  const Mesh& mesh;
  bool planar;
  std::vector<ExportCell> volume;
  std::vector<ExportCell> surface;  ///< Before mirroring, normals point out of the body.
  std::vector<ExportCell> segments;
};

/// Whether the mesh has no volume and lies in the plane z = 0, as an imported one may without
/// saying so.
bool IsPlanar(const Mesh& mesh);

/// The first `dimension` coordinates, each in the shortest form that reads back exactly.
std::string Coordinates(const Point3d& p, int dimension, std::string_view separator = " ");

/// The numbers, with the separator between them.
std::string Listed(std::span<const int> numbers, std::string_view separator = " ");

}  // namespace kelmor
