# What menus, buttons and dialogs have in common.

proc redraw {{ignored ""}} {
  if {[winfo exists .ndraw]} {
    .ndraw render
  }
}

proc apply_view_options {} {
  Kl_SetVisParameters
  redraw
}

proc show_view {view} {
  set ::selectvisual $view
  apply_view_options
}

# Runs a command that changes the mesh, and shows the result.
proc change_mesh {args} {
  {*}$args
  Kl_ReadStatus
  redraw
}

proc bgerror {reason} {
  puts "ERROR: $reason"
  puts "errinfo: $::errorInfo"
  tk_messageBox -title "Error Message" -message $reason -type ok -icon error
}

# Tix catches the errors of its widgets' commands, and would only print them.
proc tixCmdErrorHandler {reason} {
  bgerror $reason
}

proc quit_program {} {
  puts "Thank you for using $::progname"
  Kl_Exit
  exit
}

proc new_geometry {} {
  Kl_New
  Kl_ReadStatus
  show_view cross
}

proc load_geometry {file} {
  try {
    Kl_LoadGeometry $file
  } finally {
    # A refused load has changed nothing, but a geometry text with a mistake is loaded up to it.
    Kl_ReadStatus
    if {!$::multithread_running && $::status_filename eq $file} {
      Kl_ParseGeometry
      show_view geometry
      wm title . "$::progname - $file"
    }
  }
}

proc load_mesh {file} {
  Kl_LoadMesh $file
  show_view mesh
  Kl_ReadStatus
  Kl_MeshSizeFromSurfaceMesh
}

proc import_mesh {file} {
  Kl_ImportMesh $file
  show_view mesh
  Kl_ReadStatus
}

proc export_mesh {file} {
  Kl_ExportMesh $file $::exportfiletype
}

proc import_solution {file} {
  Kl_ImportSolution $file
  refresh_field_menus
  show_view solution
}

proc generate_mesh {} {
  Kl_GenerateMesh ${::meshoptions.firststep} ${::meshoptions.laststep}
}

proc show_stl_info {} {
  global notriangles minx maxx miny maxy minz maxz trigscons
  set names {notriangles minx maxx miny maxy minz maxz trigscons}
  foreach name $names {
    set $name 0
  }
  Kl_STLInfo {*}$names
  set lines [list "NO STL-Triangles : $notriangles" "Geometry:" \
                 "X = $minx - $maxx" "Y = $miny - $maxy" "Z = $minz - $maxz" \
                 "Consistency Check = $trigscons" " Status: [Kl_STLInfo status]"]
  tk_messageBox -title "STL Info" -message [join $lines \n] -type ok
}

proc show_mesh_quality {} {
  global inplanemin inplanemax betplanemin betplanemax
  set names {inplanemin inplanemax betplanemin betplanemax}
  foreach name $names {
    set $name 0
  }
  Kl_MeshQuality {*}$names
  set text "Triangle angles : $inplanemin - $inplanemax\n"
  append text "Tet angles      : $betplanemin - $betplanemax"
  puts $text
  tk_messageBox -title "Mesh Quality" -message $text -type ok
}

# Bisects until every element meets the local mesh size.
proc bisect_to_mesh_size {} {
  Kl_ReadStatus
  set newnp $::status_np
  while 1 {
    incr ::level
    change_mesh Kl_Bisect
    set oldnp $newnp
    set newnp $::status_np
    puts "oldnp $oldnp newnp $newnp"
    if {$newnp <= $oldnp} {
      break
    }
  }
}

# One round of adaptive refinement: the solver "varn" reads the exported mesh and writes the marks
# of the elements to refine into the file "markedels".
proc adaptive_solve {} {
  Kl_BisectCopyMesh
  if {[auto_execok varn] eq ""} {
    error "The finite-element program varn is not on the search path"
  }
  if {$::level == 0} {
    Kl_ExportMesh varnmesh.vol varn
  } else {
    Kl_ExportMesh varnmesh$::level varnml
  }
  incr ::level
  puts "call varn"
  exec varn > varnout 2> varnerr
  puts "finish"
  change_mesh Kl_Bisect markedels
}
