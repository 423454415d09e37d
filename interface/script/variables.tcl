# The program's option store. Every option is a global variable; the Kl_Set... commands copy them
# into the parameter records. A dot in a name means nothing to Tcl: write ${options.meshsize}.

# Sets global variables from a list of names and values, each name with the prefix before it.
proc set_variables {prefix namesAndValues} {
  foreach {name value} $namesAndValues {
    set ::$prefix$name $value
  }
}

set_variables {} {
  userlevel 2  progname KELMOR  kldir .
  drawmode rotate  selectvisual geometry  exportfiletype neutral  level 0
  viewqualityplot 0  showsensitivehelp 0  showhelpline 0  oldmousex 0  oldmousey 0
  optlist {
    options.localh options.delaunay options.checkoverlap options.startinsurface options.blockfill
    options.dooptimize options.elsizeweight options.meshsize options.curvaturesafety
    options.optsteps2d options.optsteps3d options.secondorder
  }
}
if {[info exists env(ZAVUVODER)] && $env(ZAVUVODER) ne ""} {
  set kldir $env(ZAVUVODER)
}

set_variables preproc. {facenr 0  selectmode query  numtrig 0}

set_variables meshoptions. {fineness 3  firststep ag  laststep ov}

set_variables options. {
  localh 1  delaunay 1  checkoverlap 1  checkchartboundary 1  startinsurface 0  blockfill 1
  debugmode 0  dooptimize 1  parthread 1  elsizeweight 0.2  secondorder 0  quad 0
  inverttets 0  inverttrigs 0  meshsize 1000  curvaturesafety 2  segmentsperedge 2
  meshsizefilename {}  badellimit 175  optsteps2d 3  optsteps3d 5  opterrpow 2  grading 0.5
  printmsg 2
}

set_variables debug. {
  slowchecks 0  debugoutput 0  haltexistingline 0  haltoverlap 0  haltsuccess 0  haltnosuccess 0
  haltsegment 0  haltnode 0  haltface 0  haltfacenr 0  haltsegmentp1 0  haltsegmentp2 0
}

set_variables geooptions. {
  detail 0.001  accuracy 1e-6  facets 20
  minx -1000  miny -1000  minz -1000  maxx 1000  maxy 1000  maxz 1000
}

set_variables viewoptions. {
  specpointvlen 0.3
  light.amb 0.3  light.diff 0.7  light.spec 1  light.locviewer 0  mat.shininess 50  mat.transp 0.3
  colormeshsize 0  whitebackground 0  drawcoordinatecross 1  stereo 0
  drawfilledtrigs 1  drawedges 0  drawbadels 0  centerpoint 0  drawelement 0  drawoutline 1
  drawtets 0  drawtetsdomain 0  drawprisms 0  drawpyramids 0  drawidentified 0  drawdomainsurf 0
  drawpointnumbers 0  drawedgenumbers 0  drawfacenumbers 0  drawelementnumbers 0
  drawededges 1  drawedpoints 1  drawedpointnrs 0  drawedtangents 0
  clipping.nx 0  clipping.ny 1  clipping.nz 0  clipping.dist 0  clipping.enable 0
}

set_variables stloptions. {
  showtrias 0  showfilledtrias 1  showedges 1  showmarktrias 0  showactivechart 0
  yangle 30  contyangle 20  edgecornerangle 60  chartangle 15  outerchartangle 70
  usesearchtree 0  chartnumber 1  charttrignumber 1  chartnumberoffset 0  atlasminh 0.1
  resthsurfcurvfac 2       resthsurfcurvenable 0
  resthatlasfac 2          resthatlasenable 1
  resthchartdistfac 1.2    resthchartdistenable 1
  resthlinelengthfac 0.5   resthlinelengthenable 1
  resthcloseedgefac 1      resthcloseedgeenable 1
  resthedgeanglefac 1      resthedgeangleenable 0
  resthsurfmeshcurvfac 1   resthsurfmeshcurvenable 0
  recalchopt 1
}

