# The picture shows the geometry and the mesh, follows the switches, and can be picked in.

shrink_window
set middle [on_cube 0.52 0.53]
set beside [on_cube 1.2 0.5]

load_geometry [unit_cube]
expect_equal [colour_at [picture] $middle] blue

# A look at the empty mesh view must not cost the geometry its place in the picture.
show_view mesh
Kl_MouseDblClick {*}$middle
show_view geometry
expect_equal [colour_at [picture] [on_cube 0.05 0.05]] blue

mesh_geometry [unit_cube] 0.3
set_view drawcoordinatecross 0
set shown [picture]
expect {[colour_share $shown {^0.f.0.$}] > 0.2}
expect {[colour_share $shown {^000000$}] > 0.005}
expect_equal [colour_at $shown $beside] white

set_view drawoutline 0
set shown [picture]
expect {[colour_share $shown {^000000$}] == 0}
expect_equal [colour_at $shown $middle] green

# Picking selects the nearest face, and a click beside the mesh nothing.
Kl_MouseDblClick {*}$middle
expect_equal [colour_at [picture] [on_cube 0.1 0.1]] red
expect {[Kl_BCProp getactive] >= 1}
Kl_MouseDblClick {*}$beside
expect_equal [Kl_BCProp getactive] -1

# The user has not seen a mesh that has changed since the last picture.
Kl_Refine
Kl_MouseDblClick {*}$middle
expect_equal [Kl_BCProp getactive] -1

# The colours follow the switch, and a size that changes while the mesh stays.
set_view colormeshsize 1
Kl_MouseDblClick {*}[on_cube 0.1 0.1]
Kl_RestrictH point 0.01
expect_equal [colour_at [picture] [on_cube 0.95 0.95]] red
set_view colormeshsize 0
Kl_MouseDblClick {*}$beside

# The plane keeps the half that its normal points into.
set_view clipping.enable 1 clipping.nx 1 clipping.ny 0
set shown [picture]
expect_equal [colour_at $shown [on_cube 0.25 0.5]] white
expect_equal [colour_at $shown [on_cube 0.75 0.5]] green
set_view drawfilledtrigs 0 drawtets 1
set shown [picture]
expect_equal [colour_at $shown [on_cube 0.25 0.5]] white
expect {[colour_share $shown {^f.0.0.$}] > 0.05}
set_view clipping.enable 0 drawfilledtrigs 1 drawtets 0

# Dragging up enlarges, and "Zoom All" undoes it.
Kl_MouseMove 0 50 0 0 zoom
expect_equal [colour_at [picture] $beside] green
Kl_ZoomAll
expect_equal [colour_at [picture] $beside] white

# The doctor marks the segments near a picked side, and deletes just those.
set_view drawedges 1
meshdoctordialog
Kl_MeshDoctor markedgedist 999
set magenta {^ff00ff$}
for {set click 1} {[colour_share [picture] $magenta] == 0} {incr click} {
  expect {$click <= 3}
  Kl_MouseDblClick {*}[on_cube 0.52 0.01]
}
Kl_MeshDoctor deletemarkedsegments
expect {[colour_share [picture] $magenta] == 0}
Kl_SaveMesh doctored.vol
expect {[regexp {edgesegments\w*\s+0\s} [read_file doctored.vol]]}
