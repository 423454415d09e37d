set manual [read_file [file join $kldir docs commands.md]]

foreach command [info commands Kl_*] {
  expect {[regexp "`$command\\M" $manual]}
}
foreach command [regexp -all -inline {Kl_\w+} $manual] {
  expect {$command eq "Kl_WriteEPSFile" || [info commands $command] ne ""}
}

foreach {block example} [regexp -all -inline {```tcl([^`]*)```} $manual] {
  load_geometry [unit_cube_stl]
  eval [string map {"exit 0" ""} $example]
  # Each example leaves a geometry that can be meshed.
  Kl_GenerateMesh
}
expect {[file exists part4.vol]}
