#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mesh/mesh.h"

namespace kelmor {

/// What the entries of a field belong to.
enum class SolutionType {
  Nodal = 1,                 ///< The vertices.
  Element = 2,               ///< The volume elements.
  SurfaceElement = 3,        ///< The surface elements.
  NonContinuous = 4,         ///< The corners of each volume element, in `volumeSlots` entries.
  SurfaceNonContinuous = 5,  ///< The corners of each surface element, in `surfaceSlots` entries.
};

/// A field of values that a solver has computed on a mesh.
struct SolutionData {
  static constexpr int volumeSlots = 6;
  static constexpr int surfaceSlots = 4;
  /// In place of a component's number: the length of the vector of all components.
  static constexpr int magnitude = 0;

  /// Entries and components count from 1. One that the field does not have is 0.
  double Value(int entry, int component) const;
  /// The first three components.
  Vec3d Vector(int entry) const { return {Value(entry, 1), Value(entry, 2), Value(entry, 3)}; }

  /// Whether the mesh is still the one that the entries are numbered by.
  bool BelongsTo(const Mesh& mesh) const { return meshStamp == mesh.timeStamp; }

  std::string name;
  std::vector<double> values;
  int components = 1;
  int stride = 1;  ///< From the first value of one entry to that of the next.
  int order = 1;
  SolutionType type = SolutionType::Nodal;
  int size = 0;  ///< The number of entries.
  int meshStamp = 0;
};

/// The number of entries that a field of this type has on the mesh.
int EntriesNeeded(SolutionType type, const Mesh& mesh);

/// Fields with distinct names, numbered from 1 in the order in which the names came.
class SolutionFields {
public:
  /// Adds the field, in place of one with the same name, and ties it to the mesh as that is now.
  /// Without a mesh it has no entries.
  void AddSolution(SolutionData field, const Mesh* mesh);

  const Array<SolutionData>& All() const { return fields; }
  /// 0 when there is no such field.
  int Number(std::string_view name) const;
  /// Null when there is no such field.
  const SolutionData* Find(std::string_view name) const;
  /// Renewed by every change.
  int Stamp() const { return stamp; }

private:
  Array<SolutionData> fields;
  int stamp = 0;
};

}  // namespace kelmor
