/*
 * Reads and writes fields as text blocks: the word "solution", a name, flags, then the values
 * entry by entry. ReadSolution takes blocks until another word comes, has ReadBlock check each
 * against the mesh, and hands them to the fields only after the last has succeeded. WriteSolution
 * puts out the same form and states size, components and type in each block, so that reading need
 * not fall back on defaults.
 */
#include "interface/views/solution/solution_file.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/flags/flags.h"
#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "foundation/text/numbers.h"

namespace kelmor {
namespace {

/// The dialog lists every component, even of a block that has no entries to bound their number.
constexpr int maxComponents = 1000;

/// In the order of `SolutionType`.
constexpr std::array<std::string_view, 5> typeNames = {"nodal", "element", "surfaceelement",
                                                       "noncontinuous", "surfacenoncontinuous"};

// The enumerators begin at 1: Element, which is 2, takes index 1.
std::string_view TypeName(SolutionType type) { return typeNames[static_cast<int>(type) - 1]; }

/// The non-continuous types are written, but read as nodal like any other unknown one.
SolutionType TypeNamed(std::string_view name) {
  for (const SolutionType type : {SolutionType::Element, SolutionType::SurfaceElement}) {
    if (name == TypeName(type)) return type;
  }
  return SolutionType::Nodal;
}

/// A minus before anything but a letter begins the first value.
bool IsFlag(std::string_view word) {
  // So "-5" and "-.5" are values, while "-size=4" is a flag.
  if (word.size() < 2 || word[0] != '-') return false;
  return (word[1] >= 'a' && word[1] <= 'z') || (word[1] >= 'A' && word[1] <= 'Z');
}

Flags ReadFlags(TextReader& in) {
  Flags flags;
  while (IsFlag(in.PeekWord())) flags.SetCommandLineFlag(in.Word());
  *debugOut << "Flags: ";
  flags.PrintFlags(*debugOut);
  *debugOut << "done\n";
  return flags;
}

/// `field` has its name, type and components.
bool ReadValues(TextReader& in, int entries, SolutionData& field) {
  *debugOut << "import solution " << field.name << " size = " << entries
            << " comps = " << field.components << '\n';
  // The product needs 64 bits: the largest int is allowed as the number of entries, and even 2
  // components would then overflow an int.
  const std::int64_t count = std::int64_t{entries} * field.components;
  for (std::int64_t i = 0; i < count; ++i) {
    double value = 0;
    if (!in.Read(value)) return false;
    // The array grows only as values arrive, so a size far beyond the file's content fails at the
    // first missing value and not in one huge allocation.
    field.values.push_back(value);
    *debugOut << "sol: " << value << '\n';
  }
  return true;
}

bool ReadBlock(TextReader& in, const Mesh& mesh, SolutionData& field) {
  field.name = in.Word();
  if (field.name.empty()) return in.Fail("the solution has no name");
  const Flags flags = ReadFlags(in);
  field.type = TypeNamed(flags.GetStringFlag("type", "nodal"));

  const double components = flags.GetNumFlag("components", 1);
  // The negated range also refuses NaN, and it comes before the cast, which is undefined for a
  // double that no int can hold. 1000.5 passes and is cut to 1000.
  if (!(components >= 1 && components < maxComponents + 1)) {
    return in.Fail("solution ", field.name, " must have 1 to ", maxComponents, " components");
  }
  // The values of a file lie packed, so the next entry begins right after the last component.
  field.components = field.stride = static_cast<int>(components);

  const double entries = flags.GetNumFlag("size", mesh.points.Size());
  const int needed = EntriesNeeded(field.type, mesh);
  // More entries than needed are accepted and read, so that the reader ends up behind the block.
  // With 25 points of which 10 are vertices, a nodal field reads 25 entries, and AddSolution then
  // sets its size to 10.
  if (!(entries >= needed && entries <= std::numeric_limits<int>::max())) {
    return in.Fail("solution ", field.name, " has ", entries, " entries, but the mesh needs ",
                   needed);
  }
  return ReadValues(in, static_cast<int>(entries), field);
}

}  // namespace

bool ReadSolution(TextReader& in, const Mesh& mesh, SolutionFields& fields) {
  // Every field is read before any is added, so that a file that fails adds none.
  std::vector<SolutionData> read;
  std::string_view keyword = in.Word();
  for (; keyword == "solution"; keyword = in.Word()) {
    // The block is filled in place; the reference is used only until the next emplace_back, which
    // may move the elements.
    if (!ReadBlock(in, mesh, read.emplace_back())) return false;
  }
  for (SolutionData& field : read) fields.AddSolution(std::move(field), &mesh);

  const std::string ending = Join("kw = (", keyword, ")\n");
  OutputMessage(ending);
  *debugOut << ending;
  // A word other than "solution" ends the reading with a warning, yet the call succeeds and the
  // fields stay added.
  if (!keyword.empty()) {
    PrintWarning(in.Name(), " is not read from line ", in.LineNumber(),
                 " on: no solution begins there");
  }
  return true;
}

bool ImportSolution(const std::string& fileName, const Mesh& mesh, SolutionFields& fields) {
  std::optional<TextReader> in = TextReader::Open(fileName);
  return in && ReadSolution(*in, mesh, fields);
}

void WriteSolution(std::ostream& out, const SolutionFields& fields) {
  for (const SolutionData& field : fields.All()) {
    out << "solution " << field.name << " -size=" << field.size
        << " -components=" << field.components << " -type=" << TypeName(field.type) << '\n';
    // Value gives 0 where the array ends early, so the block has as many numbers as its flags
    // promise. Gaps left by a stride wider than the components are not written.
    for (int entry = 1; entry <= field.size; ++entry) {
      for (int i = 1; i <= field.components; ++i)
        out << FormatGeneral(field.Value(entry, i)) << ' ';
      out << '\n';
    }
  }
}

bool SaveSolution(const std::string& fileName, const SolutionFields& fields) {
  PrintMessage(1, "Write solution data to file ", fileName);
  // Returning before WriteFile leaves a file of that name as it was.
  if (fields.All().Empty()) {
    PrintError("there is no solution to write");
    return false;
  }
  return WriteFile(fileName, [&](std::ostream& out) { WriteSolution(out, fields); });
}

}  // namespace kelmor
