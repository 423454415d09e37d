# A job far too large to finish, on the worker thread.
load_geometry [unit_cube]
set options.parthread 1
set options.meshsize 0.005
.bubar.generate invoke
wait_until {[status nse] > 0 && [winfo ismapped .statbar.per]}
expect_equal $status_working working

# Nothing may touch its data, and only the job can say that it is over.
set multithread_running 0
foreach command {
  Kl_GenerateMesh Kl_New Kl_ParseGeometry {Kl_LoadMesh a.vol} {Kl_ImportMesh a.surf}
  {Kl_GeometryOptions set} {Kl_CreatePrimitive sphere s} {Kl_SetSolidData a block}
  {Kl_TopLevel remove block {}} {Kl_MeshQuality a b c d} Kl_CheckSurfaceMesh Kl_CheckVolumeMesh
  Kl_DeleteVolMesh Kl_SplitSeparatedFaces Kl_Split2Tets Kl_Refine Kl_SecondOrder
  Kl_ValidateSecondOrder Kl_Bisect Kl_BisectCopyMesh Kl_ZRefinement {Kl_HPRefinement 1}
  Kl_InsertVirtualBL {Kl_CutOffAndCombine a.vol} {Kl_RestrictH face 1} {Kl_Anisotropy edge}
  {Kl_LoadMeshSize a.msz} Kl_MeshSizeFromSurfaceMesh Kl_SingularEdgeMS Kl_SingularPointMS
  {Kl_BCProp setbc 1 2}
} {
  expect_error $command "Meshing Job already running"
}
load_geometry [unit_square]
expect {[string match "*Thread alrad running*" [console_text]]}
expect_equal [list $selectvisual [wm title .]] {mesh {KELMOR - cube.geo}}

# An unfinished mesh is worth a look, and is written, but is never passed off as finished.
proc expect_unfinished {file reason} {
  set note "the mesh is unfinished: $reason"
  expect {[string match "* WARNING: $note; $file holds it as it is\n*" [console_text]]}
  Kl_ReadStatus
  expect_equal $::status_unfinished $note
  wait_until {[winfo ismapped .statbar.unfinished]}
}
Kl_SaveMesh during.vol
expect_unfinished during.vol "a job is still working on it"

.bubar.stop invoke
wait_for_job
expect_equal [status outcome] stopped
expect {[string match "*Meshing stopped, time = *" [console_text]]}
expect {![string match "*Meshing done*" [console_text]]}
expect_equal $status_task ""
foreach {file format} {stopped.vol {} stopped.mesh neutral} {
  if {$format eq ""} {
    Kl_SaveMesh $file
  } else {
    Kl_ExportMesh $file $format
  }
  expect {[file size $file] > 0}
  expect_unfinished $file "meshing was stopped"
}

# The next job starts afresh, and makes the same mesh on either thread.
set options.meshsize 0.3
foreach options.parthread {1 0} {
  Kl_GenerateMesh
  wait_for_job
  expect_equal [status outcome] done
  Kl_SaveMesh ${options.parthread}.vol
  expect {![string match "*WARNING: the mesh is unfinished: *${options.parthread}.vol*" \
                [console_text]]}
  wait_until {![winfo ismapped .statbar.unfinished]}
}
expect {[read_file 0.vol] eq [read_file 1.vol]}
expect_equal [::tcl::mathop::+ {*}$status_tetqualclasses] $status_ne

# One word is the last step.
Kl_GenerateMesh ms
expect {[status ne] == 0 && [status nse] > 0}
# A word that is no step runs nothing: neither no step nor all of them.
foreach steps {mesh {ms volume} {surface ov}} {
  expect_error [list Kl_GenerateMesh {*}$steps] "\"*\" is no meshing step: *"
  expect {[status ne] == 0 && [status nse] > 0}
}
# Steps given backwards run nothing either.
set done [regexp -all "Meshing done" [console_text]]
expect_error {Kl_GenerateMesh ov ag} \
    "The steps are given backwards: ov comes after ag; the steps in order are ag, me, *"
expect {[regexp -all "Meshing done" [console_text]] == $done && [status ne] == 0}
Kl_GenerateMesh mv ov
expect {[status ne] > 0}

# A failure reaches the user from either thread, and is never called done: neither of a geometry
# nor of a surface mesh that is not closed.
proc times_done {} {
  regexp -all "Meshing done" [console_text]
}
set done [times_done]
Kl_GenerateMesh ms
Kl_SaveMesh closed.vol
regexp {surfaceelementsgi\n(\d+)\n[^\n]*\n} [read_file closed.vol] faces count
write_file open.vol [string map [list $faces "surfaceelementsgi\n[incr count -1]\n"] \
    [read_file closed.vol]]
Kl_New
Kl_LoadMesh open.vol
expect_error {Kl_GenerateMesh mv ov} "Meshing failed"
Kl_New
expect_error Kl_GenerateMesh "Meshing failed"
set options.parthread 1
Kl_GenerateMesh
wait_until {!$multithread_running && [winfo ismapped .statbar.failure]}
expect_equal [times_done] [expr {$done + 1}]
