# The STL doctor.

# Hands the doctor its settings, runs the operation if one is given, and shows the result.
proc stl_doctor {args} {
  Kl_STLDoctor {*}$args
  redraw
}

proc add_doctor_buttons {parent labelsAndOperations} {
  foreach {text operation} $labelsAndOperations {
    pack [add_button $parent $text [list stl_doctor $operation]] -expand [is_row $parent]
  }
}

proc add_stl_selection_controls {page} {
  add_check $page "select with mouse" stldoctor.selectwithmouse
  add_labelled_entry $page "Select triangle by number" 5 stldoctor.selecttrig
  add_check $page "show vicinity" stldoctor.showvicinity {stl_doctor vicinity}
  add_scale $page stldoctor.vicinity 0 200 1 {stl_doctor vicinity} -label "vicinity size"
}

proc general_doctor_page {page} {
  add_checks $page apply_view_options {
    "Show STL-Triangles" stloptions.showtrias
    "Show Filled Triangles" stloptions.showfilledtrias
  }
  add_option_menu $page "Double Click selects :" stldoctor.selectmode {run_action Kl_STLDoctor}
  add_stl_selection_controls $page
  add_doctor_buttons $page {
    "calc neighbourangles" neighbourangles
    "show coords of touched triangle" showcoords
    "move point to middle of trianglepoints" movepointtomiddle
    "destroy 0-volume triangles" destroy0trigs
  }
}

proc topology_page {page} {
  add_doctor_buttons $page {
    "invert orientation of selected trig" invertselectedtrig
    "orient after selected trig" orientafterselectedtrig
    "mark inconsistent triangles" marktoperrortrigs
    "delete selected triangle" deleteselectedtrig
    "geometric smoothing" smoothgeometry
  }
}

proc load_edge_data {file} {
  Kl_STLDoctor loadedgedata $file
  puts "loading done"
  redraw
}

proc add_edge_file_buttons {row} {
  foreach {text chooser type command} {
    "import edges" tk_getOpenFile {"Edge file" .edg} {stl_doctor importexternaledges}
    "load edgedata" tk_getOpenFile {"Kelmor Edgedata" .ked} load_edge_data
    "save edgedata" tk_getSaveFile {"Kelmor Edgedata" .ked} {Kl_STLDoctor saveedgedata}
  } {
    set action [list with_file $chooser [list $type] $command -defaultextension [lindex $type 1]]
    pack [add_button $row $text $action] -expand yes
  }
}

proc edges_page {page} {
  foreach {text variable} {
    "build edges with yellow angle:" stloptions.yangle
    "continue edges with yellow angle:" stloptions.contyangle
  } {
    set row [add_row $page]
    pack [add_label $row $text -width 28] -anchor s
    add_scale $row $variable 0 100 0.5 {Kl_SetSTLParameters; stl_doctor buildedges}
  }
  add_doctor_buttons $page {"Build Edges" buildedges}
  add_check $page "show excluded" stldoctor.showexcluded stl_doctor
  add_option_menu $page "Double Click sets edge :" stldoctor.edgeselectmode \
      {run_action Kl_STLDoctor}
  add_doctor_buttons [add_row [add_group $page "Selected edges"]] {
    confirm confirmedge  candidate candidateedge  exclude excludeedge  undefined undefinededge
  }
  add_doctor_buttons [add_group $page "All edges"] {
    "all undefined" setallundefinededges
    "candidates to undefined" erasecandidateedges
    "candidates to confirmed" confirmcandidateedges
    "confirmed to candidates" confirmedtocandidateedges
  }
  add_edge_file_buttons [add_row $page]
  add_doctor_buttons $page {"undo last edge change" undoedgechange}
}

proc normals_page {page} {
  set group [add_group $page]
  add_labelled_entry $group "dirty triangle factor" 5 stldoctor.dirtytrigfact
  set row [add_row $group]
  add_doctor_buttons $row {"smooth reverted triangles geometric" smoothrevertedtrigs}
  add_entry $row 5 stldoctor.smoothangle
  add_doctor_buttons $group {
    "mark dirty triangles" markdirtytrigs
    "smooth dirty triangles normal" smoothdirtytrigs
  }

  set group [add_group $page]
  set row [add_row $group]
  pack [add_label $row rough] -anchor s
  add_scale $row stldoctor.smoothnormalsweight 0 0.8 0.01 Kl_SetSTLParameters -length 100
  pack [add_label $row smooth] -anchor s
  add_doctor_buttons $row {"smooth normals" smoothnormals}
  add_doctor_buttons $group {
    "mark non-smooth triangles" marknonsmoothnormals
    "calculate normals from geometry" calcnormals
  }
}

proc advanced_doctor_page {page} {
  add_checks $page Kl_STLDoctor {
    "spiral check" stldoctor.spiralcheck
    "cone check" stldoctor.conecheck
  }
  set control [add_control $page "load-geometry tolerance factor" stldoctor.geom_tol_fact ""]
  $control configure -step 1e-6 -min 0
  [$control subwidget label] configure -width 0 -padx 3
  add_button $page Apply "[list $control invoke]; Kl_STLDoctor"
}

proc stldoctordialog {} {
  show_dialog .stldoctor_dlg "STL Doctor" {
    add_notebook .stldoctor_dlg {
      General general_doctor_page  "Edit Topology" topology_page  "Edit Edges" edges_page
      "Edit Normals" normals_page  Advanced advanced_doctor_page
    }
    add_dialog_buttons .stldoctor_dlg {Done {destroy .stldoctor_dlg}}
  }
}
