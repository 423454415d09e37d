# Invokes every menu entry and works every control of every dialog, with whatever is loaded.
# Anything but a known refusal is an error.

# The geometry, the control and the error, as patterns.
set refusals {
  *         *                  "This operation needs a *"
  *         "Adaptive Solve"   "*varn is not on the search path"
  *         "Insert virtual*"  "Refinement failed*"
  *         ".ns_dlg get data" "There is no solid*"
  *         ".ns_dlg set data" "Cannot define*"
  *         ".ns_dlg set data" "A solid needs a name"
  *         ".ap_dlg ok"       "Cannot define*"
  *         ".ap_dlg ok"       "A primitive needs a name"
  {}        *enerate*          "Meshing failed"
  {}        "Analyze Geometry" "Meshing failed"
  cube.geo  "Save Geometry"    "Cannot write chosen.klg*"
  cube.stl  "Mesh Surface"     "Meshing failed"
  cube.stl  "Mesh Volume"      "Meshing failed"
}

proc attempt {what script} {
  puts "---- $what"
  if {[catch {uplevel 1 $script; update} reason]} {
    check_refusal $what $reason
  }
}

proc check_refusal {what reason} {
  foreach {geometry control error} $::refusals {
    if {[string match $geometry $::geometry] && [string match $control $what]
        && [string match $error $reason]} {
      return
    }
  }
  puts "FAILED at $what: $reason\n$::errorInfo"
  exit 1
}

# Scales and Tix widgets run their commands in the background.
proc bgerror {reason} {
  check_refusal "a control" $reason
}

proc open_dialogs {} {
  lmap window [winfo children .] {
    if {[winfo class $window] ne "Toplevel" || [wm state $window] eq "withdrawn"} continue
    set window
  }
}

# Moves a control through its values, and back to where it was.
proc work_control {widget} {
  switch [winfo class $widget] {
    Checkbutton {
      attempt [$widget cget -text] {$widget invoke}
      attempt [$widget cget -text] {$widget invoke}
    }
    Scale {
      foreach value [list [$widget cget -from] [$widget cget -to] [$widget get]] {
        attempt "$widget $value" {$widget set $value}
      }
    }
    TixControl {
      attempt [$widget cget -label] {$widget incr; $widget decr}
    }
    TixOptionMenu {
      foreach value [list {*}[$widget entries] [$widget cget -value]] {
        attempt "[$widget cget -label] $value" {$widget configure -value $value}
      }
    }
    TixNoteBook {
      foreach page [$widget pages] {
        $widget raise $page
        update
        work_controls [$widget subwidget $page]
      }
      return
    }
  }
  work_controls $widget
}

proc work_controls {parent} {
  foreach child [winfo children $parent] {
    work_control $child
  }
}

proc buttons_of {dialog} {
  lmap widget [descendants $dialog] {
    if {[winfo class $widget] ne "Button" || [$widget cget -text] eq ""} continue
    set widget
  }
}

# A button may close its dialog, so the script that opens it runs again before each.
proc work_dialog {dialog opener} {
  work_controls $dialog
  for {set i 0} {$i < [llength [buttons_of $dialog]]} {incr i} {
    set button [lindex [buttons_of $dialog] $i]
    attempt "$dialog [$button cget -text]" {$button invoke}
    if {$dialog ni [open_dialogs]} {
      uplevel #0 $opener
    }
  }
}

proc invoke_and_work {what script} {
  restore_objects
  attempt $what $script
  foreach dialog [open_dialogs] {
    work_dialog $dialog $script
  }
  foreach dialog [open_dialogs] {
    set close [wm protocol $dialog WM_DELETE_WINDOW]
    uplevel #0 [expr {$close ne "" ? $close : [list destroy $dialog]}]
  }
}

proc work_menu {menu} {
  for {set i 0} {$i <= [$menu index end]} {incr i} {
    if {[$menu type $i] eq "cascade"} {
      work_menu [$menu entrycget $i -menu]
    } elseif {[$menu type $i] ni {separator tearoff}} {
      set label [$menu entrycget $i -label]
      # The samples are ordinary loads, and large.
      if {$label ne "Quit" && ![regexp {\.(geo|in2d|stl)$} $label]} {
        invoke_and_work $label [list $menu invoke $i]
      }
    }
  }
}

# Each file dialog gets a file of its first type, which the program has written beforehand.
proc tk_getSaveFile {args} {
  return chosen[lindex [dict get $args -filetypes] 0 1 0]
}

proc tk_getOpenFile {args} {
  set file [tk_getSaveFile {*}$args]
  if {$file eq "chosen.stl"} {
    return $::geometry
  }
  expr {[file exists $file] ? $file : ""}
}

proc restore_objects {} {
  set ::exportfiletype neutral
  set ::meshoptions.laststep ov
  if {$::geometry eq ""} {
    Kl_New
  } else {
    mesh_geometry $::geometry
  }
}

# The geometry is a file name, or empty for nothing loaded.
proc work_everything {geometryFile} {
  set ::geometry $geometryFile
  restore_objects
  if {$geometryFile ne ""} {
    Kl_SaveMesh chosen.vol
    Kl_ExportMesh chosen.surf surface
    write_file chosen.msz "1\n0 0 0 0.2\n"
    write_file field.sol "solution u -components=3 [lrepeat [status np] 1 2 3]"
    Kl_ImportSolution field.sol
  }
  work_menu .klmenu
  foreach dialog {newprimitivedialog editprimitivedialog newsoliddialog} {
    invoke_and_work $dialog $dialog
  }
  restore_objects
  work_controls .bubar
  foreach button {generate stop zoomall center} {
    attempt $button {.bubar.$button invoke}
  }
}
