# The help line, the balloons and the help window.

namespace eval ::help {
  # The help line's text for each menu label.
  variable menuText
}

proc build_help_line {} {
  label .helpline -text None -anchor w -justify left
  bind .helpline <Configure> {.helpline configure -wraplength [expr {%w - 10}]}
  tixBalloon .balloon -statusbar .helpline
  # The user sees clones of the menus, which cannot be relied on to have their originals' bindings.
  bind Menu <<MenuSelect>> {+show_menu_help %W}
  place_help_line
}

proc place_help_line {} {
  if {$::showhelpline} {
    pack .helpline -after .statbar -side bottom -fill x -padx 3p -pady 3p
  } else {
    pack forget .helpline
  }
}

proc set_menu_help {label text} {
  set ::help::menuText($label) $text
}

proc show_menu_help {menu} {
  if {[catch {$menu entrycget active -label} label]} {
    set label "    "
  }
  set text "no help available   "
  if {[info exists ::help::menuText($label)]} {
    set text $::help::menuText($label)
  }
  .helpline configure -text $text
  if {[winfo exists .senshelp_dlg.text]} {
    .senshelp_dlg.text delete 1.0 end
    .senshelp_dlg.text insert end $text
  }
}

proc set_control_help {control text} {
  bind $control <Enter> [list .helpline configure -text [string map {% %%} $text]]
  bind $control <Leave> {.helpline configure -text None}
  .balloon bind $control -balloonmsg $text -statusmsg $text
}

# Shows the help window, empty, and returns its text widget.
proc show_help {} {
  show_dialog .help Help {
    pack [frame .help.page] -fill both -expand yes
    text .help.page.text -width 60 -height 24 -wrap word -padx 8 -pady 8 -font TkTextFont \
        -yscrollcommand {.help.page.scroll set}
    scrollbar .help.page.scroll -command {.help.page.text yview}
    pack .help.page.scroll -side right -fill y
    pack .help.page.text -fill both -expand yes
    add_dialog_buttons .help {Done {destroy .help}}
  }
  .help.page.text delete 1.0 end
  return .help.page.text
}

