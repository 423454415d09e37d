set manual [read_file [file join $kldir docs commands.md]]

foreach command [info commands Kl_*] {
  expect {[regexp "`$command\\M" $manual]}
}
foreach command [regexp -all -inline {Kl_\w+} $manual] {
  expect {$command eq "Kl_WriteEPSFile" || [info commands $command] ne ""}
}

# The examples run, and the last leaves a model that can be meshed.
load_geometry [unit_cube]
foreach {block example} [regexp -all -inline {```tcl([^`]*)```} $manual] {
  eval [string map {"exit 0" ""} $example]
}
expect {[file exists part4.vol]}
Kl_GenerateMesh
expect {[status ne] > 0}
