# The histogram of the tetrahedra's quality. Its origin is at (100, 250) of the canvas, and it is
# 300 pixels wide and 200 high. The status timer keeps it up to date.

proc draw_quality_axes {plot} {
  $plot create line 100 250 400 250 -width 2
  $plot create line 100 250 100 50 -width 2
  for {set i 0} {$i <= 10} {incr i} {
    set x [expr {100 + 30 * $i}]
    $plot create line $x 250 $x 245 -width 2
    if {$i % 2 == 0} {
      $plot create text $x 258 -text [format %.1f [expr {0.1 * $i}]] -anchor n \
          -font {Helvetica -18}
    }
  }
  for {set i 0} {$i <= 5} {incr i} {
    set y [expr {250 - 40 * $i}]
    $plot create line 100 $y 105 $y -width 2
    $plot create text 96 $y -text [expr {50 * $i}].0 -anchor e -font {Helvetica -18} -tags count$i
  }
}

proc draw_quality_bars {plot} {
  for {set i 0} {$i < 20} {incr i} {
    set left [expr {102 + 15 * $i}]
    $plot create rectangle $left 250 [expr {$left + 10}] 245 -fill blue -tags bar$i
    $plot create text [expr {$left + 5}] 245 -text 0 -anchor s -font {Helvetica -12} -fill blue \
        -tags zero$i
  }
}

# The top of the count axis: 1, 2 or 5 times a power of ten.
proc quality_axis_top {largest} {
  set top 1
  while {$top < $largest} {
    set top [expr {$top * 10}]
  }
  foreach divisor {5 2} {
    if {$top / $divisor > $largest} {
      set top [expr {$top / $divisor}]
    }
  }
  return $top
}

proc update_quality_plot {} {
  set plot .qualityview_dlg.plot
  set counts [lrange $::status_tetqualclasses 0 19]
  set top [quality_axis_top [::tcl::mathfunc::max {*}$counts]]
  for {set i 0} {$i <= 5} {incr i} {
    $plot itemconfigure count$i -text [expr {$i * $top / 5}]
  }
  set i 0
  foreach count $counts {
    set left [expr {102 + 15 * $i}]
    $plot coords bar$i $left 250 [expr {$left + 10}] [expr {249 - 200 * $count / $top}]
    $plot itemconfigure zero$i -text [expr {$count == 0 ? "0" : ""}]
    incr i
  }
}

proc qualityviewdialog {show} {
  set dialog .qualityview_dlg
  if {!$show} {
    if {[winfo exists $dialog]} {
      wm withdraw $dialog
    }
    return
  }
  show_dialog $dialog "Mesh Quality" {
    pack [canvas $dialog.plot -relief raised -borderwidth 2 -width 450 -height 300]
    draw_quality_axes $dialog.plot
    draw_quality_bars $dialog.plot
    close_with $dialog [add_dialog_buttons $dialog {
      Close {wm withdraw .qualityview_dlg; set viewqualityplot 0}
    }]
  }
}
