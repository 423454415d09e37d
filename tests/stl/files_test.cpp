/*
 * Writes surfaces as binary, ASCII and edge-carrying text, reads them back, and feeds the readers
 * with untidy and broken content. Readers take the content as a string with a name for messages,
 * and return a geometry, or null after reporting a file error. Round trips compare the result with
 * the fixture's geometry, which the helper for binary content loads as it writes. Damaged binary
 * cases are cut or overwritten at fixed offsets of the format, so the byte positions in the tests
 * matter.
 */
#include <algorithm>
#include <sstream>
#include <string>

#include "stl/io/stl_reader.h"
#include "stl/io/stl_writer.h"
#include "tests/stl/stl_test.h"
#include "tests/support/scratch_directory.h"

namespace kelmor {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class STLFiles : public STLTest {
protected:
  // Leaves the facets loaded as the fixture's geometry, with which the tests then compare what
  // they read.
  std::string AsBinary(const Facets& facets) {
    EXPECT_TRUE(WriteBinary(Load(facets), "a.stlb", "Binary STL Geometry"));
    return scratch.Read("a.stlb");
  }

  ScratchDirectory scratch;
};

std::string AsciiFacet(const std::string& normal, const std::string& third = "0 1 0") {
  // The lines end in CR LF. `third` is inserted as it is, so it can also carry a bad number or a
  // further vertex.
  return "facet normal " + normal + "\r\nouter loop\r\nvertex 0 0 0\r\nvertex 1 0 0\r\nvertex " +
         third + "\r\nendloop\r\nendfacet\r\n";
}

std::string WithOtherByteOrder(std::string bytes) {
  // After 80 bytes of header come a count of 4 bytes and 50 bytes for each facet. The facet's
  // twelve numbers of 4 bytes are reversed, and its last 2 bytes are left. The content must end
  // with a whole facet, or the loop would step past its end.
  std::reverse(bytes.begin() + 80, bytes.begin() + 84);
  for (auto facet = bytes.begin() + 84; facet != bytes.end(); facet += 50) {
    for (int word = 0; word < 48; word += 4) std::reverse(facet + word, facet + word + 4);
  }
  return bytes;
}

void ExpectSameSurface(const STLGeometry* read, const STLGeometry& written) {
  // The assertions stop here on a null result or a different number of triangles, before the loop
  // uses either.
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->status, STLStatus::Good);
  ASSERT_EQ(read->triangles.Size(), written.triangles.Size());
  for (const int trig : written.triangles.Indices()) {
    EXPECT_EQ(read->triangles[trig].corners, written.triangles[trig].corners);
    // Binary files hold numbers in single precision, so centroids match closely but not exactly.
    // The product of two unit normals is 1 where they agree.
    EXPECT_LT(Dist(read->triangles[trig].centroid, written.triangles[trig].centroid), 1e-6);
    EXPECT_NEAR(read->triangles[trig].normal * written.triangles[trig].normal, 1, 1e-9);
  }
}

TEST_F(STLFiles, WhatIsWrittenReadsBack) {
  const std::string binary = AsBinary(ConeFacets(129, 2));
  // 258 facets, least significant byte first, as other programs read them.
  EXPECT_EQ(binary.substr(80, 4), std::string("\2\1\0\0", 4));
  ExpectSameSurface(ReadBinary(binary, "a").get(), *geometry);
  // The line break behind the last facet does not belong to the format, and the reader has to put
  // up with it.
  ExpectSameSurface(ReadBinary(WithOtherByteOrder(binary) + "\r\n", "a").get(), *geometry);

  ASSERT_TRUE(WriteAscii(*geometry, "a.stl"));
  ExpectSameSurface(ReadAscii(scratch.Read("a.stl"), "a").get(), *geometry);
}

TEST_F(STLFiles, TheContentDecidesTheEncoding) {
  const std::string binary = AsBinary(Cube());
  std::string solidHeader = binary;
  // The replacement has 12 characters for 12, so the size still fits the count of facets although
  // the header starts like a text file.
  solidHeader.replace(0, 12, "solid  cube\n");
  const std::string ascii = "solid cube\n" + AsciiFacet("0 0 1") + "endsolid cube\n";
  // The 130 blanks push the keyword beyond the 84 bytes that a binary header and count would take.
  const std::pair<std::string, StlEncoding> cases[] = {
      {binary, StlEncoding::Binary},
      {WithOtherByteOrder(binary), StlEncoding::Binary},
      {solidHeader, StlEncoding::Binary},
      {binary.substr(0, binary.size() - 10),
       StlEncoding::Binary},  // damaged, for its reader to say
      {ascii, StlEncoding::Ascii},
      {std::string(130, ' ') + ascii, StlEncoding::Ascii},
  };
  for (const auto& [content, encoding] : cases) EXPECT_EQ(EncodingOf(content), encoding);
  ExpectSameSurface(ReadBinary(solidHeader, "a").get(), *geometry);
}

