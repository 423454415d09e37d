#pragma once

#include <optional>

#include "stl/stl_geometry.h"

// Selecting edges and setting their statuses by hand. A new status reaches the feature edges when
// these are next built.

namespace kelmor {

// Each of these three replaces `selectedmultiedge`, once the feature edges have been built.

void BuildSelectedEdge(STLGeometry& geometry, int a, int b);
/// The line through the edge. A click seldom hits a thin line, so an undefined edge stands for the
/// nearest defined one.
void BuildSelectedMultiEdge(STLGeometry& geometry, int a, int b);
/// Likewise, all edges of its status that are connected with it.
void BuildSelectedCluster(STLGeometry& geometry, int a, int b);

/// Of the edges that are not undefined, within four steps of the selected triangle, the nearest to
/// the selected corner of it.
std::optional<IndexPair> GetNearestSelectedDefinedEdge(const STLTopology& surface);

/// Selects the side that starts at the selected point, its line or its cluster, as `selectmode`
/// asks. False when that mode selects no edges.
bool SelectEdgesAtSelectedSide(STLGeometry& geometry);
/// The edges that count as selected in the present `selectmode`.
Array<IndexPair> SelectedEdges(const STLGeometry& geometry);
/// Gives the selected edges the status that `edgeselectmode` names, if it names one.
void ApplyEdgeSelectMode(STLGeometry& geometry);

// These store the statuses for undo, even when they change none.

void STLDoctorConfirmEdge(STLGeometry& geometry);
void STLDoctorCandidateEdge(STLGeometry& geometry);
void STLDoctorExcludeEdge(STLGeometry& geometry);
void STLDoctorUndefinedEdge(STLGeometry& geometry);
void STLDoctorEraseCandidateEdges(STLGeometry& geometry);
void STLDoctorConfirmCandidateEdges(STLGeometry& geometry);
void STLDoctorConfirmedToCandidateEdges(STLGeometry& geometry);

/// Stores nothing for undo.
void STLDoctorSetAllUndefinedEdges(STLGeometry& geometry);

/// Builds the feature edges anew, after which the geometry counts as not analysed.
void STLDoctorBuildEdges(STLGeometry& geometry);

}  // namespace kelmor
