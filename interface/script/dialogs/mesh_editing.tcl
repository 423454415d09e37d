# The dialogs that work on a finished mesh: refinement, boundary conditions and the mesh doctor.

proc restrict_mesh_size {kind} {
  take_typed_values .refinement_dlg
  Kl_RestrictH $kind $::localh
}

proc refinementdialog {} {
  set dialog .refinement_dlg
  show_dialog $dialog "Select Refinement" {
    set ::localh 1
    add_control $dialog "max mesh-size: " options.meshsize "" -min 1e-6 -max 1e6
    add_control $dialog "local mesh-size: " localh "" -min 1e-6 -max 1e6
    foreach kind {face edge element point} {
      add_button $dialog "Restrict H at $kind" [list restrict_mesh_size $kind]
    }
    add_button $dialog "Declare Anisotropic edge" {Kl_Anisotropy edge}
    add_dialog_buttons $dialog {
      Z-Refine {change_mesh Kl_ZRefinement}
      Refine bisect_to_mesh_size
      Done {destroy .refinement_dlg}
    }
  }
}

namespace eval ::boundary {
  # The face that the boundary-condition dialog shows, and the text of its entry.
  variable face 1
  variable condition ""
}

proc show_boundary_face {face} {
  set ::boundary::face [expr {max($face, 0)}]
  set ::boundary::condition [Kl_BCProp getbc $face]
}

proc step_boundary_face {step} {
  set count [Kl_BCProp getnfd]
  set face [expr {$::boundary::face + $step}]
  if {$face < 1} {
    set face [expr {$step < 0 ? $count : 1}]
  } elseif {$face > $count} {
    set face 1
  }
  Kl_BCProp setactive $face
  show_boundary_face $face
  redraw
}

proc bcpropdialog {} {
  set dialog .bcprop_dlg
  show_dialog $dialog "Boundary Conditions" {
    set row [add_row $dialog]
    add_label $row "face index:" -width 11
    add_label $row "" -textvariable ::boundary::face -width 5
    add_button $row prev {step_boundary_face -1}
    add_button $row next {step_boundary_face 1}
    set row [add_row $dialog]
    add_label $row "bc property:" -width 11
    add_entry $row 5 ::boundary::condition
    add_button $row change {Kl_BCProp setbc $::boundary::face $::boundary::condition}
    add_dialog_buttons $dialog {Close {destroy .bcprop_dlg}}
  }
  show_boundary_face [Kl_BCProp getactive]
}

proc activate_mesh_doctor {active} {
  set ::meshdoctor.active $active
  Kl_MeshDoctor
  redraw
}

proc meshdoctordialog {} {
  set dialog .meshdoc_dlg
  show_dialog $dialog "Mesh Doctor" {
    activate_mesh_doctor 1
    add_checks $dialog apply_view_options {
      "Show filled triangles" viewoptions.drawfilledtrigs
      "Show Triangle Outline" viewoptions.drawoutline
      "Show edges" viewoptions.drawedges
    }
    add_control $dialog "Mark edge dist: " meshdoctor.markedgedist {
      Kl_MeshDoctor markedgedist ${meshdoctor.markedgedist}
      redraw
    } -integer true -min 0 -max 999
    add_button $dialog "Delete marked segments" {Kl_MeshDoctor deletemarkedsegments; redraw}
    close_with $dialog [add_dialog_buttons $dialog {
      Close {activate_mesh_doctor 0; destroy .meshdoc_dlg}
    }]
  }
}
