# The building blocks of the dialogs. Each add_... procedure appends a widget to a container and
# returns its path. Containers stack their widgets, except rows, which line them up.
# An action is a script that runs at global level.

namespace eval ::widgets {
  variable count 0
  # For each scale, by its path: the value at which the program last saw its slider.
  variable sliderValue
}

proc new_child {parent} {
  return $parent.w[incr ::widgets::count]
}

proc is_row {container} {
  expr {[winfo class $container] eq "Row"}
}

proc append_widget {widget args} {
  if {[is_row [winfo parent $widget]]} {
    pack $widget -side left -padx {0 6} {*}$args
  } else {
    pack $widget -side top -anchor w -padx 6 -pady 1 {*}$args
  }
  return $widget
}

# Runs an action for a widget that appends its value to its command.
proc run_action {action args} {
  uplevel #0 $action
}

proc add_row {parent} {
  append_widget [frame [new_child $parent] -class Row] -fill x
}

proc add_group {parent {title ""}} {
  append_widget [labelframe [new_child $parent] -text $title -pady 2] -fill x -pady 3
}

proc add_label {parent text args} {
  append_widget [label [new_child $parent] -text $text -anchor w {*}$args]
}

proc add_button {parent text action} {
  append_widget [button [new_child $parent] -text $text -command $action] -fill x
}

proc add_check {parent text variable {action ""}} {
  append_widget [checkbutton [new_child $parent] -text $text -variable $variable -command $action]
}

# One check button for each label and variable, all with the same action.
proc add_checks {parent action labelsAndVariables} {
  foreach {text variable} $labelsAndVariables {
    add_check $parent $text $variable $action
  }
}

proc add_entry {parent width variable} {
  append_widget [entry [new_child $parent] -width $width -textvariable $variable]
}

proc add_labelled_entry {parent text width variable} {
  set row [add_row $parent]
  add_label $row $text
  add_entry $row $width $variable
}

# A list with a scroll bar; its first item is active.
proc add_list {parent height items} {
  set row [append_widget [frame [new_child $parent]] -fill both -expand yes]
  listbox $row.list -height $height -width 30 -exportselection 0 \
      -yscrollcommand [list $row.scroll set]
  scrollbar $row.scroll -command [list $row.list yview]
  pack $row.scroll -side right -fill y
  pack $row.list -fill both -expand yes
  fill_list $row.list $items
  return $row.list
}

proc fill_list {list items} {
  $list delete 0 end
  $list insert end {*}$items
  $list activate 0
  $list selection set 0
}

# The row of buttons at the foot of a dialog; returns their paths.
proc add_dialog_buttons {dialog labelsAndActions} {
  set row [frame [new_child $dialog]]
  # Packed first, so that a window made smaller loses its buttons last.
  pack $row -side bottom -fill x -pady 6 -before [lindex [pack slaves $dialog] 0]
  lmap {text action} $labelsAndActions {
    set button [button [new_child $row] -text $text -command $action]
    pack $button -side left -expand yes -padx 6
    set button
  }
}

# A notebook with a page for each label, filled by the procedure that follows the label.
proc add_notebook {dialog labelsAndProcedures} {
  set notebook [tixNoteBook $dialog.nb -ipadx 6 -ipady 6]
  pack $notebook -fill both -expand yes -padx 5 -pady 5
  foreach {text procedure} $labelsAndProcedures {
    $notebook add $procedure -label $text
    $procedure [$notebook subwidget $procedure]
  }
  return $notebook
}

# A horizontal scale for a variable; the further words are options of the scale.
#
# A scale that held the variable itself would round it to its resolution and range, and run its
# command when it is first shown, so that looking at a dialog would change the next mesh. This one
# follows the variable and writes it only when the user moves the slider.
proc add_scale {parent variable from to resolution action args} {
  set scale [new_child $parent]
  scale $scale -orient horizontal -from $from -to $to -resolution $resolution -length 200 \
      -command [list scale_moved $scale $variable $action] {*}$args
  set follow [list scale_follow $scale $variable]
  {*}$follow
  trace add variable ::$variable write $follow
  bind $scale <Destroy> [list trace remove variable ::$variable write $follow]
  append_widget $scale
}

proc scale_follow {scale variable args} {
  if {[is_number [set ::$variable]]} {
    $scale set [scan [set ::$variable] %f]
  }
  set ::widgets::sliderValue($scale) [$scale get]
}

proc scale_moved {scale variable action value} {
  if {$value != $::widgets::sliderValue($scale)} {
    set ::$variable $value
    run_action $action
  }
}

# A number field with arrows; the further words are options of tixControl.
proc add_control {parent text variable action args} {
  set control [new_child $parent]
  tixControl $control -label $text -validatecmd [list control_value $control] {*}$args \
      -options {entry.width 8 label.width 24 label.anchor w}
  $control configure -variable $variable
  $control configure -command [list run_action $action]
  append_widget $control
}

# The number that a control takes for a text. Left to itself, tixControl evaluates the text as Tcl.
# Anything but a number leaves the value as it was.
proc control_value {control text} {
  foreach candidate [list $text [$control cget -value] 0] {
    if {[is_number $candidate]} {
      break
    }
  }
  set value [scan $candidate %f]
  if {[$control cget -integer]} {
    set value [expr {floor($value + 0.5)}]
  }
  foreach {limit choose} {-min max  -max min} {
    if {[$control cget $limit] ne ""} {
      set value [::tcl::mathfunc::$choose $value [$control cget $limit]]
    }
  }
  format %.15g $value
}

# Makes every control below a widget take the text that has been typed into it.
proc take_typed_values {widget} {
  if {[winfo class $widget] eq "TixControl"} {
    $widget invoke
  }
  foreach child [winfo children $widget] {
    take_typed_values $child
  }
}

# An option menu whose command gets the chosen value. Tix pastes the values into a script, so they
# must be plain words; a label may be anything.
proc option_menu {path text variable choices command options} {
  tixOptionMenu $path -label $text -options $options
  foreach {value label} $choices {
    $path add command $value -label $label
  }
  $path configure -variable $variable
  $path configure -command $command
  return $path
}

proc add_option_menu {parent text variable command {choices ""}} {
  if {$choices eq ""} {
    set choices [menu_choices $variable]
  }
  append_widget [option_menu [new_child $parent] $text $variable $choices $command \
                     {label.width 22 label.anchor w menubutton.width 15}]
}

# Brings a dialog to the front. When its window does not exist, the body builds it first.
proc show_dialog {dialog title body} {
  if {![winfo exists $dialog]} {
    toplevel $dialog -padx 2 -pady 4
    wm withdraw $dialog
    try {
      uplevel 1 $body
    } on error {reason options} {
      destroy $dialog
      return -options $options $reason
    }
  }
  wm title $dialog $title
  wm withdraw $dialog
  # Only the first time that it is shown; after that it stays where the user has put it.
  if {[winfo width $dialog] == 1} {
    wm geometry $dialog +100+100
  }
  wm deiconify $dialog
  focus $dialog
}

# Makes closing a dialog through the window manager the same as pressing the button.
proc close_with {dialog button} {
  wm protocol $dialog WM_DELETE_WINDOW [list $button invoke]
}

# Asks for a file with tk_getOpenFile or tk_getSaveFile and, unless the user cancels, runs the
# command with the name appended. The further words are options of the file dialog.
proc with_file {chooser types command args} {
  set file [$chooser -filetypes $types {*}$args]
  if {$file ne ""} {
    {*}$command $file
  }
}
