# A hexahedron cannot stay whole while the quadrilaterals on its faces are split into triangles:
# splitting a mesh with one is refused, and the mesh stays as it was.
Kl_LoadMesh [write_file cube.vol {mesh3d
dimension
3
surfaceelements
6
1 1 1 0 4 1 2 3 4
2 1 1 0 4 5 8 7 6
3 1 1 0 4 1 4 8 5
4 1 1 0 4 4 3 7 8
5 1 1 0 4 3 2 6 7
6 1 1 0 4 2 1 5 6
volumeelements
1
1 8 1 2 3 4 5 6 7 8
points
8
0 0 0
0 1 0
1 1 0
1 0 0
0 0 1
0 1 1
1 1 1
1 0 1
endmesh
}]
Kl_SaveMesh before.vol
expect_error Kl_Split2Tets "Cannot split the mesh; see the console"
expect {[string match "*cannot split hexahedra into tetrahedra: volume element 1 is one*" \
    [console_text]]}
Kl_SaveMesh after.vol
expect {[read_file before.vol] eq [read_file after.vol]}
