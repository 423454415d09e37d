# What the test scripts share. They run inside the program, in an empty directory, with jobs in the
# window's own thread unless they set options.parthread.

proc run_scenario {file} {
  set ::options.parthread 0
  if {[catch {uplevel #0 [list source $file]; update}]} {
    puts "FAILED: $::errorInfo"
    exit 1
  }
  exit 0
}

proc bgerror {reason} {
  puts "FAILED in the background: $reason\n$::errorInfo"
  exit 1
}

# ---- Nobody is there to answer: the last message is kept, and file dialogs get $chosenFile. ----

set lastMessage ""
set chosenFile ""

proc tk_messageBox {args} {
  set ::lastMessage [dict get $args -message]
  return ok
}

proc tk_getOpenFile {args} {
  return $::chosenFile
}

proc tk_getSaveFile {args} {
  return $::chosenFile
}

# ---- Expectations ----

proc expect {condition} {
  if {![uplevel 1 [list expr $condition]]} {
    error "expected $condition, which is [uplevel 1 [list subst $condition]]"
  }
}

proc expect_equal {actual expected} {
  if {$actual ne $expected} {
    error "expected \"$expected\" but got \"$actual\""
  }
}

# The pattern is one of string match.
proc expect_error {script {pattern *}} {
  if {![catch {uplevel 1 $script} reason]} {
    error "expected an error from: $script"
  }
  if {![string match $pattern $reason]} {
    error "expected the error \"$pattern\" but got \"$reason\" from: $script"
  }
}

# ---- Files and geometries. Each writer returns the file's name. ----

proc write_file {name content} {
  set file [open $name w]
  puts -nonewline $file $content
  close $file
  return $name
}

proc read_file {name} {
  set file [open $name]
  set content [read $file]
  close $file
  return $content
}

# All that the program has printed so far.
proc console_text {} {
  read_file console.txt
}

proc unit_square {} {
  write_file square.in2d {splinecurves2d
    3
    4
    0 0 1   1 0 1   1 1 1   0 1 1
    4
    1 0 2 1 2 1   1 0 2 2 3 1   1 0 2 3 4 1   1 0 2 4 1 1
  }
}

proc unit_cube {} {
  write_file cube.geo {algebraic3d
    solid block = orthobrick (0, 0, 0; 1, 1, 1);
    tlo block;
  }
}

# The unit cube as twelve triangles, of which those with the given numbers face inwards.
proc unit_cube_stl {{flipped {}}} {
  set text "solid cube\n"
  foreach corners {
    {0 2 3} {0 3 1} {4 5 7} {4 7 6} {0 1 5} {0 5 4} {2 6 7} {2 7 3} {0 4 6} {0 6 2} {1 3 7} {1 7 5}
  } {
    if {[incr number] in $flipped} {
      set corners [lreverse $corners]
    }
    append text "facet normal 0 0 0\nouter loop\n"
    foreach corner $corners {
      append text "vertex [expr {$corner & 1}] [expr {$corner >> 1 & 1}] [expr {$corner >> 2}]\n"
    }
    append text "endloop\nendfacet\n"
  }
  write_file cube.stl "${text}endsolid cube\n"
}

# ---- Meshes and jobs ----

# Loads and meshes a geometry, and shows the mesh.
proc mesh_geometry {file {size 0.5}} {
  load_geometry $file
  set ::options.meshsize $size
  Kl_GenerateMesh
  show_view mesh
}

# A value that Kl_ReadStatus publishes: np, ne, nse, outcome, ...
proc status {name} {
  Kl_ReadStatus
  set ::status_$name
}

# Lets the window poll and draw until the condition holds.
proc wait_until {condition} {
  while {![uplevel 1 [list expr $condition]]} {
    after 5 {set ::woken 1}
    vwait ::woken
  }
}

proc wait_for_job {} {
  wait_until {!$::multithread_running}
}

# ---- The picture ----

# The current view on white paper: its width, its height, and a colour rrggbb for each pixel, row by
# row from the bottom.
proc picture {} {
  .ndraw Kl_WriteEPSFile picture.eps
  regexp {BoundingBox: 0 0 (\d+) (\d+).*colorimage(.*)grestore} [read_file picture.eps] -> w h data
  list $w $h [regexp -all -inline {......} [string map {\n {}} $data]]
}

# The colour at a place of the drawing area, counted from its top left corner.
proc pixel {picture x y} {
  lassign $picture width height pixels
  lindex $pixels [expr {($height - 1 - $y) * $width + $x}]
}

# The share of the pixels whose colour matches a regular expression.
proc colour_share {picture pattern} {
  set pixels [lindex $picture 2]
  expr {double([llength [lsearch -all -regexp $pixels $pattern]]) / [llength $pixels]}
}

# A small window makes pictures cheap.
proc shrink_window {} {
  wm geometry . 400x400
  update
}

# Sets variables of visoptions. and draws.
proc set_solution {args} {
  foreach {name value} $args {
    set ::visoptions.$name $value
  }
  apply_solution_options
}

# Sets variables of viewoptions. and draws.
proc set_view {args} {
  foreach {name value} $args {
    set ::viewoptions.$name $value
  }
  apply_view_options
}

# The pixel at which the unturned view shows the point (x, y, 1) of the unit cube.
proc on_cube {x y} {
  set width [winfo width .ndraw]
  set height [winfo height .ndraw]
  set scale [expr {0.604 * $height}]
  list [expr {int($width / 2 + ($x - 0.5) * $scale)}] [expr {int($height / 2 - ($y - 0.5) * $scale)}]
}

# The name of the strong colour that a pixel is near to, or else "rgb" and its six digits.
proc colour_at {picture place} {
  set colour [pixel $picture {*}$place]
  foreach level [scan $colour %2x%2x%2x] {
    append levels [expr {$level < 80 ? 0 : $level > 175 ? 1 : "?"}]
  }
  set names {100 red  110 yellow  010 green  011 cyan  001 blue  101 magenta  111 white  000 black}
  expr {[dict exists $names $levels] ? [dict get $names $levels] : "rgb$colour"}
}

# ---- Widgets ----

proc descendants {widget} {
  set all {}
  foreach child [winfo children $widget] {
    lappend all $child {*}[descendants $child]
  }
  return $all
}

# The button, scale or Tix widget with this label.
proc labelled {dialog text} {
  foreach widget [descendants $dialog] {
    foreach option {-label -text} {
      if {![catch {$widget cget $option} label] && $label eq $text} {
        return $widget
      }
    }
  }
  error "$dialog has nothing labelled \"$text\""
}

proc press {dialog text} {
  [labelled $dialog $text] invoke
}
