/*
 * Writes a CSG model as text statements and reads such statements back. Saving first walks the
 * solids with a checker that holds one obstacle message; if that stays empty, the bounding box,
 * primitives, composed solids, top-level entries and identifications are written in this order.
 * The order matters, because the loader handles statements one after another and looks names up as
 * it meets them. Loading writes straight into the model, so a failing statement leaves the earlier
 * ones in effect.
 */
#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>

#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "foundation/text/numbers.h"
#include "foundation/text/text_reader.h"
#include "geometry/csg/identifications/close_edges_identification.h"
#include "geometry/csg/identifications/close_surface_identification.h"
#include "geometry/csg/identifications/periodic_identification.h"
#include "geometry/csg/model/csg_model.h"
#include "geometry/csg/model/solid_expression.h"

namespace kelmor {

namespace {

class WritePrimitivesIt : public SolidIterator {
public:
  explicit WritePrimitivesIt(std::ostream& stream) : out(stream) {}

  void Do(const Solid& node) override {
    if (!node.GetPrimitive() || node.Name().empty()) return;
    const PrimitiveData data = node.GetPrimitive()->GetPrimitiveData();
    out << "primitive " << node.Name() << ' ' << data.className << "  " << data.coefficients.size();
    for (const double coefficient : data.coefficients) out << ' ' << FormatExact(coefficient);
    out << '\n';
  }

private:
  std::ostream& out;
};

/// Writes the line of each composed solid after the lines of those it uses, which a redefinition
/// may have put later in the table.
class SolidWriter {
public:
  explicit SolidWriter(std::ostream& stream) : out(stream) {}

  void Write(const Solid& node) {
    const bool named = !node.Name().empty();
    // The name is recorded before the operands are visited, so a named solid used in several
    // places gets one line. Unnamed inner nodes are passed through just to reach the named solids
    // below them. For s = (a AND t) with t composed, the line of t comes out first, then that of
    // s.
    if (node.GetPrimitive() || (named && !written.insert(node.Name()).second)) return;
    Write(*node.S1());
    if (node.S2()) Write(*node.S2());
    if (!named) return;
    // Without `expandTop`, a Root node would write its own name here, giving "solid s s" instead
    // of the expression.
    node.GetSolidData(out << "solid " << node.Name() << ' ', true);
    out << '\n';
  }

private:
  std::ostream& out;
  std::set<std::string> written;
};

/// Looks for what `Load` could not read back.
class SaveCheck : public SolidIterator {
public:
  void Do(const Solid& node) override {
    const std::string& name = node.Name();
    if (node.GetPrimitive() && name.empty()) {
      obstacle = "its primitives have no names, like all that come from a .geo file";
    }
    // The loader takes one word as the name, so the part after a blank would be read as a class
    // name or as the start of the expression.
    if (std::any_of(name.begin(), name.end(), IsSpace)) {
      obstacle = Join("the name \"", name, "\" is not one word");
    }
    for (const Solid* operand : {node.S1(), node.S2()}) {
      if (operand && !CanBeOperand(operand->Name())) {
        obstacle = Join("an expression cannot hold the name \"", operand->Name(), "\"");
      }
    }
    if (const Primitive* primitive = node.GetPrimitive()) {
      for (int i = 1; i <= primitive->SurfaceCount(); ++i) {
        surfaceNames.insert(primitive->SurfaceAt(i).Name());
      }
    }
  }

  /// After all solids. A surface outlives a primitive that is redefined with fewer.
  void CheckUseOf(const Surface* surface) {
    if (obstacle.empty() && surface && !surfaceNames.contains(surface->Name())) {
      obstacle = Join("the surface ", surface->Name(), " is in use, but its primitive is gone");
    }
  }

  std::string obstacle;

private:
  static bool CanBeOperand(const std::string& name) {
    // An operand called NOT could not be told from the complement that `GetSolidData` writes. An
    // empty name passes, as unnamed inner nodes are written out as expressions.
    return name != "NOT" && std::all_of(name.begin(), name.end(), IsExpressionNameCharacter);
  }