set_variables stldoctor. {
  drawmeshededges 1  geom_tol_fact 0.000001  useexternaledges 0  showfaces 0
  conecheck 1  spiralcheck 1  selecttrig 0  selectmode 1  longlinefact 0  showexcluded 1
  edgeselectmode 0  nodeofseltrig 1  showtouchedtrigchart 0  showedgecornerpoints 0
  showmarkedtrigs 1  dirtytrigfact 0.01  smoothangle 90  selectwithmouse 1
  showvicinity 0  vicinity 50  smoothnormalsweight 0.2
}

set_variables meshdoctor. {active 0  markedgedist 1}

set_variables visoptions. {
  usetexture 0  invcolor 0  lineartexture 0  numtexturecols 16
  showclipsolution 1  showsurfacesolution 1  clipsolution none  scalfunction none  vecfunction none
  gridsize 20  autoscale 1  mminval 0  mmaxval 1  deformation 0  scaledeform1 1  scaledeform2 1
}

# Written by Kl_ReadStatus.
set_variables status_ {
  np 0  ne 0  nse 0  working " "  task " "  percent 0  filename 0  outcome none  unfinished {}
  tetqualclasses "10 20 30 40 10 20 30 40 10 20 30 40 10 20 30 40 10 20 30 40"
}

# Linked to the job's status record.
set_variables multithread_ {pause 0  testmode 0  redraw 0  drawing 0  terminate 0  running 0}

# User level 1 is the standard user, 2 the power user and 3 the developer.
proc developer_level {} {
  expr {$::userlevel == 3}
}

# The values and labels of a variable that is chosen from a menu; nothing for any other variable.
proc menu_choices {variable} {
  switch -- $variable {
    meshoptions.fineness {
      return {1 "very coarse"  2 coarse  3 moderate  4 fine  5 "very fine"}
    }
    meshoptions.firststep - meshoptions.laststep {
      return {
        ag "Analyze Geometry"  me "Mesh Edges"  ms "Mesh Surface"  os "Optimize Surface"
        mv "Mesh Volume"  ov "Optimize Volume"
      }
    }
    options.printmsg {
      return {1 Least  2 Little  3 Moderate  4 Much  5 Most}
    }
    drawmode {
      return {rotate Rotate  move Move  zoom Zoom}
    }
    selectvisual {
      if {![developer_level]} {
        return {geometry Geometry  specpoints Edges  mesh Mesh  solution Solution}
      }
      return {
        cross Cross  geometry Geometry  mesh Mesh  specpoints Edges  surfmeshing "Mesh Gen"
        modelview Modeller  solution Solution  quell Quell
      }
    }
    stldoctor.selectmode {
      return {0 triangle  1 edge  2 point  3 line  4 "line cluster"}
    }
    stldoctor.edgeselectmode {
      return {0 "no change"  1 undefined  2 confirmed  3 candidate  4 excluded}
    }
    visoptions.clipsolution {
      return {none None  scal "Scalar Function"  vec "Vector Function"}
    }
  }
}

# Sets the nine options that make up a fineness from 1 (very coarse) to 5 (very fine).
proc setgranularity {fineness} {
  if {$fineness ni {1 2 3 4 5}} {
    error "the fineness must be 1, 2, 3, 4 or 5"
  }
  foreach {variable values} {
    options.curvaturesafety          {1     1.5   2    3    5}
    options.segmentsperedge          {0.3   0.5   1    2    3}
    stloptions.resthsurfcurvfac      {0.25  0.5   1    1.5  3}
    stloptions.resthchartdistfac     {0.8   1     1.5  2    5}
    stloptions.resthlinelengthfac    {0.2   0.35  0.5  1.5  3}
    stloptions.resthcloseedgefac     {0.5   1     2    3.5  5}
    stloptions.resthedgeanglefac     {0.25  0.5   1    1.5  3}
    stloptions.resthsurfmeshcurvfac  {1     1.5   2    3    5}
    options.grading                  {0.7   0.5   0.3  0.2  0.1}
  } {
    set ::$variable [lindex $values $fineness-1]
  }
}

# Whether a text is a finite decimal number. Only such a text may come near an unbraced expr.
proc is_number {text} {
  expr {[regexp {^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$} $text]
        && abs([scan $text %f]) < Inf}
}
