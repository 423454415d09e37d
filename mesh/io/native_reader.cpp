#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "foundation/text/numbers.h"
#include "foundation/text/text_reader.h"
#include "mesh/io/mesh_draft.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

/// Scans for the keywords of the sections, which may come in any order, and skips all other words.
class NativeReader {
public:
  explicit NativeReader(TextReader& reader) : in(reader), draft(reader) {}

  bool ReadInto(Mesh& mesh) {
    // Numbers after an unknown word belong to a section of another version, and are skipped: a
    // word alone on its line, or one that numbers follow on its line. After a known section only
    // a keyword may follow, be it after a line of words such as the heading that the writer puts
    // before each section: a number there means that the count was too small, or that the
    // keyword is missing.
    std::string_view lastSection;
    bool afterHeading = false;
    while (!in.AtEnd()) {
      if (!lastSection.empty() && ParseReal(in.PeekWord())) {
        in.Word();
        if (afterHeading) return in.Fail("a number stands where the keyword of a section must");
        return in.Fail("a number stands where a keyword must: the section \"", lastSection,
                       "\" holds more than its count says");
      }
      const bool beginsLine = in.AtLineEnd();
      const std::string_view word = in.Word();
      const Section section = ReadSection(word);
      if (section == Section::Failed) return false;
      const bool endsLine = in.AtLineEnd();
      const bool startsSection =
          (beginsLine && endsLine) || (!endsLine && ParseReal(in.PeekWord()));
      if (section == Section::Read || startsSection) {
        lastSection = section == Section::Read ? word : std::string_view();
        afterHeading = false;
      } else {
        afterHeading = !lastSection.empty();
      }
    }
    if (!hasPoints) return in.Fail("the section \"points\" is missing");
    if (!draft.MoveInto(mesh)) return false;

    if (dimension != 0) mesh.dimension = dimension;
    mesh.BuildSurfaceTables();
    mesh.UpdateTopology();
    mesh.UpdateClusters();
    return true;
  }

private:
  /// How much of the link to the geometry a section holds for each record.
  enum class Infos { None, OfPoints, OfPointsAndEdges };

  enum class Section : std::uint8_t { Unknown, Read, Failed };

  Section ReadSection(std::string_view keyword) {
    const auto read = [](bool success) { return success ? Section::Read : Section::Failed; };
    if (keyword == "dimension") return read(in.ReadInRange(dimension, 2, 3, "dimension"));
    if (keyword == "surfaceelements") return read(ReadSurfaceElements(Infos::None));
    if (keyword == "surfaceelementsgi") return read(ReadSurfaceElements(Infos::OfPoints));
    if (keyword == "volumeelements") {
      return read(draft.ReadList([this] { return ReadVolumeElement(); }));
    }
    if (keyword == "edgesegments") return read(ReadSegments(Infos::None));
    if (keyword == "edgesegmentsgi") return read(ReadSegments(Infos::OfPoints));
    if (keyword == "edgesegmentsgi2") return read(ReadSegments(Infos::OfPointsAndEdges));
    if (keyword == "identifications") {
      return read(draft.ReadList([this] { return ReadIdentification(); }));
    }
    if (keyword == "points") {
      hasPoints = true;
      return read(draft.ReadList([this] { return draft.ReadPoint(); }));
    }
    return Section::Unknown;
  }

  bool ReadDomain(int& domain) { return in.ReadInRange(domain, 0, largestLabel, "domain"); }

  /// Faces that agree in all that the file tells of them are one face.
  int NumberOf(const FaceDescriptor& face) {
    int& number = faceNumbers[{face.surfnr, face.bcprop, face.domin, face.domout}];
    if (number == 0) number = draft.faceDescriptors.Append(face);
    return number;
  }

  bool ReadSurfaceElements(Infos infos) {
    return draft.ReadList([&] {
      FaceDescriptor face;
      int np = 0;
      if (!in.Read(face.surfnr, face.bcprop) || !ReadDomain(face.domin) ||
          !ReadDomain(face.domout) || !in.Read(np) ||
          !draft.ReadSurfaceElement(np == 0 ? 3 : np, NumberOf(face))) {
        return false;
      }
      SurfaceElement& element = draft.surfaceElements.Last();
      for (int k = 1; infos != Infos::None && k <= element.np; ++k) {
        if (!in.Read(element.GeomInfo(k))) return false;
      }
      return true;
    });
  }

  bool ReadVolumeElement() {
    int material = 0;
    int np = 0;
    return ReadDomain(material) && in.Read(np) &&
           draft.ReadVolumeElement(np, std::max(material, 1));
  }

  bool ReadSegments(Infos infos) {
    return draft.ReadList([&] {
      Segment segment;
      int unused = 0;
      if (!in.Read(segment.si, unused) || !draft.ReadPointNumber(segment.p1) ||
          !draft.ReadPointNumber(segment.p2)) {
        return false;
      }
      if (infos != Infos::None && !in.Read(segment.geominfo1, segment.geominfo2)) return false;
      if (infos == Infos::OfPointsAndEdges) {
        if (!in.Read(segment.surfnr1, segment.surfnr2, segment.edgenr, segment.egi1.dist,
                     segment.egi2.edgenr, segment.egi2.dist)) {
          return false;
        }
        segment.egi1.edgenr = segment.edgenr;
      }
      draft.segments.Append(segment);
      return true;
    });
  }

  bool ReadIdentification() {
    int p1 = 0;
    int p2 = 0;
    int nr = 0;
    if (!draft.ReadPointNumber(p1) || !draft.ReadPointNumber(p2) ||
        !in.ReadInRange(nr, 1, largestLabel, "identification number")) {
      return false;
    }
    // The order tells which side a pair comes from: refinement pairs the new points that way.
    draft.identifications.push_back({p1, p2, nr});
    return true;
  }

  TextReader& in;
  MeshDraft draft;
  std::map<std::array<int, 4>, int> faceNumbers;
  int dimension = 0;
  bool hasPoints = false;
};

}  // namespace

bool Mesh::Load(const std::string& filename) {
  std::optional<TextReader> in = TextReader::Open(filename);
  if (!in || !NativeReader(*in).ReadInto(*this)) return false;
  surfaceFromFile = true;
  return true;
}

bool Mesh::LoadFromText(std::string_view text, const std::string& name) {
  TextReader in(name, std::string(text));
  if (!NativeReader(in).ReadInto(*this)) return false;
  surfaceFromFile = true;
  return true;
}

}  // namespace kelmor