  std::set<std::string> surfaceNames;
};

}  // namespace

bool CsgModel::Save(std::ostream& out) const {
  SaveCheck check;
  // The walk must be complete before the uses below are checked, since it gathers the surface
  // names they are compared with.
  IterateAllSolids(check, true);
  for (const TopLevelEntry& entry : topLevel) check.CheckUseOf(entry.surface);
  for (const auto& identification : identifications) {
    for (const Surface* surface : identification->Surfaces()) check.CheckUseOf(surface);
  }
  // `Do` takes an empty name for an unnamed inner node, so the table itself has to be asked.
  // Written out, such a solid would lose the first word of its expression to the name.
  if (solids.Used("")) check.obstacle = "a solid has an empty name";
  if (!check.obstacle.empty()) {
    PrintError("The geometry cannot be saved: ", check.obstacle);
    return false;
  }
  Print(out);
  return true;
}

void CsgModel::Print(std::ostream& out) const {
  const Box3d& box = boundingBox;
  out << "boundingbox";
  // Three minima, then three maxima, as the two corners in `ReadBoundingBox` expect them.
  for (const double bound : {box.minx, box.miny, box.minz, box.maxx, box.maxy, box.maxz}) {
    out << ' ' << FormatExact(bound);
  }
  out << '\n';

  WritePrimitivesIt primitiveWriter(out);
  IterateAllSolids(primitiveWriter, true);
  SolidWriter solidWriter(out);
  for (const Solid* solid : solids) solidWriter.Write(*solid);

  for (const TopLevelEntry& entry : topLevel) {
    out << "toplevel " << (entry.surface ? "surface " : "solid ") << entry.solid->Name() << ' ';
    if (entry.surface) out << entry.surface->Name() << ' ';
    entry.WriteProperties(out);
    out << '\n';
  }
  for (const auto& identification : identifications) {
    identification->WriteDescription(out << "identify ");
    out << '\n';
  }
  out << "end\n";
}

bool CsgModel::SaveFile(const std::string& fileName) const {
  // The text is built in memory first, so that `WriteFile` is not called at all when `Save`
  // refuses the model.
  std::ostringstream text;
  return Save(text) && WriteFile(fileName, [&](std::ostream& out) { out << text.str(); });
}

class CsgModel::Loader {
public:
  Loader(CsgModel& target, TextReader& reader) : model(target), in(reader) {}

  bool Run() {
    for (auto word = in.Word(); !word.empty() && word != "end"; word = in.Word()) {
      if (!ReadStatement(word)) return false;
    }
    return true;
  }

private:
  bool ReadStatement(std::string_view word) {
    if (word == "boundingbox") return ReadBoundingBox();
    if (word == "primitive") return ReadPrimitive();
    if (word == "solid") return ReadSolid();
    if (word == "toplevel") return ReadTopLevelEntry();
    if (word == "identify") return ReadIdentification();
    // An unknown word is passed over and the next one tried as a statement. The arguments of an
    // unknown statement are skipped in this way too, unless one of them equals a keyword.
    return true;
  }

  bool ReadBoundingBox() {
    Point3d a;
    Point3d b;
    if (!in.Read(a.x, a.y, a.z, b.x, b.y, b.z)) return false;
    model.SetBoundingBox({a, b});
    return true;
  }

  bool ReadPrimitive() {
    const std::string_view name = in.Word();
    const std::string_view className = in.Word();
    int count = 0;
    if (!in.ReadCount(count)) return false;
    OutputMessage(Join("read primitive, class = ", className, ", name = ", name, "\n"));

    std::unique_ptr<Primitive> primitive = CreatePrimitive(className);
    if (!primitive) return in.Fail("unknown primitive class ", className);
    // The data of a newly created primitive shows how many coefficients its class takes.
    std::vector<double> coefficients = primitive->GetPrimitiveData().coefficients;
    if (count != static_cast<int>(coefficients.size())) {
      return in.Fail("a ", className, " has ", coefficients.size(), " coefficients, not ", count);
    }
    for (double& coefficient : coefficients) {
      if (!in.Read(coefficient)) return false;
    }
    // The primitive is not yet in the model, so rejected values leave an existing one of the same
    // name as it was.
    if (!primitive->SetPrimitiveData(coefficients)) {
      return in.Fail("the coefficients of ", name, " define no ", className);
    }
    return model.SetPrimitive(name, std::move(primitive)) || in.Fail("cannot redefine ", name);
  }

