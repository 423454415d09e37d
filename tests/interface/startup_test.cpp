/*
 * Starts the program with various command lines, kl.opt files and startup scripts, and checks what
 * it accepts, what it refuses and how it ends. Batch runs are judged by exit code, console text
 * and the files they leave; runs in the window also check Tcl variables from inside. Runs within
 * one test share the scratch directory, so a kl.opt written or saved earlier is read by the next
 * run.
 */
#include <gmock/gmock.h>

#include <string>
#include <tuple>

#include "tests/interface/program.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

using Startup = ProgramTest;

TEST_F(Startup, ReadsTheCommandLine) {
  // A parameter with a number reads back with six decimals, one without a value as "defined", and
  // one not given as "undefined". The geometry that cannot be loaded is reported, yet the window
  // still runs the script and ends with code 0.
  const ProgramRun run = RunScript(R"(
    expect_equal [Kl_GetCommandLineParameter gran] 2.000000
    expect_equal [Kl_GetCommandLineParameter stereo] defined
    expect_equal [Kl_GetCommandLineParameter never] undefined
    expect_equal ${meshoptions.fineness} 2
    expect_equal ${viewoptions.stereo} 1
    expect_equal $exportfiletype neutral

    # Not rounded by the scale that shows it, even once that has been on the screen.
    meshingoptionsdialog
    .options_dlg.nb raise mesh_size_page
    update
    expect_equal ${stloptions.resthlinelengthfac} 0.35
  )",
                                   {"-gran=2", "-stereo", "-silentmode=1", "missing.geo"});
  EXPECT_EQ(run.code, 0) << run;
  EXPECT_THAT(run.console, HasSubstr("ERROR: Cannot load missing.geo"));
  EXPECT_FALSE(directory.Has("out.mesh"));
}

TEST_F(Startup, ReadsBackTheSavedOptionsWhateverTheyHold) {
  // After Tcl has read the quotes, the name holds a space, an unmatched brace, brackets, a dollar
  // sign, a quote, a line break and a final backslash. Were the saved line evaluated as code,
  // `exit 3` would show up as the exit code.
  const std::string setName = R"(set name "a b {\[exit 3\] \$x \"\nsecond line\\"; )";
  ProgramRun run = RunScript(setName + R"(
    set options.meshsizefilename $name
    set options.meshsize 0.25
    set options.grading 0.6
    .klmenu.file invoke "Save Options"
    expect_equal [llength [split [string trim [read_file kl.opt]] \n]] 90
  )");
  ASSERT_EQ(run.code, 0) << run;
  EXPECT_THAT(directory.Read("kl.opt"), HasSubstr("\noptions.meshsize  0.25\n"));

  // A new process reads the kl.opt that the first one saved. It knows no variables of that run, so
  // the name is set again for the comparison.
  run = RunScript(setName + R"(
    expect_equal ${options.meshsizefilename} $name
    expect_equal ${options.meshsize} 0.25
    # The fineness has the last word on its nine options.
    expect_equal ${options.grading} 0.3
  )");
  EXPECT_EQ(run.code, 0) << run;
}

TEST_F(Startup, SkipsBadOptionLinesAndRunsNothingInThem) {
  directory.Write("kl.opt",
                  "options.optsteps2d {1\n"
                  "options.meshsize {[exit 3]}\n"
                  "::options.opterrpow {[exit 3]}\n"
                  "meshoptions.fineness 9\n"
                  "selectvisual cross\n"
                  "env x\n"
                  "anything {at all}\n"
                  "userlevel 3\n"
                  "options.meshsise 0.1\n"
                  "\n"
                  "quelloptions.solver cg\n"
                  "  # options.meshsize 0.5 {\n"
                  "options.meshsizefilename my sizes.msz\n");
  // Skipped lines leave the values as they were: 3 steps, mesh size 1000, fineness 3. An `[exit
  // 3]` that ran would end the program before these checks and make the code 3.
  const ProgramRun run = RunScript(R"(
    expect_equal [list ${options.optsteps2d} ${options.meshsize} ${meshoptions.fineness}] {3 1000 3}
    expect_equal [list $selectvisual ${quelloptions.solver}] {cross cg}
    expect {![info exists anything] && ![info exists options.meshsise]}
    expect_equal ${options.meshsizefilename} my
  )");
  EXPECT_EQ(run.code, 0) << run;
  for (const char* line : {"1", "2", "3", "4", "6", "7", "9"}) {
    EXPECT_THAT(run.console, HasSubstr(std::string("line ") + line + " of kl.opt is skipped"));
  }
  EXPECT_THAT(run.console, HasSubstr("skipped: there is no option \"options.meshsise\""));
  EXPECT_THAT(run.console, HasSubstr("line 13 of kl.opt sets options.meshsizefilename to its first "
                                     "word only, \"my\""));
  for (const char* line : {"line 10 ", "line 12 "}) {
    EXPECT_THAT(run.console, testing::Not(HasSubstr(line)));
  }
}

