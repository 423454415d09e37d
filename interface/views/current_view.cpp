/*
 * Maps the view name in the parameters to one of the global view objects. `SelectCurrentView`
 * looks the name up on each call and remembers the result in `currentView`, so a change of name,
 * geometry or mesh doctor state takes effect at the next call.
 */
#include "interface/views/current_view.h"

#include <string_view>

#include "interface/commands/current_objects.h"
#include "interface/views/geometry/csg_view.h"
#include "interface/views/geometry/planar_view.h"
#include "interface/views/geometry/special_points_view.h"
#include "interface/views/geometry/surface_meshing_view.h"
#include "interface/views/mesh/mesh_doctor_view.h"
#include "interface/views/mesh/mesh_view.h"
#include "interface/views/solution/solution_view.h"
#include "interface/views/stl/stl_view.h"
#include "interface/views/vis_parameters.h"

namespace kelmor {
namespace {

VisualScene plainView;

VisualScene& GeometryView() {
  const GeometryKind kind = LoadedGeometryKind();
  if (kind == GeometryKind::Stl) return stlView;
  if (kind == GeometryKind::Planar) return planarView;
  // Serves every kind other than STL and planar.
  return csgView;
}

VisualScene& ViewNamed(std::string_view name) {
  if (name == "geometry") return GeometryView();
  // Has to precede the plain test for "mesh", which would otherwise always win.
  if (name == "mesh" && meshDoctorActive) return meshDoctorView;
  if (name == "mesh") return meshView;
  if (name == "surfmeshing") return surfaceMeshingView;
  if (name == "specpoints") return specialPointsView;
  if (name == "solution") return solutionView;
  return plainView;
}

}  // namespace

// Points to the plain view from the start, so it can be used before any selection.
VisualScene* currentView = &plainView;
bool meshDoctorActive = false;

VisualScene& SelectCurrentView() {
  currentView = &ViewNamed(visParameters.selectvisual);
  return *currentView;
}

}  // namespace kelmor
