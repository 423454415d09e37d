/*
 * Parses the text of volume meshing rules into MeshingRule3d objects. ReadRuleSet3d looks for the
 * word "rule" and has LoadRule fill a new rule in place, which passes the scanner to a RuleReader
 * until "endrule". The reader appends points, faces and elements straight to the rule, but gathers
 * linear forms in three oversized matrices and cuts these to size at the end. Sections build on
 * earlier ones: mapped points must precede new points, and freezone2 must precede freezonelimit.
 */
#include <algorithm>

#include "foundation/messages/messages.h"
#include "meshing/rules/rule_scanner.h"
#include "meshing/volume/meshing_rule3d.h"

namespace kelmor {
namespace {

// Linear forms can name this many points, and define this many new or free-zone points.
constexpr int maxFormPoints = 20;

/// Stores the terms in a row of a matrix whose columns are x1, y1, z1, x2 and so on. A term with
/// the letter P stands for all three coordinates, and fills the two rows below as well.
void ReadLinearForm3d(RuleScanner& scanner, DenseMatrix& matrix, int row) {
  for (const LinearFormTerm& term : scanner.LinearForm()) {
    // Point 2 starts at column 4, so its Y term goes to column 5. A point outside 1 to 20 becomes
    // 0 or 21, which keeps the product from overflowing and puts its columns outside a matrix of
    // 60.
    const int xColumn = 3 * std::clamp(term.point, 0, maxFormPoints + 1) - 2;
    for (int axis = 0; axis < 3; axis++) {
      if (term.letter == "XYZ"[axis]) matrix.Elem(row, xColumn + axis) = term.coefficient;
      if (term.letter == 'P') matrix.Elem(row + axis, xColumn + axis) = term.coefficient;
    }
  }
}

DenseMatrix TopLeftBlock(const DenseMatrix& matrix, int rows, int columns) {
  DenseMatrix block(rows, columns);
  for (const int i : IndexRange(1, std::min(rows, matrix.Height()))) {
    for (const int j : IndexRange(1, std::min(columns, matrix.Width()))) block(i, j) = matrix(i, j);
  }
  return block;
}

class RuleReader {
public:
  RuleReader(RuleScanner& ruleScanner, MeshingRule3d& emptyRule)
      : scanner(ruleScanner), rule(emptyRule) {}

  void Read() {
    rule.name = scanner.QuotedName();
    for (auto word = scanner.Word(); !word.empty() && word != "endrule"; word = scanner.Word()) {
      ReadSection(word);
    }
    // Only now are the counts final. With 4 mapped points and 1 new one, the new-point matrix
    // becomes 3 x 12: a row for each new coordinate, a column for each mapped one.
    const int pointCount = rule.points.Size();
    const int refCount = rule.refPointCount;
    rule.newPointMatrix = TopLeftBlock(newPointForms, 3 * (pointCount - refCount), 3 * refCount);
    rule.freezoneMatrix = TopLeftBlock(zoneForms, rule.freezone.Size(), pointCount);
    rule.freezoneLimitMatrix = TopLeftBlock(limitForms, rule.freezone.Size(), pointCount);
  }

private:
  void ReadSection(std::string_view keyword) {
    // The sections that are lists of entries in parentheses, each closed by a semicolon.
    using EntryReader = void (RuleReader::*)();
    static constexpr std::pair<std::string_view, EntryReader> listSections[] = {
        {"mappoints", &RuleReader::ReadMapPoint}, {"mapfaces", &RuleReader::ReadMapFace},
        {"mapedges", &RuleReader::ReadMapEdge},   {"newpoints", &RuleReader::ReadNewPoint},
        {"newfaces", &RuleReader::ReadFace},      {"freezone", &RuleReader::ReadFixedZonePoint},
        {"elements", &RuleReader::ReadElement},   {"orientations", &RuleReader::ReadOrientation}};
    for (const auto& [name, readEntry] : listSections) {
      if (keyword != name) continue;
      while (scanner.Peek() == '(') {
        (this->*readEntry)();
        // Skips whatever the entry reader left, such as the letter after a deleted face, so that
        // the next Peek sees another entry or the end of the list.
        scanner.TakeThrough(';');
      }
      return;
    }

    if (keyword == "quality") {
      rule.quality = scanner.Integer();
    } else if (keyword == "flags") {
      while (!scanner.AtEnd() && !scanner.Accept(';')) rule.flags += scanner.Take();
    } else if (keyword == "freezone2") {
      ReadZone();
    } else if (keyword == "freezonelimit") {
      ReadZoneLimit();
    } else if (keyword == "freeset") {
      ReadFreeSet();
    } else {
      // Reading goes on with the next word, which is taken for a keyword in turn.
      PrintSystemError("Parser3d, unknown token ", keyword);
    }
  }

  Point3d ReadPoint() {
    std::vector<double> x = scanner.Numbers();
    x.resize(3);
    return {x[0], x[1], x[2]};
  }

  /// Surplus numbers are dropped; missing ones are 0, which no consistent rule has.
  std::vector<int> ReadPointNumbers(std::size_t least, std::size_t most) {
    std::vector<int> numbers = scanner.Integers();
    numbers.resize(std::clamp(numbers.size(), least, most));
    return numbers;
  }