TEST_F(Startup, TheOptionsFileSetsNoStateOfTheProgram) {
  directory.Write("cube.geo", "algebraic3d solid cube = orthobrick(0,0,0; 1,1,1); tlo cube;\n");
  const std::string stateLines =
      "multithread_running 1\nmultithread_pause 1\nmultithread_terminate 1\nstatus_ne 5\n"
      "status_outcome failed\nlevel 2\nprogname other\ntcl_precision 3\n";
  // The format names are case-sensitive: "abaqus" is refused here, while "Abaqus" is accepted
  // further down.
  directory.Write("kl.opt", stateLines + "exportfiletype abaqus\n");
  const ProgramRun batch = Run({"cube.geo", "-silentmode"});
  EXPECT_EQ(batch.code, 0) << batch;
  for (int line = 1; line <= 8; ++line) {
    EXPECT_THAT(batch.console,
                HasSubstr("line " + std::to_string(line) + " of kl.opt is skipped: "))
        << line;
  }
  EXPECT_THAT(batch.console, HasSubstr("skipped: multithread_running is kept by the program "
                                       "itself, and no options file sets it"));
  EXPECT_THAT(batch.console, HasSubstr("line 9 of kl.opt is skipped: exportfiletype must be one "
                                       "of: neutral, surface, varn, varnml, varn2d, Abaqus"));

  // A format that is one is kept, and the export uses it.
  directory.Write("kl.opt", stateLines + "exportfiletype Abaqus\n");
  // In `string match` the pattern `[*]` stands for a literal asterisk, so the exported file has to
  // begin with *HEADING.
  const ProgramRun window = RunScript(R"(
    expect_equal [list $multithread_running $status_outcome $level $progname] {0 none 0 KELMOR}
    expect_equal $exportfiletype Abaqus
    mesh_geometry cube.geo
    export_mesh cube.inp
    expect {[string match {[*]HEADING*} [read_file cube.inp]]}
  )");
  EXPECT_EQ(window.code, 0) << window;
}

TEST_F(Startup, KeepsANumberAsTheFileNameItIs) {
  directory.Write("cube.geo", "algebraic3d solid cube = orthobrick(0,0,0; 1,1,1); tlo cube;\n");
  // Read as a number, a value changes its form, as -gran=2 reads back as 2.000000 in the first
  // test. These files must bear the names exactly as typed.
  const ProgramRun run = Run({"cube.geo", "-silentmode", "-volfilename=2", "-meshfilename=1e3"});
  EXPECT_EQ(run.code, 0) << run;
  EXPECT_TRUE(directory.Has("2") && directory.Has("1e3"));
}

