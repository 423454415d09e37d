/*
 * Reads geometry text by recursive calls for statements, but with an explicit stack for nested
 * solid expressions, and builds the result directly in the model. All solids come first, since
 * later statements refer to them by name. A failure is remembered by the token stream, so the
 * readers can run on for a few steps and test for it before they change the model. Solids that are
 * copied are counted beforehand, against limits that hold for the whole text.
 */
#include "geometry/csg/language/geometry_parser.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/containers/index_bit_set.h"
#include "foundation/flags/flags.h"
#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "geometry/csg/identifications/close_edges_identification.h"
#include "geometry/csg/identifications/close_surface_identification.h"
#include "geometry/csg/identifications/periodic_identification.h"
#include "geometry/csg/language/primitive_forms.h"
#include "geometry/csg/language/token_stream.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

using Kind = Solid::Kind;
using Token = GeometryToken::Kind;

// Each "not", parenthesis, translation and waiting left operand takes one place. A chain such as
// "a and b and c" needs only one at a time, because each operator is closed before the next is
// opened.
constexpr std::size_t mostOpenForms = 10000;
// Copies of copies multiply, so a few lines could ask for more surfaces than memory holds.
constexpr int mostSurfaces = 20000;

/// Adds up what copies take: a shared node is copied as often as it is used.
struct CopyCost : SolidIterator {
  // Nodes without a primitive, such as "and" or "not", count as nodes but add no surfaces.
  void Do(const Solid& node) override {
    ++nodes;
    if (node.GetPrimitive()) surfaces += node.GetPrimitive()->SurfaceCount();
  }

  // Doubles, because they are multiplied by a count from the text that may lie far beyond the
  // range of int.
  double nodes = 0;
  double surfaces = 0;
};

class GeometryParser {
public:
  GeometryParser(std::string_view text, CsgModel& target) : in(text), model(target) {}

  // The first loop takes every leading definition, so a "solid" met in the second one is out of
  // place and is refused by ReadStatement.
  ParseResult Run() {
    in.Expect("algebraic3d");
    while (in.Accept("solid")) {
      ReadDefinition();
      in.Expect(";");
    }
    while (!in.Failed() && !in.NextIs(Token::End)) {
      ReadStatement();
      in.Expect(";");
    }
    return in.Result();
  }

private:
  /// A form that waits for its last operand. These are kept on a stack of the parser's own, so
  /// that no text can exhaust the thread's.
  struct OpenForm {
    enum class Type { Not, And, Or, Parenthesis, Translate, MultiTranslate };

    bool IsOperator() const { return type == Type::Not || type == Type::And || type == Type::Or; }

    Type type = Type::Parenthesis;
    // Set for "and" and "or" only, the forms that already have one operand when they are opened.
    const Solid* left = nullptr;
    Vec3d shift = {};
    // Kept as the number that was read; a fraction is cut off by the loop in Repeated.
    double copies = 0;
  };
  using Form = OpenForm::Type;

  // The name is entered only after its expression is complete, so a solid can refer to earlier
  // ones but never to itself, and no cycle can arise.
  void ReadDefinition() {
    const std::string_view name = in.ReadName();
    if (model.GetSolid(name)) in.Fail("the solid ", name, " is already defined");
    in.Expect("=");
    const Solid* expression = ReadExpression();
    Solid* root = expression ? NewNode(Kind::Root, *expression) : nullptr;
    if (!root || !model.SetSolid(name, *root)) return;

    const Flags flags = ReadFlags();
    if (in.Failed()) return;
    const bool isNumber = flags.NumFlagDefined("maxh");
    const double maxh = flags.GetNumFlag("maxh", 0);
    // A size given as a word is caught here too, and the negated comparison also rejects a value
    // that is not a number. It is only a warning: the flags are still stored with the solid.
    if ((isNumber || flags.StringFlagDefined("maxh")) && !(maxh > 0)) {
      in.Warn("-maxh=", isNumber ? Join(maxh) : flags.GetStringFlag("maxh", ""),
              " sets no size for the solid ", name, ": a size is a positive number");
    }
    model.SetSolidFlags(name, flags);
  }

