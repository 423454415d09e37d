#pragma once

#include <functional>

#include "foundation/containers/array.h"
#include "stl/topology/stl_triangle.h"

namespace kelmor {

/// What the doctor keeps with a geometry, and the view shows: marks, selection and external edges.
/// The overlap check and the surface mesher also leave marks here, where they met trouble.
struct STLDoctorState {
  /// Sizes the marks for a new topology, with no triangle marked and all in the vicinity, and
  /// forgets the selection.
  void Reset(int trigCount);

  /// A triangle out of range is a system error.
  bool IsMarkedTrig(int trig) const;
  void SetMarkedTrig(int trig, int mark);
  bool Vicinity(int trig) const;
  void ClearMarkedTrigs();
  /// Marks exactly the triangles that pass the test, and returns how many they are.
  int MarkTrigsWhere(const std::function<bool(int trig)>& test);

  /// An external edge has no direction. Deleting one that is not listed earns a warning.
  void AddExternalEdge(int a, int b) { externaledges.Append({a, b}); }
  bool IsExternalEdge(int a, int b) const;
  void DeleteExternalEdge(int a, int b);

  Array<int> markedtrigs;     ///< Per triangle; nonzero when marked.
  Array<Point3d> markedsegs;  ///< Two points per segment.
  Array<int> vicinitymarks;   ///< Per triangle; nonzero near the selected one.
  Array<IndexPair> selectedmultiedge;
  Array<IndexPair> externaledges;
};

}  // namespace kelmor