TEST_F(Startup, RefusesAFinenessOutsideOneToFive) {
  directory.Write("cube.geo", "algebraic3d solid cube = orthobrick(0,0,0; 1,1,1); tlo cube;\n");
  // The last two values would look whole once printed with six decimals, 5.000000 and 1.000000, so
  // a check on the rounded text would let them through.
  for (const char* fineness :
       {"-gran=0", "-gran=7", "-gran=2.5", "-gran=fine", "-gran=4.9999999999", "-gran=1.0000001"}) {
    const ProgramRun batch = Run({"cube.geo", "-silentmode", fineness});
    EXPECT_EQ(batch.code, 1) << fineness << ": " << batch;
    EXPECT_THAT(batch.console, HasSubstr(std::string("ERROR: ") + fineness + " is no fineness"));
    EXPECT_FALSE(directory.Has("out.mesh"));
  }
  // Without its value a parameter would stand for one left out, or name a file "defined".
  for (const char* parameter : {"-gran", "-gran=", "-volfilename", "-meshfilename="}) {
    const ProgramRun batch = Run({"cube.geo", "-silentmode", parameter});
    EXPECT_EQ(batch.code, 1) << parameter << ": " << batch;
    EXPECT_THAT(batch.console, HasSubstr(" is given without a value")) << parameter;
    EXPECT_FALSE(directory.Has("defined") || directory.Has("out.mesh")) << parameter;
  }
  // The same bad value that ends a batch run with code 1 merely gives a warning in the window,
  // where the fineness keeps its value of 3.
  const ProgramRun window = RunScript("expect_equal ${meshoptions.fineness} 3\n", {"-gran=7"});
  EXPECT_EQ(window.code, 0) << window;
  EXPECT_THAT(window.console, HasSubstr("WARNING: -gran=7 is no fineness: it must be a whole "
                                        "number from 1 to 5; the fineness stays 3"));
}

TEST_F(Startup, GoesOnAfterAFaultyScriptButNotAfterAFaultyStartupFile) {
  directory.Write("faulty.tcl", "error first\n");
  directory.Write("startup.tcl", "error second\n");
  // No argument names startup.tcl; the program picks it up from its directory. The expected text
  // also fixes the order: the script's error is reported first and the program goes on, then the
  // startup file's error ends it with code 1.
  const ProgramRun run = Run({"-script=faulty.tcl"});
  EXPECT_EQ(run.code, 1);
  EXPECT_THAT(run.console,
              HasSubstr("Error in input: first\nError in Tcl-Script:\nresult = second\nin line "));
}

TEST_F(Startup, EveryWayOutEndsARunningJobFirst) {
  // Each job runs for some seconds. An STL cube of elements finer than 0.0095 would be refused at
  // once, as its volume would need more tetrahedra than can be made.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {".bubar.quit invoke", "unit_cube", "0.005"},
      {".bubar.quit invoke", "unit_cube_stl", "0.01"},
      {".bubar.quit invoke", "unit_square", "0.005"},
      {"exit", "unit_cube_stl", "0.01"},
      {"destroy .", "unit_cube", "0.005"}};
  for (const auto& [leave, geometry, size] : cases) {
    // `geometry` holds the name of a procedure, which `[$geometry]` calls. Waiting for the first
    // surface elements makes sure that the job is under way when the last line leaves the program.
    // This uses Run because RunScript's driver would end the program itself, and here `leave` has
    // to do so.
    directory.Write("leave.tcl", "set geometry " + geometry + "\nset options.meshsize " + size + R"(
      source $kldir/tests/interface/scenario.tcl
      load_geometry [$geometry]
      .bubar.generate invoke
      wait_until {[status nse] > 0}
    )" + leave);
    const ProgramRun run = Run({"-script=leave.tcl"});
    EXPECT_EQ(run.code, 0) << leave << ": " << run;
    EXPECT_THAT(run.console, HasSubstr("Meshing stopped")) << leave;
  }
}

// Passing Without starts the display server with GLX switched off, so the program finds no OpenGL
// there.
class WithoutOpenGl : public ProgramTest {
protected:
  WithoutOpenGl() : ProgramTest(VirtualDisplay::OpenGl::Without) {}
};

TEST_F(WithoutOpenGl, TheWindowStillMeshes) {
  // Zooming and a double click must raise no error without OpenGL, and the mesh must still have
  // its surface elements afterwards.
  const ProgramRun run = RunScript(R"(
    mesh_geometry [unit_square]
    .bubar.zoomall invoke
    Kl_MouseDblClick 10 10
    expect {[status nse] > 0}
  )");
  EXPECT_EQ(run.code, 0) << run;
  EXPECT_THAT(run.console, HasSubstr("sorry, no OpenGL"));
}

}  // namespace
}  // namespace kelmor