  void ReadMapPoint() {
    rule.points.Append(ReadPoint());
    rule.refPointCount++;
    rule.tolerances.Append(scanner.Peek() == '{' ? scanner.Numbers().front() : 1);
  }

  void ReadFace() {
    const std::vector<int> numbers = ReadPointNumbers(3, 4);
    SurfaceElement face(int(numbers.size()));
    std::copy(numbers.begin(), numbers.end(), face.pnum.begin());
    rule.faces.Append(face);
  }

  void ReadMapFace() {
    ReadFace();
    rule.refFaceCount++;
    // The count doubles as the face's number, which holds only while no new face is read before
    // the mapped ones.
    if (scanner.Peek() == 'd') rule.deletedFaces.Append(rule.refFaceCount);
  }

  void ReadMapEdge() {
    const std::vector<int> ends = ReadPointNumbers(2, 2);
    rule.edges.Append({ends[0], ends[1]});
  }

  void ReadNewPoint() {
    // Rows count from the first new point: after 4 mapped points, point 5 starts at row 1 and
    // point 6 at row 4. A P term fills three rows by itself, so one form can be enough.
    const int xRow = 3 * (rule.points.Append(ReadPoint()) - rule.refPointCount) - 2;
    for (int axis = 0; axis < 3 && scanner.Peek() == '{'; axis++) {
      ReadLinearForm3d(scanner, newPointForms, xRow + axis);
    }
  }

  void ReadElement() {
    const std::vector<int> numbers = ReadPointNumbers(4, 6);
    Element element(int(numbers.size()));
    std::copy(numbers.begin(), numbers.end(), element.pnum.begin());
    rule.elements.Append(element);
  }

  void ReadOrientation() {
    const std::vector<int> numbers = ReadPointNumbers(4, 4);
    rule.orientations.Append({numbers[0], numbers[1], numbers[2], numbers[3]});
  }

  /// Such a point is no combination of the rule's points, so it cannot be placed.
  void ReadFixedZonePoint() {
    rule.freezone.Append(ReadPoint());
    rule.freezonelimit.Append(rule.freezone.Last());
  }

  /// Reads a combination of the rule's points into a row of `forms`, and gives its position.
  Point3d ReadCombination(DenseMatrix& forms, int row) {
    // Three rows, because a P term writes to rows 1 to 3 even though only row 1 is used below.
    DenseMatrix terms(3, 3 * maxFormPoints);
    ReadLinearForm3d(scanner, terms, 1);
    scanner.TakeThrough(';');
    Vec3d position;
    for (const int i : IndexRange(1, std::min(rule.points.Size(), maxFormPoints))) {
      // The x column alone carries the weight of point i: with 0.5 in columns 1 and 4, the result
      // is the middle between points 1 and 2. The rule's points must already be read.
      forms.Elem(row, i) = terms(1, 3 * i - 2);
      position.Add(terms(1, 3 * i - 2), Vec3d(rule.points[i]));
    }
    return Point3d(position);
  }

  void ReadZone() {
    for (int row = 1; scanner.Peek() == '{'; row++) {
      rule.freezone.Append(ReadCombination(zoneForms, row));
      rule.freezonelimit.Append(rule.freezone.Last());
    }
    // Rows that freezonelimit does not give keep the forms of freezone2; reading freezone2 after
    // it would undo its rows.
    limitForms = zoneForms;
  }

  void ReadZoneLimit() {
    for (int row = 1; scanner.Peek() == '{'; row++) {
      rule.freezonelimit.Get(row) = ReadCombination(limitForms, row);
    }
  }

  void ReadFreeSet() {
    // A scanner of its own ends at the semicolon, so the loop below, which stops at 0, cannot run
    // into the next section.
    RuleScanner list(scanner.TakeThrough(';'));
    FreeSet set;
    while (const int member = list.Integer()) set.members.Append(member);
    rule.freesets.Append(std::move(set));
  }

  RuleScanner& scanner;
  MeshingRule3d& rule;
  DenseMatrix newPointForms{3 * maxFormPoints};
  DenseMatrix zoneForms{maxFormPoints};
  DenseMatrix limitForms{maxFormPoints};
};

}  // namespace

void MeshingRule3d::LoadRule(RuleScanner& scanner) {
  RuleReader(scanner, *this).Read();
  if (NumbersAreInRange()) ComputeDerivedData();
}

std::optional<RuleSet3d> ReadRuleSet3d(std::string_view text) {
  RuleSet3d set;
  RuleScanner scanner(text);
  while (!scanner.AtEnd()) {
    const std::string_view word = scanner.Word();
    if (word == "tolfak") set.tolfak = scanner.Number();
    if (word != "rule") continue;
    set.rules.Append({});
    set.rules.Last().LoadRule(scanner);
    // One inconsistent rule discards the whole set, including the rules read before it.
    if (!set.rules.Last().CheckConsistency()) {
      PrintSystemError("Parser3d: Rule ", set.rules.Size(), " not ok");
      return std::nullopt;
    }
  }
  return set;
}

}  // namespace kelmor