TEST_F(STLFiles, TextFormatsHaveTheirLayout) {
  // The last corner has more digits than the six that the two other formats keep, which shows that
  // the ASCII file writes them in full.
  Load({Facet({0, 0, 0}, {1, 0, 0}, {-0.1234567, -123456.7, 0})});
  geometry->topedges[3].status = EdgeStatus::Confirmed;
  ASSERT_TRUE(WriteAscii(*geometry, "a.stl"));
  ASSERT_TRUE(WriteSTLE(*geometry, "a.stle"));

  EXPECT_THAT(scratch.Read("a.stl"), StartsWith("solid\nfacet normal "));
  EXPECT_THAT(scratch.Read("a.stl"),
              HasSubstr("vertex -0.1234567 -123456.7 0\nendloop\nendfacet\nendsolid\n"));
  // One triangle with its corners, then one confirmed edge with its two ends. The surface file
  // instead lists points once and names them by numbers from 1.
  EXPECT_EQ(scratch.Read("a.stle"), "1\n0 0 0\n1 0 0\n-0.123457 -123457 0\n1\n0 0 0\n1 0 0\n");
  EXPECT_EQ(scratch.Read("geom.surf"),
            "surfacemesh\n3\n       0       0       0\n       1       0       0\n"
            "-0.123457 -123457       0\n1\n       1       2       3\n");

  EXPECT_FALSE(WriteAscii(*geometry, "missing/a.stl"));
  EXPECT_FALSE(WriteBinary(*geometry, "missing/a.stlb", ""));
  EXPECT_FALSE(WriteSTLE(*geometry, "missing/a.stle"));
}

TEST_F(STLFiles, AsciiReaderKeepsEveryFacetOfAnUntidyFile) {
  std::string text = "solid normal vertex part\r\n" + AsciiFacet("0 0 0") +
                     AsciiFacet("-1.#IND 0 nan", "0 0 1") + "endsolid vertex\nsolid\n" +
                     "vertex 0 0 0 vertex 0 1 0 vertex 0 0 1\n" + AsciiFacet("0 0 1", "1e-9 0 0");
  const auto read = ReadAscii(text, "a");
  ASSERT_NE(read, nullptr);
  // The fourth facet's last corner is 1e-9 from its first; the two become one point and the facet
  // is dropped. The third has neither a facet line nor a normal, and still counts.
  ASSERT_EQ(read->triangles.Size(), 3);
  EXPECT_EQ(read->triangles[1].normal, Vec3d(0, 0, 1));
  // The text gives no usable number here, so the normal follows from the corners: (1, 0, 0) x (0,
  // 0, 1) = (0, -1, 0).
  EXPECT_EQ(read->triangles[2].normal, Vec3d(0, -1, 0));
  EXPECT_EQ(read->triangles[3].normal, Vec3d(1, 0, 0));

  // A solid's name is no keyword, also after a mark of the text's encoding.
  text = "\xEF\xBB\xBFsolid vertex normal part 1\n" + AsciiFacet("0 0 1");
  ASSERT_NE(ReadAscii(text, "a"), nullptr);
  EXPECT_EQ(ReadAscii(text, "a")->triangles.Size(), 1);

  text = "solid one line " + AsciiFacet("0 0 1");
  // With the line feeds gone and the carriage returns made blanks, just blanks part the keywords,
  // and the solid's name runs into the first facet.
  std::erase(text, '\n');
  std::replace(text.begin(), text.end(), '\r', ' ');
  EXPECT_NE(ReadAscii(text, "a"), nullptr);
}

/// The facets as ASCII STL, with every digit of their corners and no normals.
std::string AsAscii(const Facets& facets) {
  std::ostringstream text;
  // 17 digits bring a double back exactly, so the corners read are the same as the ones loaded.
  text.precision(17);
  for (const STLFacet& facet : facets) {
    text << "facet normal 0 0 0\nouter loop\n";
    for (const Point3d& p : facet.corners)
      text << "vertex " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    text << "endloop\nendfacet\n";
  }
  return text.str();
}

