#include <optional>
#include <string>

#include "foundation/text/text_reader.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

bool ReadRestrictions(TextReader& in, Mesh& mesh) {
  int count = 0;
  Point3d p;
  Point3d q;
  double h = 0;

  if (!in.ReadCount(count)) return false;
  for (int i = 0; i < count; ++i) {
    if (!in.Read(p.x, p.y, p.z, h)) return false;
    mesh.RestrictLocalH(p, h);
  }

  if (in.AtEnd()) return true;
  if (!in.ReadCount(count)) return false;
  for (int i = 0; i < count; ++i) {
    if (!in.Read(p.x, p.y, p.z, q.x, q.y, q.z, h)) return false;
    mesh.RestrictLocalHLine(p, q, h);
  }
  return true;
}

}  // namespace

bool Mesh::LoadMeshSize(const std::string& filename) {
  std::optional<TextReader> in = TextReader::Open(filename);
  return in && ReadRestrictions(*in, *this);
}

bool Mesh::LoadMeshSizeFromText(std::string_view text, const std::string& name) {
  TextReader in(name, std::string(text));
  return ReadRestrictions(in, *this);
}

}  // namespace kelmor
