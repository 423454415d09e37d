# Known fields on the unit cube are imported, drawn, cut and saved, and dropped when they go stale.

# The colours at some places along the line y = 0.5 of the cube's front.
proc colours_along {args} {
  set shown [picture]
  lmap x $args {colour_at $shown [on_cube $x 0.5]}
}

proc is_grey {colour} {
  regexp {^rgb(..)\1\1$} $colour
}

shrink_window
expect_error {Kl_ImportSolution none.sol} "This operation needs a mesh"
mesh_geometry [unit_cube] 0.125
set_view drawoutline 0 drawcoordinatecross 0
expect_error {Kl_SaveSolution none.sol}
expect_error {Kl_ImportSolution none.sol}

Kl_ExportMesh cube.mesh neutral
set fields "solution p -size=[status np] -components=12 -type=nodal\n"
foreach {x y z} [lrange [read_file cube.mesh] 1 [expr {3 * [status np]}]] {
  append fields [format "%g %g %g 0 0 0 0 0 0 0 0 %g \n" $x $y $z [expr {1 - $x}]]
}
append fields "solution s -size=[status nse] -components=1 -type=surfaceelement\n"
append fields [string repeat "0.75 \n" [status nse]]
append fields "solution e -size=[status ne] -components=1 -type=element\n"
append fields [string repeat "0.25 \n" [status ne]]
import_solution [write_file cube.sol $fields]
expect_equal [Kl_Vis_Field getfieldnames] "p s e var1 var2 var3"
expect_error {Kl_Vis_Field getfieldname 4}
Kl_SaveSolution saved.sol
expect {[read_file saved.sol] eq $fields}

# On the surface.
set places {0.02 0.25 0.5 0.75 0.98}
set_solution scalfunction p.1
expect_equal [colours_along {*}$places] {blue cyan green yellow red}
set_solution scalfunction p.12
expect_equal [colours_along {*}$places] {red yellow green cyan blue}
set_solution invcolor 1
expect_equal [colours_along 0.02 0.98] {blue red}
set_solution invcolor 0 scalfunction p.1 usetexture 1 numtexturecols 2
expect_equal [colours_along 0.1 0.45 0.55 0.9] {green green red red}
set_solution usetexture 0 autoscale 0 mminval 0 mmaxval 1 scalfunction s.1
expect_equal [colours_along 0.3] yellow
foreach function {none e.1 p.13} {
  set_solution scalfunction $function
  expect {[is_grey [colours_along 0.3]]}
}

# Displaced by minus half its position, the cube shrinks towards the origin.
set_solution scalfunction s.1 vecfunction p deformation 1 scaledeform1 -0.5
expect_equal [colour_at [picture] [on_cube 0.75 0.25]] white
expect_equal [colour_at [picture] [on_cube 0.25 0.25]] yellow

# In the plane z = 0.5, behind which the cube remains.
set_view clipping.enable 1 clipping.ny 0 clipping.nz -1
set_solution deformation 0 clipsolution scal scalfunction p.3
expect_equal [colours_along 0.3 0.7] {green green}
set_solution scalfunction e.1
expect_equal [colours_along 0.3 0.7] {cyan cyan}

set_solution scalfunction none clipsolution vec mmaxval 0.001 gridsize 0
set reddish {^[6-9a-f].0.0.$}
set withoutArrows [colour_share [picture] $reddish]
set_solution gridsize 10
expect {[colour_share [picture] $reddish] > $withoutArrows + 0.003}

# Looking at the mesh does not make its fields stale.
set_view clipping.enable 0
set_solution scalfunction p.1 autoscale 1
Kl_MeshQuality a b c d
Kl_CheckVolumeMesh
expect_equal [colours_along 0.5] green

# With more points than the fields have values, no control brings them back.
Kl_Refine
set_solution deformation 1
expect {[is_grey [colours_along 0.9]]}
set_view clipping.enable 1
foreach clipsolution {scal vec} {
  set_solution clipsolution $clipsolution
  # No section hides the unlit inside of the far face.
  expect_equal [colours_along 0.5] black
}
expect_error {Kl_ImportSolution cube.sol}
Kl_SaveSolution saved.sol
expect {[read_file saved.sol] eq $fields}
