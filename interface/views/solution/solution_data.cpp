/*
 * Turns an entry and a component number into a place in a field's flat array, and keeps the fields
 * under distinct names. AddSolution takes the entry count and time stamp from the mesh as it is at
 * that moment. Value later checks entries against that count, and each addition renews the stamp
 * of the whole collection.
 */
#include "interface/views/solution/solution_data.h"

#include <cmath>
#include <utility>

#include "foundation/messages/messages.h"

namespace kelmor {

double SolutionData::Value(int entry, int component) const {
  if (entry < 1 || entry > size || component < 0 || component > components) return 0;
  const std::size_t first = static_cast<std::size_t>(entry - 1) * stride;
  // AddSolution does not compare the array with the entry count, so the array may end early. With
  // 3 components and stride 3, entry 2 starts at index 3 and needs 6 values.
  if (first + components > values.size()) return 0;
  if (component != magnitude) return values[first + component - 1];

  double length = 0;
  // Components 3, 4 and 12 give 3, 5 and then 13; no square is formed that could overflow.
  for (int i = 0; i < components; ++i) length = std::hypot(length, values[first + i]);
  return length;
}

int EntriesNeeded(SolutionType type, const Mesh& mesh) {
  switch (type) {
    case SolutionType::Nodal:
      return mesh.GetNumVertices();
    case SolutionType::Element:
      return mesh.volumeElements.Size();
    case SolutionType::SurfaceElement:
      return mesh.surfaceElements.Size();
    case SolutionType::NonContinuous:
      return SolutionData::volumeSlots * mesh.volumeElements.Size();
    case SolutionType::SurfaceNonContinuous:
      return SolutionData::surfaceSlots * mesh.surfaceElements.Size();
  }
  return 0;
}

void SolutionFields::AddSolution(SolutionData field, const Mesh* mesh) {
  OutputMessage(Join("Add solution ", field.name, ", type = ", static_cast<int>(field.type), "\n"));
  field.size = mesh != nullptr ? EntriesNeeded(field.type, *mesh) : 0;
  field.meshStamp = mesh != nullptr ? mesh->timeStamp : 0;
  if (const int number = Number(field.name); number != 0) {
    // A replaced field keeps its number, and so do all others.
    fields[number] = std::move(field);
  } else {
    fields.Append(std::move(field));
  }
  stamp = NextTimeStamp();
}

int SolutionFields::Number(std::string_view name) const {
  for (const int i : fields.Indices()) {
    if (fields[i].name == name) return i;
  }
  return 0;
}

const SolutionData* SolutionFields::Find(std::string_view name) const {
  const int number = Number(name);
  return number != 0 ? &fields[number] : nullptr;
}

}  // namespace kelmor
