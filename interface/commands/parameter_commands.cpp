/*
 * Copies the script variables of the interface into the shared records that meshing, STL handling
 * and debugging read, and answers questions about command line flags. Each copy hands ReadOptions
 * a list that pairs a variable name with the address of the field to fill, so a new option takes
 * one more pair. As commands, the meshing and STL copies pass through a wrapper that skips them
 * while a job runs; code that calls those two functions directly has to rule out a job itself.
 * Debug switches follow a looser rule and may change at a pause. The bounding box is returned by
 * value and touches no shared record.
 */
#include "interface/commands/parameter_commands.h"

#include "foundation/flags/flags.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/trace_file.h"
#include "foundation/text/numbers.h"
#include "interface/commands/command_package.h"
#include "interface/commands/current_objects.h"
#include "mesh/meshing_parameters.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

// With a level of 3 no dots are shown, with 4 they are.
constexpr int leastMessageLevelWithDots = 4;

/// During a job the record stays as it is; the next job copies the variables anyway.
template <void (*Copy)(const Call&)>
Reply CopyUnlessJobRuns(const Call& call) {
  // The reply is empty whether or not the copy took place, so a script that sets options during a
  // job sees no error.
  if (!JobRunning()) Copy(call);
  return {};
}

/// These switches are meant to be changed while the surface mesher is halted.
Reply SetDebugParameters(const Call& call) {
  DebugParameters& debug = debugParameters;
  call.ReadOptions({
      {"debug.slowchecks", &debug.slowchecks},
      {"debug.debugoutput", &debug.debugoutput},
      {"debug.haltexistingline", &debug.haltexistingline},
      {"debug.haltoverlap", &debug.haltoverlap},
      {"debug.haltsuccess", &debug.haltsuccess},
      {"debug.haltnosuccess", &debug.haltnosuccess},
      {"debug.haltsegment", &debug.haltsegment},
      {"debug.haltnode", &debug.haltnode},
      {"debug.haltface", &debug.haltface},
      {"debug.haltsegmentp1", &debug.haltsegmentp1},
      {"debug.haltsegmentp2", &debug.haltsegmentp2},
      {"debug.haltfacenr", &debug.haltfacenr},
  });
  // Set after the switches are read, so that it follows the new value of debugoutput: with the
  // switch on the trace file gets no bound, with it off the default one. Turning the switch off
  // thus brings the bound back.
  debugFile.SetBound(debug.debugoutput ? std::nullopt : std::optional(TraceFile::defaultBound));
  return {};
}

// Looks a flag up by kind, first as text, then as a number, then as a plain switch, so a name
// defined as both text and number answers with its text. A name that was not given on the command
// line yields the word "undefined" and not an error.
Reply GetCommandLineParameter(const Call& call) {
  if (call.WordCount() != 1) return Reply::Error("Kl_GetCommandLineParameter needs 1 parameter");
  const std::string& name = call.Word(1);
  const Flags& flags = commandLineFlags;
  if (flags.StringFlagDefined(name)) return Reply::Result(flags.GetStringFlag(name, ""));
  if (flags.NumFlagDefined(name)) {
    // Six decimals, unless they would round the number: 4.9999999999 is no 5.
    const double number = flags.GetNumFlag(name, 0);
    const std::string fixed = FormatFixed(number);
    // The short form is kept only if reading it back gives the very same number. 0.5 becomes
    // 0.500000 and passes; 1e-9 would become 0.000000, so it is written in the exact form instead.
    return Reply::Result(ParseReal(fixed) == number ? fixed : FormatExact(number));
  }
  return Reply::Result(flags.GetDefineFlag(name) ? "defined" : "undefined");
}

// The first two entries state no need because their wrapper looks for a running job itself and
// skips quietly.
constexpr Command commands[] = {
    {"Kl_SetMeshingParameters", CopyUnlessJobRuns<SetMeshingParameters>},
    {"Kl_SetSTLParameters", CopyUnlessJobRuns<SetSTLParameters>},
    {"Kl_SetDebugParameters", SetDebugParameters, Needs::Pause},
    {"Kl_GetCommandLineParameter", GetCommandLineParameter},
};

}  // namespace

