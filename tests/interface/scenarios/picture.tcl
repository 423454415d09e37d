set green {^[0-7].[89a-f].[0-7].$}

expect {[colour_share [picture] $green] == 0}
mesh_geometry [unit_square] 0.1
set front [picture]
expect_equal [lrange $front 0 1] [list [winfo width .ndraw] [winfo height .ndraw]]
expect {[colour_share $front $green] > 0.1}
expect {[colour_share $front {^[0-2].[0-2].[0-2].$}] > 0.005}
expect_equal [pixel $front 2 2] ffffff

# Dragging with the right button upwards enlarges, and "Zoom All" undoes it.
event generate .ndraw <Button-3> -x 100 -y 100
event generate .ndraw <Motion> -x 100 -y 70 -state 0x400
expect {[colour_share [picture] $green] > 1.3 * [colour_share $front $green]}
.bubar.zoomall invoke
expect {[picture] eq $front}
