/*
 * Holds the registry behind a solid model: primitives feed their surfaces into a numbered table,
 * nodes refer to primitives or to other nodes, and names refer to nodes. The tables hold plain
 * pointers, while the primitive and node stores own the objects, so addresses in those stores have
 * to stay fixed. Redefining a solid rewrites its node in place, after which all named solids are
 * measured again and the old definition returns if one is too large. Once a geometry is read,
 * FinishParse maps identical surfaces to one representative, and later surface queries answer in
 * terms of that map.
 */
#include "geometry/csg/model/csg_model.h"

#include <algorithm>
#include <limits>

#include "foundation/flags/flags.h"
#include "foundation/geometry/length_scale.h"
#include "foundation/messages/messages.h"
#include "foundation/text/numbers.h"
#include "geometry/csg/identifications/identification.h"
#include "geometry/csg/model/solid_expression.h"

namespace kelmor {

namespace {

using Kind = Solid::Kind;

// In force until SetBoundingBox is called; Clean does not bring it back.
constexpr double defaultExtent = 1000;
constexpr double sizeAllowance = 1.1;

// The box that tells which surfaces an edge follows: how far along the edge, and how large.
constexpr double lookAheadDistance = 0.01;
constexpr double lookAheadMargin = 0.001;

// Shared by all models, so that no generated name ever comes twice.
std::atomic<int> generatedNameCount = 0;

// Compares addresses, not names or contents, so an equal but separate node is no match. The result
// is only ever raised, because the walk may go on to other nodes after the hit.
class NodeSearch : public SolidIterator {
public:
  explicit NodeSearch(const Solid& wantedNode) : wanted(wantedNode) {}
  void Do(const Solid& node) override { found = found || &node == &wanted; }

