#pragma once

#include <iosfwd>

namespace kelmor {

class Solid;
class Surface;
class TextReader;

/// One object to mesh and draw: a solid, or only that part of its boundary which lies on one
/// surface. Its number in the model is its domain number in the mesh.
struct TopLevelEntry {
  TopLevelEntry() = default;
  TopLevelEntry(const Solid& entrySolid, const Surface* entrySurface);

  /// The colour and the two switches, each followed by a blank.
  void WriteProperties(std::ostream& out) const;
  [[nodiscard]] bool ReadProperties(TextReader& reader);

  const Solid* solid = nullptr;
  const Surface* surface = nullptr;  ///< Null for the whole solid.
  double red = 0;
  double green = 0;
  double blue = 1;
  bool visible = true;
  bool transparent = false;
  double maxh = 0;  ///< That of the surface, or else the solid, when the entry was made.
};

}  // namespace kelmor
