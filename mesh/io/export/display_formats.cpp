/*
 * Writes the surface triangles as text for display, in STL or VRML. STL repeats the coordinates in
 * each facet and leaves out interfaces between domains, while VRML lists the points once and
 * refers to them by number. Both expect a mesh of linear triangles.
 */
#include "mesh/io/export/writers.h"

namespace kelmor {

void WriteStl(const ExportModel& model, std::ostream& out) {
  const Array<Point3d>& points = model.mesh.points;
  out << "solid kelmor\n";
  for (const ExportCell& triangle : model.Skin()) {
    const Point3d& first = points[triangle.nodes[0]];
    // Follows the right-hand rule over the corners, so the normal agrees with the order in which
    // the vertices are written.
    Vec3d normal = Cross(points[triangle.nodes[1]] - first, points[triangle.nodes[2]] - first);
    normal.Normalize();
    out << "  facet normal " << Coordinates({normal.x, normal.y, normal.z}, 3)
        << "\n    outer loop\n";
    for (const int node : triangle.Nodes()) {
      out << "      vertex " << Coordinates(points[node], 3) << '\n';
    }
    out << "    endloop\n  endfacet\n";
  }
  out << "endsolid kelmor\n";
}

void WriteVrml(const ExportModel& model, std::ostream& out) {
  constexpr std::string_view palette[] = {"0.6 0.6 0.6", "0.3 0.7 0.3", "0.3 0.5 0.9",
                                          "0.9 0.6 0.2", "0.8 0.3 0.3", "0.6 0.4 0.8",
                                          "0.3 0.8 0.8", "0.9 0.9 0.3"};

  out << "#VRML V2.0 utf8\n"
         "Shape {\n"
         "  appearance Appearance { material Material { } }\n"
         "  geometry IndexedFaceSet {\n"
         "    solid FALSE\n"
         "    colorPerVertex FALSE\n"
         "    coord Coordinate { point [\n";
  // Every point is written, used or not, so that its place in the list follows from its number.
  for (const Point3d& p : model.mesh.points) out << "      " << Coordinates(p, 3) << ",\n";
  out << "    ] }\n    coordIndex [\n";
  for (const ExportCell& triangle : model.surface) {
    out << "     ";
    // VRML counts points from 0 and ends each face with -1: nodes 4 7 9 become 3 6 8 -1.
    for (const int node : triangle.Nodes()) out << ' ' << node - 1;
    out << " -1,\n";
  }
  out << "    ]\n    color Color { color [\n";
  for (const std::string_view colour : palette) out << "      " << colour << ",\n";
  out << "    ] }\n    colorIndex [\n";
  // One index per face, so this loop must run over the same triangles in the same order as the one
  // above.
  for (const ExportCell& triangle : model.surface) {
    // The cast keeps a negative label from giving a negative index. With eight colours, label 9
    // takes entry 1.
    out << "      " << static_cast<unsigned>(triangle.label) % std::size(palette) << ",\n";
  }
  out << "    ]\n  }\n}\n";
}

}  // namespace kelmor