  bool found = false;

private:
  const Solid& wanted;
};

bool Reaches(const Solid& expression, const Solid& node) {
  NodeSearch search(node);
  expression.IterateSolid(search);
  return search.found;
}

}  // namespace

std::atomic<int> CsgModel::changeCount = 0;

CsgModel::CsgModel() : boundingBox(Enlarged(Box3d(), defaultExtent)) { ++changeCount; }

CsgModel::~CsgModel() { Clean(); }

// Entries, approximations and name tables go before the nodes and primitives they point into. With
// the identity map empty, Representative gives back each number unchanged.
void CsgModel::Clean() {
  identifications.Clear();
  singularPoints.Clear();
  singularEdges.Clear();
  userPoints.Clear();
  identicMap.Clear();
  triangleApproximations.Clear();
  topLevel.Clear();
  solids.DeleteAll();
  surfaces.DeleteAll();
  nodes.clear();
  primitives.clear();
  ++changeCount;
}

// The surface must bear the name it is stored under, since GetSurfaceNumber finds it through that
// name.
int CsgModel::SetSurface(std::string_view name, Surface& surface) {
  surface.SetName(name);
  ++changeCount;
  return surfaces.Set(name, &surface);
}

int CsgModel::AddSurface(Surface& surface) {
  return SetSurface(Join("nnsurf", ++generatedNameCount), surface);
}

int CsgModel::GetNSurfaces() const { return surfaces.Size(); }

Surface* CsgModel::GetSurface(std::string_view name) const {
  return GetSurface(surfaces.Index(name));
}

Surface* CsgModel::GetSurface(int number) const {
  return number >= 1 && number <= surfaces.Size() ? surfaces.Get(number) : nullptr;
}

// The address is compared because another surface may since have been stored under the same name;
// the one it displaced then gets 0 rather than its successor's number.
int CsgModel::GetSurfaceNumber(const Surface& surface) const {
  const int number = surfaces.Index(surface.Name());
  return GetSurface(number) == &surface ? number : 0;
}

// Surfaces are registered while the pointer is still held here. Moving it into the vector moves
// only the pointer, so the addresses in the surface table and in the new leaf remain good even
// when the vector grows.
Solid& CsgModel::NewLeaf(std::unique_ptr<Primitive> primitive) {
  for (int i = 1; i <= primitive->SurfaceCount(); ++i) {
    primitive->SetSurfaceNumber(i, AddSurface(primitive->SurfaceAt(i)));
  }
  return nodes.emplace_back(*primitives.emplace_back(std::move(primitive)));
}

// Growing a deque at its end leaves its elements in place, so s1, s2 and every reference handed
// out before stay valid. A vector of nodes would break them.
Solid& CsgModel::NewNode(Solid::Kind kind, const Solid& s1, const Solid* s2) {
  return nodes.emplace_back(kind, &s1, s2);
}

bool CsgModel::SetSolid(std::string_view name, Solid& solid) {
  if (Solid* const* old = solids.Find(name)) {
    if (!Redefine(**old, solid)) return false;
  } else {
    solid.SetName(name);
    solids.Set(name, &solid);
  }
  ++changeCount;
  return true;
}

// Changes the node that bears the name rather than the table, so that expressions and top-level
// entries holding its address see the new definition. The refusals that need no measuring come
// first, before anything is written.
bool CsgModel::Redefine(Solid& old, const Solid& definition) {
  if (old.kind != Kind::Root || definition.kind != Kind::Root) {
    *errorOut << "Setsolid: old or new new root\n";
  }
  if (old.kind != Kind::Leaf && definition.kind == Kind::Leaf) {
    PrintError("The solid ", old.name, " is an expression and cannot become a primitive");
    return false;
  }
  // Defining a as an expression that contains a would close a loop in the node graph, and a walk
  // down its operands would come back to its start.
  if (Reaches(definition, old)) {
    PrintError("The solid ", old.name, " cannot be defined by itself");
    return false;
  }

  // Only the four fields that make up the definition are replaced, so the name and the mesh size
  // stay. The copy serves for the way back.
  const Solid before = old;
  old.kind = definition.kind;
  old.primitive = definition.primitive;
  old.s1 = definition.s1;
  old.s2 = definition.s2;
  if (MeasureSolids()) return true;

  // Measuring has already written new results into the solids built on this one, so restoring the
  // node alone is not enough; they are measured again from the old definition.
  old = before;
  MeasureSolids();
  PrintError("The new definition of ", old.name, " makes a solid expression too large");
  return false;
}

// Works from the operands upwards, as a node's measure rests on those below it. The visited marks
// let a node shared by several expressions be measured once. All solids are measured before the
// limits are checked, so none keeps an outdated result.
bool CsgModel::MeasureSolids() {
  ClearVisited();
  // A lambda cannot name itself, so it receives itself as its first argument.
  const auto measure = [](const auto& self, const Solid* node) -> void {
    if (!node || node->visited) return;
    node->visited = true;
    self(self, node->s1);
    self(self, node->s2);
    node->Measure();
  };
  for (const Solid* solid : solids) measure(measure, solid);
  return std::all_of(solids.begin(), solids.end(),
                     [](const Solid* solid) { return solid->IsWithinLimits(); });
}

bool CsgModel::SetSolidData(std::string_view name, std::string_view expression) {
  Solid* solid = ParseSolidExpression(expression, *this);
  if (!solid) return false;
  // Only white space may remain after parsing. Trailing text is refused before SetSolid, so the
  // named solid is still as it was.
  if (!std::all_of(expression.begin(), expression.end(), IsSpace)) {
    *errorOut << "syntax error\n";
    return false;
  }
  return SetSolid(name, *solid);
}

bool CsgModel::AddPrimitive(std::string_view name, std::unique_ptr<Primitive> primitive) {
  if (solids.Used(name)) {
    PrintError("The name ", name, " is in use");
    return false;
  }
  return primitive && SetPrimitive(name, std::move(primitive));
}

// The solid is set first, because a refusal must leave the surface table and the entries alone.
// For the name "cyl" the surfaces then become "cyl,1", "cyl,2" and so on.
bool CsgModel::SetPrimitive(std::string_view name, std::unique_ptr<Primitive> primitive) {
  Primitive& added = *primitives.emplace_back(std::move(primitive));
  if (!SetSolid(name, nodes.emplace_back(added))) return false;

  for (int i = 1; i <= added.SurfaceCount(); ++i) {
    const std::string surfaceName = Join(name, ",", i);
    // Has to be looked up before SetSurface puts the new surface under the same name. Entries
    // restricted to the old surface are then moved to its successor; the old primitive stays in
    // the store, so the pointer can still be compared.
    const Surface* replaced = GetSurface(surfaceName);
    added.SetSurfaceNumber(i, SetSurface(surfaceName, added.SurfaceAt(i)));
    for (TopLevelEntry& entry : topLevel) {
      if (replaced && entry.surface == replaced) entry.surface = &added.SurfaceAt(i);
    }
  }
  return true;
}

bool CsgModel::SetPrimitiveData(std::string_view name, std::span<const double> coefficients) {
  const Solid* solid = GetSolid(name);
  Primitive* primitive = solid ? solid->GetPrimitive() : nullptr;
  if (!primitive) {
    PrintError("There is no primitive named ", name);
    return false;
  }
  if (!primitive->SetPrimitiveData(coefficients)) {
    PrintError("The numbers given for ", name, " define no ",
               primitive->GetPrimitiveData().className);
    return false;
  }
  ++changeCount;
  return true;
}

// A missing "maxh" reads as -1, and zero or less counts as not given. An unknown name is ignored
// without a message.
void CsgModel::SetSolidFlags(std::string_view name, const Flags& flags) {
  Solid* const* solid = solids.Find(name);
  const double maxh = flags.GetNumFlag("maxh", -1);
  if (!solid || (maxh <= 0 && !flags.NumFlagDefined("bc"))) return;
  Array<int> numbers;
  (*solid)->GetSurfaceIndices(numbers);

  if (maxh > 0) {
    OutputMessage(Join("Set h of solid ", name, " to ", maxh, "\n"));
    for (const int number : numbers) {
      // Surfaces keep the smallest size asked for: 0.5 followed by 2 stays 0.5. The solid itself
      // takes the latest value.
      GetSurface(number)->maxh = std::min(GetSurface(number)->maxh, maxh);
    }
    (*solid)->maxh = maxh;
  }
  if (flags.NumFlagDefined("bc")) {
    constexpr double largestInt = std::numeric_limits<int>::max();
    // Converting a double beyond the range of int is undefined, so the number is limited first;
    // 1e12 becomes the largest int.
    const int bc = static_cast<int>(std::clamp(flags.GetNumFlag("bc", 0), -largestInt, largestInt));
    for (const int number : numbers) {
      int& condition = GetSurface(number)->boundaryCondition;
      // The first condition given to a surface wins, so a later solid sharing it does not change
      // it.
      if (condition == Surface::noBoundaryCondition) condition = bc;
    }
  }
}

int CsgModel::GetNSolids() const { return solids.Size(); }

const Solid* CsgModel::GetSolid(std::string_view name) const {
  return GetSolid(solids.Index(name));
}

const Solid* CsgModel::GetSolid(int number) const {
  return number >= 1 && number <= solids.Size() ? solids.Get(number) : nullptr;
}

// Runs over all nodes, not just the named solids, so that marks on unnamed inner nodes are reset
// too.
void CsgModel::ClearVisited() const {
  ClearVisitedIt clear;
  for (const Solid& node : nodes) clear.Do(node);
}

// The marks are cleared once for the whole loop. Clearing them for each solid would visit a node
// shared by two solids twice.
void CsgModel::IterateAllSolids(SolidIterator& iterator, bool onlyOnce) const {
  if (onlyOnce) ClearVisited();
  for (const Solid* solid : solids) solid->IterateSolid(iterator, onlyOnce);
}

int CsgModel::AddTopLevelEntry(const Solid& solid, const Surface* surface) {
  return topLevel.Append({solid, surface});
}

TopLevelEntry* CsgModel::GetTopLevelEntry(const Solid& solid, const Surface* surface) {
  for (TopLevelEntry& entry : topLevel) {
    if (entry.solid == &solid && entry.surface == surface) return &entry;
  }
  return nullptr;
}

void CsgModel::RemoveTopLevelEntry(const Solid& solid, const Surface* surface) {
  const TopLevelEntry* entry = GetTopLevelEntry(solid, surface);
  if (!entry) return;
  const int number = static_cast<int>(entry - topLevel.data()) + 1;
  // Pads with nulls to the length of the entries, so that both deletions move the same last
  // number. With four entries and three triangulations, removing entry 1 would otherwise put the
  // third triangulation beside the former fourth entry.
  triangleApproximations.SetSize(topLevel.Size());
  triangleApproximations.DeleteElement(number);
  topLevel.DeleteElement(number);
  ++changeCount;
}

void CsgModel::FinishParse() {
  FindIdenticSurfaces();
  for (const Solid* solid : solids) {
    if (solid->Name().starts_with("all")) AddTopLevelEntry(*solid);
  }
}

double CsgModel::MaxSize() const {
  const Box3d& box = boundingBox;
  // Looks at the distance of all six sides from the origin: a box from -2 to 5 on each axis gives
  // 5.5.
  return sizeAllowance * std::max({box.maxx, box.maxy, box.maxz, -box.minx, -box.miny, -box.minz});
}

double CsgModel::LengthScale() const { return kelmor::LengthScale(boundingBox.Diameter()); }

void CsgModel::FindIdenticSurfaces(double eps) {
  identicMap.SetSize(surfaces.Size());
  for (const int i : surfaces.Indices()) identicMap[i] = i;

  for (const int i : surfaces.Indices()) {
    for (int j = i + 1; j <= surfaces.Size(); ++j) {
      // Identity is passed on, so a surface that has found its first needs no second.
      if (identicMap[j] != j) continue;
      if (!surfaces.Get(j)->IsSameSurface(*surfaces.Get(i), eps)) continue;
      // Takes over the representative of i, which is settled by now because only smaller numbers
      // write to it. If 3 matches 1 and 4 matches only 3, both 3 and 4 map to 1.
      identicMap[j] = identicMap[i];
      *debugOut << "surfaces " << IndexPair(i, j) << " are identic\n";
    }
  }

  *debugOut << "identicmap:\n";
  for (const int j : surfaces.Indices()) *debugOut << j << " -> " << identicMap[j] << '\n';
  for (const Surface* surface : surfaces) surface->Print(*debugOut);
}

// Surfaces registered after the last FindIdenticSurfaces are outside the map and stand for
// themselves.
int CsgModel::Representative(int surface) const {
  return identicMap.InRange(surface) ? identicMap[surface] : surface;
}

bool CsgModel::AreIdenticSurfaces(int surface1, int surface2) const {
  return Representative(surface1) == Representative(surface2);
}

void CsgModel::GetIndependentSurfaceIndices(const Solid& solid, const SubdivBox3d& box,
                                            Array<int>& numbers) const {
  GetSurfacesInBox(solid, box, numbers);
  for (int& number : numbers) number = Representative(number);
  // Deletes all but the first occurrence. Going backwards is needed because the last element fills
  // the gap, and that one has been checked already: 1, 1, 2 becomes 1, 2.
  for (int i = numbers.Size(); i >= 1; --i) {
    if (numbers.Position(numbers[i]) < i) numbers.DeleteElement(i);
  }
}

// v is not normalised, so its length scales the step. With a unit v and scale 1 the centre lies
// 0.01 away and the margin is 0.001, which leaves p outside the box, so surfaces that pass through
// p but turn away from v can drop out.
void CsgModel::GetIndependentSurfaceIndices(const Solid& solid, const Point3d& p, const Vec3d& v,
                                            Array<int>& numbers) const {
  const double scale = LengthScale();
  GetIndependentSurfaceIndices(
      solid, Enlarged(Box3d(p + (lookAheadDistance * scale) * v), lookAheadMargin * scale),
      numbers);
}

void CsgModel::AddIdentification(std::unique_ptr<Identification> identification) {
  identifications.Append(std::move(identification));
}

}  // namespace kelmor
