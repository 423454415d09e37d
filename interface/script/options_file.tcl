# The options file "kl.opt" of the working directory: a variable and its value on each line.

proc saved_option_names {} {
  set groups {
    meshoptions. {fineness firststep laststep}
    options. {
      localh delaunay checkoverlap checkchartboundary startinsurface blockfill debugmode dooptimize
      parthread elsizeweight secondorder quad inverttets inverttrigs meshsize curvaturesafety
      segmentsperedge meshsizefilename badellimit optsteps2d optsteps3d opterrpow grading printmsg
    }
    geooptions. {detail accuracy facets minx miny minz maxx maxy maxz}
    viewoptions. {
      specpointvlen light.amb light.diff light.spec light.locviewer mat.shininess mat.transp
      colormeshsize whitebackground stereo drawfilledtrigs drawedges drawbadels centerpoint
      drawelement drawoutline drawprisms drawpyramids drawidentified drawpointnumbers drawededges
      drawedpoints drawedpointnrs drawedtangents
    }
    stloptions. {
      showtrias showfilledtrias showedges showmarktrias showactivechart yangle contyangle
      edgecornerangle chartangle outerchartangle usesearchtree chartnumber charttrignumber
      chartnumberoffset atlasminh resthsurfcurvfac resthsurfcurvenable resthatlasfac
      resthatlasenable resthchartdistfac resthchartdistenable resthlinelengthfac
      resthlinelengthenable resthcloseedgefac resthcloseedgeenable resthedgeanglefac
      resthedgeangleenable resthsurfmeshcurvfac resthsurfmeshcurvenable recalchopt
    }
  }
  if {[info exists ::quelloptions.solver]} {
    lappend groups quelloptions. {solver iterations checkcond secondorder}
  }
  set names {}
  foreach {prefix members} $groups {
    foreach member $members {
      lappend names $prefix$member
    }
  }
  return $names
}

# The value as one list element on one line. Braces, which list prefers, would keep a line break.
proc quote_option {value} {
  if {![regexp {[\n\r]} $value]} {
    return [list $value]
  }
  string map {\n n \r r} [regsub -all {\W} $value {\\&}]
}

proc saveoptions {} {
  set lines {}
  foreach name [saved_option_names] {
    if {[info exists ::$name]} {
      lappend lines "$name  [quote_option [set ::$name]]"
    }
  }
  set file [open kl.opt w]
  try {
    puts $file [join $lines \n]
  } finally {
    close $file
  }
}

# Raises an error for a value that the variable's menu or number field could not show, or that
# the command that reads the variable would refuse.
proc check_option {name value} {
  set choices [menu_choices $name]
  if {$name eq "exportfiletype"} {
    set formats [Kl_ExportFormats]
    if {$value ni $formats} {
      error "exportfiletype must be one of: [join $formats {, }]"
    }
  } elseif {[llength $choices] > 0} {
    if {![dict exists $choices $value]} {
      error "$name must be one of: [join [dict keys $choices] {, }]"
    }
  } elseif {[regexp {^userlevel$|\.} $name] && [info exists ::$name]
            && [is_number [set ::$name]] && ![is_number $value]} {
    error "$name must be a number"
  }
}

# An option of the window: a variable of one of the groups with a dot in their names, one of the
# few choices without, or one of those that the script looks for only once something has set them.
# Everything else the program keeps for itself, such as the state of a job or what Kl_ReadStatus
# publishes, and a file that set it would start the window in a state that nothing is in.
proc is_option_name {name} {
  expr {([string first . $name] > 0 && [info exists ::$name])
        || $name in {userlevel drawmode selectvisual exportfiletype viewqualityplot
                     showsensitivehelp showhelpline quell}
        || [string match quelloptions.* $name]}
}

# A line whose first mark is "#" is a comment, as in a script. Returns a note for a line that is
# read only in part.
proc read_option_line {line} {
  if {[string match #* [string trimleft $line]]} {
    return
  }
  lassign $line name value
  if {$name ne ""} {
    set name [string trimleft $name :]
    if {![is_option_name $name] && [info exists ::$name]} {
      error "$name is kept by the program itself, and no options file sets it"
    }
    if {![is_option_name $name]} {
      error "there is no option \"$name\""
    }
    check_option $name $value
    set ::$name $value
    if {[llength $line] > 2} {
      return "sets $name to its first word only, \"$value\"; braces keep the blanks of a value"
    }
  }
}

# The file is data: nothing in it is evaluated, and nothing in it keeps the program from starting.
proc readoptions {} {
  if {![file exists kl.opt]} {
    return
  }
  try {
    set file [open kl.opt]
    set lines [split [read $file] \n]
    close $file
  } on error reason {
    puts "WARNING: kl.opt is skipped: $reason"
    return
  }
  # What the menus offer depends on the user level, wherever in the file that is set.
  foreach line [lsearch -all -inline -regexp $lines {^\s*userlevel\s}] {
    catch {read_option_line $line}
  }
  foreach line $lines {
    incr number
    if {[catch {read_option_line $line} reason]} {
      puts "WARNING: line $number of kl.opt is skipped: $reason"
    } elseif {$reason ne ""} {
      puts "WARNING: line $number of kl.opt $reason"
    }
  }
}
