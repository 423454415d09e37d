/*
 * Runs every_control.tcl in the program's window once for each pairing of user level 2 or 3 with
 * one of four geometry procedures, eight runs in all. A run passes when the script ends with code
 * 0.
 */
#include <tuple>

#include "tests/interface/program.h"

namespace kelmor {
namespace {

/// The user level, and the procedure that writes the geometry.
using Setting = std::tuple<int, std::string>;

class EveryControl : public ProgramTest, public testing::WithParamInterface<Setting> {};

TEST_P(EveryControl, WorksOrRefuses) {
  const auto& [level, geometry] = GetParam();
  directory.Write("kl.opt", "userlevel " + std::to_string(level) + "\n");
  // The empty procedure `nothing` gives the case without a geometry the same call as the others:
  // `[nothing]` yields an empty string as the argument.
  const ProgramRun run = RunScript(
      "source $kldir/tests/interface/every_control.tcl\n"
      "proc nothing {} {}\n"
      "work_everything [" +
      geometry + "]\n");
  EXPECT_EQ(run.code, 0) << run;
}

INSTANTIATE_TEST_SUITE_P(Window, EveryControl,
                         testing::Combine(testing::Values(2, 3),
                                          testing::Values("nothing", "unit_square", "unit_cube",
                                                          "unit_cube_stl")),
                         [](const auto& setting) {
                           return "level" + std::to_string(std::get<0>(setting.param)) + "_" +
                                  std::get<1>(setting.param);
                         });

}  // namespace
}  // namespace kelmor