// Besides the parameter record this changes the message level, the dots and the current mesh,
// which is one more reason to keep it away from a running job.
void SetMeshingParameters(const Call& call) {
  MeshingParameters& parameters = meshingParameters;
  call.ReadOptions({
      {"options.meshsize", &parameters.meshsize},
      {"options.meshsizefilename", &parameters.meshsizefilename},
      {"options.curvaturesafety", &parameters.curvaturesafety},
      {"options.segmentsperedge", &parameters.segmentsperedge},
      {"options.badellimit", &parameters.badellimit},
      {"options.secondorder", &parameters.secondorder},
      {"options.quad", &parameters.quad},
      {"options.inverttets", &parameters.inverttets},
      {"options.inverttrigs", &parameters.inverttrigs},
      {"options.localh", &parameters.localh},
      {"options.grading", &parameters.grading},
      {"options.delaunay", &parameters.delaunay},
      {"options.checkoverlap", &parameters.checkoverlap},
      {"options.checkchartboundary", &parameters.checkchartboundary},
      {"options.optsteps3d", &parameters.optsteps3d},
      {"options.optsteps2d", &parameters.optsteps2d},
      {"options.opterrpow", &parameters.opterrpow},
      {"options.parthread", &parameters.parthread},
      {"options.elsizeweight", &parameters.elsizeweight},
  });
  // The message level is a global of its own outside the record. The dots are derived from it on
  // the next line, so the two have to be set in this order.
  messageLevel = call.GlobalInteger("options.printmsg");
  showDots = messageLevel >= leastMessageLevelWithDots;
  // The mesh keeps its own global size, which would otherwise stay at the old value after the
  // option changed. With no mesh loaded this step is skipped.
  if (const std::shared_ptr<Mesh> mesh = currentMesh.Get()) mesh->SetGlobalH(parameters.meshsize);
}

// Many entries come in pairs, a factor ending in fac and a switch ending in enable. Both are
// copied regardless of the switch, and it is left to the reader of the record to test the switch
// before it uses the factor.
void SetSTLParameters(const Call& call) {
  STLOptions& options = stlOptions;
  call.ReadOptions({
      {"stloptions.yangle", &options.yangle},
      {"stloptions.contyangle", &options.contyangle},
      {"stloptions.edgecornerangle", &options.edgecornerangle},
      {"stloptions.chartangle", &options.chartangle},
      {"stloptions.outerchartangle", &options.outerchartangle},
      {"stloptions.usesearchtree", &options.usesearchtree},
      {"stloptions.atlasminh", &options.atlasminh},
      {"stloptions.resthsurfcurvfac", &options.resthsurfcurvfac},
      {"stloptions.resthsurfcurvenable", &options.resthsurfcurvenable},
      {"stloptions.resthatlasfac", &options.resthatlasfac},
      {"stloptions.resthatlasenable", &options.resthatlasenable},
      {"stloptions.resthchartdistfac", &options.resthchartdistfac},
      {"stloptions.resthchartdistenable", &options.resthchartdistenable},
      {"stloptions.resthlinelengthfac", &options.resthlinelengthfac},
      {"stloptions.resthlinelengthenable", &options.resthlinelengthenable},
      {"stloptions.resthcloseedgefac", &options.resthcloseedgefac},
      {"stloptions.resthcloseedgeenable", &options.resthcloseedgeenable},
      {"stloptions.resthedgeanglefac", &options.resthedgeanglefac},
      {"stloptions.resthedgeangleenable", &options.resthedgeangleenable},
      {"stloptions.resthsurfmeshcurvfac", &options.resthsurfmeshcurvfac},
      {"stloptions.resthsurfmeshcurvenable", &options.resthsurfmeshcurvenable},
      {"stloptions.recalchopt", &options.recalchopt},
  });
}

// Builds the box from two corners read coordinate by coordinate. The corners are passed on as
// given, and nothing here swaps a minimum that lies above its maximum.
Box3d BoundingBoxOption(const Call& call) {
  Point3d low;
  Point3d high;
  call.ReadOptions({
      {"geooptions.minx", &low.x},
      {"geooptions.miny", &low.y},
      {"geooptions.minz", &low.z},
      {"geooptions.maxx", &high.x},
      {"geooptions.maxy", &high.y},
      {"geooptions.maxz", &high.z},
  });
  return {low, high};
}

std::span<const Command> ParameterCommands() { return commands; }

}  // namespace kelmor
