# Arrows of solver noise have no size, and the colour scale is that of what the picture shows.

# A nodal field of three components: the first counts the points up to 1, the others are given.
proc vector_field {name second third} {
  set np [status np]
  set text "solution $name -size=$np -components=3 -type=nodal\n"
  for {set i 0} {$i < $np} {incr i} {
    append text "[expr {double($i) / $np}] $second $third\n"
  }
  return $text
}

shrink_window
mesh_geometry [unit_cube] 0.125
set_view drawoutline 0 drawcoordinatecross 0 clipping.enable 1 clipping.ny 0 clipping.nz -1
set noise "solution n -size=[status np] -components=3 -type=nodal\n"
append noise [string repeat "1e-13 -1e-13 1e-13\n" [status np]]
import_solution [write_file noise.sol $noise]
set_solution usetexture 0 autoscale 0 mminval 0 mmaxval 1e-14 scalfunction none \
    vecfunction n clipsolution vec gridsize 0
set reddish {^[6-9a-f].0.0.$}
set withoutArrows [colour_share [picture] $reddish]
set_solution gridsize 10
expect {[colour_share [picture] $reddish] < $withoutArrows + 0.0005}

# Nor does noise take the colour scale from the field that colours the surface.
import_solution [write_file counted.sol [vector_field c 0 0]]
set_solution autoscale 1 scalfunction c.1 vecfunction n clipsolution none
set surfaceOnly [picture]
set_solution clipsolution vec
expect_equal [expr {[picture] eq $surfaceOnly}] 1

# A planar mesh has no volume to cut: the surface keeps the colours of its function, and so does
# the scale, whatever the section would show.
mesh_geometry [unit_square] 0.125
import_solution [write_file square.sol [vector_field v 2 0]]
set_solution autoscale 1 scalfunction v.1 vecfunction v gridsize 10 clipsolution scal
set scalar [picture]
set_solution clipsolution vec
expect_equal [expr {[picture] eq $scalar}] 1
