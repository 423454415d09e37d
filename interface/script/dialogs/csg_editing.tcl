# The dialogs of the solid model: its box, primitives, solids and top-level objects.

proc geometryoptionsdialog {} {
  set dialog .geometry_dlg
  show_dialog $dialog "Geometry options" {
    Kl_GeometryOptions get
    foreach {text names} {
      Facets: facets  Detail: detail
      "min/max x:" {minx maxx}  "min/max y:" {miny maxy}  "min/max z:" {minz maxz}
    } {
      set row [add_row $dialog]
      add_label $row $text -width 11
      foreach name $names {
        add_entry $row 8 geooptions.$name
      }
    }
    add_dialog_buttons $dialog {
      Apply {Kl_GeometryOptions set}
      Done {Kl_GeometryOptions set; destroy .geometry_dlg}
    }
  }
}

proc add_ok_and_cancel {dialog action} {
  lassign [add_dialog_buttons $dialog [list ok $action cancel [list destroy $dialog]]] ok cancel
  bind $dialog <Return> [list $ok invoke]
  bind $dialog <Escape> [list $cancel invoke]
}

proc create_primitive {classList} {
  Kl_CreatePrimitive [$classList get active] $::name
  destroy .ap_dlg
  editprimitivedialog2 $::name
}

proc newprimitivedialog {} {
  destroy .ap_dlg
  show_dialog .ap_dlg "New Primitive" {
    set ::name ""
    set entry [add_labelled_entry .ap_dlg "Primitive Name: " 5 name]
    set classList [add_list .ap_dlg 8 {sphere cylinder plane cone brick}]
    add_ok_and_cancel .ap_dlg [list create_primitive $classList]
  }
  focus $entry
}

proc edit_chosen_primitive {list} {
  set name [$list get active]
  puts "name=($name)"
  destroy .ep_dlg
  if {$name ne ""} {
    editprimitivedialog2 $name
  }
}

proc editprimitivedialog {} {
  destroy .ep_dlg
  show_dialog .ep_dlg "Edit Primitive" {
    Kl_GetPrimitiveList primitives
    set list [add_list .ep_dlg 12 $primitives]
    add_ok_and_cancel .ep_dlg [list edit_chosen_primitive $list]
  }
  focus $list
}

proc coefficient_labels {class} {
  switch -- $class {
    sphere {return {cx cy cz rad}}
    cylinder {return {ax ay az bx by bz rad}}
    plane {return {px py pz nx ny nz}}
    cone {return {ax ay az bx by bz ra rb}}
    brick {return {p1x p1y p1z p2x p2y p2z p3x p3y p3z p4x p4y p4z}}
  }
}

proc store_primitive {name entries} {
  Kl_SetPrimitiveData $name [join [lmap entry $entries {$entry get}]]
  destroy .ep_dlg
}

proc editprimitivedialog2 {name} {
  Kl_GetPrimitiveData $name classname valuelist
  destroy .ep_dlg
  show_dialog .ep_dlg "Edit Primitive" {
    wm minsize .ep_dlg 240 1
    add_label .ep_dlg "Primitive Name:  $name"
    add_label .ep_dlg "Primitive Class: $classname"
    set entries {}
    foreach text [coefficient_labels $classname] {
      set row [add_row .ep_dlg]
      add_label $row $text -width 4
      set entry [add_entry $row 6 ""]
      pack $entry -fill x -expand yes
      $entry insert 0 [lindex $valuelist [llength $entries]]
      lappend entries $entry
    }
    add_ok_and_cancel .ep_dlg [list store_primitive $name $entries]
  }
  focus [lindex $entries 0]
}

proc composed_solids {} {
  Kl_GetSolidList solids
  return $solids
}

proc fetch_selected_solid {list} {
  if {[$list size] > 0} {
    set ::name [$list get active]
    Kl_GetSolidData $::name ::val
  }
}

proc store_solid {list} {
  Kl_SetSolidData $::name $::val
  fill_list $list [composed_solids]
}

proc newsoliddialog {} {
  set dialog .ns_dlg
  destroy $dialog
  show_dialog $dialog "Edit Solid" {
    pack [add_labelled_entry $dialog "Solid Name: " 5 name] -fill x -expand yes
    set list [add_list $dialog 12 [composed_solids]]
    add_button $dialog "Get Selected" [list fetch_selected_solid $list]
    add_label $dialog "Solid Description: "
    set entry [add_entry $dialog 100 val]
    scrollbar $dialog.scroll -orient horizontal -command [list $entry xview]
    $entry configure -xscrollcommand [list $dialog.scroll set]
    append_widget $dialog.scroll -fill x
    add_dialog_buttons $dialog [list "get data" {Kl_GetSolidData $name val} \
                                    "set data" [list store_solid $list] \
                                    close {destroy .ns_dlg}]
    bind $dialog <Escape> {destroy .ns_dlg}
  }
}

namespace eval ::toplevels {
  # The solid and the surface of each line of the list, and of the properties dialog.
  variable listed {}
  variable edited {}
}

proc edit_chosen_top_level {list} {
  if {[$list size] > 0} {
    lassign [lindex $::toplevels::listed [$list index active]] solid surface
    toplevelproperties {} $solid $surface
  }
}

proc topleveldialog2 {} {
  set dialog .tl2_dlg
  destroy $dialog
  show_dialog $dialog "Top-Level Options" {
    Kl_TopLevel getlist ::toplevels::listed
    puts $::toplevels::listed
    set list [add_list $dialog 12 [lmap object $::toplevels::listed {
      join [lreverse $object] " on "
    }]]
    set edit [list edit_chosen_top_level $list]
    add_dialog_buttons $dialog [list close {destroy .tl2_dlg} Properties $edit]
    bind $list <Double-1> $edit
    bind $dialog <Escape> {destroy .tl2_dlg}
  }
}

proc store_top_level_properties {} {
  Kl_TopLevel setprop {*}$::toplevels::edited ::properties
  redraw
}

proc toplevelproperties {ignored solid surface} {
  Kl_TopLevel getprop $solid $surface ::properties
  set ::toplevels::edited [list $solid $surface]
  set dialog .tlprop_dlg
  show_dialog $dialog "Properties $solid $surface" {
    foreach {text colour} {Red red  Green green  Blue blue} {
      add_scale $dialog properties($colour) 0 1 0.01 store_top_level_properties \
          -label $text -tickinterval 0.2 -length 300
    }
    add_checks $dialog store_top_level_properties {
      Visible properties(visible)  Transparent properties(transp)
    }
    add_dialog_buttons $dialog {Ok {destroy .tlprop_dlg}}
  }
}
