// What a process has done before, and what its window does meanwhile, leaves no trace in a mesh.

#include "tests/interface/program.h"

namespace kelmor {
namespace {

class SameMesh : public ProgramTest {
protected:
  // The script is appended to two shared procedures. `start` begins a job with fixed settings, and
  // `finish` waits for it and insists on the outcome "done" before saving, so a stopped or failed
  // job never supplies a file for comparison.
  void ExpectPasses(const std::string& script) const {
    const ProgramRun run = RunScript(R"(
      set options.optsteps3d 1
      proc start {example} {
        load_geometry [file join $::kldir examples $example]
        set ::options.meshsize 1000
        Kl_GenerateMesh
      }
      proc finish {file} {
        wait_for_job
        expect_equal [status outcome] done
        Kl_SaveMesh $file
      }
    )" + script);
    EXPECT_EQ(run.code, 0) << run;
  }
};

TEST_F(SameMesh, InAFreshProcessAndInAUsedOne) {
  const std::vector<std::string> examples = {"pipe-tee.geo", "pulley.stl", "holed-plate.in2d"};
  // The error power and second order are set back to 2 and 0 before the compared meshes, so those
  // two settings cannot explain a difference.
  std::string usedProcess = R"(
    set options.opterrpow 4
    set options.secondorder 1
    mesh_geometry [unit_cube] 0.3
    set options.opterrpow 2
    set options.secondorder 0
    Kl_New
    expect_error Kl_GenerateMesh "Meshing failed"
    set options.parthread 1
    set multithread_drawing 1
    shrink_window
  )";
  // Each fresh mesh gets a process of its own here, while the used script merely grows and runs
  // once after the loop. Its later examples therefore also follow the stopped and repeated jobs of
  // the earlier ones.
  for (const std::string& example : examples) {
    ExpectPasses("set example " + example + "; start $example; finish $example.fresh");
    usedProcess += "set example " + example + R"(
      start $example
      wait_until {[status nse] > 0}
      Kl_StopMeshing
      wait_for_job
      Kl_GenerateMesh
      wait_until {[show_view geometry; show_view mesh; update; after 50; status outcome] ne "none"}
      finish $example.used
    )";
  }
  ExpectPasses(usedProcess);

  for (const std::string& example : examples) {
    EXPECT_TRUE(directory.Read(example + ".fresh") == directory.Read(example + ".used")) << example;
  }
}

}  // namespace
}  // namespace kelmor
