# The views of a planar geometry, of the running surface mesher and of the edges.

shrink_window
set_view drawcoordinatecross 0
load_geometry [unit_square]
expect {[colour_share [picture] {^0000ff$}] > 0.003}

# In test mode the mesher waits after each step, and the view shows its front.
load_geometry [unit_cube]
set options.meshsize 0.3
set options.parthread 1
set multithread_drawing 1
set multithread_testmode 1
Kl_GenerateMesh
wait_until {$::multithread_pause}
expect_error {Kl_MeshDoctor deletemarkedsegments} "Meshing Job already running"

# The view menu offers this one to developers only.
.bubar.selview add command surfmeshing
show_view surfmeshing
set shown [picture]
# The base line, the other lines and the points.
foreach colour {cc3333 33cc33 ff0000} {
  expect {[colour_share $shown $colour] > 0}
}

set multithread_drawing 0
set multithread_pause 0
wait_for_job
show_view specpoints
set shown [picture]
expect {[colour_share $shown ff0000] > 0.003 && [colour_share $shown 0000ff] > 0.003}
