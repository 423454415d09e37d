# The meshing options. The dialog is built at start and only ever hidden.

proc general_meshing_page {page} {
  set fineness [add_option_menu $page "Mesh granularity : " meshoptions.fineness setgranularity]
  set_control_help $fineness \
      "Stears relative mesh size from coarse to fine. \nThis control affects other mesh-size\
       controls in common"
  set_control_help [add_option_menu $page "First Step : " meshoptions.firststep ""] \
      "First step in mesh generation. Usually, meshing  starts from analyzing the geometry.\nIf a\
       surface mesh exists already, start from Mesh Volume."
  set_control_help [add_option_menu $page "Last Step : " meshoptions.laststep ""] \
      "Last step in mesh generation. If only the surface mesh is required, please set Optimize\
       Surface as last step."
  add_option_menu $page "Print Messages : " options.printmsg ""
  add_check $page "Parallel meshing thread" options.parthread
  add_check $page "Second order elements" options.secondorder
  add_check $page "Quad dominated" options.quad {
    if {${options.quad}} {
      set meshoptions.laststep os
    }
  }
  add_check $page "Invert volume elements" options.inverttets
  add_check $page "Invert surface elements" options.inverttrigs
}

proc browse_mesh_size_file {} {
  set ::options.meshsizefilename [tk_getOpenFile -filetypes {{"Meshsize file" .msz}} \
                                      -initialfile ${::options.meshsizefilename}]
}

proc add_size_factor_row {group variable} {
  set row [add_row $group]
  add_scale $row $variable 0.2 5 0.1 ""
  return $row
}

proc mesh_size_page {page} {
  add_control $page "max mesh-size: " options.meshsize "" -min 1e-6 -max 1e6
  add_control $page "mesh-size grading: " options.grading "" -min 0.1 -max 0.8 -step 0.1

  set row [add_row $page]
  append_widget [tixLabelEntry $row.file -label "mesh-size file: " -labelside top \
                     -options {entry.width 35 label.anchor w}]
  [$row.file subwidget entry] configure -textvariable options.meshsizefilename
  pack [add_button $row Browse browse_mesh_size_file] -anchor s

  set group [add_group $page CSG]
  foreach {text variable} {
    "Elements per curvature radius" options.curvaturesafety
    "Elements per edge" options.segmentsperedge
  } {
    pack [add_label [add_size_factor_row $group $variable] $text] -anchor s
  }

  set group [add_group $page STL]
  foreach {text name} {
    "STL - chart distance" chartdist  "STL - line length" linelength
    "STL - close edges" closeedge  "STL - surface curvature" surfcurv
    "STL - edge angle" edgeangle  "STL - surface mesh curv" surfmeshcurv
  } {
    set row [add_size_factor_row $group stloptions.resth${name}fac]
    pack [add_check $row $text stloptions.resth${name}enable] -anchor s
  }
  add_check $group "STL - Recalc mesh size for surface optimization" stloptions.recalchopt
  add_button $group "Calc New H" {redraw; Kl_STLCalcLocalH}
}

proc stl_charts_page {page} {
  add_scale $page stloptions.yangle 0 90 1 "" \
      -label "Yellow Edges Angle (\u00b0)" -tickinterval 10 -length 300
  foreach {text name} {
    "Edge Corner Angle (\u00b0)" edgecornerangle
    "Chart Angle (\u00b0)" chartangle
    "Outer Chart Angle (\u00b0)" outerchartangle
  } {
    add_scale $page stloptions.$name 0 180 1 "" -label $text -tickinterval 20 -length 360
  }
}

proc optimizer_page {page} {
  add_control $page "Surface opt steps: " options.optsteps2d "" -integer true -min 0 -max 99
  add_control $page "Volume opt steps: " options.optsteps3d "" -integer true -min 0 -max 99
  add_control $page "Element size weight: " options.elsizeweight "" -min 0 -max 1 -step 0.1
  add_control $page "Worst element measure: " options.opterrpow "" -min 1 -max 10 -step 1
  set row [add_row $page]
  add_scale $row options.badellimit 160 180 1 "" -length 150
  pack [add_label $row "bad element criterion"] -anchor s
}

proc insider_page {page} {
  add_checks $page "" {
    "Use Local Meshsize" options.localh
    "Use Delaunay" options.delaunay
    "Check Overlapping" options.checkoverlap
    "Check Chart Boundary" options.checkchartboundary
    "Do Blockfilling" options.blockfill
  }
}

proc debug_page {page} {
  add_checks $page Kl_SetDebugParameters {
    "Slow checks" debug.slowchecks
    "Debugging outout" debug.debugoutput
    "Halt on exising line" debug.haltexistingline
    "Halt on Overlap" debug.haltoverlap
    "Halt on success" debug.haltsuccess
    "Halt on no success" debug.haltnosuccess
    "Halt on Segment:" debug.haltsegment
    "Halt on Node:" debug.haltnode
  }
  set row [add_row $page]
  foreach {text variable} {P1: debug.haltsegmentp1  P2: debug.haltsegmentp2} {
    add_label $row $text
    add_entry $row 8 $variable
  }
  set row [add_row $page]
  add_check $row "Halt on Face:" debug.haltface Kl_SetDebugParameters
  add_entry $row 5 debug.haltfacenr
  add_check $page "Show Active Meshing-Chart" stloptions.showactivechart apply_view_options

  set group [add_group $page]
  add_checks $group "" {"Draw Meshing" multithread_drawing  "Meshing Testmode" multithread_testmode}
  add_button $group "Go On" {set multithread_pause 0}
}

proc apply_meshing_options {} {
  take_typed_values .options_dlg
  Kl_SetMeshingParameters
}

proc meshingoptionsdialog {} {
  show_dialog .options_dlg "Meshing Options" {
    set pages {
      General general_meshing_page  "Mesh Size" mesh_size_page  "STL Charts" stl_charts_page
      Optimizer optimizer_page
    }
    if {[developer_level]} {
      lappend pages Insider insider_page Debug debug_page
    }
    add_notebook .options_dlg $pages
    lassign [add_dialog_buttons .options_dlg {
      Apply apply_meshing_options
      Done {apply_meshing_options; wm withdraw .options_dlg}
    }] apply done
    close_with .options_dlg $done
  }
}
