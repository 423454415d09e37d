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

  void DrawSurface(const Mesh& mesh, const Array<double>& sizes);
  void DrawWireframe(const Mesh& mesh);
  void DrawVolumeElements(const Mesh& mesh);
  void DrawEdges(const Mesh& mesh) const;

  // Each key begins with the time stamp of the mesh.
  DisplayList<std::tuple<int, Vicinity, int, Array<double>>> filledList;
  DisplayList<std::tuple<int, Vicinity>> outlineList;
  /// Tetrahedra, prisms and pyramids.
  std::array<DisplayList<std::tuple<int, VolumeFilter>>, 3> volumeLists;
  MeshSelection selection;
};

inline VisualSceneMesh meshView;

}  // namespace kelmor
