// Jobs that are stopped at chosen safe points, so that each moment can be had again.

#include <functional>

#include "geometry/planar/generate_mesh_2d.h"
#include "geometry/planar/spline_geometry_2d.h"
#include "tests/geometry/csg/csg_fixture.h"
#include "tests/stl/stl_test.h"
#include "tests/support/mesh_validator.h"
#include "tests/support/scratch_directory.h"

namespace kelmor {
namespace {

using Steps = std::function<MeshingOutcome(int first, int last)>;

constexpr int lastStep = 6;
constexpr int never = 0;

/// Asks for a stop at the safe point with this number, and withdraws the request at its end.
class StopAt : public SafePointWatch {
public:
  explicit StopAt(int safePoint) : moment(safePoint) {}
  ~StopAt() override { multithread.terminate = 0; }

  void OnSafePoint() override {
    if (++passed == moment) multithread.terminate = 1;
  }

  int passed = 0;

private:
  int moment;
};

/// The first, the last and some between of the safe points that `job` passes.
std::vector<int> MomentsOf(const std::function<MeshingOutcome()>& job) {
  constexpr int intervals = 4;
  StopAt counter(never);
  EXPECT_EQ(job(), MeshingOutcome::Done);
  std::vector<int> moments;
  for (int i = 0; i <= intervals && counter.passed > 0; ++i) {
    moments.push_back(1 + i * (counter.passed - 1) / intervals);
  }
  return moments;
}

std::string FileOf(const MeshSlot& slot) {
  const ScratchDirectory directory;
  EXPECT_TRUE(slot.Get()->Save("mesh.vol"));
  return directory.Read("mesh.vol");
}

/// Stops each step at several moments. That step can then be run again; a later one may refuse, but
/// what it calls done is the whole body.
void StopEveryStep(const Steps& run, const MeshSlot& slot) {
  ASSERT_EQ(run(1, lastStep), MeshingOutcome::Done);
  const std::string undisturbed = FileOf(slot);
  const double volume = Volume(*slot.Get());

  for (int step = 1; step <= lastStep; ++step) {
    ASSERT_EQ(run(1, step - 1), MeshingOutcome::Done);
    for (const int moment : MomentsOf([&] { return run(step, step); })) {
      for (int resumed = step; resumed <= std::min(step + 2, lastStep); ++resumed) {
        SCOPED_TRACE(Join("step ", step, " stopped at ", moment, ", resumed with step ", resumed));
        ASSERT_EQ(run(1, step - 1), MeshingOutcome::Done);
        {
          const StopAt stop(moment);
          EXPECT_EQ(run(step, step), MeshingOutcome::Stopped);
        }
        if (run(resumed, lastStep) != MeshingOutcome::Done) {
          if (resumed > step) continue;
          // A step that was stopped at its very end may refuse to do its work twice.
          ASSERT_EQ(run(step + 1, lastStep), MeshingOutcome::Done);
        }
        EXPECT_THAT(*slot.Get(), IsValidVolumeMesh());
        EXPECT_NEAR(Volume(*slot.Get()), volume, 0.05 * volume);
      }
    }
  }

  ASSERT_EQ(run(1, lastStep), MeshingOutcome::Done);
  EXPECT_TRUE(FileOf(slot) == undisturbed);
}

using StoppedCsgJob = CsgTest;
using StoppedStlJob = STLTest;

TEST_F(StoppedCsgJob, NeverPassesForDone) {
  ASSERT_EQ(Parse("solid a = orthobrick(0,0,0;1,1,1); solid b = orthobrick(2,0,0;3,1,2);"
                  "tlo a; tlo b;"),
            ParseResult::Accepted);
  meshingParameters.meshsize = 0.5;
  StopEveryStep([&](int first, int last) { return Generate(first, last); }, slot);
}

// Either body is closed and valid without the other, so only the job can know that one is missing.
TEST_F(StoppedCsgJob, IsNotFilledWithABodyMissing) {
  ASSERT_EQ(Parse("solid a = sphere(0,0,0;1); solid b = sphere(3,0,0;1); tlo a; tlo b;"),
            ParseResult::Accepted);
  struct StopAfterFirstBody : SafePointWatch {
    explicit StopAfterFirstBody(const Mesh& watched) : mesh(watched) {}
    void OnSafePoint() override {
      if (testing::Value(mesh, IsClosedSurfaceMesh())) multithread.terminate = 1;
    }
    const Mesh& mesh;
  };
  ASSERT_EQ(Generate(1, 2), MeshingOutcome::Done);
  {
    const StopAfterFirstBody stop(CurrentMesh());
    ASSERT_EQ(Generate(3, 3), MeshingOutcome::Stopped);
  }
  multithread.terminate = 0;
  EXPECT_EQ(Generate(5, 6), MeshingOutcome::Failed);
  EXPECT_EQ(Generate(3, 6), MeshingOutcome::Done);
  EXPECT_GT(Volume(CurrentMesh(), 2), 3);
}

TEST_F(StoppedStlJob, NeverPassesForDone) {
  Load(Joined(Cube(), Moved(Cube(), 1, {3, 0, 0})));
  meshingParameters.meshsize = 0.5;
  meshingParameters.optsteps3d = 1;
  StopEveryStep([&](int first, int last) { return RunSteps(first, last); }, slot);
}

TEST(StoppedPlanarJob, NeverPassesForDone) {
  const CapturedOutput output;
  SplineGeometry2d geometry;
  ASSERT_TRUE(geometry.Load(KELMOR_SOURCE_DIR "/examples/insert.in2d"));
  MeshSlot slot;
  const auto job = [&] { return GenerateMesh2d(geometry, slot, {}); };
  for (const int moment : MomentsOf(job)) {
    const StopAt stop(moment);
    EXPECT_EQ(job(), MeshingOutcome::Stopped) << moment;
  }
  EXPECT_THAT(output.Text(), testing::Not(testing::HasSubstr("ERROR")));
}

}  // namespace
}  // namespace kelmor
