#pragma once

#include <gmock/gmock.h>

#include <iosfwd>

#include "mesh/mesh.h"

// The judge of every mesh that a test makes. It reads the plain fields of the records and shares no
// table or formula with the code under test. Deleted records are passed over. A matcher that fails
// says why.

namespace kelmor {

/// There is an element; each has positive volume; and in each domain the faces of the elements
/// cancel in opposite pairs, leaving exactly that domain's surface elements. Elements of second
/// order agree on their middle nodes, and no other element has an edge that carries one.
testing::Matcher<const Mesh&> IsValidVolumeMesh();

/// There is a surface element; each has an area; and those of each domain close up round a positive
/// volume, running along each edge once in each direction. Volume elements are not looked at.
testing::Matcher<const Mesh&> IsClosedSurfaceMesh();

/// There is an element; each runs counter-clockwise in the plane z = 0; and in each domain (the
/// `surfnr` of the face) their edges cancel in opposite pairs, leaving exactly the segments.
testing::Matcher<const Mesh&> IsValidPlanarMesh();

// Domain 0 stands for all. A curved face counts as the four flat triangles between its nodes.

/// Of the volume elements.
double Volume(const Mesh& mesh, int domain = 0);
/// Inside the surface elements.
double EnclosedVolume(const Mesh& mesh, int domain = 0);
/// Of the surface elements whose face has this `surfnr`, which in a planar mesh is the domain.
double Area(const Mesh& mesh, int surfnr = 0);

/// Over the tetrahedra, in degrees.
double MinDihedralAngle(const Mesh& mesh);
/// Over the corners of the surface elements, in degrees.
double MinSurfaceAngle(const Mesh& mesh);

/// How a failed expectation shows a mesh.
void PrintTo(const Mesh& mesh, std::ostream* out);

}  // namespace kelmor
