#pragma once

#include <tuple>

#include "interface/views/drawing/display_list.h"
#include "interface/views/mesh/mesh_doctor.h"
#include "interface/views/mesh/mesh_scene.h"

namespace kelmor {

/// Shows the mesh with the doctor's selection and its marked segments.
class VisualSceneMeshDoctor : public MeshScene {
public:
  void Rebuild(ZoomMode zoom) override;
  void Draw() override;
  void MouseDblClick(int x, int y) override;

  MeshDoctor doctor;

private:
  void DrawSurface(const Mesh& mesh);

  /// By the mesh's time stamp, the selected element and the sizes that colour the points.
  DisplayList<std::tuple<int, int, Array<double>>> filledList;
  DisplayList<int> outlineList;
};

inline VisualSceneMeshDoctor meshDoctorView;

}  // namespace kelmor
