#pragma once

#include <string>

namespace kelmor {

/// The switches and tuning values of the meshers. Most are named after the window's `options.`
/// variable that is copied into them before a job starts.
struct MeshingParameters {
  // Mesh size.
  double meshsize = 1e10;        ///< The largest element size.
  bool localh = true;            ///< Use the mesh-size tree.
  double grading = 0.5;          ///< How fast the size may grow with distance, in new trees.
  std::string meshsizefilename;  ///< A mesh-size file to apply, or empty.
  double curvaturesafety = 2;    ///< Elements per radius of curvature.
  double segmentsperedge = 0;    ///< The least number of segments on a geometric edge.

  // Surface meshing.
  bool quad = false;  ///< Use the quadrilateral rules.
  bool checkoverlap = true;
  bool checkchartboundary = true;

  // Volume meshing.
  bool delaunay = true;      ///< Run Delaunay meshing before the advancing front.
  bool blockfill = true;     ///< Give Delaunay meshing inner points.
  double relfilldist = 0.1;  ///< Relative distance of those points from the front.
  int classlimit = 10;       ///< The quality class at which the advancing front gives up.
  int tetattempts = 5;       ///< Advancing-front attempts per domain.
  int innerpointclass = 5;   ///< From this class on, a cavity may be closed with one inner point.
  int basefacenodes = 0;     ///< 3 or 4: only such front faces are base faces; 0: all are.
  int ruletolerance = 1;     ///< Tolerance of the 3D rules and of the front's local-size test.

  // Optimisation. Each letter of a string names a pass.
  std::string optstring2d = "smsmsmSmSmSm";
  int optsteps2d = 1;
  double elsizeweight = 0;  ///< Weight of the element size in STL surface optimisation.
  std::string optstring3d = "cmdmstm";
  int optsteps3d = 3;
  double opterrpow = 2;  ///< Exponent of the tetrahedron badness.

  // The job and its result.
  bool parthread = false;    ///< Run jobs on the worker thread.
  bool secondorder = false;  ///< End the job by making the mesh second order.
  double badellimit = 175;   ///< A tetrahedron with a larger angle, in degrees, is bad.
  bool inverttets = false;
  bool inverttrigs = false;
};

/// The debug switches, named after the window's `debug.` variables. The `halt` ones say when the
/// 2D mesher pauses to show its front.
struct DebugParameters {
  bool debugoutput = false;
  bool slowchecks = false;
  bool haltsuccess = false;
  bool haltnosuccess = false;
  bool haltsegment = false;
  bool haltnode = false;
  int haltsegmentp1 = 0;
  int haltsegmentp2 = 0;
  bool haltexistingline = false;
  bool haltoverlap = false;
  bool haltface = false;
  int haltfacenr = 0;
};

// The window writes these while no job runs; a running job owns them.
inline MeshingParameters meshingParameters;
inline DebugParameters debugParameters;

}  // namespace kelmor
