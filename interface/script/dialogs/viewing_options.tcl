# What the views draw, the light, and the clipping plane.

proc general_viewing_page {page} {
  add_checks $page apply_view_options {
    "White Background" viewoptions.whitebackground
    "Draw Coordinate Cross" viewoptions.drawcoordinatecross
  }
}

# The STL view fills either a chart or a face.
proc highlight_stl {assignments} {
  set_variables {} $assignments
  Kl_STLDoctor
  apply_view_options
}

proc stl_viewing_page {page} {
  add_checks $page apply_view_options {
    "Show STL-Triangles" stloptions.showtrias
    "Show Filled Triangles" stloptions.showfilledtrias
    "Show Active Meshing-Chart" stloptions.showactivechart
    "Show Edges" stloptions.showedges
  }
  add_check $page "Show Chart Triangles" stloptions.showmarktrias {
    highlight_stl {stldoctor.showfaces 0}
  }
  add_check $page "Show Faces" stldoctor.showfaces {highlight_stl {stloptions.showmarktrias 0}}
  add_scale $page stloptions.chartnumber 0 200 1 apply_view_options \
      -label "Chart/Face number:" -tickinterval 50
  add_labelled_entry $page "Chart/Face Offset:" 5 stloptions.chartnumberoffset
  add_checks $page stl_doctor {
    "Show Marked (Dirty) Triangles" stldoctor.showmarkedtrigs
    "show edge corner points" stldoctor.showedgecornerpoints
  }
  add_check $page "show touched triangle chart" stldoctor.showtouchedtrigchart {
    highlight_stl {stldoctor.showfaces 0  stloptions.showmarktrias 1}
  }
  add_check $page "draw meshed edges" stldoctor.drawmeshededges stl_doctor
  add_stl_selection_controls $page
}

proc add_center_point_row {page} {
  set row [add_row $page]
  add_button $row "Set Center Point" {Kl_SetVisParameters; Kl_Center; redraw}
  add_entry $row 5 viewoptions.centerpoint
}

proc mesh_viewing_page {page} {
  add_checks $page apply_view_options {
    "Show filled triangles" viewoptions.drawfilledtrigs
    "Show Triangle Outline" viewoptions.drawoutline
    "Show edges" viewoptions.drawedges
    "Show bad elements" viewoptions.drawbadels
  }
  add_scale $page viewoptions.drawdomainsurf 0 50 1 apply_view_options -label "Domain Surface"
  add_check $page "Show Point-numbers" viewoptions.drawpointnumbers apply_view_options
  set row [add_row $page]
  add_check $row "Show Tets" viewoptions.drawtets apply_view_options
  add_label $row "in domain"
  add_entry $row 5 viewoptions.drawtetsdomain
  if {![developer_level]} {
    return
  }
  add_checks $page apply_view_options {
    "Show Edge-numbers" viewoptions.drawedgenumbers
    "Show Face-numbers" viewoptions.drawfacenumbers
    "Show Element-numbers" viewoptions.drawelementnumbers
    "Colored Meshsize Visualization" viewoptions.colormeshsize
    "Show pyramids" viewoptions.drawpyramids
    "Show prisms" viewoptions.drawprisms
    "Show identified points" viewoptions.drawidentified
  }
  add_center_point_row $page
  set row [add_row $page]
  add_button $row "Draw Element" {Kl_SetVisParameters; Kl_ZoomAll; redraw}
  add_entry $row 5 viewoptions.drawelement
}

proc light_page {page} {
  foreach {text name maximum resolution ticks} {
    "Ambient Light"          light.amb      1    0.01  0.2
    "Diffuse Light"          light.diff     1    0.01  0.2
    "Specular Light"         light.spec     1    0.01  0.2
    "Material Shininess"     mat.shininess  128  1     32
    "Material Transparency"  mat.transp     1    0.01  0.2
  } {
    add_scale $page viewoptions.$name 0 $maximum $resolution apply_view_options \
        -label $text -tickinterval $ticks -length 300
  }
}

proc edges_viewing_page {page} {
  add_checks $page apply_view_options {
    "Show Edges" viewoptions.drawededges
    "Show Points" viewoptions.drawedpoints
    "Show Points Nrs" viewoptions.drawedpointnrs
    "Show CP Tangents" viewoptions.drawedtangents
  }
  add_center_point_row $page
  add_labelled_entry $page "SpecPoint Veclen" 5 viewoptions.specpointvlen
}

proc viewingoptionsdialog {} {
  show_dialog .viewopts_dlg "Viewing options" {
    add_notebook .viewopts_dlg {
      general general_viewing_page  STL stl_viewing_page  Mesh mesh_viewing_page  Light light_page
      Edges edges_viewing_page
    }
    add_dialog_buttons .viewopts_dlg {
      Apply apply_view_options
      Done {apply_view_options; destroy .viewopts_dlg}
    }
  }
}

proc clipping_plane_moved {} {
  Kl_SetVisParameters
  if {${::viewoptions.clipping.enable} == 1} {
    redraw
  }
}

proc clippingdialog {} {
  show_dialog .clipping_dlg "Clipping Plane" {
    foreach {text name maximum resolution} {
      "Normal x" nx 1 0.01  "Normal y" ny 1 0.01  "Normal z" nz 1 0.01  "Distance" dist 1.001 0.002
    } {
      add_scale .clipping_dlg viewoptions.clipping.$name -1 $maximum $resolution \
          clipping_plane_moved -label $text -tickinterval 0.5 -length 300
    }
    add_check .clipping_dlg "Enable clipping" viewoptions.clipping.enable apply_view_options
    add_dialog_buttons .clipping_dlg {Done {destroy .clipping_dlg}}
  }
}
