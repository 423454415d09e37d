/*
 * Shared fixture for the STL tests: a test loads facets into a geometry, runs a range of meshing
 * steps on it, then reads the mesh from the slot and the messages from the captured output. A
 * geometry must be set before steps are run.
 */
#pragma once

#include <gmock/gmock.h>

#include <memory>

#include "foundation/messages/job_status.h"
#include "mesh/meshing_parameters.h"
#include "stl/generate_mesh_stl.h"
#include "stl/stl_parameters.h"
#include "tests/support/captured_output.h"
#include "tests/support/shapes.h"
#include "tests/support/stl_surfaces.h"

namespace kelmor {

/// Captures the messages, and leaves the global options and the stop flag as new.
class STLTest : public testing::Test {
protected:
  ~STLTest() override {
    stlOptions = {};
    stlDoctorSettings = {};
    meshingParameters = {};
    multithread.terminate = 0;
  }

  static Facets Cube() { return FacetsOf(BoxSurface(1)); }

  // Destroys the geometry loaded before, so references to it dangle; a mesh in the slot stays.
  STLGeometry& Load(const Facets& facets) {
    geometry = GeometryOf(facets);
    multithread.terminate = 0;
    return *geometry;
  }

  MeshingOutcome RunSteps(int first, int last, std::string_view letters = {}) {
    return GenerateMeshSTL(*geometry, slot, MeshingStep{first}, MeshingStep{last}, letters);
  }

  STLGeometry& Analyse(const Facets& facets) {
    Load(facets);
    EXPECT_EQ(RunSteps(1, 1), MeshingOutcome::Done);
    return *geometry;
  }

  bool Printed(std::string_view text) const {
    return output.Text().find(text) != std::string::npos;
  }

  CapturedOutput output;
  std::unique_ptr<STLGeometry> geometry;
  MeshSlot slot;
};

}  // namespace kelmor
