#include "tests/interface/program.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <functional>

namespace kelmor {
namespace {

constexpr unsigned secondsUntilHung = 300;

/// Starts a process that cannot outlive this one. `prepare` runs in it before the command.
pid_t Spawn(std::vector<std::string> command, const std::function<void()>& prepare) {
  std::vector<char*> words;
  for (std::string& word : command) words.push_back(word.data());
  words.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    prepare();
    execvp(words[0], words.data());
    _exit(127);
  }
  return child;
}

void Redirect(const char* outputFile) {
  const int output = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
}

}  // namespace

// With -displayfd the server finds a free display itself, and tells its number once it is ready.
VirtualDisplay::VirtualDisplay(OpenGl openGl) {
  std::array<int, 2> channel = {};
  if (pipe(channel.data()) != 0) return;
  server = Spawn(
      {"Xvfb", "-displayfd", std::to_string(channel[1]), "-screen", "0", "1280x1024x24",
       "-nolisten", "tcp", "-noreset", openGl == OpenGl::With ? "+extension" : "-extension", "GLX"},
      [] { Redirect("/dev/null"); });
  close(channel[1]);
  name = ":";
  for (char digit = 0; read(channel[0], &digit, 1) == 1 && digit != '\n';) name += digit;
  close(channel[0]);
  EXPECT_NE(name, ":") << "Xvfb did not start";
}

VirtualDisplay::~VirtualDisplay() {
  if (server <= 0) return;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

std::ostream& operator<<(std::ostream& out, const ProgramRun& run) {
  return out << "exit code " << run.code << ", console:\n" << run.console;
}

ProgramRun ProgramTest::Run(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {KELMOR_PROGRAM};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const pid_t program = Spawn(command, [&] {
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("ZAVUVODER", KELMOR_SOURCE_DIR, 1);
    // The software renderer would otherwise start a thread for every processor, in every test.
    setenv("LP_NUM_THREADS", "0", 1);
    // A sanitizer's report must not pass for a refusal, which ends with code 1.
    for (const char* options : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) setenv(options, "exitcode=99", 0);
    Redirect("console.txt");
    alarm(secondsUntilHung);
  });
  int status = 0;
  if (program < 0 || waitpid(program, &status, 0) != program) return {};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          directory.Read("console.txt")};
}

ProgramRun ProgramTest::RunScript(std::string_view script,
                                  std::vector<std::string> arguments) const {
  directory.Write("script.tcl", script);
  directory.Write("driver.tcl",
                  "source [file join $kldir tests interface scenario.tcl]\n"
                  "run_scenario script.tcl\n");
  arguments.emplace_back("-script=driver.tcl");
  return Run(arguments);
}

}  // namespace kelmor
