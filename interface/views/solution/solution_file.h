#pragma once

#include <ostream>
#include <string>

#include "foundation/text/text_reader.h"
#include "interface/views/solution/solution_data.h"

// The solution file, as docs/file-formats.md describes it.

namespace kelmor {

/// Adds each block as a field on the mesh. A block that is malformed or too short for the mesh
/// gives a file error and ends the reading; the fields before it stay.
[[nodiscard]] bool ReadSolution(TextReader& in, const Mesh& mesh, SolutionFields& fields);
[[nodiscard]] bool ImportSolution(const std::string& fileName, const Mesh& mesh,
                                  SolutionFields& fields);

void WriteSolution(std::ostream& out, const SolutionFields& fields);
/// Fails, with an error message, also when there is no field.
[[nodiscard]] bool SaveSolution(const std::string& fileName, const SolutionFields& fields);

}  // namespace kelmor
