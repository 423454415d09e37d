#pragma once

#include <array>
#include <optional>
#include <tuple>

#include "interface/views/drawing/display_list.h"
#include "interface/views/mesh/mesh_scene.h"
#include "interface/views/mesh/mesh_selection.h"
#include "interface/views/mesh/volume_hull.h"

namespace kelmor {

/// Shows the current mesh, also while a job builds it, and lets the user pick in it.
class VisualSceneMesh : public MeshScene {
public:
  void Rebuild(ZoomMode zoom) override;
  void Draw() override;
  void MouseDblClick(int x, int y) override;

  /// What is selected in this mesh. Setting its face shows at the next draw.
  MeshSelection& SelectionIn(const Mesh& mesh);

private:
  /// For each STL triangle, whether the elements on it are shown; none when all are.
  using Vicinity = std::optional<Array<int>>;

  // Each brings its list up to date, and returns the list's name.
  GLuint BuildFilledList(const Mesh& mesh, const Array<double>& sizes);
  GLuint BuildOutlineList(const Mesh& mesh);
  GLuint BuildDomainSurfaceList(const Mesh& mesh, int domain);
  /// Of the tetrahedra for `kind` 0, the prisms for 1 and the pyramids for 2.
  GLuint BuildTetList(const Mesh& mesh, std::size_t kind);

  void DrawFilled(const Mesh& mesh, const Array<double>& sizes);
  void DrawEdges(const Mesh& mesh) const;

  // Each key begins with the time stamp of the mesh.
  DisplayList<std::tuple<int, Vicinity, int, Array<double>>> filledList;
  DisplayList<std::tuple<int, Vicinity>> outlineList;
  DisplayList<std::tuple<int, int>> domainSurfaceList;
  /// Tetrahedra, prisms and pyramids.
  std::array<DisplayList<std::tuple<int, VolumeFilter>>, 3> volumeLists;
  MeshSelection selection;
};

inline VisualSceneMesh meshView;

}  // namespace kelmor
