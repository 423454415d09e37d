// The reader of the 2D rule language. It trusts the point numbers: only built-in texts reach it.

#include <algorithm>
#include <array>

#include "foundation/messages/messages.h"
#include "meshing/rules/rule_scanner.h"
#include "meshing/surface/meshing_rule_2d.h"

namespace kelmor {

namespace embedded {
extern const std::string_view triangleRules;
extern const std::string_view quadRules;
}  // namespace embedded

namespace {

/// The first n values, and zeros for those that a text cut short does not have.
template <std::size_t n, typename T>
std::array<T, n> First(const std::vector<T>& values) {
  std::array<T, n> first{};
  std::copy_n(values.begin(), std::min(n, values.size()), first.begin());
  return first;
}

// Reads the two coordinates in the order x, y.
Point2d ReadPoint(RuleScanner& in) {
  const auto [x, y] = First<2>(in.Numbers());
  return {x, y};
}

IndexPair ReadPair(RuleScanner& in) {
  const auto [first, second] = First<2>(in.Integers());
  return {first, second};
}

// The weights are optional, so the next character decides: without an opening brace nothing is
// read and the default weights stand.
DeviationWeights ReadOptionalWeights(RuleScanner& in) {
  if (in.Peek() != '{') return {};
  const auto [xx, xy, yy] = First<3>(in.Numbers());
  return {static_cast<float>(xx), static_cast<float>(xy), static_cast<float>(yy)};
}

// The two forms are told apart only by their order: the first braced group is x and the second is
// y. A point that shifts in y alone therefore needs a group for x before it.
FollowingPoint2d ReadFollowingPoint(RuleScanner& in) {
  FollowingPoint2d point;
  point.reference = ReadPoint(in);
  if (in.Peek() == '{') point.x = ReadLinearForm2d(in);
  if (in.Peek() == '{') point.y = ReadLinearForm2d(in);
  return point;
}

/// A keyword, and the reader of item number `item` of its section, without the closing semicolon.
struct Section {
  std::string_view keyword;
  void (*readItem)(RuleScanner& in, int item, MeshingRule2d& rule);
};

// The order of this table is free, but that of the sections in a text is not, as each is stored
// when it is met.
constexpr std::array<Section, 8> sections{{
    {"mappoints",
     [](RuleScanner& in, int, MeshingRule2d& rule) {
       // Braced initialisers are evaluated from left to right, so the position is read before its
       // weights. Arguments in plain parentheses would give no such order.
       rule.referencePoints.Append({ReadPoint(in), ReadOptionalWeights(in)});
     }},
    {"maplines",
     [](RuleScanner& in, int, MeshingRule2d& rule) {
       // The vector and the nearness of the line are left for `DeriveLineData`, which needs all
       // points and lines.
       const int line = rule.referenceLines.Append({ReadPair(in), ReadOptionalWeights(in), {}});
       // The mark is only peeked at; `ReadSection` passes over it on its way to the semicolon.
       if (in.Peek() == 'd') rule.deletedLines.Append(line);
     }},
    {"newpoints", [](RuleScanner& in, int,
                     MeshingRule2d& rule) { rule.newPoints.Append(ReadFollowingPoint(in)); }},
    {"newlines",
     [](RuleScanner& in, int, MeshingRule2d& rule) { rule.newLines.Append(ReadPair(in)); }},
    {"freearea",
     [](RuleScanner& in, int, MeshingRule2d& rule) {
       rule.freezone.Append(ReadFollowingPoint(in));
       // The limit starts as a copy of the free zone, so a rule without a "freearea2" section has
       // the same zone for both.
       rule.freezonelimit.Append(rule.freezone.Last());
     }},
    {"freearea2",
     [](RuleScanner& in, int item, MeshingRule2d& rule) {
       // Replaces by position: the third item here overrides the third point of "freearea", which
       // must have come earlier. Points beyond the last item keep their copy.
       rule.freezonelimit.Get(item) = ReadFollowingPoint(in);
     }},
    {"elements",
     [](RuleScanner& in, int, MeshingRule2d& rule) {
       const auto [a, b, c, d] = First<4>(in.Integers());
       // Point numbers start at 1, so a fourth number of 0 means that none was given: (1, 2, 3)
       // makes a triangle, (1, 2, 3, 4) a quadrilateral.
       rule.elements.Append(d == 0 ? SurfaceElement(a, b, c) : SurfaceElement(a, b, c, d));
     }},
    {"orientations",
     [](RuleScanner& in, int, MeshingRule2d& rule) {
       const auto [a, b, c] = First<3>(in.Integers());
       rule.orientations.Append({a, b, c});
     }},
}};

// "quality" is handled apart because it takes one bare integer, while the other sections are lists
// that go on as long as an opening parenthesis follows.
void ReadSection(std::string_view keyword, RuleScanner& in, MeshingRule2d& rule) {
  if (keyword == "quality") {
    rule.quality = in.Integer();
    return;
  }
  for (const Section& section : sections) {
    if (section.keyword != keyword) continue;
    for (int item = 1; in.Peek() == '('; ++item) {
      section.readItem(in, item, rule);
      in.TakeThrough(';');
    }
    return;
  }
  PrintSystemError("Parser error, unknown token ", keyword);
}

void DeriveLineData(MeshingRule2d& rule) {
  const auto& points = rule.referencePoints;
  std::vector<IndexPair> lines;
  for (const auto& line : rule.referenceLines) {
    // Stopping, rather than skipping the line, keeps `lines` a prefix of `referenceLines`, which
    // the numbering in the last loop relies on.
    if (!points.InRange(line.ends.i1) || !points.InRange(line.ends.i2)) break;  // cut short
    lines.push_back(line.ends);
  }
  Array<int> nearness;
  ComputeNearness(lines, points.Size(), nearness);
  for (int i = 1; i <= std::ssize(lines); ++i) {
    auto& line = rule.referenceLines[i];
    line.vector = points[line.ends.i2].position - points[line.ends.i1].position;
    line.nearness = nearness[line.ends.i1] + nearness[line.ends.i2];
  }
}

}  // namespace

LinearForm2d ReadLinearForm2d(RuleScanner& in) {
  LinearForm2d form;
  for (const LinearFormTerm& term : in.LinearForm()) {
    // The coordinates of all points lie in one row, x before y: point 1 has places 0 and 1, point
    // 3 has 4 and 5.
    if (term.letter == 'X') form.Set(2 * term.point - 2, term.coefficient);
    if (term.letter == 'Y') form.Set(2 * term.point - 1, term.coefficient);
  }
  return form;
}

void MeshingRule2d::LoadRule(RuleScanner& in) {
  name = in.QuotedName();
  // An empty word ends the rule as "endrule" does, so the line data are derived for a text cut
  // short too.
  for (auto word = in.Word(); !word.empty() && word != "endrule"; word = in.Word()) {
    ReadSection(word, in, *this);
  }
  DeriveLineData(*this);
}

Array<MeshingRule2d> ParseRules2d(std::string_view text) {
  Array<MeshingRule2d> rules;
  RuleScanner in(text);
  while (!in.AtEnd()) {
    // The rule is appended empty and then filled in place. Words between rules are passed over.
    if (in.Word() == "rule") rules[rules.Append({})].LoadRule(in);
  }
  return rules;
}

// The text is parsed at the first call, and the reference stays good until the program ends.
const Array<MeshingRule2d>& TriangleRules() {
  static const Array<MeshingRule2d> rules = ParseRules2d(embedded::triangleRules);
  return rules;
}

const Array<MeshingRule2d>& QuadRules() {
  static const Array<MeshingRule2d> rules = ParseRules2d(embedded::quadRules);
  return rules;
}

}  // namespace kelmor
