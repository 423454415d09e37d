# Repairing an STL surface through the doctor's dialog, and the commands behind it.

Kl_STLDoctor
Kl_STLCalcLocalH
foreach command {{Kl_STLDoctor nonsense} {Kl_STLInfo status}} {
  expect_error $command "This operation needs a STL geometry"
}

load_geometry [unit_cube_stl {2 7 8}]
expect_equal [lmap query {status topology_ok orientation_ok} {Kl_STLInfo $query}] {ERROR 1 0}
expect_error Kl_GenerateMesh

# Oriented after a wrong triangle, the surface is consistent but inside out.
stldoctordialog
set stldoctor.selectwithmouse 0
set stldoctor.selecttrig 7
press .stldoctor_dlg "orient after selected trig"
expect_error Kl_GenerateMesh
press .stldoctor_dlg "invert orientation of selected trig"
press .stldoctor_dlg "orient after selected trig"
expect_equal [Kl_STLInfo status] GOOD
Kl_GenerateMesh
expect {[status ne] > 0}

Kl_STLInfo count minx maxx miny maxy minz maxz closed
expect_equal "$count|$minx|$maxz|$closed" "12|    0|    1|1"
expect_error {Kl_STLInfo count}

Kl_STLDoctor nonsense
Kl_STLDoctor saveedgedata
expect_error {Kl_STLDoctor saveedgedata no/such/folder.ked}

set multithread_running 1
Kl_STLDoctor showcoords
foreach command {{Kl_STLDoctor deleteselectedtrig} {Kl_STLDoctor buildedges} Kl_STLCalcLocalH} {
  expect_error $command "Meshing Job already running"
}
set multithread_running 0

# Every operation copes with any selection, on a meshed surface and on what is left of it as it is
# taken apart, and the view and the mesh size cope with the result.
set operations {
  showchartnum showcoords neighbourangles vicinity savemarkedtrigs loadmarkedtrigs exportedges
  importedges buildexternaledges addexternaledge addgeomline addlonglines addclosedlines
  addnotsinglelines deletedirtyexternaledges deleteexternaledge deletevicexternaledge confirmedge
  candidateedge excludeedge undefinededge undoedgechange deletedirtyedges erasecandidateedges
  confirmcandidateedges confirmedtocandidateedges setallundefinededges marktoperrortrigs
  markdirtytrigs smoothdirtytrigs marknonsmoothnormals calcnormals movepointtomiddle
  smoothrevertedtrigs smoothgeometry smoothnormals buildedges destroy0trigs invertselectedtrig
  orientafterselectedtrig deleteselectedtrig
}
foreach name {
  stldoctor.showvicinity stldoctor.showedgecornerpoints stldoctor.showfaces stloptions.showtrias
  stloptions.showmarktrias viewoptions.colormeshsize stloptions.resthsurfcurvenable
  stloptions.resthedgeangleenable stloptions.resthsurfmeshcurvenable
} {
  set $name 1
}
set stloptions.resthchartdistenable 0
show_view geometry
foreach {stldoctor.selecttrig stldoctor.nodeofseltrig} [concat {13 1  -1 1  1 4} [lrepeat 13 1 2]] {
  set stldoctor.selectmode [expr {[incr round] % 5}]
  foreach operation $operations {
    if {[catch {Kl_STLDoctor $operation} reason]} {
      expect_equal $reason "loadmarkedtrigs failed; see the console"
    }
    if {$operation in {buildedges deleteselectedtrig}} {
      Kl_STLCalcLocalH
      redraw
    }
  }
}
Kl_STLInfo count minx maxx miny maxy minz maxz closed
expect_equal "$count $closed [Kl_STLInfo status]" "0 0 ERROR"
expect {![string match "*SYSTEM ERROR*" [console_text]]}
