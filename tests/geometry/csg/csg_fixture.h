#pragma once

#include <gmock/gmock.h>

#include <string>

#include "foundation/messages/job_status.h"
#include "geometry/csg/generate_mesh_csg.h"
#include "geometry/csg/language/geometry_parser.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/mesh_slot.h"
#include "mesh/meshing_parameters.h"
#include "tests/support/captured_output.h"

namespace kelmor {

/// A model and a mesh slot, with the options that the window starts with.
class CsgTest : public testing::Test {
protected:
  CsgTest() {
    meshingParameters = {};
    meshingParameters.meshsize = 1000;
    meshingParameters.grading = 0.3;
    meshingParameters.segmentsperedge = 1;
    meshingParameters.optsteps2d = 3;
    meshingParameters.optsteps3d = 1;
  }
  ~CsgTest() override {
    meshingParameters = {};
    multithread.terminate = 0;
  }

  /// Replaces the model by that of the statements.
  ParseResult Parse(const std::string& statements) {
    model.Clean();
    return ParseGeometry("algebraic3d\n" + statements, model);
  }

  /// Makes the expression the model's only top-level solid.
  const Solid& Define(const std::string& expression) {
    EXPECT_EQ(Parse("solid a = " + expression + "; tlo a;"), ParseResult::Accepted)
        << output.Text();
    return *model.GetSolid("a");
  }

  MeshingOutcome Generate(int firstStep = 1, int lastStep = 6) {
    return GenerateMeshCsg(model, slot, static_cast<MeshingStep>(firstStep),
                           static_cast<MeshingStep>(lastStep));
  }

  Mesh& CurrentMesh() { return *slot.Get(); }

  CapturedOutput output;
  CsgModel model;
  MeshSlot slot;
};

/// The operands that cut a solid off below and above.
inline std::string BetweenHeights(double low, double high) {
  return Join(" and plane(0,0,", low, ";0,0,-1) and plane(0,0,", high, ";0,0,1)");
}

}  // namespace kelmor