# A help page of a heading and items, each with the action that a click on it runs.
proc show_help_items {heading itemsAndActions} {
  set page [show_help]
  $page tag configure heading -font TkHeadingFont
  $page insert end "$heading\n\n" heading
  foreach {text action} $itemsAndActions {
    set tag item[incr number]
    $page insert end $text $tag "\n\n"
    set plain [list $page tag configure $tag -background {} -relief flat]
    eval $plain
    $page tag bind $tag <Leave> $plain
    $page tag bind $tag <Enter> \
        [list $page tag configure $tag -background #43ce80 -relief raised -borderwidth 1]
    $page tag bind $tag <Button-1> $action
  }
}

proc help_main {} {
  show_help_items "KELMOR Help" {
    "1. General" {puts general; help_general}
    "2. Menu items " help_menus
  }
}

proc help_general {} {
  puts "general called"
  [show_help] insert end "KELMOR is an automatic three-dimensional tetrahedral mesh generator. It\
      accepts constructive solid geometry (CSG) and triangulated surfaces in STL files. It improves\
      the meshes that it makes by optimisation, and refines them hierarchically."
}

proc help_menus {} {
  show_help_items "The KELMOR Menu items are" {
    "1. File" {puts "File menu"}
    "2. Geometry " {puts "Geometry menu"}
    "3. Mesh " {puts "Mesh menu"}
    "4. View " {puts "View menu"}
    "5. Mesh-size " {puts "Mesh-size menu"}
    "6. STL " {puts "STL menu"}
  }
}

proc show_about {} {
  tk_messageBox -title About -type ok \
      -message "This is KELMOR\nA mesh generator for finite-element analysis"
}

proc register_menu_help {} {
  foreach {label text} {
    "File" "Loads and saves geometries, meshes and solutions."
    "New Geometry" "Deletes the geometry and the mesh, to start an empty solid model."
    "Load Geometry" "Loads a solid model (.geo), a triangulated surface (.stl, or .stlb if it is\
        binary) or a planar domain (.in2d). The mesh is deleted."
    "Save Geometry" "Saves the geometry in the format that the ending of the file name asks for."
    "Load Mesh" "Loads a mesh in Kelmor's own format (.vol)."
    "Save Mesh" "Saves the mesh in Kelmor's own format (.vol)."
    "Write EPS File" "Writes the picture, on a white background, as Encapsulated PostScript."
    "Save Options" "Saves current options in file \"kl.opt\". These options will be loaded again\
        when starting kl in the same directory."
    "Export Mesh" "Writes the mesh in the format chosen under Export Filetype."
    "Export Filetype" "Chooses the format that Export Mesh writes."
    "Import Mesh" "Reads a mesh in a foreign format, which the ending of the file name tells."
    "Quit" "Ends the program. Nothing is saved."
    "Geometry" "Inspects and prepares the geometry."
    "Scan CSG Geometry" "Triangulates the solid model for display. Needed after the model or the\
        CSG options have changed; meshing does not depend on it."
    "CSG Options" "Sets the bounding box of the solid model and how finely it is displayed."
    "CSG Properties" "Sets colour, visibility and transparency of the top-level solids."
    "STL Doctor" "Repairs a triangulated surface and edits its feature edges."
    "STL Info" "Shows the size of the triangulated surface, and whether it is fit for meshing."
    "Mesh" "Generates, checks and improves the mesh."
    "Generate Mesh" "Meshes the geometry, from the first to the last step of the meshing options."
    "Stop Meshing" "Terminates meshgeneration. It may take a while until meshing terminates,\
        please be patient."
    "Meshing Options" "Sets the fineness of the mesh and the other options of the meshers."
    "Delete Mesh" "Deletes mesh. Not necessary before generation of new mesh."
    "Delete Vol Mesh" "Deletes the volume elements and keeps the surface mesh."
    "Mesh Quality" "Shows the smallest and largest angles of the triangles and tetrahedra."
    "Check Surface Mesh" "Checks that the surface mesh is closed, consistently oriented and free\
        of overlaps. The result goes to the console."
    "Check Volume Mesh" "Checks that no volume element is inverted. The result goes to the console."
    "Edit Boundary Conditions" "Gives the faces their boundary-condition numbers. A double click\
        on the mesh selects a face."
    "Analyze Geometry" "Step 1: finds the corners and edges of the geometry."
    "Mesh Edges" "Step 2: divides the edges into segments."
    "Mesh Surface" "Step 3: covers the faces with triangles."
    "Optimize Surface" "Step 4: improves the triangles."
    "Surface Optim. Step" "Runs a single pass of the surface optimisation."
    "Mesh Volume" "Step 5: fills the surface mesh with tetrahedra."
    "Optimize Volume" "Step 6: improves the tetrahedra."
    "Smooth Opt Volume" "Improves the tetrahedra of an STL geometry by moving points only."
    "Smooth Opt Volume Jacobian" "Moves inner points of an STL geometry's mesh so as to improve\
        the Jacobians of the elements."
    "View" "Chooses what is drawn, and how."
    "Zoom all" "Fits the whole object into the picture."
    "Center" "Centres the picture on the selected point."
    "Viewing Options" "Chooses what the views draw, and sets the light."
    "Clipping Plane" "Cuts the picture with a plane, to look inside."
    "Quality Plot" "Shows how many tetrahedra there are of each quality, from 0 (flat) to 1."
    "Sensitve Help" "Shows the help of the menu entry under the pointer in a window."
    "Mesh-size" "Refines the mesh and sets local mesh sizes."
    "Refine uniform" "Halves every edge of the mesh. New boundary points lie on the geometry."
    "Second Order" "Gives every edge a middle node. On the boundary it lies on the geometry."
    "Refinement Dialog" "Sets the mesh size at a selected face, edge, element or point, and\
        refines the mesh to it."
    "Load Meshsize" "Reads local mesh sizes from a file (.msz)."
    "MS from Surf Mesh" "Takes the local mesh size from the existing surface mesh."
  } {
    set_menu_help $label $text
  }
}
