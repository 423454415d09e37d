#pragma once

#include <cmath>
#include <numbers>

namespace kelmor {

constexpr double Radians(double degrees) { return degrees * (std::numbers::pi / 180); }
constexpr double Degrees(double radians) { return radians * (180 / std::numbers::pi); }
inline double CosDegrees(double degrees) { return std::cos(Radians(degrees)); }

/// The angles of the edge and chart analysis, in degrees, and the switches and factors of the
/// local mesh size. A larger factor asks for a finer mesh.
struct STLOptions {
  double yangle = 30;           ///< Normals that differ by this much make a feature edge.
  double contyangle = 20;       ///< A feature line that would end goes on along such edges.
  double edgecornerangle = 60;  ///< A sharper turn ends a line; 180 or more: no turn does.
  double chartangle = 15;       ///< Between a chart's normal and those of its inner triangles.
  double outerchartangle = 70;  ///< The same for the triangles of its margin.
  int usesearchtree = 0;        ///< Only 1 is on; see STLChart::CollectTrianglesInBox.

  double resthatlasfac = 2;      ///< Stored only.
  bool resthatlasenable = true;  ///< Stored only.
  double atlasminh = 0.0001;     ///< Stored only.

  double resthsurfcurvfac = 2;  ///< Curvature of the triangulated surface.
  bool resthsurfcurvenable = false;
  double resthchartdistfac = 1.2;  ///< Width of the margin of a chart.
  bool resthchartdistenable = true;
  double resthcloseedgefac = 1;  ///< Distance between two lines.
  bool resthcloseedgeenable = true;
  double resthedgeanglefac = 1;  ///< Bending of a line.
  bool resthedgeangleenable = false;
  double resthsurfmeshcurvfac = 1;  ///< Curvature of the surface mesh.
  bool resthsurfmeshcurvenable = false;
  double resthlinelengthfac = 0.5;  ///< Length of a line.
  bool resthlinelengthenable = true;

  /// Whether the sizes are derived anew from the surface mesh, for its second optimisation and
  /// for the volume.
  bool recalchopt = true;

  /// The window's variable is a number, and any other than 1 leaves the tree off.
  bool UsesSearchTree() const { return usesearchtree == 1; }
};

/// What a double-click in the view selects.
enum class STLSelectMode { Triangle = 0, Edge = 1, Point = 2, Line = 3, Cluster = 4 };

/// The status that a double-click gives to the edges it selects.
enum class STLEdgeSelectMode {
  Keep = 0,
  Undefined = 1,
  Confirmed = 2,
  Candidate = 3,
  Excluded = 4
};

/// The settings of the doctor's tools, its selection and its display switches.
struct STLDoctorSettings {
  bool drawmeshededges = true;
  double geom_tol_fact = 1e-6;  ///< Corners this share of the diagonal apart become one point.
  double longlinefact = 0;      ///< Stored only.
  bool showexcluded = true;
  STLSelectMode selectmode = STLSelectMode::Triangle;
  STLEdgeSelectMode edgeselectmode = STLEdgeSelectMode::Keep;
  bool useexternaledges = false;  ///< Stored only.
  bool showfaces = false;
  bool showedgecornerpoints = true;
  bool showtouchedtrigchart = true;
  bool conecheck = true;    ///< Whether the tips of cones get extra edges.
  bool spiralcheck = true;  ///< Whether a chart's margin is kept from winding over the chart.
  int selecttrig = 0;       ///< The selected triangle; may be out of range.
  int nodeofseltrig = 1;    ///< Its selected corner, 1 to 3; may be out of range.
  bool selectwithmouse = true;
  bool showmarkedtrigs = true;
  double dirtytrigfact = 0.001;
  double smoothangle = 90;  ///< In degrees.
  double smoothnormalsweight = 0.2;
  bool showvicinity = false;
  int vicinity = 0;  ///< Depth of the vicinity, in steps from neighbour to neighbour.
};

inline STLOptions stlOptions;
inline STLDoctorSettings stlDoctorSettings;

}  // namespace kelmor