  /// "and" and "or" rank alike and group from the left, so every operator is applied as soon as
  /// its last operand is complete. Null after a failure.
  const Solid* ReadExpression() {
    const Solid* operand = ReadOperand();
    while (operand) {
      // A waiting operator has to be applied before the next word is looked at; this is what gives
      // the grouping from the left. "a or b and c" becomes "(a or b) and c", and "not a and b"
      // becomes "(not a) and b".
      if (!open.empty() && open.back().IsOperator()) {
        operand = Close(*operand);
      } else if (const bool isAnd = in.Accept("and"); isAnd || in.Accept("or")) {
        Open({isAnd ? Form::And : Form::Or, operand});
        operand = ReadOperand();
      } else if (open.empty()) {
        break;
      } else {
        // What is left open here is a parenthesis or a translation, and both end with the same
        // ")", as the patterns of the translations include their opening one.
        in.Expect(")");
        operand = in.Failed() ? nullptr : Close(*operand);
      }
    }
    return operand;
  }

  /// Opens the forms that come before the next name or primitive, and reads that.
  const Solid* ReadOperand() {
    while (true) {
      if (in.Accept("not")) {
        Open({Form::Not});
      } else if (in.Accept("(")) {
        // Nothing is read for the form yet: the loop goes on to its first operand, and
        // ReadExpression closes it.
        Open({Form::Parenthesis});
      } else if (in.Accept("translate")) {
        const std::vector<double> x = in.ReadNumbers("(n,n,n;");
        Open({Form::Translate, nullptr, {x[0], x[1], x[2]}});
      } else if (in.Accept("multitranslate")) {
        const std::vector<double> x = in.ReadNumbers("(n,n,n;n;");
        // The count 2.5 makes 2 copies and the count -1 makes none; both are reported and the
        // reading goes on.
        if (!in.Failed() && !(x[3] >= 0 && x[3] == std::floor(x[3]))) {
          in.Warn("multitranslate makes ", std::max(std::floor(x[3]), 0.0),
                  " copies for the count ", x[3], ", which is no whole number from 0 up");
        }
        Open({Form::MultiTranslate, nullptr, {x[0], x[1], x[2]}, x[3]});
      } else if (in.NextIs(Token::Name)) {
        return ReadSolidName();
      } else {
        std::unique_ptr<Primitive> primitive = ReadPrimitiveForm(in);
        return primitive ? &model.NewLeaf(std::move(primitive)) : nullptr;
      }
    }
  }

  void Open(const OpenForm& form) {
    if (open.size() == mostOpenForms) in.FailOverflow();
    open.push_back(form);
  }

  const Solid* Close(const Solid& operand) {
    // Copied, not referenced, since pop_back destroys the entry.
    const OpenForm form = open.back();
    open.pop_back();
    switch (form.type) {
      case Form::Not:
        return NewNode(Kind::Not, operand);
      case Form::And:
        return NewNode(Kind::And, *form.left, &operand);
      case Form::Or:
        return NewNode(Kind::Or, *form.left, &operand);
      case Form::Translate:
        return Translated(operand, form.shift);
      case Form::MultiTranslate:
        return Repeated(operand, form.shift, form.copies);
      case Form::Parenthesis:
        break;
    }
    // A parenthesis only groups, so it leaves no node of its own.
    return &operand;
  }

  // Every inner node of an expression passes through here, so the limits on a solid are tested as
  // it grows. The null result after any earlier failure is what ends ReadExpression.
  Solid* NewNode(Kind kind, const Solid& s1, const Solid* s2 = nullptr) {
    Solid& node = model.NewNode(kind, s1, s2);
    if (!node.IsWithinLimits()) in.FailOverflow();
    return in.Failed() ? nullptr : &node;
  }

  // Tests a whole batch of copies before the first is made. In a model without surfaces, 3000
  // copies of a solid with 6 surfaces add 18000 and pass, while 4000 would add 24000 and fail.
  // Surfaces are compared with what the model holds now, nodes with the tally of all copies so
  // far.
  bool HasRoomFor(const Solid& solid, double copies) {
    CopyCost cost;
    solid.IterateSolid(cost);
    if (copies * cost.surfaces > mostSurfaces - model.GetNSurfaces()) {
      in.Fail("the copies would make more than ", mostSurfaces, " surfaces");
    }
    if (copies * cost.nodes > Solid::maxNodeCount - copied.nodes) in.FailOverflow();
    return !in.Failed();
  }

