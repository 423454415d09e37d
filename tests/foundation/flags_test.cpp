/*
 * Checks how command-line arguments become flags of different kinds, and that lookups keep those
 * kinds apart.
 */
#include "foundation/flags/flags.h"

#include <gmock/gmock.h>

#include <sstream>

#include "tests/support/captured_output.h"

namespace kelmor {
namespace {

TEST(Flags, TakeTheirKindFromTheArgument) {
  const std::string longName(300, 'n');
  // A value that is a number throughout is stored as a number alone. Other text is stored as a
  // string, and also as a number if its beginning parses as one: 3d.vol gives 3 and info.vol gives
  // inf. The first equals sign splits, so later ones belong to the value.
  const std::pair<std::string, std::string> cases[] = {
      {"-batch", "batch\n"},
      {"-maxh=0.5", "maxh = 0.5\n"},
      {"-x=1e3", "x = 1000\n"},
      {"-x=", "x = \n"},
      {"-x==3", "x = =3\n"},
      {"-file=3d.vol", "file = 3d.vol\nfile = 3\n"},
      {"-file=info.vol", "file = info.vol\nfile = inf\n"},
      {"-" + longName + "=a", longName + " = a\n"},
      {"cube.geo", "flag must start with '-'\n"},
  };
  for (const auto& [argument, printed] : cases) {
    const CapturedOutput output;
    Flags flags;
    flags.SetCommandLineFlag(argument);
    flags.PrintFlags(*messageOut);
    EXPECT_EQ(output.Text(), printed);
  }
}

TEST(Flags, KeepKindsApartAndFallBack) {
  Flags flags;
  flags.SetFlag("a", "first");
  flags.SetFlag("a", "second");
  // The list does not replace the string of the same name, and asking for a plain number still
  // gives the default.
  flags.SetFlag("a", Array<double>{1, 2});
  EXPECT_EQ(flags.GetStringFlag("a", "none"), "second");
  EXPECT_EQ(flags.GetNumFlag("a", 7), 7);
  EXPECT_FALSE(flags.GetDefineFlag("a"));
  EXPECT_THAT(flags.GetNumListFlag("a"), testing::ElementsAre(1, 2));
  flags.DeleteFlags();
  EXPECT_EQ(flags.GetStringFlag("a", "none"), "none");
  EXPECT_TRUE(flags.GetNumListFlag("a").Empty());
}

}  // namespace
}  // namespace kelmor
