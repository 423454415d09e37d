/*
 * Tests the conversion of words to numbers, the reader that reports faults with their line, and
 * the reading and replacing of whole files. Captured output lets the tests compare the messages
 * word for word or in part. The file tests work in a scratch directory with relative names, and
 * provoke failures through missing folders, a folder in the file's place, a full device and a
 * stream that goes bad midway.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/text/files.h"
#include "foundation/text/numbers.h"
#include "foundation/text/text_reader.h"
#include "tests/support/captured_output.h"
#include "tests/support/scratch_directory.h"

namespace kelmor {
namespace {

using testing::HasSubstr;

TEST(Numbers, AWordIsANumberOnlyAsAWhole) {
  EXPECT_EQ(ParseReal("+1.5E+01"), 15);
  EXPECT_EQ(ParseReal("-.5"), -0.5);
  // Too small a number becomes 0, while one too large, such as 1e999 below, is refused.
  EXPECT_EQ(ParseReal("1e-999"), 0);
  for (const char* word : {"", "+", "+-1", "1,5", "1x", "nan", "inf", "1e999"}) {
    EXPECT_EQ(ParseReal(word), std::nullopt) << word;
  }
  // The last word is one more than the largest int.
  for (const char* word : {"", "1.0", "2147483648"})
    EXPECT_EQ(ParseInt(word), std::nullopt) << word;
  // Unlike ParseInt, this skips the leading space, stops at the x and holds a value that is too
  // large at the largest int.
  EXPECT_EQ(LeadingInt(" 99999999999999999999x").value, std::numeric_limits<int>::max());
  for (const double x : {0.1, 1.0 / 3, -1e-300, 1e22}) EXPECT_EQ(ParseReal(FormatExact(x)), x);
}

TEST(TextReader, ReportsTheFirstFaultWithItsLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"1\r\n2 0.5\r\n", ""},
      {"-1", " FILE ERROR: f, line 1: count -1 is below 0\n"},
      {"1\n\n4 0.5", " FILE ERROR: f, line 3: point 4 is not between 1 and 3\n"},
      {"1\n2 a\033b", " FILE ERROR: f, line 2: expected a number, not 'a?b'\n"},
      {"1\n2\n\n", " FILE ERROR: f, line 2: expected a number, but the file ends\n"},
  };
  for (const auto& [text, error] : cases) {
    const CapturedOutput output;
    TextReader in("f", text);
    int number = 0;
    double real = 0;
    // The braces make the three reads run in this order, and all run even after one has failed. So
    // the comparison of the output also shows that only the first fault is reported.
    const bool results[] = {in.ReadCount(number), in.ReadInRange(number, 1, 3, "point"),
                            in.Read(real)};
    EXPECT_EQ(results[2], *error == '\0');
    EXPECT_EQ(output.Text(), error);
    // A reader that has failed also claims to be at its end, so a loop that reads until the end
    // stops.
    EXPECT_TRUE(in.AtEnd());
  }
}

TEST(Files, FailuresAreReported) {
  const ScratchDirectory directory;
  const auto write = [](std::ostream& out) { out << "text"; };
  ASSERT_TRUE(WriteFile("good", write));
  EXPECT_EQ(ReadFile("good"), "text");

  const CapturedOutput output;
  EXPECT_FALSE(ReadFile("absent"));
  EXPECT_FALSE(ReadFile("."));
  EXPECT_FALSE(WriteFile("absent/file", write));
  // This device opens like a file and fails only when the text is really written, so a writer that
  // did not check after flushing would miss it.
  EXPECT_FALSE(WriteFile("/dev/full", write));
  EXPECT_THAT(output.Text(), HasSubstr("cannot read absent: No such file"));
  EXPECT_THAT(output.Text(), HasSubstr("cannot write /dev/full: No space left"));
}

// A write that fails halfway, as on a full disk, must not cost the file that was there.
TEST(Files, AFailedWriteLeavesTheFileAsItWas) {
  const ScratchDirectory directory;
  const auto write = [](std::ostream& out) { out << "new"; };
  const auto failing = [](std::ostream& out) {
    out << "half";
    // Stands for a write error after part of the text has gone out.
    out.setstate(std::ios::badbit);
  };
  directory.Write("old", "old");
  std::filesystem::create_directory("folder");
  const CapturedOutput output;
  EXPECT_FALSE(WriteFile("old", failing));
  EXPECT_FALSE(WriteFile("folder", write));
  EXPECT_EQ(directory.Read("old"), "old");
  EXPECT_TRUE(std::filesystem::is_empty("folder"));
  EXPECT_THAT(output.Text(), HasSubstr("cannot write folder: it is a folder"));
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);

  EXPECT_TRUE(WriteFile("/dev/null", write));
}

TEST(Files, AReplacedFileKeepsItsLinkAndPermissions) {
  const ScratchDirectory directory;
  const auto write = [](std::ostream& out) { out << "new"; };
  directory.Write("target", "old");
  // Write permission for the group is what the usual umask of 022 takes from a new file, so it
  // survives only if it is carried over.
  std::filesystem::permissions("target", std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_write);
  std::filesystem::create_symlink("target", "link");
  ASSERT_TRUE(WriteFile("link", write));
  // Replacing the link itself would leave the target with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink("link"));
  EXPECT_EQ(directory.Read("target"), "new");
  EXPECT_EQ(std::filesystem::status("target").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_write);
}

}  // namespace
}  // namespace kelmor
