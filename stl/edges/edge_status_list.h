#pragma once

#include <iosfwd>

#include "foundation/containers/array.h"
#include "foundation/text/text_reader.h"
#include "stl/topology/stl_topology.h"

namespace kelmor {

/// Whether `list` holds (a, b) or (b, a).
bool PairListContains(int a, int b, const Array<IndexPair>& list);

/// The statuses of the topology edges: the rule that derives them from the angles, one step of
/// undo, their text form, and the growth of a selection along edges of one status. The statuses
/// themselves live in the topology.
class STLEdgeStatusList {
public:
  explicit STLEdgeStatusList(STLTopology& topology) : surface(topology) {}

  /// Makes every edge undefined.
  void CalcEdgeData();
  /// Computes the cosine of every edge from the stored normals.
  void CalcEdgeDataAngles();
  /// Decides anew which of the undefined and candidate edges are candidates: those bent by
  /// `yangle`, and those bent by `contyangle` that continue a line which would otherwise end.
  void ApplyAngleRule();

  /// Remembers the statuses for UndoEdgeChange.
  void Store();
  /// Brings them back, unless the number of edges has changed since.
  void Restore();
  /// Restores once per Store, and warns otherwise.
  void UndoEdgeChange();
  void DiscardUndo();

  int GetNConfEdges() const;
  int CountStatusAtPoint(int point, EdgeStatus status) const;
  int CountConfCandAtPoint(int point) const;
  void ChangeStatus(EdgeStatus from, EdgeStatus to);

  /// Writes the number of edges, then a line for each: its status and its two points.
  void Write(std::ostream& out) const;
  /// Reads that text. An entry that matches no edge is passed over; a malformed text is a file
  /// error and changes nothing, not even what `UndoEdgeChange` restores. A text that is read can
  /// be undone.
  [[nodiscard]] bool Read(TextReader& reader);

  /// Extends `list`, which holds the edge (a, b), in both directions through the points where
  /// exactly two edges of its status meet.
  void BuildLineWithEdge(int a, int b, Array<IndexPair>& list) const;
  /// Extends it by all edges of that status that are connected with it.
  void BuildClusterWithEdge(int a, int b, Array<IndexPair>& list) const;

  /// To be set by whoever changes a normal; ApplyAngleRule then computes the cosines again.
  bool edgeanglesoutdated = false;

private:
  void ContinueCandidates();

  STLTopology& surface;
  Array<EdgeStatus> undostatus;
  bool undoedgeavailable = false;
};

}  // namespace kelmor
