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
    # The number as given, without the zeros of six decimals: 2.5, not 2.500000.
    if {[regexp {^[-+]?\d*\.\d*$} $fineness]} {
      set fineness [string trimright [string trimright $fineness 0] .]
    }
    error "-gran=$fineness is no fineness: it must be a whole number from 1 to 5"
  }
  set ::meshoptions.fineness [expr {round($fineness)}]
  setgranularity ${::meshoptions.fineness}
}

# The files of a batch run, as triples of name, format and the command that writes the file. Raises an
# error for a format or a file that cannot be written, so that such a run costs no wait.
proc batch_files {} {
  set format [command_line_parameter meshfiletype neutral]
  set formats [Kl_ExportFormats]
  if {$format ni $formats} {
    error "-meshfiletype=$format is no export format: the formats are [join $formats {, }]"
  }
  set meshFile [command_line_parameter meshfilename out.mesh]
  set files [list [list $meshFile $format [list Kl_ExportMesh $meshFile $format]]]
  set volFile [command_line_parameter volfilename]
  if {$volFile ne ""} {
    lappend files [list $volFile native [list Kl_SaveMesh $volFile]]
  }
  foreach file $files {
    Kl_HoldFiles check [lindex $file 0]
  }
  return $files
}

# The files written, each named once, with the format it holds: a file written twice, under any
# of its names, holds only the later format.
proc written_files {files} {
  set written {}
  foreach file $files {
    lassign $file name kind
    dict unset written [file normalize $name]
    dict set written [file normalize $name] [list $name $kind]
  }
  dict values $written
}

# Loads, meshes and writes. The files are written under names of their own and take their names
# only once all are written, so the first failure ends the run with code 1 and leaves every file as
# it was.
proc run_batch {} {
  try {
    if {[geometry_file_to_load] ne ""} {
      Kl_LoadGeometry [geometry_file_to_load]
    }
    apply_command_line_fineness
    set files [batch_files]
    set ::options.parthread 0
    generate_mesh
    Kl_HoldFiles hold
    foreach file $files {
      {*}[lindex $file 2]
    }
    Kl_HoldFiles place
  } on error reason {
    Kl_HoldFiles discard
    puts "ERROR: $reason"
    exit 1
  }
  foreach file [written_files $files] {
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
