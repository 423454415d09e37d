# Without a mesh there is nothing to save.
foreach command {{Kl_SaveMesh a.vol} {Kl_ExportMesh a.mesh neutral} {Kl_GenerateMesh mv ov}} {
  expect_error $command "This operation needs a mesh"
}

mesh_geometry [unit_cube]
set elements [status ne]
expect {$elements > 0}

# The model of a .geo text can be shown, though its primitives have no names to be saved by.
Kl_SaveGeometry
expect {[string match "*\ntoplevel solid block *" [console_text]]}
expect_error {Kl_SaveGeometry cube.klg} "Cannot write*"

# A load that fails loses nothing.
foreach ending {geo klg stl stlb trp in2d} {
  expect_error {Kl_LoadGeometry missing.$ending} "Cannot load*"
  expect_error {Kl_LoadGeometry [write_file rubbish.$ending "? ? ?"]} "Cannot load*"
}
foreach name {geo cube.GEO cube.step} {
  expect_error {load_geometry [write_file $name [read_file cube.geo]]} "Cannot load*"
}
expect_error {Kl_LoadMesh [write_file rubbish.vol "mesh3d\npoints\n2\n0 0"]}
expect_error {Kl_ImportMesh missing.surf}
expect_equal [status ne] $elements
expect_equal [status filename] cube.geo
expect_equal [wm title .] "KELMOR - cube.geo"

# Whatever writes nothing says so.
expect_error {Kl_SaveMesh no/such/folder.vol} "Cannot write*"
expect_error {Kl_SaveGeometry cube.txt} "Cannot write*"
expect_error {Kl_SaveGeometry a.stl} "This operation needs a STL geometry"
expect_error {.ndraw Kl_WriteEPSFile no/such/folder.eps} "Cannot write*"

# A file name is never part of a script.
set chosenFile "a \[exit 3\] \{ \$b.vol"
.klmenu.file invoke "Save Mesh"
Kl_New mesh
expect_equal [status np] 0
.klmenu.file invoke "Load Mesh"
expect_equal [status ne] $elements

# A text with a mistake after some solids changes nothing either.
write_file half.geo "algebraic3d\nsolid ball = sphere (0, 0, 0; 1);\nsolid = ;\n"
expect_error {load_geometry half.geo}
Kl_GetSolidList solids
expect {"ball" ni $solids}
expect_equal [status ne] $elements
expect_equal [status filename] cube.geo

# Each triangle format reads back what it wrote, and the endings need no dot.
load_geometry [unit_cube_stl]
foreach name {copystl copy.stlb} {
  Kl_SaveGeometry $name
  Kl_LoadGeometry $name
  expect_equal [Kl_STLInfo status] GOOD
}
expect_error {Kl_SaveGeometry a.klg} "This operation needs a CSG geometry"

# The content, not the ending, tells binary from text, as other programs name them either way.
file copy copy.stlb binary.stl
file copy copystl text.stlb
foreach {name encoding} {binary.stl binary text.stlb ASCII} {
  Kl_LoadGeometry $name
  expect_equal [Kl_STLInfo status] GOOD
  expect {[string match "*$name holds $encoding STL and is read as such*" [console_text]]}
}

# No command trusts that it was given its words.
foreach command [info commands Kl_*] {
  if {$command ne "Kl_Exit"} {
    mesh_geometry cube.geo
    catch $command
    catch {$command nonsense}
  }
}
