# How the solution view shows its fields.

namespace eval ::fields {
  # For each of the two function menus, by its option: the position of the chosen item.
  variable chosen
}

proc apply_solution_options {} {
  Kl_Vis_Set parameters
  redraw
}

# The values and labels that visoptions.scalfunction and visoptions.vecfunction can take.
proc field_functions {} {
  set scalars {none None}
  set vectors {none None}
  for {set field 1} {$field <= [Kl_Vis_Field getnfieldnames]} {incr field} {
    set name [Kl_Vis_Field getfieldname $field]
    set components [Kl_Vis_Field getfieldcomponents $field]
    if {$components == 1} {
      lappend scalars $name.1 $name
      continue
    }
    for {set component 1} {$component <= $components} {incr component} {
      lappend scalars $name.$component "$name ($component)"
    }
    lappend scalars $name.0 |$name|
    if {$components == 3} {
      lappend vectors $name $name
    }
  }
  list $scalars $vectors
}

# Field names come from a file, so the menu's items are positions and the names only labels.
proc add_field_menu {parent text variable functions} {
  set ::fields::chosen($variable) 0
  set values {}
  set choices {}
  foreach {value label} $functions {
    if {$value eq [set ::$variable]} {
      set ::fields::chosen($variable) [llength $values]
    }
    lappend choices [llength $values] $label
    lappend values $value
  }
  add_option_menu $parent $text ::fields::chosen($variable) \
      [list choose_field_function $variable $values] $choices
}

proc choose_field_function {variable values position} {
  set ::$variable [lindex $values $position]
  apply_solution_options
}

proc refresh_field_menus {} {
  set frame .visoptions_dlg.fields
  if {[winfo exists $frame]} {
    destroy {*}[winfo children $frame]
    lassign [field_functions] scalars vectors
    add_field_menu $frame "Scalar Function: " visoptions.scalfunction $scalars
    add_field_menu $frame "Vector Function: " visoptions.vecfunction $vectors
  }
}

proc visual_dialog {} {
  set dialog .visoptions_dlg
  set apply apply_solution_options
  show_dialog $dialog Visualization {
    add_check $dialog "Draw Surface Solution" visoptions.showsurfacesolution $apply
    add_scale $dialog visoptions.gridsize 1 100 1 $apply -label Grid

    set group [add_group $dialog]
    add_check $group Deformation visoptions.deformation $apply
    add_control $group "Scale: " visoptions.scaledeform1 $apply
    add_scale $group visoptions.scaledeform2 0 1 0.01 $apply

    set group [add_group $dialog]
    add_check $group Autoscale visoptions.autoscale $apply
    add_control $group "Min-value: " visoptions.mminval $apply
    add_control $group "Max-value: " visoptions.mmaxval $apply

    add_option_menu $dialog "Clipping Plane Sol: " visoptions.clipsolution [list run_action $apply]
    pack [frame $dialog.fields] -fill x
    add_checks $dialog $apply {
      "Use Textures" visoptions.usetexture
      "Inverse Color" visoptions.invcolor
    }
    add_dialog_buttons $dialog {
      "Show Solution" {show_view solution}
      Clipping clippingdialog
      Close {destroy .visoptions_dlg}
    }
  }
  refresh_field_menus
}
