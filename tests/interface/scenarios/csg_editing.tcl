# A model made in the dialogs can be meshed, saved and loaded again.
newprimitivedialog
set name ball
press .ap_dlg ok
set radius [lindex [lsearch -all -inline [lmap w [descendants .ep_dlg] {
  list [winfo class $w] $w
}] {Entry *}] end 1]
$radius delete 0 end
$radius insert 0 0.123456789
press .ep_dlg ok
Kl_GetPrimitiveData ball class values
expect_equal "$class $values" "sphere 0 0 0 0.123456789 "

Kl_CreatePrimitive brick b
Kl_GetSurfaceList surfaces
expect_equal $surfaces "ball,1 b,1 b,2 b,3 b,4 b,5 b,6 "
Kl_SetPrimitiveData b {-1 -1 -1  1 -1 -1  -1 1 -1  -1 -1 1}

newsoliddialog
set name hollow
set val "b AND NOT ball"
press .ns_dlg "set data"
Kl_GetPrimitiveList primitives
Kl_GetSolidList solids
expect_equal [list $primitives $solids] {{ball b } {hollow }}

expect_error {Kl_CreatePrimitive torus t}
expect_error {Kl_CreatePrimitive sphere ball}
expect_error {Kl_CreatePrimitive sphere {}} "A primitive needs a name"
# No expression could name these again, nor could the model be saved.
foreach name {{ } {a b} a,b NOT} {
  expect_error [list Kl_CreatePrimitive sphere $name] "*cannot name a primitive*"
  expect_error [list Kl_SetSolidData $name ball] "*cannot name a solid*"
}
expect_error {Kl_SetSolidData {} ball} "A solid needs a name"
expect_error {Kl_SetPrimitiveData ball {0 0 zero 1}} {*"zero" is not a number}
expect_error {Kl_GetPrimitiveData hollow class values} "*not a primitive"
expect_error {Kl_GetSolidData nobody text} "There is no solid*"
expect_error {Kl_TopLevel getprop ball {} properties} "*not a top-level object"

Kl_TopLevel set hollow {}
Kl_TopLevel set b b,2
expect_error {Kl_TopLevel set hollow {}} {"hollow" is a top-level object already}
expect_error {Kl_TopLevel set b b,2} "The surface b,2 of b is a top-level object already"
Kl_TopLevel getlist objects
expect_equal $objects "{ hollow } { b b,2 } "

# The properties dialog acts on the object that it was opened for last.
toplevelproperties {} b b,2
toplevelproperties {} hollow {}
press .tlprop_dlg Transparent
Kl_TopLevel getprop hollow {} first
Kl_TopLevel getprop b b,2 second
expect_equal [list $first(transp) $second(transp) $first(blue)] {1 0 1.000000}
Kl_TopLevel remove b b,2
expect_error {Kl_TopLevel remove b b,2} {"b" is not a top-level object}

# A property that no object can have is refused, and changes nothing.
foreach {name value} {red 2 green -0.1 blue x visible 2 transp yes} {
  array set wrong [array get first]
  set wrong($name) $value
  expect_error {Kl_TopLevel setprop hollow {} wrong} "$name must be *, not \"$value\""
}
Kl_TopLevel getprop hollow {} unchanged
expect_equal [array get unchanged] [array get first]

Kl_SaveGeometry hollow.klg
mesh_geometry hollow.klg 1
expect {[status ne] > 0}

# Opening the options and closing them again leaves a small box as it is.
set geooptions.minx -5
set geooptions.maxx 0.04
Kl_GeometryOptions set
geometryoptionsdialog
press .geometry_dlg Done
Kl_GeometryOptions get
expect_equal [list ${geooptions.minx} ${geooptions.maxx}] {{ -5.0} 0.04}
