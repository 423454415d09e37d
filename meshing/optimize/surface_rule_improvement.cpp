/*
 * Replaces small groups of surface elements by the new elements of a rule, to bring the number of
 * elements at each point closer to four. For each face, a snapshot of its elements is swept once
 * per rule: FindMatches lays the rule over the mesh by a recursive search, Improves weighs the
 * matches in rank order, and Apply carries out the first that passes. The defects per point are
 * counted once per call and then kept in step with the changes over all rules and faces. Replaced
 * elements are only marked as deleted until the closing Compress.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "meshing/optimize/improvement_rules.h"
#include "meshing/optimize/mesh_optimize_2d.h"
#include "meshing/optimize/surface_patch.h"

namespace kelmor {
namespace {

constexpr int idealValence = 4;
constexpr double largestBadness = 1000;

/// A rule laid over elements of the mesh.
struct Match {
  std::array<int, ImprovementRule::maxOldElements> elements{};
  std::array<int, ImprovementRule::maxPoints + 1> points{};  ///< Per rule point; 0 while open.
  // Each element laid later overwrites the entries of the points it shares, so the last one
  // counts.
  std::array<int, ImprovementRule::maxPoints + 1> geomInfos{};
  /// Matches at one element are tried in this order: by the last old element, then the one before;
  /// each by the first corner it shares with the first old element, then by its number.
  std::array<IndexPair, ImprovementRule::maxOldElements> rank{};
};

/// Applies the rules to one face. The elements it makes wait for the next pass.
class RuleImprover {
public:
  // Face 0 means the elements without a face here, whereas SurfacePatch::OfFace takes it as all
  // faces.
  RuleImprover(MeshOptimize2d& passOptimizer, Mesh& changedMesh, const SurfaceIndex& surfaceIndex,
               Array<int>& pointDefects, int faceNumber)
      : optimizer(passOptimizer),
        mesh(changedMesh),
        index(surfaceIndex),
        defects(pointDefects),
        face(faceNumber),
        patch(changedMesh, surfaceIndex.ElementsOfFace(faceNumber)) {}

  /// Whether the rule was applied anywhere.
  bool Sweep(const ImprovementRule& rule, ImprovementCounts& counts);

private:
  void FindMatches(const ImprovementRule& rule, int element);
  void Extend(const ImprovementRule& rule, const Match& match, int next);
  // A refusal can leave `match` partly filled, so callers pass one that they then drop.
  bool Lay(const SurfaceElement& pattern, int element, int rotation, Match& match) const;
  bool Improves(const ImprovementRule& rule, const Match& match);
  SurfaceElement Instantiate(const SurfaceElement& pattern, const Match& match) const;
  void Apply(const ImprovementRule& rule, const Match& match);

  MeshOptimize2d& optimizer;
  Mesh& mesh;
  const SurfaceIndex& index;
  Array<int>& defects;
  const int face;
  const SurfacePatch patch;
  std::vector<Match> matches;
};

bool RuleImprover::Sweep(const ImprovementRule& rule, ImprovementCounts& counts) {
  // The counts run on from face to face, so only the difference tells of a change in this sweep.
  const int usedBefore = counts.used;
  for (const int element : patch.Elements()) {
    if (StopRequested()) break;
    FindMatches(rule, element);
    for (const Match& match : matches) {
      ++counts.mapped;
      if (!Improves(rule, match)) continue;
      Apply(rule, match);
      ++counts.used;
      // The other matches all start from `element` too, which has just been deleted.
      break;
    }
  }
  return counts.used > usedBefore;
}

void RuleImprover::FindMatches(const ImprovementRule& rule, int element) {
  matches.clear();
  const SurfaceElement& pattern = rule.oldElements.front();
  for (int rotation = 1; rotation <= pattern.np; ++rotation) {
    Match match;
    match.elements[0] = element;
    match.rank.back() = {rotation, 0};
    // With no point mapped yet, a refusal means that the element is deleted or has another number
    // of nodes. No rotation would cure that, and `matches` is still empty.
    if (!Lay(pattern, element, rotation, match)) return;
    Extend(rule, match, 1);
  }
  std::ranges::sort(matches, {}, &Match::rank);
}

/// Finds old element `next` and those after it, each among the elements at a point already mapped.
void RuleImprover::Extend(const ImprovementRule& rule, const Match& match, int next) {
  if (next == std::ssize(rule.oldElements)) return matches.push_back(match);

  const SurfaceElement& pattern = rule.oldElements[next];
  // Relies on each further old element sharing a rule point with those before it, as the search
  // has no other end.
  int anchorNode = 1;
  while (match.points[pattern.PNum(anchorNode)] == 0) ++anchorNode;
  const int anchor = match.points[pattern.PNum(anchorNode)];

  for (const int element : patch.ElementsAt(anchor)) {
    const SurfaceElement& candidate = mesh.surfaceElements[element];
    if (candidate.np != pattern.np || element == match.elements[0]) continue;
    Match extended = match;
    // Puts the anchor's pattern node onto its node in the candidate; adding np keeps the sum from
    // going negative. With np 4, anchor node 3 and candidate node 1 this gives 2, and Lay takes i
    // = 2 to (2 + 2) % 4 = 0, the first node.
    const int rotation = NodeOf(candidate, anchor) - anchorNode + pattern.np;
    if (!Lay(pattern, element, rotation, extended)) continue;

    const SurfaceElement& first = mesh.surfaceElements[match.elements[0]];
    int sharedNode = 1;
    while (NodeOf(candidate, first.PNum(sharedNode)) == 0) ++sharedNode;
    extended.elements[next] = element;
    // Filled from the back, so that the last old element is compared first when the matches are
    // sorted.
    extended.rank[ImprovementRule::maxOldElements - 1 - next] = {sharedNode, element};
    Extend(rule, extended, next + 1);
  }
}

/// Maps the pattern's first point onto node `rotation` + 1 of the element, and so on round.
bool RuleImprover::Lay(const SurfaceElement& pattern, int element, int rotation,
                       Match& match) const {
  const SurfaceElement& actual = mesh.surfaceElements[element];
  if (actual.IsDeleted() || actual.np != pattern.np) return false;
  for (int i = 0; i < pattern.np; ++i) {
    const int rulePoint = pattern.pnum[i];
    const int at = (rotation + i) % pattern.np;
    if (match.points[rulePoint] != 0 && match.points[rulePoint] != actual.pnum[at]) return false;
    match.points[rulePoint] = actual.pnum[at];
    match.geomInfos[rulePoint] = actual.geominfo[at];
  }
  return true;
}

bool RuleImprover::Improves(const ImprovementRule& rule, const Match& match) {
  // A positive bonus lets a rule through although it raises the sum of squares by up to that much.
  // With bonus 0, defects 1, 1, -1, -1 and changes -1, -1, +1, +1 on reused points, the sum falls
  // from 4 to 0.
  int oldDefect = rule.bonus;
  int newDefect = 0;
  for (int i = 1; i <= rule.pointCount; ++i) {
    const int before = defects[match.points[i]];
    const int after = before + rule.incElementsOnPoint[i];
    oldDefect += before * before;
    if (rule.reused[i]) newDefect += after * after;
  }
  if (newDefect > oldDefect) return false;

  for (const IndexPair& edge : rule.removedEdges) {
    if (index.IsBoundaryEdge(match.points[edge.i1], match.points[edge.i2])) return false;
  }

  // The normal at rule point 1 serves for old and new elements alike, so that their badness is
  // comparable.
  const Point3d& first = mesh.points[match.points[1]];
  optimizer.SelectChart(first, match.geomInfos[1]);
  const Vec3d normal = optimizer.GetNormal(mesh.SurfaceOfFace(face), first);
  double newBadness = 0;
  for (const SurfaceElement& pattern : rule.newElements) {
    newBadness += Instantiate(pattern, match).CalcJacobianBadnessProjected(mesh.points, normal);
  }
  // The limit is on the sum over the new elements, and the negated form also refuses NaN. Below
  // it, a lower defect wins even if the shapes get worse; a tie needs shapes that are no worse in
  // sum.
  if (!(newBadness <= largestBadness)) return false;
  if (newDefect < oldDefect) return true;

  double oldBadness = 0;
  for (std::size_t i = 0; i < rule.oldElements.size(); ++i) {
    const SurfaceElement& old = mesh.surfaceElements[match.elements[i]];
    oldBadness += old.CalcJacobianBadnessProjected(mesh.points, normal);
  }
  return newBadness <= oldBadness;
}

SurfaceElement RuleImprover::Instantiate(const SurfaceElement& pattern, const Match& match) const {
  SurfaceElement element(pattern.np);
  element.index = face;
  for (int i = 0; i < pattern.np; ++i) {
    element.pnum[i] = match.points[pattern.pnum[i]];
    element.geominfo[i] = match.geomInfos[pattern.pnum[i]];
  }
  return element;
}

void RuleImprover::Apply(const ImprovementRule& rule, const Match& match) {
  for (const SurfaceElement& pattern : rule.newElements) {
    mesh.AddSurfaceElement(Instantiate(pattern, match));
  }
  for (std::size_t i = 0; i < rule.oldElements.size(); ++i) {
    mesh.surfaceElements[match.elements[i]].Delete();
  }
  // Later rules and faces judge by these numbers without a recount.
  for (int i = 1; i <= rule.pointCount; ++i) defects[match.points[i]] += rule.incElementsOnPoint[i];
  mesh.RenewTimeStamp();
}

/// Per point: the elements of any face at it, less the ideal number.
Array<int> ValenceDefects(const Mesh& mesh) {
  Array<int> defects;
  // A point with five elements ends at 1, one with none stays at -4, and boundary points are held
  // to the same ideal.
  defects.Assign(mesh.points.Size(), -idealValence);
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.IsDeleted()) continue;
    for (const int point : element.Corners()) ++defects[point];
  }
  return defects;
}

}  // namespace

void MeshOptimize2d::GenericImprove(Mesh& mesh) {
  std::vector<int> faces;
  if (faceIndex == 0) {
    if (showProgress) PrintMessage(3, "Generic Improve");
    for (const int face : mesh.faceDescriptors.Indices()) faces.push_back(face);
  }
  // For all faces, this adds the elements that belong to none.
  faces.push_back(faceIndex);
  PassIndex index(mesh, surfaceIndex);
  ImproveByRules(mesh, *index, faces);
}

bool MeshOptimize2d::ImproveByRules(Mesh& mesh, SurfaceIndex& index, std::span<const int> faces) {
  const std::vector<ImprovementRule>& rules = ImprovementRules();
  // Resizing keeps the entries already there, so the totals reported below can span several calls.
  improvementCounts.resize(rules.size());
  Array<int> defects = ValenceDefects(mesh);
  bool changed = false;
  for (const int face : faces) {
    // New elements get the face of those they replace, so the index still lists the right ones for
    // the faces to come.
    RuleImprover improver(*this, mesh, index, defects, face);
    for (std::size_t i = 0; i < rules.size(); ++i) {
      changed |= improver.Sweep(rules[i], improvementCounts[i]);
    }
  }
  // With a single face and a caller's index, the deleted elements stay in place and the index is
  // not rebuilt here. Otherwise Rebuild has to follow Compress, because the index refers to
  // elements by number.
  const bool inLoopOverFaces = faceIndex != 0 && surfaceIndex != nullptr;
  if (!inLoopOverFaces) {
    mesh.Compress();
    index.Rebuild();
  }

  int number = 0;
  for (const ImprovementCounts& counts : improvementCounts) {
    PrintMessage(5, "rule ", ++number, " ", counts.mapped, "/", counts.used, " mapped/used");
  }
  return changed;
}

}  // namespace kelmor
