#pragma once

#include <string>
#include <tuple>

#include "interface/views/drawing/color_texture.h"
#include "interface/views/drawing/display_list.h"
#include "interface/views/mesh/mesh_scene.h"
#include "interface/views/solution/field_values.h"

namespace kelmor {

/// What is drawn in the clipping plane.
enum class ClipSolution { None = 0, Scalar = 1, Vector = 2 };

/// How the fields are shown. Each member is named after the script's variable that fills it.
struct SolutionOptions {
  bool operator==(const SolutionOptions&) const = default;

  ScalarFunction scalfunction;
  std::string vecfunction;  ///< The name of a field.
  ClipSolution clipsolution = ClipSolution::None;
  bool showclipsolution = false;
  int gridsize = 0;  ///< Arrows per view radius.

  bool autoscale = false;
  ValueRange fixedRange = {0, 0};  ///< Of the colours, without `autoscale`.
  bool invcolor = false;
  bool usetexture = false;
  bool lineartexture = false;
  int numtexturecols = 0;

  bool deformation = false;  ///< Whether the vector function displaces the surface.
  double scaledeform = 0;
};

/// Shows fields on the surface of the current mesh and in its cross-section. A field whose mesh has
/// changed since it was added is not shown.
class VisualSceneSolution : public MeshScene {
public:
  /// Fits the whole mesh in either mode but `Keep`.
  void Rebuild(ZoomMode zoom) override;
  void Draw() override;

  SolutionFields fields;
  SolutionOptions options;

private:
  /// The time stamps of the mesh and of the fields, and the options.
  using Content = std::tuple<int, int, SolutionOptions>;

  Content ContentOn(const Mesh& mesh) const { return {mesh.timeStamp, fields.Stamp(), options}; }
  /// The chosen fields; null for one that cannot be shown on this mesh.
  const SolutionData* ScalarField(const Mesh& mesh) const;
  const SolutionData* VectorField(const Mesh& mesh) const;
  /// The vector field, if its arrows are to stand in the clipping plane.
  const SolutionData* ArrowField(const Mesh& mesh) const;
  ValueRange ScalarRange() const;
  ValueRange VectorRange(const SolutionData& field) const;
  Array<Point3d> DeformedPoints(const Mesh& mesh) const;

  void UseValueColors();
  void DrawSurface(const Mesh& mesh);
  void DrawWireframe(const Mesh& mesh);
  void DrawCrossSection(Mesh& mesh, const Plane& plane);
  void DrawCut(const Mesh& mesh, const SolutionData& field, const Plane& plane) const;
  void DrawArrows(Mesh& mesh, const SolutionData& field, const Plane& plane) const;

  DisplayList<Content> surfaceList;
  DisplayList<Content> outlineList;
  /// Also by the plane, and by the centre and radius of the view, which place the arrows.
  DisplayList<std::tuple<Content, Plane, Point3d, double>> clippingList;
  ColorTexture texture;
};

inline VisualSceneSolution solutionView;

}  // namespace kelmor
