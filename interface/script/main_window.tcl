# The main window: button bar, status bar, drawing area, mouse and keys.

proc build_button_bar {} {
  pack [frame .bubar -relief raised -borderwidth 2] -side top -fill x
  foreach {name text action} {
    test "Test" Kl_SaveGeometry
    quit "Quit" {.klmenu.file invoke Quit}
    generate "Generate Mesh" {show_view mesh; generate_mesh; redraw}
    stop "Stop Meshing" Kl_StopMeshing
    zoomall "Zoom All" {Kl_ZoomAll; redraw}
    center "Center" {Kl_Center; redraw}
  } {
    button .bubar.$name -text $text -command $action
  }
  option_menu .bubar.modesel "" drawmode [menu_choices drawmode] "" {menubutton.width 6}
  option_menu .bubar.selview "" selectvisual [menu_choices selectvisual] \
      {run_action apply_view_options} {menubutton.width 10}
  pack .bubar.quit .bubar.generate .bubar.stop -side left
  pack .bubar.modesel .bubar.center .bubar.zoomall .bubar.selview -side right
}

proc build_status_bar {} {
  pack [frame .statbar -relief flat -borderwidth 2] -side bottom -fill x
  foreach {name text} {np "Points: "  ne "   Elements: "  nse "   Surf Elements: "} {
    label .statbar.${name}label -text $text
    label .statbar.$name -textvariable status_$name
    pack .statbar.${name}label .statbar.$name -side left -ipady 3p
  }
  pack [label .statbar.task -textvariable status_task] -side right -ipady 4
  label .statbar.failure -text "Meshing failed, see the console" -foreground #b00000
  label .statbar.unfinished -textvariable status_unfinished -foreground #a05000
  tixMeter .statbar.per -fillcolor blue -value 0 -text 0%
  # The meter ignores its option -foreground, and black cannot be read on blue.
  set canvas [.statbar.per subwidget canvas]
  $canvas configure -background grey40
  $canvas itemconfigure all -fill white
}

proc show_in_status_bar {widget shown} {
  if {$shown} {
    pack $widget -side right -padx 6 -before .statbar.task
  } else {
    pack forget $widget
  }
}

# The status timer. The worker thread never calls Tcl: this is how the window hears of a job.
proc timer2 {} {
  after 100 timer2
  Kl_ReadStatus
  if {$::multithread_redraw} {
    set ::multithread_redraw 0
    redraw
  }
  .statbar.per configure -value [expr {$::status_percent / 100.0}] \
      -text [format %.1f%% [expr {0.1 * int(10 * $::status_percent)}]]
  show_in_status_bar .statbar.per $::multithread_running
  show_in_status_bar .statbar.failure [expr {$::status_outcome eq "failed"}]
  show_in_status_bar .statbar.unfinished [expr {$::status_unfinished ne ""}]
  if {[winfo exists .qualityview_dlg]} {
    update_quality_plot
  }
}

proc remember_pointer {x y} {
  set ::oldmousex $x
  set ::oldmousey $y
}

proc drag_view {x y mode} {
  Kl_MouseMove $::oldmousex $::oldmousey $x $y $mode
  redraw
  remember_pointer $x $y
}

proc pick_at {x y} {
  Kl_MouseDblClick $x $y
  redraw
  if {[winfo exists .bcprop_dlg]} {
    bcpropdialog
  }
}

proc build_drawing_area {} {
  if {[catch {
    togl .ndraw -width 400 -height 300 -rgba true -double true -depth true -privatecmap false
  }]} {
    puts "sorry, no OpenGL"
    return
  }
  pack .ndraw -expand true -fill both -padx 10 -pady 10
  bind .ndraw <Button-1> {remember_pointer %x %y}
  bind .ndraw <Button-2> {redraw; remember_pointer %x %y}
  bind .ndraw <Button-3> {remember_pointer %x %y}
  bind .ndraw <B1-Motion> {drag_view %x %y $drawmode}
  bind .ndraw <B2-Motion> {drag_view %x %y move}
  bind .ndraw <B3-Motion> {drag_view %x %y zoom}
  bind .ndraw <Double-1> {pick_at %x %y}
}

proc bind_keys {} {
  bind . <q> {.klmenu.file invoke Quit}
  bind . <l><g> {.klmenu.file invoke "Load Geometry"}
  bind . <l><m> {.klmenu.file invoke "Load Mesh"}
  bind . <g><m> {.klmenu.mesh invoke "Generate Mesh"}
  bind . <n><p> newprimitivedialog
  bind . <e><p> editprimitivedialog
  bind . <e><s> newsoliddialog
  foreach {key dx dy} {Left -10 0  Right 10 0  Up 0 -10  Down 0 10} {
    bind . <$key> "Kl_MouseMove 0 0 $dx $dy rotate; redraw"
    bind . <Shift-$key> "Kl_MouseMove 0 0 $dx $dy move; redraw"
    if {$dy != 0} {
      bind . <Control-$key> "Kl_MouseMove 0 0 0 $dy zoom; redraw"
    }
  }
}

proc build_main_window {} {
  wm title . $::progname
  wm geometry . 800x600
  wm minsize . 400 300
  wm protocol . WM_DELETE_WINDOW {.klmenu.file invoke Quit}
  build_menu_bar
  build_button_bar
  build_status_bar
  build_help_line
  bind_keys
}
