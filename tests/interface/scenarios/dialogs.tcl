proc type_into {control text} {
  [$control subwidget entry] delete 0 end
  [$control subwidget entry] insert 0 $text
}

# A number field takes numbers within its limits, and runs nothing.
meshingoptionsdialog
foreach {label variable typed expected} {
  "max mesh-size: "      options.meshsize    0.25        0.25
  "max mesh-size: "      options.meshsize    {[exit 3]}  0.25
  "max mesh-size: "      options.meshsize    -1          1e-06
  "Volume opt steps: "   options.optsteps3d  08.4        8
  "mesh-size grading: "  options.grading     5           0.8
} {
  type_into [labelled .options_dlg $label] $typed
  press .options_dlg Apply
  expect_equal [set $variable] $expected
}
set options.grading {[exit 3]}
expect_equal ${options.grading} 0.8

[labelled .options_dlg "Mesh granularity : "] configure -value 5
expect_equal ${options.grading} 0.1
press .options_dlg "Quad dominated"
expect_equal ${meshoptions.laststep} os
press .options_dlg "Quad dominated"
press .options_dlg Done
expect_equal [wm state .options_dlg] withdrawn

# A scale follows its variable and writes it when moved.
clippingdialog
set viewoptions.clipping.nx 0.5
set slider [labelled .clipping_dlg "Normal x"]
expect {[$slider get] == 0.5}
$slider set -0.25
update
expect {${viewoptions.clipping.nx} == -0.25}
press .clipping_dlg Done
set viewoptions.clipping.nx 0

viewingoptionsdialog
press .viewopts_dlg "Show Chart Triangles"
press .viewopts_dlg "Show Faces"
expect_equal [list ${stloptions.showmarktrias} ${stldoctor.showfaces}] {0 1}

# The boundary conditions: the faces wrap around, and a double click chooses one.
setgranularity 3
mesh_geometry [unit_cube]
bcpropdialog
press .bcprop_dlg prev
expect_equal [Kl_BCProp getactive] 6
press .bcprop_dlg next
expect_equal [Kl_BCProp getactive] 1
pick_at [expr {[winfo width .ndraw] / 2 + 9}] [expr {[winfo height .ndraw] / 2 + 23}]
set ::boundary::condition 42
press .bcprop_dlg change
expect_equal [Kl_BCProp getbc [Kl_BCProp getactive]] 42
expect_equal [Kl_BCProp getbc 7] 0

# The selected face gets a smaller size, which bisection then meets.
set before [status nse]
refinementdialog
type_into [labelled .refinement_dlg "local mesh-size: "] 0.1
press .refinement_dlg "Restrict H at face"
press .refinement_dlg Refine
expect {[status nse] > $before + 100}

# A field's name is shown, and never run.
set name "none\};exit;\{b"
write_file evil.sol "solution $name [lrepeat [status np] 1]"
visual_dialog
import_solution evil.sol
set menu [[labelled .visoptions_dlg "Scalar Function: "] subwidget menu]
expect_equal [$menu entrycget 1 -label] $name
$menu invoke 1
expect_equal ${visoptions.scalfunction} $name.1