  bool ReadSolid() {
    const std::string_view name = in.Word();
    if (name.empty()) return in.Fail("a solid without a name");
    // Words are views into the text, so their addresses give offsets. In "solid s (a AND b)" the
    // name is at offset 6 with length 1, and `rest` starts at 7.
    std::string_view rest = in.Text().substr(name.data() + name.size() - in.Text().data());
    Solid* solid = ParseSolidExpression(rest, model);
    if (!solid) return in.Fail("bad expression for the solid ", name);

    // The parser has moved `rest` past the expression, and the reader must catch up word by word.
    // In the example `rest` is then at 17; "b)" starts at 15 and ends at 17, which is allowed. A
    // word reaching further means that the expression stopped inside it.
    while (!in.AtEnd() && in.PeekWord().data() < rest.data()) {
      const std::string_view word = in.Word();
      if (word.data() + word.size() > rest.data()) return in.Fail("bad name in ", word);
    }
    std::ostringstream expression;
    solid->GetSolidData(expression, true);
    OutputMessage(Join(" I have found solid ", name, " = ", expression.str(), "\n"));
    return model.SetSolid(name, *solid) || in.Fail("cannot redefine ", name);
  }

  const Surface* ReadSurface() {
    const std::string_view name = in.Word();
    const Surface* surface = model.GetSurface(name);
    if (!surface) in.Fail("unknown surface ", name);
    return surface;
  }

  bool ReadTopLevelEntry() {
    const std::string_view kind = in.Word();
    if (kind != "solid" && kind != "surface") return in.Fail("expected solid or surface");
    const std::string_view name = in.Word();
    const Solid* solid = model.GetSolid(name);
    if (!solid) return in.Fail("unknown solid ", name);

    TopLevelEntry entry(*solid, kind == "surface" ? ReadSurface() : nullptr);
    if (!entry.ReadProperties(in)) return false;
    model.topLevel.Append(entry);
    return true;
  }

  bool ReadIdentification() {
    const std::string_view kind = in.Word();
    const bool closeSurfaces = kind == "close" && in.PeekWord() == "surface";
    if (closeSurfaces) in.Word();
    const Surface* facet = kind == "closeedges" ? ReadSurface() : nullptr;
    const Surface* s1 = ReadSurface();
    const Surface* s2 = ReadSurface();
    // One test covers the reads above. It must precede the choice of class, because an unknown
    // facet is null and would otherwise select another class, and s1 and s2 are dereferenced
    // there.
    if (in.Failed()) return false;

    const int nr = model.identifications.Size() + 1;
    if (facet) {
      model.AddIdentification(
          std::make_unique<CloseEdgesIdentification>(nr, model, *facet, *s1, *s2));
    } else if (closeSurfaces) {
      model.AddIdentification(std::make_unique<CloseSurfaceIdentification>(nr, model, *s1, *s2));
    } else {
      model.AddIdentification(std::make_unique<PeriodicIdentification>(nr, model, *s1, *s2));
    }
    return true;
  }

  CsgModel& model;
  TextReader& in;
};

bool CsgModel::Load(std::string_view text, std::string_view sourceName) {
  TextReader reader{std::string(sourceName), std::string(text)};
  const bool loaded = Loader(*this, reader).Run();
  // Counted after a failure as well, since statements before the failing one may have changed the
  // model.
  ++changeCount;
  return loaded;
}

bool CsgModel::LoadFile(const std::string& fileName) {
  const std::optional<std::string> text = ReadFile(fileName);
  return text && Load(*text, fileName);
}

}  // namespace kelmor
