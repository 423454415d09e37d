#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/messages/messages.h"
#include "meshing/volume/adfront3.h"
#include "meshing/volume/meshing_rule3d.h"

namespace kelmor {

/// The badness of an element in the plain frame: 0.56 for the regular tetrahedron and at least
/// 1e8 for a flat or inverted one or pyramid. Prisms are not rated and give 0.
double CalcElBadness(const Array<Point3d>& points, const Element& element);

/// One question to the rules: a base face in one of its rotations.
struct RuleTrial3d {
  /// The points of the patch in the plain frame, in which the base face's corner at position
  /// `rotation` (from 0, cyclically) is the origin and the local mesh size is the unit.
  Array<Point3d> points;
  /// Per point: 0 when a rule may reach it only through one of its faces.
  Array<std::uint8_t> allowPoint;
  int tolClass = 1;
  double ruleTolerance = 1;
  int rotation = 1;
};

/// What a rule does to a patch, in the patch's numbers.
struct RuleResult3d {
  Array<Point3d> newPoints;  ///< In the plain frame; their numbers follow those of the patch.
  Array<SurfaceElement> newFaces;
  Array<int> deletedFaces;
  Array<Element> elements;
  Array<Point3d> freezone;  ///< As it was placed, in the plain frame.
};

/// How a rule has fared so far; only for diagnosis.
struct RuleRecord3d {
  int mapCount = 0;  ///< Mappings that had the rule's edges and pairs.
  int canCount = 0;  ///< Of these, the valid ones that were the best so far and within the class.
  int useCount = 0;  ///< Results that the mesher took.
  std::string problemText;  ///< What became of the last mapping that was traced.
};

/// Finds the best way to apply a set of rules to a base face.
class RuleApplication3d {
public:
  explicit RuleApplication3d(RuleSet3d ruleSet);

  /// Takes the neighbourhood of a base face, which must stay as it is during the trials.
  void SetPatch(const FrontPatch& locals);

  /// Of all mappings of all rules whose free zone is empty, the one whose worst element is best,
  /// provided that its badness is below `tolClass` times `ruleTolerance`; the earlier of two equal
  /// ones. Returns the rule's number and fills `Result`, or returns 0.
  int ApplyRules(const RuleTrial3d& ruleTrial);
  const RuleResult3d& Result() const { return result; }

  const Array<MeshingRule3d>& Rules() const { return rules; }
  RuleRecord3d& Record(int nr) { return records[nr]; }

private:
  // The patch (rule_application3d.cpp, as is the search for mappings).
  void ListFacesAtPoints();
  void ComputeNearness();
  std::span<const int> NearFacesAt(int point) const;
  bool IsNearEdge(int a, int b) const;
  /// The points that share an edge of a near face with the point, in ascending order.
  void NearEdgeNeighbours(int point, std::vector<int>& neighbours) const;
  bool IsPair(int a, int b) const;

  void TryRule(int nr);
  void MapFaces(int refFace);
  void TryFace(int refFace, int localFace);
  bool FaceFits(int refFace, int localFace, int rotation) const;
  void MapFace(int refFace, int localFace, int rotation);
  void UnmapFace(int refFace);
  void MapPoints(int refPoint);
  bool PointFits(int refPoint, int localPoint) const;

  // The verdict on a complete mapping (rule_evaluation3d.cpp).
  void Evaluate();
  bool HasEdgesAndPairs() const;
  void PlacePoints();
  bool IsWellOriented();
  bool ShortensFront();
  bool FreeZoneIsEmpty();
  bool NoNeighbourInFreeZone();
  bool NoPointInFreeZone();
  bool NoOtherFaceInFreeZone();
  bool FaceIsNoObstacle(int localFace);
  bool ClosesWithNewFace(int localFace);
  void SaveResult();

  /// Traces why the mapping fails; always false.
  template <typename... Parts>
  bool Refuse(const Parts&... parts) {
    if (tracing) [[unlikely]] {
      records[ruleNr].problemText = Join(parts...);
      TraceLine(tracing, records[ruleNr].problemText);
    }
    return false;
  }

  Array<MeshingRule3d> rules;
  Array<RuleRecord3d> records;
  double tolfak;
  int largestNearness = 0;  ///< That a rule asks of any point.
  int callCount = 0;

  const FrontPatch* patch = nullptr;
  /// The near faces at point i, in ascending order, start at `firstFaceAt[i]` in `facesAtPoints`.
  std::vector<int> firstFaceAt;
  std::vector<int> facesAtPoints;
  /// Working storage of `ListFacesAtPoints`.
  std::vector<int> corners;
  std::vector<int> nextFaceAt;
  /// How many near faces or pairs a point is away from the base face; per near face, the sum.
  Array<int> localPNearness;
  Array<int> localFNearness;
  std::vector<int> pointsByNearness;

  const RuleTrial3d* trial = nullptr;
  /// The bound on the weighted squared distance of a point from its reference position.
  float maxErr = 0;
  /// The badness to beat, and the rule that has set it.
  float minTetErr = 0;
  int found = 0;
  RuleResult3d result;

  // The mapping under construction.
  int ruleNr = 0;
  MeshingRule3d* rule = nullptr;
  bool tracing = false;
  Array<int> pointMap;    ///< Per rule point: its local point, or 0.
  Array<int> pointUsed;   ///< Per rule point: the number of mapped faces that have it.
  Array<int> refPointOf;  ///< Per local point: the inverse of `pointMap`.
  /// Per rule point: the local points that `MapPoints` tries for it.
  std::vector<std::vector<int>> neighbourCandidates;
  /// Per reference face: its local face. Per new face: the local face that it closes, or 0.
  Array<int> faceMap;
  Array<std::uint8_t> faceUsed;  ///< Per local face: whether a reference face is mapped to it.
  Array<Point3d> placedPoints;   ///< Where the rule's points are.
  /// Per local point: one bit for each side of the free zone's box that it is beyond.
  Array<std::uint8_t> beyondBox;
  /// The zones placed for this patch, and per local face the last that it was tested against.
  int zoneCount = 0;
  Array<int> lastZoneOf;
};

}  // namespace kelmor
