#pragma once

#include <string>

#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// What the views show, and how. Each field is named after the script's variable that fills it.
struct VisParameters {
  struct Light {
    double amb = 0.3;
    double diff = 0.7;
    double spec = 1;
    bool locviewer = false;
  };

  struct Material {
    double shininess = 50;
    double transp = 0.3;  ///< The opacity of the objects that are marked transparent.
  };

  struct Clipping {
    Vec3d normal;     ///< Points into the half that stays visible; of any length.
    double dist = 0;  ///< How far the plane lies behind the view's centre, in view radii.
    bool enable = false;
  };

  std::string selectvisual = "cross";  ///< The name of the view; see `SelectCurrentView`.
  Light light;
  Material mat;
  Clipping clipping;
  bool whitebackground = false;
  bool stereo = false;  ///< Stored only.
  bool drawcoordinatecross = false;
  int centerpoint = 0;  ///< The mesh point to centre on, when none is selected.

  // The views of the mesh.
  bool colormeshsize = false;
  bool drawfilledtrigs = false;
  bool drawbadels = false;
  bool drawoutline = false;
  bool drawedges = false;
  bool drawtets = false;
  bool drawprisms = false;
  bool drawpyramids = false;
  bool drawidentified = false;
  bool drawpointnumbers = false;
  bool drawedgenumbers = false;
  bool drawfacenumbers = false;
  bool drawelementnumbers = false;
  int drawdomainsurf = 0;  ///< The domain whose boundary is shown, or 0.
  int drawtetsdomain = 0;  ///< The domain whose tetrahedra are shown; 0 for all.
  int drawelement = 0;     ///< A volume element to show among the bad ones.

  // The view of the special points.
  bool drawededges = false;
  bool drawedpoints = false;
  bool drawedpointnrs = false;
  bool drawedtangents = false;

  // The views of an STL geometry.
  bool triangleOutlines = false;  ///< No variable sets this one.
  bool showtrias = false;
  bool showfilledtrias = false;
  bool showedges = false;
  bool showmarktrias = false;
  bool showactivechart = false;
  int chartnumber = 0;
  int chartnumberoffset = 0;
};

inline VisParameters visParameters;

}  // namespace kelmor
