# Jobs on the worker thread, while the window does all that it may do meanwhile. They are stopped in
# every step, and continued or started again. The clock picks the moments, so what is expected holds
# for any moment; most faults here show as a crash or as a sanitizer's report.
# With KELMOR_ROUNDS set, larger geometries follow, each so many times.

set steps {ag me ms os mv ov}
expr {srand(1)}

proc random_below {limit} {
  expr {int(rand() * $limit)}
}

proc random_choice {choices} {
  lindex $choices [random_below [llength $choices]]
}

proc shuffle_view_options {} {
  foreach name [concat [info globals viewoptions.draw*] [info globals stloptions.show*] \
                    [info globals stldoctor.show*] viewoptions.colormeshsize meshdoctor.active] {
    # Numbers take long to draw.
    set ::$name [expr {rand() < ([regexp {numbers|nrs} $name] ? 0.05 : 0.6)}]
  }
  Kl_STLDoctor
  Kl_MeshDoctor
}

# Some of these refuse for want of a mesh or of their kind of geometry, which is as good an answer.
set commandsDuringJob {
  Kl_ZoomAll Kl_Center {Kl_SelectSurface 1} {Kl_MouseMove 0 0 9 5 rotate}
  Kl_SetMeshingParameters Kl_SetSTLParameters Kl_SetDebugParameters {Kl_GeometryOptions get}
  {Kl_SaveMesh now.vol} {Kl_ExportMesh now.mesh neutral} {Kl_ExportMesh now.surf surface}
  {Kl_SaveGeometry now.klg} {Kl_SaveGeometry now.stlb} {Kl_SaveGeometry now.stle}
  {Kl_BCProp getnfd} {Kl_BCProp getbc 1} {Kl_BCProp setactive 2} {Kl_BCProp getactive}
  {Kl_GetSurfaceList names} {Kl_TopLevel getlist names}
  {Kl_GetSolidList names; foreach name $names {Kl_GetSolidData $name text}}
  {Kl_GetPrimitiveList names; foreach name $names {Kl_GetPrimitiveData $name class values}}
  {Kl_STLInfo status} {Kl_STLInfo a b c d e f g h} {Kl_STLDoctor showchartnum}
  {Kl_STLDoctor vicinity} {Kl_STLDoctor neighbourangles} {Kl_STLDoctor savemarkedtrigs}
  {Kl_STLDoctor exportedges} {Kl_STLDoctor saveedgedata now.ned} {Kl_MeshDoctor markedgedist 2}
  {Kl_ImportSolution [point_field]; Kl_Vis_Set parameters} {Kl_SaveSolution now.sol}
}

proc point_field {} {
  set count [status np]
  write_file points.sol "solution u -size=$count -components=1 -type=nodal\n[lrepeat $count 1]\n"
}

proc use_window {} {
  shuffle_view_options
  foreach view [list mesh [random_choice {geometry geometry specpoints surfmeshing solution}]] {
    show_view $view
    Kl_MouseDblClick {*}[lmap size [list [winfo width .ndraw] [winfo height .ndraw]] {
      expr {$size / 3 + [random_below [expr {$size / 3}]]}
    }]
  }
  for {set i 0} {$i < 6} {incr i} {
    catch [random_choice $::commandsDuringJob]
  }
  Kl_ReadStatus
  update
}

# Lets the job work for so long in all, and uses the window in between.
proc watch_for {milliseconds} {
  foreach share {0.2 0.3 0.5} {
    after [expr {int($share * $milliseconds)}]
    use_window
  }
}

proc finish_job {} {
  wait_for_job
  status outcome
}

proc mesh_text {} {
  Kl_SaveMesh whole.vol
  read_file whole.vol
}

# Returns how many milliseconds each step takes here, so that the stops can be aimed.
proc time_steps {} {
  foreach step $::steps {
    set start [clock milliseconds]
    Kl_GenerateMesh $step $step
    expect_equal [finish_job] done
    dict set durations $step [expr {[clock milliseconds] - $start}]
  }
  return $durations
}

# Returns the job's outcome: it may have ended before the stop.
proc stop_within {milliseconds} {
  watch_for [expr {rand() * $milliseconds}]
  Kl_StopMeshing
  set outcome [finish_job]
  use_window
  return $outcome
}

# Each step is stopped, and the job taken up again at any step, which may refuse.
proc stop_every_step {durations} {
  foreach step $::steps previous [list {} {*}[lrange $::steps 0 end-1]] {
    if {$previous ne ""} {
      Kl_GenerateMesh $previous
      expect_equal [finish_job] done
    }
    Kl_GenerateMesh $step $step
    expect {[stop_within [dict get $durations $step]] in {stopped done}}
    Kl_MeshQuality a b c d
    Kl_GenerateMesh [random_choice $::steps] ov
    finish_job
  }
}

proc stop_second_order {milliseconds} {
  set ::options.secondorder 1
  Kl_GenerateMesh
  expect {[stop_within $milliseconds] in {stopped done}}
  Kl_GenerateMesh [random_choice $::steps] ov
  stop_within $milliseconds
  set ::options.secondorder 0

  Kl_GenerateMesh
  expect_equal [finish_job] done
  Kl_SecondOrder
  Kl_ValidateSecondOrder
  stop_within 10
}

proc exercise {file size rounds} {
  load_geometry $file
  set ::options.meshsize $size
  set durations [time_steps]
  set wholeJob [::tcl::mathop::+ {*}[dict values $durations]]
  Kl_GenerateMesh
  expect_equal [finish_job] done
  set undisturbed [mesh_text]

  for {set round 0} {$round < $rounds} {incr round} {
    stop_every_step $durations
    stop_second_order $wholeJob
    Kl_GenerateMesh
    watch_for $wholeJob
    expect_equal [finish_job] done
    expect {[mesh_text] eq $undisturbed}
  }
}

shrink_window
# The view menu offers this one to developers only.
.bubar.selview add command surfmeshing
set options.parthread 1
set options.optsteps3d 1
set multithread_drawing 1
set visoptions.scalfunction u.1
set visoptions.clipsolution scal
setgranularity 1

exercise [unit_square] 0.1 1
exercise [unit_cube] 0.25 1
exercise [unit_cube_stl] 0.25 1

if {[info exists env(KELMOR_ROUNDS)]} {
  foreach example {holed-plate.in2d coated-plate.geo pulley.stl pipe-tee.geo} {
    exercise [file join $kldir examples $example] 1000 $env(KELMOR_ROUNDS)
  }
}
