/*
 * Runs every stored sample file through the reader whose name its folder bears, as one
 * parameterized test per reader. No sample may cause a fault, and the file's name says whether it
 * must be accepted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "foundation/text/files.h"
#include "tests/fuzz/readers.h"
#include "tests/support/scratch_directory.h"

namespace kelmor {
namespace {

using ReaderCases = testing::TestWithParam<Reader>;

TEST_P(ReaderCases, OnlyThoseNamedBadAreRefusedAndNoneDoesHarm) {
  const ScratchDirectory scratch;
  const std::filesystem::path cases = KELMOR_SOURCE_DIR "/tests/fuzz/cases";
  for (const auto& file : std::filesystem::directory_iterator(cases / GetParam().name)) {
    // Names the file in any failure, since one test covers a whole folder.
    SCOPED_TRACE(file.path());
    const Trial trial = RunTrial(GetParam(), ReadFile(file.path()).value());
    EXPECT_EQ(trial.faults, "");
    // The two must differ: a file is accepted exactly when its name does not start with "bad-".
    EXPECT_NE(trial.accepted, file.path().filename().string().starts_with("bad-")) << trial.output;
  }
}

std::string NameOf(const testing::TestParamInfo<Reader>& info) {
  std::string name(info.param.name);
  // Test names may not contain a hyphen, so "mesh-size" becomes "mesh_size".
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, ReaderCases,
                         testing::ValuesIn(AllReaders().begin(), AllReaders().end()), NameOf);

}  // namespace
}  // namespace kelmor
