# The menu that the user sees is a clone, which hangs from the menu bar's clone.
proc point_at {entry} {
  set menu [.#klmenu entrycget Mesh -menu]
  $menu activate $entry
  event generate $menu <<MenuSelect>>
  update
}

.klmenu.view invoke "Help Line"
point_at "Delete Mesh"
expect {[winfo ismapped .helpline]}
expect_equal [.helpline cget -text] "Deletes mesh. Not necessary before generation of new mesh."
point_at none
expect_equal [.helpline cget -text] "no help available   "