  const Solid* Translated(const Solid& solid, const Vec3d& shift) {
    if (!HasRoomFor(solid, 1)) return nullptr;
    // Adds this copy to the running tally, so that copying a copy in a later definition still
    // counts against the same limit.
    solid.IterateSolid(copied);
    const Solid& copy = solid.Copy(model);
    // Only the copy is moved; a named solid stays where it was for its other uses.
    copy.Transform(Transformation3d(shift));
    return &copy;
  }

  // The count leaves out the original: a shift of (1,0,0) with the count 3 gives four bodies, at
  // 0, 1, 2 and 3, joined by nested "or" nodes. The count 0 gives back the solid itself.
  const Solid* Repeated(const Solid& solid, const Vec3d& shift, double copies) {
    const Solid* result = HasRoomFor(solid, copies) ? &solid : nullptr;
    for (int k = 1; result && k <= copies; ++k) {
      // Each copy is shifted from the original by a multiple of the shift, so rounding errors do
      // not add up along the row.
      const Solid* copy = Translated(solid, k * shift);
      result = copy ? NewNode(Kind::Or, *result, copy) : nullptr;
    }
    return result;
  }

  // Takes "-name", "-name=word", "-name=number" and "-name=[...]" until no "-" follows. A flag
  // with no value is merely marked as set.
  Flags ReadFlags() {
    Flags flags;
    while (in.Accept("-")) {
      const std::string_view name = in.ReadName();
      if (!in.Accept("=")) {
        flags.SetFlag(name);
      } else if (in.Accept("[")) {
        ReadListFlag(name, flags);
      } else if (in.NextIs(Token::Name)) {
        flags.SetFlag(name, in.ReadName());
      } else {
        flags.SetFlag(name, in.ReadNumber());
      }
    }
    return flags;
  }

  // The opening bracket has been read already. The first item decides whether this is a list of
  // names or of numbers, and the rest must be of the same sort.
  void ReadListFlag(std::string_view name, Flags& flags) {
    if (in.NextIs(Token::Name)) {
      Array<std::string> names;
      do {
        names.Append(std::string(in.ReadName()));
      } while (in.Accept(","));
      flags.SetFlag(name, names);
    } else {
      Array<double> numbers;
      do {
        numbers.Append(in.ReadNumber());
      } while (in.Accept(","));
      flags.SetFlag(name, numbers);
    }
    in.Expect("]");
  }

  // Only solids defined further up can be found, since names are entered in the order of the text.
  const Solid* ReadSolidName() {
    const std::string_view name = in.ReadName();
    const Solid* solid = model.GetSolid(name);
    if (!solid) in.Fail("no solid is named ", name);
    return in.Failed() ? nullptr : solid;
  }

  /// A statement names a surface by a solid whose first surface it is.
  const Surface* ReadSurfaceName() {
    const Solid* solid = ReadSolidName();
    if (!solid) return nullptr;
    IndexBitSet numbers;
    solid->GetSurfaceIndices(numbers);
    return model.GetSurface(numbers.GetIndex(1));
  }

  void ReadStatement() {
    if (in.Accept("tlo")) {
      ReadTopLevelEntry();
    } else if (in.Accept("singular")) {
      ReadSingularity();
    } else if (in.Accept("identify")) {
      ReadIdentification();
    } else if (in.Accept("boundingbox")) {
      const std::vector<double> x = in.ReadNumbers("(n,n,n;n,n,n)");
      if (!in.Failed()) model.SetBoundingBox(Box3d({x[0], x[1], x[2]}, {x[3], x[4], x[5]}));
    } else if (in.Accept("point")) {
      const std::vector<double> x = in.ReadNumbers("(n,n,n)");
      if (!in.Failed()) model.userPoints.Append({x[0], x[1], x[2]});
    } else if (in.Accept("solid")) {
      in.Fail("solids must be defined before all other statements");
    } else {
      in.FailExpecting("a statement");
    }
  }

