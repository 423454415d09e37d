// Every file of scenarios/ is a test: a Tcl script that runs in the program's open window.

#include <algorithm>
#include <filesystem>

#include "tests/interface/program.h"

namespace kelmor {
namespace {

const std::filesystem::path scenarioFolder = KELMOR_SOURCE_DIR "/tests/interface/scenarios";

std::vector<std::string> ScenarioNames() {
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(scenarioFolder)) {
    names.push_back(file.path().stem());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Scenario : public ProgramTest, public testing::WithParamInterface<std::string> {};

TEST_P(Scenario, Passes) {
  const std::string file = scenarioFolder / (GetParam() + ".tcl");
  const ProgramRun run = RunScript("source {" + file + "}");
  EXPECT_EQ(run.code, 0) << run;
}

INSTANTIATE_TEST_SUITE_P(Window, Scenario, testing::ValuesIn(ScenarioNames()),
                         [](const auto& scenario) { return scenario.param; });

}  // namespace
}  // namespace kelmor
