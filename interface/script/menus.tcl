# The menu bar.

proc add_cascade {parent name text args} {
  menu $parent.$name
  $parent add cascade -label $text -menu $parent.$name {*}$args
  return $parent.$name
}

# Appends an entry for each label and action; the label "-" is a separator.
proc add_entries {menu labelsAndActions} {
  foreach {text action} $labelsAndActions {
    if {$text eq "-"} {
      $menu add separator
    } else {
      $menu add command -label $text -command $action
    }
  }
}

proc add_developer_entries {menu labelsAndActions} {
  if {[developer_level]} {
    add_entries $menu $labelsAndActions
  }
}

proc geometry_types_to_load {} {
  if {![developer_level]} {
    return {
      {"All Geometry types" {.stl .stlb .geo .in2d}}
      {"STL Geometry" .stl} {"Binary STL Geometry" .stlb} {"Geometry file" .geo}
      {"2D Geometry" .in2d}
    }
  }
  return {
    {"All Geometry types" {.stl .stlb .step .stp .geo .trp .klg}}
    {"STL Geometry" .stl} {"Binary STL Geometry" .stlb} {"STEP Geometry" {.step .stp}}
    {"Geometry file" .geo} {"Tarpa Geometry" .trp} {"New Geometry file" .klg}
    {"2D Geometry" .in2d}
  }
}

proc geometry_types_to_save {} {
  set types {{"new Geometry file" .klg} {"STL Geometry file" .stl} {"STL BIN Geometry file" .stlb}}
  lrange $types [expr {[developer_level] ? 0 : 1}] end
}

proc build_export_type_menu {menu} {
  foreach {text format} {
    "Neutral Format" neutral  "Varn Format" varn  "Varn Format 2D" varn2d  "Surface mesh" surface
    "Abaqus Format" Abaqus  "PERMAS Format" PERMAS  "Feap Format" Feap  "DIFFPACK format" DIFFPACK
    "DIFFPACK 2D format" DIFFPACK2  "Tochnog format" TOCHNOG  "STL Format" STL  "VRML Format" VRML
  } {
    if {$format ne "varn" || [developer_level]} {
      $menu add radiobutton -label $text -variable exportfiletype -value $format
    }
  }
}

# The file that a name finally stands for, through any symbolic links, even relative ones.
proc link_target {name} {
  for {set depth 0} {$depth < 40 && ![catch {file readlink $name} target]} {incr depth} {
    set name [file join [file dirname $name] $target]
  }
  file normalize $name
}

# The examples in the program's directory, or else those that an installation put beside the
# program: prefix/share/kelmor/examples for prefix/bin/kelmor, also when it is started through a
# link elsewhere, such as /usr/local/bin/kelmor.
proc examples_folder {{program ""}} {
  if {$program eq ""} {
    set program [info nameofexecutable]
  }
  set program [link_target $program]
  set own [file join $::kldir examples]
  set installed [file join [file dirname [file dirname $program]] share kelmor examples]
  if {![file isdirectory $own] && [file isdirectory $installed]} {
    return $installed
  }
  return $own
}

proc add_sample_entries {menu} {
  $menu add separator
  set folder [examples_folder]
  foreach name [lsort [glob -nocomplain -tails -directory $folder *.geo *.in2d *.stl]] {
    $menu add command -label $name -command [list load_geometry [file join $folder $name]]
  }
}

proc build_file_menu {menu} {
  add_developer_entries $menu {"New Geometry" new_geometry}
  add_entries $menu {
    "Load Geometry" {
      with_file tk_getOpenFile [geometry_types_to_load] load_geometry -defaultextension .stl
    }
    "Save Geometry" {
      with_file tk_getSaveFile [geometry_types_to_save] Kl_SaveGeometry -defaultextension .stl
    }
    "Load Mesh" {with_file tk_getOpenFile {{"Mesh file" .vol}} load_mesh}
    "Save Mesh" {with_file tk_getSaveFile {{"Mesh file" .vol}} Kl_SaveMesh}
    "Write EPS File" {with_file tk_getSaveFile {{"EPS file" .eps}} {.ndraw Kl_WriteEPSFile}}
    "Save Options" saveoptions
    - {}
    "Export Mesh" {with_file tk_getSaveFile {} export_mesh}
  }
  build_export_type_menu [add_cascade $menu filetype "Export Filetype"]
  add_entries $menu {
    "Import Mesh" {
      with_file tk_getOpenFile {
        {"Surface mesh" .surf} {"Volume mesh" .mesh} {"Universal mesh" .unv}
        {"Varn format 2D" .mesh2d}
      } import_mesh
    }
    "Save Solution" {with_file tk_getSaveFile {{"Solution File" .sol}} Kl_SaveSolution}
    "Import Solution" {with_file tk_getOpenFile {{"Solution File" .sol}} import_solution}
  }
  if {[developer_level]} {
    add_sample_entries $menu
  }
  add_entries $menu {- {} "Quit" quit_program}

  $menu entryconfigure "Load Geometry" -accelerator <l><g>
  $menu entryconfigure "Load Mesh" -accelerator <l><m>
  $menu entryconfigure "Quit" -accelerator <q>
}

