# The picture of an STL surface, and picking in it. At first the cube shows its face z = 1, with
# triangle 3 below the diagonal and triangle 4 above it.

# The pixel of the point (x, y) of that face.
proc on_face {x y} {
  set width [winfo width .ndraw]
  set height [winfo height .ndraw]
  list [expr {round($width / 2.0 + ($x - 0.5) * 0.6037 * $height)}] \
       [expr {round($height / 2.0 - ($y - 0.5) * 0.6037 * $height)}]
}

# What a double-click there prints.
proc click {x y} {
  set before [string length [console_text]]
  Kl_MouseDblClick {*}[on_face $x $y]
  string range [console_text] $before end
}

proc expect_click {x y trig corner} {
  set printed [click $x $y]
  expect {[string match "*touch triangle $trig, local node $corner *" $printed]}
}

proc configure {args} {
  foreach {name value} $args {
    set ::$name $value
  }
  Kl_SetVisParameters
  Kl_STLDoctor
}

# The filled colours are lit, and the lines are not.
set blue {^([01].)\1[b-f].$}
set olive {^([a-f].)\1[4-7].$}
set green {^00e[56]00$}
set orange {^cc991[9a]$}

load_geometry [unit_cube_stl]
update
expect {[regexp $blue [pixel [picture] {*}[on_face 0.7 0.3]]]}

# The same triangle again gives its next corner, and a miss changes nothing.
configure stldoctor.selectmode 0
foreach corner {1 2 3 1} {
  expect_click 0.7 0.3 3 $corner
}
expect_equal [click 1.2 0.5] ""
set shown [picture]
expect {[regexp $olive [pixel $shown {*}[on_face 0.7 0.3]]]}
expect {[regexp $blue [pixel $shown {*}[on_face 0.3 0.7]]]}

# What lies outside the vicinity can be neither seen nor picked.
configure stldoctor.showvicinity 1 stldoctor.vicinity 0
Kl_STLDoctor vicinity
expect_equal [pixel [picture] {*}[on_face 0.3 0.7]] ffffff
expect_equal [click 0.3 0.7] ""

configure stldoctor.showvicinity 0 stldoctor.selectmode 2
expect_click 0.9 0.1 3 2
expect_click 0.95 0.85 3 3
expect_click 0.7 0.3 3 1

# A click near a side confirms it, and no other edge.
Kl_STLDoctor buildedges
configure stldoctor.selectmode 1 stldoctor.edgeselectmode 2
expect_click 0.95 0.5 3 2
Kl_STLDoctor exportedges
expect_equal [read_file edges.kl] "1\n1 0 1\n1 1 1\n"
configure stldoctor.selectmode 0
set shown [picture]
expect {[colour_share $shown $green] > 0}
expect {[colour_share $shown $orange] > 2 * [colour_share $shown $green]}

# After meshing: the meshed lines in place of the edges, and the chart that was clicked.
Kl_STLDoctor undoedgechange
Kl_GenerateMesh
configure stloptions.showmarktrias 1 stldoctor.showtouchedtrigchart 1
expect {[string match *chartnum=* [click 0.7 0.3]]}
set shown [picture]
expect {[colour_share $shown $green] > 0}
expect {[regexp {^[b-e].[89a].[12].$} [pixel $shown {*}[on_face 0.3 0.7]]]}

# Another surface with as many triangles is fitted anew.
Kl_LoadGeometry [write_file far.stl [string map {"vertex 0" "vertex 8" "vertex 1" "vertex 9"} \
    [read_file cube.stl]]]
expect {[regexp $blue [pixel [picture] {*}[on_face 0.3 0.7]]]}

# The triangle last picked is not one of a smaller surface.
Kl_LoadGeometry [write_file one.stl "solid\nfacet normal 0 0 1\nouter loop
  vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid\n"]
Kl_Center
redraw