  void ReadTopLevelEntry() {
    const Solid* solid = ReadSolidName();
    // The second name is optional: without it the entry stands for the solid as a whole, and the
    // surface is null.
    const Surface* surface = in.NextIs(Token::Name) ? ReadSurfaceName() : nullptr;
    const Flags flags = ReadFlags();
    const Array<double>& colour = flags.GetNumListFlag("col");
    // A single number, as in "-col=1", defines the flag but leaves the list empty, so both kinds
    // are tested to report it rather than pass over it.
    if ((flags.NumListFlagDefined("col") || flags.NumFlagDefined("col")) && colour.Size() < 3) {
      in.Fail("a colour needs three numbers");
    }
    if (in.Failed()) return;

    // The entry is added only after all the checks, so a faulty statement leaves none behind.
    TopLevelEntry& entry = model.GetTopLevelEntry(model.AddTopLevelEntry(*solid, surface));
    entry.transparent = flags.GetDefineFlag("transparent");
    if (colour.Empty()) return;
    // Arrays count from 1, unlike the vectors that ReadNumbers returns. Numbers after the third
    // are ignored.
    entry.red = colour[1];
    entry.green = colour[2];
    entry.blue = colour[3];
  }

  void ReadSingularity() {
    const bool isEdge = in.Accept("edge");
    if (!isEdge && !in.Accept("point")) in.FailExpecting("\"edge\" or \"point\"");
    const double beta = in.ReadNumber();
    const Solid* a = ReadSolidName();
    const Solid* b = ReadSolidName();
    // An edge is given by two solids and a point by three, so `c` is null for an edge and is used
    // only in the other branch.
    const Solid* c = isEdge ? nullptr : ReadSolidName();
    if (in.Failed()) return;

    if (isEdge) {
      OutputMessage(Join("singular edge:", beta, " between ", a->Name(), " and ", b->Name(), "\n"));
      model.singularEdges.Append({beta, *a, *b});
    } else {
      OutputMessage(Join("singular point:", beta, " between ", a->Name(), ", ", b->Name(), " and ",
                         c->Name(), "\n"));
      model.singularPoints.Append({beta, *a, *b, *c});
    }
  }

  void ReadIdentification() {
    if (in.Accept("periodic")) {
      ReadIdentifiedSurfaces<PeriodicIdentification>();
    } else if (in.Accept("closesurfaces")) {
      ReadIdentifiedSurfaces<CloseSurfaceIdentification>();
      ReadFlags();
    } else if (in.Accept("closeedges")) {
      // The facet stands before the two surfaces in the text, and the constructor takes it in the
      // same order.
      const Surface* facet = ReadSurfaceName();
      if (facet) ReadIdentifiedSurfaces<CloseEdgesIdentification>(*facet);
    } else {
      in.FailExpecting("\"periodic\", \"closesurfaces\" or \"closeedges\"");
    }
  }

  template <typename IdentificationKind, typename... Facet>
  void ReadIdentifiedSurfaces(const Facet&... facet) {
    const Surface* s1 = ReadSurfaceName();
    const Surface* s2 = ReadSurfaceName();
    if (in.Failed()) return;
    // Identifications are numbered from 1 in the order of the text. The pairs in the mesh are kept
    // under this number, so it must stay unique within the model.
    model.AddIdentification(std::make_unique<IdentificationKind>(model.identifications.Size() + 1,
                                                                 model, facet..., *s1, *s2));
  }

  TokenStream in;
  CsgModel& model;
  // Empty again whenever an expression has been read without a failure.
  std::vector<OpenForm> open;
  // Runs over the whole text and is never reset, or many small definitions could together exceed
  // the limit.
  CopyCost copied;
};

}  // namespace

ParseResult ParseGeometry(std::string_view text, CsgModel& model) {
  const ParseResult result = GeometryParser(text, model).Run();
  // Runs after an error as well, on whatever was built until then.
  model.FinishParse();
  return result;
}

ParseResult ParseGeometryFile(const std::string& fileName, CsgModel& model) {
  const std::optional<std::string> text = ReadFile(fileName);
  return text ? ParseGeometry(*text, model) : ParseResult::Error;
}

}  // namespace kelmor