proc build_geometry_menu {menu} {
  add_entries $menu {
    "Scan CSG Geometry" {Kl_ParseGeometry; redraw}
    "CSG Options" geometryoptionsdialog
    "CSG Properties" topleveldialog2
    - {}
    "STL Doctor" stldoctordialog
    "STL Info" show_stl_info
  }
}

proc build_mesh_menu {menu} {
  add_entries $menu {
    "Generate Mesh" {generate_mesh; Kl_ReadStatus; show_view mesh}
    "Stop Meshing" Kl_StopMeshing
    "Meshing Options" meshingoptionsdialog
    - {}
    "Delete Mesh" {change_mesh Kl_New mesh}
    "Delete Vol Mesh" {change_mesh Kl_DeleteVolMesh}
    "Mesh Quality" show_mesh_quality
    "Check Surface Mesh" Kl_CheckSurfaceMesh
    "Check Volume Mesh" Kl_CheckVolumeMesh
    "Edit Boundary Conditions" bcpropdialog
  }
  add_developer_entries $menu {"Mesh Doctor" meshdoctordialog}
  add_entries $menu {
    - {}
    "Analyze Geometry" {change_mesh Kl_GenerateMesh ag ag}
    "Mesh Edges" {change_mesh Kl_GenerateMesh me me}
    "Mesh Surface" {show_view mesh; change_mesh Kl_GenerateMesh ms ms}
    "Optimize Surface" {change_mesh Kl_GenerateMesh os os cmsmSm}
  }
  add_entries [add_cascade $menu surfoptstep "Surface Optim. Step"] {
    "Mesh Smoothing" {change_mesh Kl_GenerateMesh os os m}
    "Edge swapping (topologic)" {change_mesh Kl_GenerateMesh os os s}
    "Edge swapping (metric)" {change_mesh Kl_GenerateMesh os os S}
    "Combine points" {change_mesh Kl_GenerateMesh os os c}
  }
  add_entries $menu {
    - {}
    "Mesh Volume" {Kl_GenerateMesh mv mv; Kl_ReadStatus}
    "Optimize Volume" {Kl_GenerateMesh ov ov; Kl_ReadStatus}
    "Smooth Opt Volume" {Kl_GenerateMesh ov ov m; Kl_ReadStatus}
    "Smooth Opt Volume Jacobian" {Kl_GenerateMesh ov ov j; Kl_ReadStatus}
  }
  $menu entryconfigure "Generate Mesh" -accelerator <g><m>
}

proc build_view_menu {menu} {
  add_entries $menu {
    "Zoom all" {Kl_ZoomAll; redraw}
    "Center" {Kl_Center; redraw}
    "Viewing Options" {viewingoptionsdialog; redraw}
    "Clipping Plane" {clippingdialog; redraw}
    "Solution Data" {visual_dialog; redraw}
  }
  $menu add checkbutton -label "Quality Plot" -variable viewqualityplot \
      -command {qualityviewdialog $viewqualityplot}
  $menu add checkbutton -label "Help Line" -variable showhelpline -command place_help_line
}

proc build_refinement_menu {menu} {
  add_entries $menu {
    "Refine uniform" {change_mesh Kl_Refine}
    "Second Order" {change_mesh Kl_SecondOrder}
  }
  add_developer_entries $menu {"Validate Second Order" {change_mesh Kl_ValidateSecondOrder}}
  add_entries $menu {
    - {}
    "Refinement Dialog" refinementdialog
    "Load Meshsize" {with_file tk_getOpenFile {{"Meshsize file" .msz}} Kl_LoadMeshSize}
    "MS from Surf Mesh" Kl_MeshSizeFromSurfaceMesh
  }
  add_developer_entries $menu {
    "Singular point ms" Kl_SingularPointMS
    "Singular edge ms" Kl_SingularEdgeMS
    - {}
    "Bisection" bisect_to_mesh_size
    "Adaptive Solve" adaptive_solve
    "Z-Refinement" {change_mesh Kl_ZRefinement}
    "hp-Refinement" {change_mesh Kl_HPRefinement 3}
    "Split to Tets" {change_mesh Kl_Split2Tets}
  }
}

proc build_special_menu {menu} {
  add_entries $menu {
    "Insert virtual boundary layer" {change_mesh Kl_InsertVirtualBL}
    "Cut off and combine with other" {
      with_file tk_getOpenFile {{"Mesh file" .vol}} Kl_CutOffAndCombine
      redraw
    }
  }
}

proc build_menu_bar {} {
  menu .klmenu -tearoff 0 -relief raised -borderwidth 2
  build_file_menu [add_cascade .klmenu file File -underline 0]
  build_geometry_menu [add_cascade .klmenu geometry Geometry -underline 0]
  build_mesh_menu [add_cascade .klmenu mesh Mesh -underline 0]
  build_view_menu [add_cascade .klmenu view View -underline 0]
  build_refinement_menu [add_cascade .klmenu meshsize Refinement -underline 5]
  if {[developer_level]} {
    build_special_menu [add_cascade .klmenu special Special -underline 3]
  }
  add_entries [add_cascade .klmenu help Help -underline 0] {"Kl Help" help_main  "About" show_about}
  . configure -menu .klmenu
}