// A sliver five millionths as short as the cube it lies on, which is more than the corners that
// become one point: cut into its first facet beside a side, the T-joint that this leaves closed by
// a facet without area. The cube is 1 or 0.001 across; its text reads as the facets load.
TEST_F(STLFiles, ASmallSurfaceKeepsItsSlivers) {
  // At size 0.001 the cut is only some 5e-9 from the corner, so a fixed distance for joining
  // points that suits the large cube could swallow the sliver of the small one.
  for (const double size : {1.0, 1e-3}) {
    Facets facets = Moved(Cube(), size, {});
    const auto [a, b, c] = facets[1].corners;
    const Point3d cut = b + 5e-6 * (c - b);
    facets[1] = Facet(a, b, cut);
    facets.Append(Facet(a, cut, c));
    facets.Append(Facet(b, c, cut));
    ExpectSameSurface(ReadAscii(AsAscii(facets), "a").get(), Load(facets));
  }
}

TEST_F(STLFiles, AContradictingNormalIsKeptWithAWarning) {
  // The direction is right and just the length is small, so the normal is scaled to 1 without a
  // warning. The next one opposes the order of the corners and is kept, with a warning.
  EXPECT_EQ(ReadAscii(AsciiFacet("0 0 1e-6"), "a")->triangles[1].normal, Vec3d(0, 0, 1));
  EXPECT_FALSE(Printed("differ extremly"));
  EXPECT_EQ(ReadAscii(AsciiFacet("0 0 -1"), "a")->triangles[1].normal, Vec3d(0, 0, -1));
  EXPECT_TRUE(Printed("differ extremly"));
}

TEST_F(STLFiles, BinaryNormalsThatAreZeroOrNoNumberAreDerived) {
  std::string bytes = AsBinary(Cube());
  // The first facet starts at byte 84 with its normal of 12 bytes, and the second at 84 + 50 =
  // 134. Four bytes of 0xff make a number that is not a number.
  bytes.replace(84, 12, 12, '\0');
  bytes.replace(134, 12, 12, '\xff');
  ExpectSameSurface(ReadBinary(bytes, "a").get(), *geometry);
}

TEST_F(STLFiles, TarpaFacesNameTheirNodes) {
  const auto read =
      ReadTarpa("\xEF\xBB\xBFNODES 3  0 1 0  0 0 0  1 0 0  2D_EDGES 1  7 3 2 3 1 0", "a");
  ASSERT_NE(read, nullptr);
  // The face names nodes 2, 3 and 1, counted from 1, so its second corner is the third node. In
  // that order the corners give a normal along +z.
  EXPECT_EQ(read->triangles[1].CornerPoints(read->points)[1], Point3d(1, 0, 0));
  EXPECT_EQ(read->triangles[1].normal, Vec3d(0, 0, 1));
}

TEST_F(STLFiles, MalformedContentIsAFileError) {
  const std::string binary = AsBinary(Cube());
  const std::string nodes = "NODES 3 0 0 0 1 0 0 0 1 0 ";
  const struct {
    decltype(&ReadAscii) read;
    std::string content;
    // A part of the expected message. The "12" is a line number: the first facet takes 7 lines,
    // and the bad vertex is on the fifth line of the second.
    const char* message;
  } cases[] = {
      {ReadAscii, "", "no facet"},
      {ReadAscii, binary, "looks binary"},
      {ReadAscii, AsciiFacet("0 0 1") + AsciiFacet("0 0 1", "0 x 0"), "12"},
      {ReadAscii, AsciiFacet("0 0 1", "0 2e15 0"), "beyond 1e+15"},
      {ReadAscii, AsciiFacet("0 0 1", "0 1 0 vertex 1 1 0") + AsciiFacet("0 0 1"), "three"},
      {ReadBinary, binary.substr(0, 50), "does not fit"},
      {ReadBinary, binary.substr(0, binary.size() - 1), "does not fit"},
      {ReadBinary, std::string(binary).replace(80, 4, 4, '\x7f'), "does not fit"},
      {ReadBinary, std::string(binary).replace(146, 4, 4, '\xff'), "facet 2"},
      {ReadBinary, std::string(84, '\0'), "no facet"},
      {ReadTarpa, "POINTS", "no node information"},
      {ReadTarpa, nodes + "FACES", "no Triangle information"},
      {ReadTarpa, nodes + "2D_EDGES 1 1 3 1 2 4 0", "node number"},
      {ReadTarpa, "NODES 2000000000 0 0 0", "name"},
  };
  for (const auto& bad : cases) {
    // Captured anew for each case, so a message from an earlier one cannot satisfy the check.
    const CapturedOutput messages;
    EXPECT_EQ(bad.read(bad.content, "name"), nullptr) << bad.message;
    EXPECT_THAT(messages.Text(), AllOf(HasSubstr("FILE ERROR"), HasSubstr(bad.message)));
  }
}

}  // namespace
}  // namespace kelmor
