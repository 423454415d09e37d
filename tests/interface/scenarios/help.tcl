.klmenu.view invoke "Help Line"
.klmenu.mesh activate "Delete Mesh"
show_menu_help .klmenu.mesh
update
expect {[winfo ismapped .helpline]}
expect_equal [.helpline cget -text] "Deletes mesh. Not necessary before generation of new mesh."
.klmenu.mesh activate none
show_menu_help .klmenu.mesh
expect_equal [.helpline cget -text] "no help available   "
