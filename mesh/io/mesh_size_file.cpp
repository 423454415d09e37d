#include <optional>
#include <string>
#include <vector>

#include "foundation/text/text_reader.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

/// The records of a mesh-size file: sizes at points, and then, if the file goes on, along lines.
struct Restrictions {
  struct AtPoint {
    Point3d p;
    double h = 0;
  };
  struct AlongLine {
    Point3d p;
    Point3d q;
    double h = 0;
  };
  std::vector<AtPoint> atPoints;
  std::vector<AlongLine> alongLines;
};

/// Reads every record before any is applied, so that a file that fails changes nothing.
std::optional<Restrictions> ReadRestrictions(TextReader& in) {
  Restrictions restrictions;
  int count = 0;
  if (!in.ReadCount(count)) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    Restrictions::AtPoint& r = restrictions.atPoints.emplace_back();
    if (!in.Read(r.p.x, r.p.y, r.p.z, r.h)) return std::nullopt;
  }

  if (in.AtEnd()) return restrictions;
  if (!in.ReadCount(count)) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    Restrictions::AlongLine& r = restrictions.alongLines.emplace_back();
    if (!in.Read(r.p.x, r.p.y, r.p.z, r.q.x, r.q.y, r.q.z, r.h)) return std::nullopt;
  }
  return restrictions;
}

bool Apply(TextReader& in, Mesh& mesh) {
  const std::optional<Restrictions> restrictions = ReadRestrictions(in);
  if (!restrictions) return false;
  for (const auto& [p, h] : restrictions->atPoints) mesh.RestrictLocalH(p, h);
  for (const auto& [p, q, h] : restrictions->alongLines) mesh.RestrictLocalHLine(p, q, h);
  return true;
}

}  // namespace

bool Mesh::LoadMeshSize(const std::string& filename) {
  std::optional<TextReader> in = TextReader::Open(filename);
  return in && Apply(*in, *this);
}

bool Mesh::LoadMeshSizeFromText(std::string_view text, const std::string& name) {
  TextReader in(name, std::string(text));
  return Apply(in, *this);
}

}  // namespace kelmor
