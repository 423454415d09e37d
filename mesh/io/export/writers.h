#pragma once

#include <ostream>

#include "mesh/io/export/export_model.h"

// Each writer is given only the elements that its format holds, already turned its way.
// docs/export-formats.md describes the files.

namespace kelmor {

// plain_formats.cpp
void WriteNeutral(const ExportModel& model, std::ostream& out);
void WriteSurface(const ExportModel& model, std::ostream& out);
void WriteVarn(const ExportModel& model, std::ostream& out);
void WriteVarnMultilevel(const ExportModel& model, std::ostream& out);
void WriteVarn2d(const ExportModel& model, std::ostream& out);

// solver_formats.cpp
void WriteAbaqus(const ExportModel& model, std::ostream& out);
void WritePermas(const ExportModel& model, std::ostream& out);
void WriteFeap(const ExportModel& model, std::ostream& out);
void WriteDiffpack(const ExportModel& model, std::ostream& out);
void WriteTochnog(const ExportModel& model, std::ostream& out);

// display_formats.cpp
void WriteStl(const ExportModel& model, std::ostream& out);
void WriteVrml(const ExportModel& model, std::ostream& out);

}  // namespace kelmor
