# The quality classes that the window shows count the tetrahedra of the mesh as it now is, whatever
# has changed it since the last optimisation.
proc counted_classes {} {
  Kl_ReadStatus
  expect_equal [llength $::status_tetqualclasses] 20
  ::tcl::mathop::+ {*}$::status_tetqualclasses
}

mesh_geometry [unit_cube]
expect_equal [counted_classes] [status ne]
foreach change {Kl_Refine Kl_Bisect Kl_Split2Tets Kl_DeleteVolMesh {Kl_GenerateMesh ms}} {
  {*}$change
  expect_equal [counted_classes] [status ne]
}
expect_equal [status ne] 0

# A job on the worker thread shows no classes of the mesh it replaces, and those of its own after.
Kl_GenerateMesh
set options.parthread 1
Kl_GenerateMesh ms
wait_for_job
expect_equal [counted_classes] 0
Kl_GenerateMesh mv ov
wait_for_job
expect_equal [counted_classes] [status ne]
expect {[status ne] > 0}
