# Start-up. Everything before this file only sets variables and defines procedures.

proc batch_mode {} {
  expr {[Kl_GetCommandLineParameter silentmode] eq "defined"}
}

# Raises an error for a parameter given with no value ("-volfilename" or "-volfilename="), which
# would otherwise name a file "defined" or stand for the parameter left out.
proc command_line_parameter {name {default ""}} {
  set value [Kl_GetCommandLineParameter $name]
  switch -- $value {
    undefined {
      return $default
    }
    defined - "" {
      error "-$name is given without a value: write -$name=..."
    }
  }
  return $value
}

proc geometry_file_to_load {} {
  if {![info exists ::quell]} {
    command_line_parameter geofile
  }
}

proc push_options {} {
  Kl_SetMeshingParameters
  Kl_SetVisParameters
  Kl_SetDebugParameters
  Kl_STLDoctor
  Kl_GeometryOptions set
}

# Raises an error for a value that is no fineness; the fineness then stays as it was.
proc apply_command_line_fineness {} {
  if {[Kl_GetCommandLineParameter gran] eq "undefined"} {
    return
  }
  set fineness [command_line_parameter gran]
  if {![is_number $fineness] || $fineness < 1 || $fineness > 5 || $fineness != round($fineness)} {
    if {[is_number $fineness]} {
      set fineness [format %g $fineness]
    }
    error "-gran=$fineness is no fineness: it must be a whole number from 1 to 5"
  }
  set ::meshoptions.fineness [expr {round($fineness)}]
  setgranularity ${::meshoptions.fineness}
}

# Writes one of the files of a batch run, and adds its name to the list that the variable named
# by `written` holds, so that a later failure can take it back. A file written again under the same
# name holds only the later format, and is listed once, with that format.
proc write_batch_file {written name kind command args} {
  upvar 1 $written files
  {*}$command $name {*}$args
  set files [lsearch -all -inline -not -exact -index 0 $files $name]
  lappend files [list $name $kind]
}

# Loads, meshes and writes. The first failure ends the run with code 1 and removes the files that
# the run has written so far, for a failed run must leave no mesh behind.
proc run_batch {} {
  set written {}
  try {
    if {[geometry_file_to_load] ne ""} {
      Kl_LoadGeometry [geometry_file_to_load]
    }
    apply_command_line_fineness
    # Read before meshing, so that a parameter without its value costs no wait.
    set format [command_line_parameter meshfiletype neutral]
    set meshFile [command_line_parameter meshfilename out.mesh]
    set volFile [command_line_parameter volfilename]
    set ::options.parthread 0
    generate_mesh
    write_batch_file written $meshFile $format Kl_ExportMesh $format
    if {$volFile ne ""} {
      write_batch_file written $volFile native Kl_SaveMesh
    }
  } on error reason {
    foreach file $written {
      file delete -- [lindex $file 0]
    }
    puts "ERROR: $reason"
    exit 1
  }
  foreach file $written {
    lassign $file name kind
    puts "Wrote $name ($kind)"
  }
  exit 0
}

proc open_window {} {
  build_drawing_area
  wm deiconify .
  # The drawing area gets its size, so that a script can pick in it and write pictures.
  update
  if {[catch {
    set file [geometry_file_to_load]
    if {$file ne ""} {
      load_geometry $file
    }
  } reason]} {
    puts "ERROR: $reason"
  }
  if {[catch apply_command_line_fineness reason]} {
    puts "WARNING: $reason; the fineness stays ${::meshoptions.fineness}"
  }
  if {[Kl_GetCommandLineParameter stereo] eq "defined"} {
    set ::viewoptions.stereo 1
    puts "use stereo mode"
    apply_view_options
  }
}

proc run_user_scripts {} {
  if {[catch {command_line_parameter script} file]} {
    puts "ERROR: $file"
  } elseif {$file ne "" && [catch {uplevel #0 [list source $file]} reason]} {
    puts "Error in input: $reason"
  }
  if {[file exists startup.tcl]} {
    uplevel #0 {source startup.tcl}
  }
}

# The program's own messages are flushed line by line, and these must keep their place among them.
fconfigure stdout -buffering line

wm withdraw .
readoptions
register_menu_help
build_main_window
meshingoptionsdialog
wm withdraw .options_dlg
Kl_Vis_Set parameters
setgranularity ${meshoptions.fineness}
push_options
timer2

# Nobody sees the window of a batch run, so it spends neither time nor memory on a picture.
if {[batch_mode]} {
  run_batch
}
open_window
run_user_scripts
