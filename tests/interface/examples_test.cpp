/*
 * Meshes geometries in batch mode, both the files of the examples folder and the code blocks of
 * three documents, and loads each result back to validate it. One further test runs in the window
 * and checks where the program looks for its examples folder.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "foundation/text/files.h"
#include "mesh/mesh.h"
#include "tests/interface/program.h"
#include "tests/support/mesh_validator.h"

namespace kelmor {
namespace {

const std::filesystem::path examples = KELMOR_SOURCE_DIR "/examples";

// The iterator returns entries in no specified order; the set sorts them, so the tests keep a
// stable order. Each entry of the folder becomes a test, so a file that is no geometry would fail
// there.
std::set<std::string> ExampleNames() {
  std::set<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(examples)) {
    names.insert(file.path().filename());
  }
  return names;
}

class Examples : public ProgramTest {
protected:
  // The exit code is checked before the file is read, because out.vol from an earlier block of the
  // same test may still be there. The ending picks the validator: a.in2d is checked as a planar
  // mesh, a.geo as a volume mesh.
  void ExpectAValidMesh(const std::string& geometry) const {
    const ProgramRun run = Run({geometry, "-silentmode", "-volfilename=out.vol"});
    ASSERT_EQ(run.code, 0) << run;
    Mesh mesh;
    ASSERT_TRUE(mesh.Load("out.vol"));
    EXPECT_THAT(mesh, geometry.ends_with(".in2d") ? IsValidPlanarMesh() : IsValidVolumeMesh());
  }
};

TEST_F(Examples, InTheDocumentsAreMeshed) {
  const struct {
    const char* document;
    std::string firstWord;
    const char* fileName;
  } kinds[] = {{"/README.md", "algebraic3d", "a.geo"},
               {"/docs/geometry.md", "algebraic3d", "a.geo"},
               {"/docs/file-formats.md", "splinecurves2d", "a.in2d"}};
  for (const auto& kind : kinds) {
    const std::string text = ReadFile(KELMOR_SOURCE_DIR + std::string(kind.document)).value();
    const std::string fence = "```\n";
    std::size_t begin = text.find(fence + kind.firstWord);
    // Without this, a document that lost its blocks would pass with nothing meshed.
    ASSERT_NE(begin, std::string::npos) << kind.document;
    for (; begin != std::string::npos; begin = text.find(fence + kind.firstWord, begin)) {
      // Moves from the fence to the first word, which also keeps the next search from finding the
      // same block again. With the fence at 100 and the closing one at 300, the block starts at
      // 104 and has 196 characters.
      begin += fence.size();
      const std::string block = text.substr(begin, text.find(fence, begin) - begin);
      SCOPED_TRACE(block);
      ExpectAValidMesh(directory.Write(kind.fileName, block));
    }
  }
}

TEST_F(Examples, AreOfferedFromTheProgramsFolderOrItsInstallation) {
  directory.Write("kl.opt", "userlevel 3\n");
  const ProgramRun run = RunScript(R"(
    expect {[.klmenu.file index flange.geo] ne "none"}
    expect_equal [examples_folder] [file join $kldir examples]

    set kldir [pwd]
    file mkdir prefix/share/kelmor/examples
    expect_equal [examples_folder [file join [pwd] prefix bin kelmor]] \
        [file join [pwd] prefix share kelmor examples]
    expect_equal [examples_folder [file join [pwd] elsewhere kelmor]] [file join [pwd] examples]

    # Started through links, as an installed program often is.
    file mkdir prefix/bin
    write_file prefix/bin/kelmor ""
    file mkdir links
    file link -symbolic links/first ../prefix/bin/kelmor
    file link -symbolic links/kelmor first
    expect_equal [examples_folder [file join [pwd] links kelmor]] \
        [file join [pwd] prefix share kelmor examples]
  )");
  EXPECT_EQ(run.code, 0) << run;
}

class Example : public Examples, public testing::WithParamInterface<std::string> {};

TEST_P(Example, IsMeshedWithTheDefaultOptions) { ExpectAValidMesh(examples / GetParam()); }

// Test names may hold only letters, digits and underscores, so pipe-tee.geo becomes pipe_tee_geo.
// Names that differ only in '-', '.' or '_' would collide.
INSTANTIATE_TEST_SUITE_P(All, Example, testing::ValuesIn(ExampleNames()), [](const auto& test) {
  std::string name = test.param;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '-' || c == '.'; }, '_');
  return name;
});

}  // namespace
}  // namespace kelmor
