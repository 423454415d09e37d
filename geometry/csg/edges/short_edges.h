#pragma once

namespace kelmor {

class CsgModel;
class Mesh;

/// Halves each edge of a single segment whose ends another such edge joins too, or whose segment
/// passes through a mesh point. Either would leave a face without area.
void SplitShortEdges(const CsgModel& model, Mesh& mesh);

}  // namespace kelmor
