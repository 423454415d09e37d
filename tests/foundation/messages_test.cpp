/*
 * Tests the text output, the nested status, the bounded trace file, the fatal exits and the
 * pausing of a worker thread. Much of what is tested is global to the process, such as the message
 * level, the status and the terminate flag, so a test that changes it puts it back. The exits are
 * run as death tests in a child process. The pause tests run a real worker thread against the
 * test's own thread.
 */
#include "foundation/messages/messages.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/geometry/vec3d.h"
#include "foundation/messages/fatal.h"
#include "foundation/messages/status.h"
#include "foundation/messages/sync_lock.h"
#include "foundation/messages/trace_file.h"
#include "tests/support/captured_output.h"

namespace kelmor {
namespace {

using namespace std::chrono_literals;

TEST(Messages, CarryTheirPrefixAndObeyTheLevel) {
  const CapturedOutput output;
  // A message is printed when its number does not exceed the level: 2 passes here and 3 does not.
  // The old level must come back, or later tests would print differently.
  const int level = messageLevel.exchange(2);
  PrintMessage(2, "a", 42, " ", 0.1, " ", 1e10, Point3d(1, 2.5, 0));
  PrintMessage(3, "hidden");
  PrintFunctionStart("hidden");
  PrintWarning("w");
  PrintError("e");
  PrintFileError("f");
  PrintUserError("u");
  PrintSystemError("s");
  messageLevel = level;
  EXPECT_EQ(output.Text(),
            " a42 0.1 1e+10[1, 2.5, 0]\n WARNING: w\n ERROR: e\n FILE ERROR: f\n USER ERROR: u\n"
            " SYSTEM ERROR: s\n");
}

TEST(Status, NestsAndReportsAPopTooMany) {
  const CapturedOutput output;
  {
    const StatusScope outer("A");
    {
      const TaskScope stage("B");
      EXPECT_EQ(multithread.task.Get(), "B");
    }
    EXPECT_EQ(multithread.task.Get(), "A");
    SetStatusPercent(10);
  }
  EXPECT_EQ(multithread.task.Get(), "idle");
  // Leaving the outermost scope sets the percentage to 100, whatever was set inside it.
  EXPECT_EQ(multithread.percent, 100);
  PopStatus();
  EXPECT_EQ(output.Text(), " WARNING: PopStatus failed\n");
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Counts the numbers the stream formats.
class CountingNumbers final : public std::num_put<char> {
public:
  // The facet keeps a pointer, so the counter must outlive the stream's use of the locale.
  explicit CountingNumbers(int& counter) : count(&counter) {}

protected:
  // Streams pass an int through the overload for long too, so this one override counts both kinds
  // used below.
  iter_type do_put(iter_type out, std::ios_base& format, char fill, long value) const override {
    ++*count;
    return std::num_put<char>::do_put(out, format, fill, value);
  }

private:
  int* count;
};

TEST(TraceFile, EndsWithWholeLinesAndANoticeAtItsBoundUntilTheBoundIsLifted) {
  // Named for the process, so that test runs side by side do not write one file.
  const std::filesystem::path path =
      testing::TempDir() + "bounded_trace_" + std::to_string(getpid()) + ".out";
  constexpr std::string_view notice =
      "The trace ends here, at its bound; the rest is left out. Set debug.debugoutput to keep all "
      "of it.\n";
  TraceFile file;
  ASSERT_TRUE(file.Open(path.string()));
  // Each line takes 7 characters. Three make 21 and a fourth would make 28, so the cut falls
  // before the fourth instead of inside it.
  file.SetBound(25);
  std::ostream& trace = file.Stream();
  int formatted = 0;
  // The locale owns the facet and deletes it with its last copy.
  trace.imbue(std::locale(trace.getloc(), new CountingNumbers(formatted)));
  for (int i = 0; i < 100000; ++i) trace << "line " << i << '\n';
  EXPECT_TRUE(file.IsFull());
  // The notice is in the file at once, even while the run goes on.
  EXPECT_EQ(FileText(path), "line 0\nline 1\nline 2\n" + std::string(notice));
  // From the cut on, the stream formats nothing.
  EXPECT_TRUE(trace.bad());
  EXPECT_LT(formatted, 100000);
  formatted = 0;
  // With badbit set, the inserters give up before they reach the facet, so the count stays at 0.
  trace << "line " << 100000L << '\n' << std::flush;
  EXPECT_EQ(formatted, 0);
  EXPECT_EQ(FileText(path), "line 0\nline 1\nline 2\n" + std::string(notice));

  file.SetBound(std::nullopt);
  EXPECT_TRUE(trace.good());
  trace << "more " << 1L << '\n' << std::flush;
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(FileText(path), "line 0\nline 1\nline 2\n" + std::string(notice) +
                                "The trace goes on: debug.debugoutput is set.\nmore 1\n");

  // A line longer than the bound is cut before it begins, and so is a trace opened anew; the
  // trace opened anew writes again.
  ASSERT_TRUE(file.Open(path.string()));
  // The line has 11 characters, more than the bound of 4, so only the notice remains.
  file.SetBound(4);
  trace << "a long line" << std::flush;
  EXPECT_EQ(FileText(path), std::string(notice));
  EXPECT_TRUE(trace.bad());
  ASSERT_TRUE(file.Open(path.string()));
  EXPECT_TRUE(trace.good());
  std::filesystem::remove(path);

  // Without a file there is nothing to format for.
  EXPECT_FALSE(file.Open((path / "no such folder" / "trace.out").string()));
  EXPECT_TRUE(trace.bad());
  EXPECT_TRUE(TraceFile().Stream().bad());
}

TEST(FatalExitDeathTest, EndsTheProcessFromTheWorker) {
  EXPECT_EXIT(std::thread(FatalExit).join(), testing::ExitedWithCode(1), "");
}

TEST(FatalExitDeathTest, EndsTheProcessWhenMemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the process itself when an allocation fails";
#endif
  const auto exhaust = [] {
    ExitWhenMemoryRunsOut();
    std::thread([] {
      // More than any machine has, so that the allocation fails without touching a page.
      volatile std::size_t size = std::size_t{1} << 62;
      std::vector<char> huge(size);
      huge.front() = 1;
    }).join();
  };
  EXPECT_EXIT(exhaust(), testing::ExitedWithCode(1), "Out of memory");
}

TEST(JobPause, SeesTheWorkerOnlyAtSafePointsOutsideTheMeshLock) {
  SyncMutex mutex;
  std::atomic<long> begun = 0;
  std::atomic<long> finished = 0;
  std::thread worker([&] {
    const WorkerScope scope;
    while (!StopRequested()) {
      const SyncLock lock(mutex);
      ++begun;
      // This call is made with the lock held. If the worker could be paused here, begun would be
      // one ahead of finished when the test compares them.
      static_cast<void>(StopRequested());
      ++finished;
    }
  });
  for (long seen = 0; seen < 200; ++seen) {
    // Waiting for one more finished round makes sure that the worker is running again before the
    // next pause.
    const long before = finished;
    while (finished == before) std::this_thread::yield();
    const JobPause pause(60s);
    // The worker is already held, so a second pause must succeed without any waiting time.
    const JobPause nested(0s);
    EXPECT_TRUE(pause && nested);
    EXPECT_EQ(begun, finished);
  }
  multithread.terminate = 1;
  worker.join();
  multithread.terminate = 0;
}

TEST(JobPause, GivesUpOnABusyWorker) {
  std::atomic<bool> busy = false;
  std::thread worker([&] {
    const WorkerScope scope;
    // Set only after the scope is entered, so that the pause below surely meets a registered
    // worker.
    busy = true;
    while (busy) std::this_thread::yield();
  });
  while (!busy) std::this_thread::yield();
  // The worker never reaches a safe point, so the pause must come back false after its
  // millisecond.
  EXPECT_FALSE(JobPause(1ms));
  busy = false;
  worker.join();
  // With the worker gone there is nothing to wait for.
  EXPECT_TRUE(JobPause(0ms));
}

}  // namespace
}  // namespace kelmor
