/*
 * Keeps the per-triangle marks and the list of external edges that the doctor's tools share. Reset
 * must size the mark arrays before triangles are marked or queried, because the accessors only
 * warn about a number outside them.
 */
#include "stl/doctor/doctor_state.h"

#include <algorithm>

#include "foundation/messages/messages.h"
#include "stl/edges/edge_status_list.h"

namespace kelmor {

// Marked segments and external edges stay as they are.
void STLDoctorState::Reset(int trigCount) {
  markedtrigs.Assign(trigCount, 0);
  vicinitymarks.Assign(trigCount, 1);
  selectedmultiedge.Clear();
}

bool STLDoctorState::IsMarkedTrig(int trig) const {
  if (markedtrigs.InRange(trig)) return markedtrigs[trig] != 0;
  PrintWarning("In STLGeometry::IsMarkedTrig");
  return false;
}

void STLDoctorState::SetMarkedTrig(int trig, int mark) {
  if (markedtrigs.InRange(trig)) {
    markedtrigs[trig] = mark;
  } else {
    PrintWarning("In STLGeometry::SetMarkedTrig");
  }
}

bool STLDoctorState::Vicinity(int trig) const {
  if (vicinitymarks.InRange(trig)) return vicinitymarks[trig] != 0;
  PrintWarning("In STLGeometry::Vicinity");
  return false;
}

void STLDoctorState::ClearMarkedTrigs() { markedtrigs.FillZero(); }

int STLDoctorState::MarkTrigsWhere(const std::function<bool(int)>& test) {
  // Old marks are overwritten in index order, so a test that reads them sees new values for lower
  // numbers. Writing only 0 or 1 lets the count below look for 1.
  for (const int trig : markedtrigs.Indices()) markedtrigs[trig] = test(trig) ? 1 : 0;
  return static_cast<int>(std::count(markedtrigs.begin(), markedtrigs.end(), 1));
}

bool STLDoctorState::IsExternalEdge(int a, int b) const {
  return PairListContains(a, b, externaledges);
}

void STLDoctorState::DeleteExternalEdge(int a, int b) {
  if (!IsExternalEdge(a, b)) PrintWarning("edge not found");
  // Sorting both pairs makes 7, 3 match 3, 7, and each listed copy goes.
  externaledges.DeleteIf([&](IndexPair edge) { return edge.Sorted() == IndexPair(a, b).Sorted(); });
}

}  // namespace kelmor
