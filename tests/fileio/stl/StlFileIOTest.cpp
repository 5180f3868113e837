// The STL module loaded by a real kernel: imports and exports through the
// request path, in millimetre and inch scenes, with the files other
// programs write and the files that are no STL.

#include "FileIOHost.h"
#include "twFileIO.h"
#include "twPluginMaps.h"
#include "StlBytes.h"
#include "twAppImpl.h"
#include "twPointSet.h"
#include "twStlParser.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
// Key of the float flag that ToleranceZeroKeepsEveryCorner sets to 0 to keep coincident corners
// apart.
constexpr int kMergeTolerance = 0x46000;
// The number under which the module registers its STL handler; a request can name it instead of
// leaving the choice to the file extension.
constexpr int kStlType = 12291;

using Points = std::set<std::tuple<float, float, float>>;

// Runs every test against a newly started host that has loaded the STL module, with the scene in
// millimetres. Tests that need inches change the unit flag themselves. The helpers reduce meshes
// and files to sets of positions, which can be compared without regard to vertex order.
class StlFileIOTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    host_ = std::make_unique<FileIOHost>(std::vector<std::string>{TW_STL_MODULE});
    ASSERT_TRUE(host_->Started());
    ASSERT_NE(host_->Meshes(), nullptr);
    // Unit 3 is millimetres and 9 is inches, as the rows of
    // EveryFormAndUnitReadsBackTheSizeItWrote label them.
    host_->App().SetLongFlag(FileIOHost::kSceneUnitFlag, 3, false);
  }

  fs::path File(const std::string& name) const { return host_->Folder() / name; }

  // Sets at most one of the two mesh flags, so an export takes plain or constrained meshes but not
  // both.
  twImportExportData ExportRequest(const fs::path& path, bool binary, int kind = kMeshes)
  {
    twImportExportData request = FileIOHost::Request(path);
    request.binaryFormat = binary ? 1 : 0;
    request.asMesh = kind == kMeshes ? 1 : 0;
    request.asConstrainedMesh = kind == kConstrainedMeshes ? 1 : 0;
    return request;
  }

  // The meshes in ascending index.
  std::vector<twTriMesh*> AllMeshes()
  {
    std::vector<twTriMesh*> out;
    int index;
    for (bool more = host_->Meshes()->GetFirstObjectIndex(&index); more; more = host_->Meshes()->GetNextObjectIndex(&index))
      out.push_back(host_->Meshes()->GetMesh(index));
    return out;
  }
  // The mesh with the highest index, which the tests take to be the one just imported. Null in an
  // empty scene.
  twTriMesh* LastMesh()
  {
    const auto meshes = AllMeshes();
    return meshes.empty() ? nullptr : meshes.back();
  }

  static int VertexCount(twTriMesh* mesh) { return mesh->GetPointSetSlot(0)->GetNumLiveElements(); }
  static int FaceCount(twTriMesh* mesh) { return mesh->GetTriSet()->GetNumLiveElements(); }
  // The set drops coincident positions and sorts by x, then y, then z. Tests that care about
  // unwelded duplicates therefore check VertexCount as well.
  static Points PositionsOf(twTriMesh* mesh, float scale = 1.0f)
  {
    Points out;
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    int i;
    for (vertices->GetFirstElement(i); i < vertices->GetNumElements(); vertices->GetNextElement(i)) {
      const twVec3f p = *vertices->GetPoint(i);
      out.emplace(p.x * scale, p.y * scale, p.z * scale);
    }
    return out;
  }
  // The corners of every facet of a file, by the parser.
  static Points CornersOf(const fs::path& path)
  {
    const std::string bytes = StlBytes::Read(path);
    twStlFacets facets;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_EQ(twStlParser::Read(bytes, facets), twStlParser::Status::Ok);
    Points out;
    for (uint32_t i = 0; i < facets.count; ++i)
      for (int k = 0; k < 3; ++k) {
        const twVec3f p = facets.Corner(i, k);
        out.emplace(p.x, p.y, p.z);
      }
    return out;
  }

  std::unique_ptr<FileIOHost> host_;
};

TEST_F(StlFileIOTest, BinaryRoundTripInAMillimetreScene)
{
  twTriMesh* cube = host_->AddCube(1, kMeshes, 12.5f, -3.25f);
  const Points original = PositionsOf(cube);
  const fs::path path = File("part.stl");
  ASSERT_TRUE(host_->Export(ExportRequest(path, true)));
  // An 80-byte header, a 4-byte count and 12 records of 50 bytes: 684 bytes.
  EXPECT_EQ(fs::file_size(path), 84u + 12 * 50);

  // The scene is emptied first, so the mesh found afterwards can only come from the file.
  host_->Clear();
  ASSERT_TRUE(host_->ImportSucceeded(FileIOHost::Request(path)));
  ASSERT_EQ(host_->MeshCount(), 1);
  twTriMesh* mesh = LastMesh();
  EXPECT_EQ(mesh->GetKind(), static_cast<uint32_t>(kMeshes));
  EXPECT_STREQ(mesh->GetName(), L"part");
  EXPECT_EQ(std::wstring(mesh->GetDescription()), path.wstring());
  EXPECT_EQ(VertexCount(mesh), 8);
  EXPECT_EQ(FaceCount(mesh), 12);
  // Exact equality is fair here: the corners lie at -3.25 and 9.25, which a float holds exactly,
  // and a millimetre scene applies no scale.
  EXPECT_EQ(PositionsOf(mesh), original);
  EXPECT_TRUE(mesh->GetFlag0());
  // The volume is signed by the winding: 1953.125 with outward faces, negative if the round trip
  // had flipped them.
  EXPECT_NEAR(mesh->GetVolume(), 12.5 * 12.5 * 12.5, 1e-3) << "faces keep their orientation";
}

// The two cubes span 0.125 to 2.125 and 10 to 11, so no corner of one can be welded to the other,
// and the single imported mesh must have 8 + 8 vertices and 12 + 12 faces.
TEST_F(StlFileIOTest, AsciiRoundTripInAMillimetreScene)
{
  host_->AddCube(1, kMeshes, 2.0f, 0.125f);
  host_->AddCube(2, kMeshes, 1.0f, 10.0f);
  const fs::path path = File("two.stl");
  ASSERT_TRUE(host_->Export(ExportRequest(path, false)));
  const std::string text = StlBytes::Read(path);
  // rfind with position 0 can only match at the start, so this tests the prefix without searching
  // the whole text.
  EXPECT_EQ(text.rfind("SOLID untitled_1\nFACET NORMAL ", 0), 0u);
  EXPECT_NE(text.find("END SOLID\nSOLID untitled_1\n"), std::string::npos) << "one block per mesh";
  // "END SOLID\n" is 10 characters long, so its last occurrence must be the very end of the file.
  EXPECT_EQ(text.size() - text.rfind("END SOLID\n"), 10u);

  host_->Clear();
  ASSERT_TRUE(host_->ImportSucceeded(FileIOHost::Request(path)));
  ASSERT_EQ(host_->MeshCount(), 1) << "both blocks land in one mesh";
  twTriMesh* mesh = LastMesh();
  EXPECT_EQ(VertexCount(mesh), 16);
  EXPECT_EQ(FaceCount(mesh), 24);
  const Points points = PositionsOf(mesh);
  EXPECT_EQ(points.count({2.125f, 2.125f, 2.125f}), 1u);
  EXPECT_EQ(points.count({11.0f, 10.0f, 11.0f}), 1u);
}

// Binary STL is millimetres: an inch scene writes its plain meshes x 25.4
// and reads a binary file / 25.4.  Text holds the scene's own numbers both
// ways, and constrained meshes are never scaled.  Whatever the form and
// unit, a file read back gives the mesh the size it was written at.
TEST_F(StlFileIOTest, EveryFormAndUnitReadsBackTheSizeItWrote)
{
  struct Row {
    const char* name;
    bool binary;
    int unit;
    double written;  // file numbers per scene number
  };
  const Row rows[] = {
      {"binary, inch", true, 9, 25.4},
      {"binary, millimetre", true, 3, 1.0},
      {"text, inch", false, 9, 1.0},
      {"text, millimetre", false, 3, 1.0},
  };
  // Coordinates that are not round in either unit.
  const std::vector<StlFacet> grid = StlBytes::Grid(12, 0.3137f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    host_->Clear();
    host_->App().SetLongFlag(FileIOHost::kSceneUnitFlag, row.unit, false);
    // The source is text because text is taken in the scene's own numbers, so all four rows start
    // from the same coordinates whatever the unit.
    const fs::path source = File("source.stl");
    StlBytes::Write(source, StlBytes::CadText(grid));
    ASSERT_TRUE(host_->ImportSucceeded(FileIOHost::Request(source)));
    twTriMesh* original = LastMesh();
    ASSERT_NE(original, nullptr);
    std::vector<twVec3f> before;
    // The points come out of a set, so before is sorted; the comparison after the second import
    // pairs points by this order.
    for (const auto& [x, y, z] : PositionsOf(original))
      before.emplace_back(x, y, z);
    // A constrained mesh beside the plain one serves two checks: it must stay out of the plain
    // export, and its own export must be unscaled even in the binary inch row. Its corners at
    // 0.375 and 1.875 are exact in binary and in decimal text.
    host_->AddCube(100, kConstrainedMeshes, 1.5f, 0.375f);
    const Points constrainedBefore = PositionsOf(host_->Meshes()->GetMesh(100));

    const fs::path path = File("out.stl");
    ASSERT_TRUE(host_->Export(ExportRequest(path, row.binary)));
    Points expected;
    // The product is formed in double and rounded once to float. The file must hold exactly these
    // floats, so an exporter that rounded differently would fail the comparison below.
    for (const twVec3f& p : before)
      expected.emplace(float(p.x * row.written), float(p.y * row.written), float(p.z * row.written));
    EXPECT_EQ(CornersOf(path), expected) << "the numbers in the file";
    const fs::path constrained = File("constrained.stl");
    ASSERT_TRUE(host_->Export(ExportRequest(constrained, row.binary, kConstrainedMeshes)));
    EXPECT_EQ(CornersOf(constrained), constrainedBefore);

    host_->Clear();
    ASSERT_TRUE(host_->ImportSucceeded(FileIOHost::Request(path)));
    twTriMesh* back = LastMesh();
    ASSERT_NE(back, nullptr);
    // A size mismatch has to stop the test here, as the loop below indexes before once for each
    // point read back.
    ASSERT_EQ(VertexCount(back), static_cast<int>(before.size()));
    // Sorted the same way: a coordinate off by one float step keeps its
    // place in the order.
    size_t i = 0;
    float worst = 0.0f;
    for (const auto& [x, y, z] : PositionsOf(back)) {
      const twVec3f& p = before[i++];
      // The error is relative to the wanted value. The floor of 1e-30 avoids dividing by zero, and
      // it makes any real deviation from a wanted 0 come out huge, so zeros must come back as
      // zeros.
      for (auto [got, want] : {std::pair{x, p.x}, std::pair{y, p.y}, std::pair{z, p.z}})
        worst = std::max(worst, std::abs(got - want) / std::max(std::abs(want), 1e-30f));
    }
    // Epsilon is 2^-23, about 1.2e-7, which allows a coordinate to be off by one float step after
    // x 25.4 and / 25.4.
    EXPECT_LE(worst, std::numeric_limits<float>::epsilon()) << "read back to within float rounding";
  }
}

// A millimetre part from another program lands in an inch scene at its
// size: a binary file is read as millimetres; text is taken as the scene's.
TEST_F(StlFileIOTest, APeersMillimetreFileTakesItsSizeInAnInchScene)
{
  host_->App().SetLongFlag(FileIOHost::kSceneUnitFlag, 9, false);
  // 25.4 mm a side, from (50.8, 0, -25.4) mm: 1 inch from (2, 0, -1).
  const std::vector<StlFacet> cube = StlBytes::Cube(25.4f, 50.8f, 0.0f, -25.4f);
  // Returns the lower x, y, z followed by the upper ones. The box starts inside out at 1e30 and
  // -1e30, so the first point sets both ends.
  const auto boxOf = [](const Points& points) {
    std::array<float, 6> box{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const auto& [x, y, z] : points)
      for (int k = 0; k < 3; ++k) {
        const float c = k == 0 ? x : (k == 1 ? y : z);
        box[k] = std::min(box[k], c);
        box[k + 3] = std::max(box[k + 3], c);
      }
    return box;
  };
  const fs::path binary = File("peer.stl");
  // The header starts with "solid" although the file is binary, so the reader must not decide by
  // the first word.
  StlBytes::Write(binary, StlBytes::Binary(cube, "solid peer"));
  ASSERT_TRUE(host_->ImportSucceeded(FileIOHost::Request(binary)));
  const std::array<float, 6> inches = boxOf(PositionsOf(LastMesh()));
  const float want[6] = {2, 0, -1, 3, 1, 0};
  // 25.4 has no exact float, so the divided bounds are compared with a tolerance: 76.2 / 25.4 is 3
  // only to within rounding.
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(inches[k], want[k], 1e-6) << "box bound " << k;
  EXPECT_EQ(VertexCount(LastMesh()), 8);

  const fs::path text = File("peer_text.stl");
  StlBytes::Write(text, StlBytes::CadText(cube));
  ASSERT_TRUE(host_->ImportSucceeded(FileIOHost::Request(text)));
  // The text import must keep the numbers unchanged, so 50.8 stays 50.8 in the inch scene.
  Points asWritten;
  for (const StlFacet& f : cube)
    for (const auto& c : f.corners)
      asWritten.emplace(c[0], c[1], c[2]);
  EXPECT_EQ(PositionsOf(LastMesh()), asWritten);
}

// Cubes 1 and 2 are plain, cube 3 is constrained, and only cube 2 is selected. The file sizes then
// tell how many meshes were written, and a corner tells which one.
TEST_F(StlFileIOTest, ExportChoosesMeshesByKindAndSelection)
{
  host_->AddCube(1);
  host_->AddCube(2, kMeshes, 2.0f);
  host_->AddCube(3, kConstrainedMeshes);
  host_->Meshes()->SelectObject(2, false);
  const fs::path all = File("all.stl");
  ASSERT_TRUE(host_->Export(ExportRequest(all, true)));
  // Two plain cubes of 12 facets give 1284 bytes; the constrained cube would add another 600.
  EXPECT_EQ(fs::file_size(all), 84u + 24 * 50) << "the count is the sum of the live faces";

  twImportExportData selected = ExportRequest(File("selected.stl"), true);
  selected.selectedOnly = 1;
  ASSERT_TRUE(host_->Export(selected));
  EXPECT_EQ(fs::file_size(File("selected.stl")), 84u + 12 * 50);
  // (2, 2, 2) is the far corner of the cube of size 2, so the selected mesh was written and not
  // its neighbour.
  EXPECT_EQ(CornersOf(File("selected.stl")).count({2.0f, 2.0f, 2.0f}), 1u);

  twImportExportData neither = ExportRequest(File("neither.stl"), true);
  // With both mesh flags at 0 nothing is chosen; the export must fail before it creates a file.
  neither.asMesh = 0;
  EXPECT_FALSE(host_->Export(neither));
  EXPECT_FALSE(fs::exists(File("neither.stl")));
  EXPECT_FALSE(host_->Export(ExportRequest(host_->Folder() / "missing" / "x.stl", true)));
}

TEST_F(StlFileIOTest, ReadsColourLayoutsFourAndFiveFromBinaryFiles)
{
  const fs::path path = File("coloured.stl");
  // 0x7C00 has bits 10 to 14 set, so the top five-bit field is 31 and the other two are 0. Layout
  // 4 takes that field as red and layout 5 as blue, and 31 x 8 gives the 248 expected below.
  StlBytes::Write(path, StlBytes::Binary({StlBytes::Facet(0, 0, 0, 1, 0, 0, 0, 1, 0, 0x7C00)}, "solid coloured"));
  struct Case {
    int layout;
    std::array<uint8_t, 4> rgba;
  };
  for (const Case& c : {Case{4, {248, 0, 0, 255}}, Case{5, {0, 0, 248, 255}}}) {
    SCOPED_TRACE(c.layout);
    twImportExportData request = FileIOHost::Request(path);
    request.stlColorLayout = c.layout;
    ASSERT_TRUE(host_->ImportSucceeded(request));
    twPointSet* vertices = LastMesh()->GetPointSetSlot(0);
    // Colours are kept as vertex attribute 33, so each of the facet's three vertices must carry
    // the facet's colour.
    ASSERT_TRUE(vertices->HasAttribute(33));
    ASSERT_EQ(vertices->GetNumLiveElements(), 3);
    for (int i = 0; i < 3; ++i) {
      const TData32 colour = *vertices->GetValueTData32(33, i);
      EXPECT_EQ((std::array<uint8_t, 4>{colour.rgba.r, colour.rgba.g, colour.rgba.b, colour.rgba.a}), c.rgba);
    }
  }
  ASSERT_TRUE(host_->ImportSucceeded(FileIOHost::Request(path)));
  EXPECT_FALSE(LastMesh()->GetPointSetSlot(0)->HasAttribute(33)) << "the default layout reads no colours";
}

TEST_F(StlFileIOTest, ImportsWhatTheBytesAreAndRefusesWhatIsNoStl)
{
  host_->AddCube(1);
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
    int vertices;
    int faces;
  };
  std::string truncated = StlBytes::Binary(
      {StlBytes::Facet(0, 0, 0, 1, 0, 0, 0, 1, 0), StlBytes::Facet(5, 5, 5, 6, 5, 5, 5, 6, 5)}, "solid cut");
  // Two facets make 184 bytes; without the last one the second record is incomplete, so only the
  // first facet can load, with 3 vertices.
  truncated.resize(truncated.size() - 1);
  // Acceptance depends on the form and not on the amount of geometry: a binary header with a count
  // of 0 is a valid file and adds an empty mesh, while an empty file is refused.
  const Case cases[] = {
      {"binary whose header starts with solid", StlBytes::Binary(StlBytes::Cube(), "solid cube"), true, 8, 12},
      {"text", StlBytes::CadText(StlBytes::Cube()), true, 8, 12},
      {"binary without facets", StlBytes::Binary({}), true, 0, 0},
      {"truncated binary", truncated, true, 3, 1},
      {"garbage", "this is no STL at all", false, 0, 0},
      {"empty file", "", false, 0, 0},
      {"a vertex line with two numbers",
       "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0\nvertex 0 1 0\nendloop\nendfacet\n", false, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = File("case.stl");
    StlBytes::Write(path, c.bytes);
    // Meshes pile up over the cases, so each is measured against the count before it. A refused
    // file must not leave a mesh behind.
    const int before = host_->MeshCount();
    EXPECT_EQ(host_->ImportSucceeded(FileIOHost::Request(path)), c.read);
    ASSERT_EQ(host_->MeshCount(), before + (c.read ? 1 : 0));
    if (c.read) {
      EXPECT_EQ(VertexCount(LastMesh()), c.vertices);
      EXPECT_EQ(FaceCount(LastMesh()), c.faces);
    }
  }
  ASSERT_NE(host_->Meshes()->GetMesh(1), nullptr);
  EXPECT_EQ(FaceCount(host_->Meshes()->GetMesh(1)), 12) << "the scene keeps what it had";
  EXPECT_FALSE(host_->ImportSucceeded(FileIOHost::Request(File("absent.stl"))));
  EXPECT_TRUE(host_->Printed().empty()) << "the STL handler fails without a message";
}

// Each file mixes good facets with bad ones or promises more than it holds. The import must still
// load the good facets, keep every vertex finite and send exactly one notice with the numbers; a
// clean file must send none.
TEST_F(StlFileIOTest, HostileFilesLoadWhatTheyHoldAndSaySoOnce)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const auto cube = StlBytes::Cube();
  // The twelve good facets come first and two bad ones follow, so 12 loaded and 2 non-finite are
  // expected.
  std::vector<StlFacet> poisoned = cube;
  poisoned.push_back(StlBytes::Facet(nan, 0, 0, 1, 0, 0, 0, 1, 0));
  poisoned.push_back(StlBytes::Facet(0, 0, 0, 1, -inf, 0, 0, 1, 0));
  // The text form of the same cube with four facets whose corners read as
  // nan, inf, and numbers beyond float's range.
  std::string text = StlBytes::CadText(cube);
  const std::string end = "endsolid part";
  std::string bad;
  // 1e39 is beyond float's largest value, about 3.4e38, yet fits a double, as 1e308 does. Both
  // become infinite only when narrowed, so a check made on the double alone would let them
  // through.
  for (const char* token : {"nan", "inf", "1e39", "1e308"})
    bad += std::string("facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 ") + token +
           " 0\nvertex 0 1 0\nendloop\nendfacet\n";
  // The bad facets go in front of the closing line, inside the same solid. The name in that line
  // is CadText's default, "part".
  text.insert(text.rfind(end), bad);
  // A grid whose header says 1.2 million facets, cut at 1 MiB, as a copy
  // that stopped half-way leaves it.
  std::string cutAtOneMiB = StlBytes::Binary(StlBytes::Grid(103), "", 1200000);
  cutAtOneMiB.resize(1 << 20);
  // 4000000000 fits the file's unsigned 32-bit count but not a signed word, whose largest value is
  // 2147483647.
  const std::string hugeCount = StlBytes::Binary({cube[0], cube[1]}, "", 4000000000u);

  struct Case {
    const char* name;
    std::string bytes;
    int faces;
    // Words 2 to 5 of the notice; none for a file read whole.
    std::optional<std::array<int, 4>> notice;
  };
  const Case cases[] = {
      {"clean binary", StlBytes::Binary(cube), 12, std::nullopt},
      {"clean text", StlBytes::CadText(cube), 12, std::nullopt},
      {"binary with NaN and infinite corners", StlBytes::Binary(poisoned), 12, std::array{12, 2, 0, -1}},
      {"text with nan, inf, 1e39 and 1e308", text, 12, std::array{12, 4, 0, -1}},
      {"binary cut at 1 MiB", cutAtOneMiB, 20969, std::array{20969, 0, 0, 1200000}},
      // The notice's words are 32-bit: a larger promise saturates.
      {"a count of 4e9 in a file of two facets", hugeCount, 2, std::array{2, 0, 0, INT32_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = File("hostile.stl");
    StlBytes::Write(path, c.bytes);
    const int before = host_->MeshCount();
    // This call performs the import as well as collecting its notices, so the mesh count is taken
    // before it.
    const std::vector<FileIOHost::FileNotice> notices = host_->ImportNotices(FileIOHost::Request(path));
    ASSERT_EQ(host_->MeshCount(), before + 1);
    twTriMesh* mesh = LastMesh();
    EXPECT_EQ(FaceCount(mesh), c.faces);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    int i;
    for (vertices->GetFirstElement(i); i < vertices->GetNumElements(); vertices->GetNextElement(i)) {
      const twVec3f p = *vertices->GetPoint(i);
      // One bad corner must cost its whole facet; a stray NaN or infinite vertex left in the mesh
      // would show here.
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    if (!c.notice) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    // A file with several bad facets still gives a single notice; the facet numbers are summed
    // inside it.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].number, 1022);
    EXPECT_EQ(notices[0].path, path.wstring());
    EXPECT_EQ((std::array{notices[0].loaded, notices[0].nonFinite, notices[0].malformed, notices[0].promised}),
              *c.notice);
  }
}

TEST_F(StlFileIOTest, ImportsFilesOtherProgramsWrote)
{
  // A CAD exporter's binary (a header of its own, a welded 20 x 20 grid
  // and a cube apart from it) and its text (indented, exponents, CRLF).
  std::vector<StlFacet> facets = StlBytes::Grid(20, 0.05f);
  const auto cube = StlBytes::Cube(0.25f, 3.0f, 3.0f, 3.0f);
  facets.insert(facets.end(), cube.begin(), cube.end());
  const std::string binary = StlBytes::Binary(facets, "solid exported by another program");
  const std::string text = StlBytes::CadText(facets, "exported");
  for (const auto& [name, bytes] : {std::pair("other.stl", binary), std::pair("other_text.stl", text)}) {
    SCOPED_TRACE(name);
    StlBytes::Write(File(name), bytes);
    ASSERT_TRUE(host_->ImportSucceeded(FileIOHost::Request(File(name))));
    twTriMesh* mesh = LastMesh();
    // The grid's 800 facets have 2400 corners, which weld to 21 x 21 = 441 vertices. The cube
    // starts at 3, beyond the grid's edge at 1, and adds its own 8.
    EXPECT_EQ(VertexCount(mesh), 21 * 21 + 8);
    EXPECT_EQ(FaceCount(mesh), 2 * 20 * 20 + 12);
  }
}

// The two facets share the corners (0,0,0) and (1,1,0). Welding would leave 4 vertices; a
// tolerance of 0 must keep all 6, even the exact duplicates.
TEST_F(StlFileIOTest, ToleranceZeroKeepsEveryCorner)
{
  host_->App().SetFloatFlag(kMergeTolerance, 0.0f, false);
  const fs::path path = File("apart.stl");
  StlBytes::Write(path, StlBytes::Binary({StlBytes::Facet(0, 0, 0, 1, 0, 0, 1, 1, 0), StlBytes::Facet(0, 0, 0, 1, 1, 0, 0, 1, 0)}));
  ASSERT_TRUE(host_->ImportSucceeded(FileIOHost::Request(path)));
  EXPECT_EQ(VertexCount(LastMesh()), 6);
  EXPECT_EQ(FaceCount(LastMesh()), 2);
}

TEST_F(StlFileIOTest, SlcIsRegisteredButNeitherReadNorWritten)
{
  const fs::path path = File("layers.slc");
  // The content is a valid binary STL, so the refusal comes from the file's type and not from
  // unreadable bytes.
  StlBytes::Write(path, StlBytes::Binary(StlBytes::Cube()));
  EXPECT_FALSE(host_->ImportSucceeded(FileIOHost::Request(path)));
  EXPECT_EQ(host_->MeshCount(), 0);

  host_->AddCube(1);
  twImportExportData request = ExportRequest(File("out.slc"), true);
  EXPECT_FALSE(host_->Export(request));
  EXPECT_FALSE(fs::exists(File("out.slc")));
  // The extension is known: the type comes from it, upper-cased.
  StlBytes::Write(File("Cube.Stl"), StlBytes::Binary(StlBytes::Cube()));
  EXPECT_TRUE(host_->ImportSucceeded(FileIOHost::Request(File("Cube.Stl"))));
  // The same file is read again with the type given in the request instead of taken from the
  // extension.
  EXPECT_TRUE(host_->ImportSucceeded(FileIOHost::Request(File("Cube.Stl"), kStlType)));
}

// Opens the module without starting a host and inspects what it exports: its version, an empty
// manager map, two handlers and the extensions that lead to them.
TEST(StlModuleTest, OffersItsHandlersExtensionsAndNoManagers)
{
  const FileIOHost::ModuleExports module = FileIOHost::OpenModule(TW_STL_MODULE);
  ASSERT_TRUE(module.Complete()) << module.error;
  // 4060401 is below 2^24, so a float holds it exactly and can be compared for equality.
  EXPECT_EQ(module.version(0), 4060401.0f);
  EXPECT_TRUE(module.managers()->empty());
  const twFileIOMap& map = *module.handlers();
  ASSERT_EQ(map.size(), 2u);
  EXPECT_STREQ(map.at(12291)->GetName(), "STLFileIO");
  EXPECT_STREQ(map.at(12292)->GetName(), "SLCFileIO");
  // No host has taken the handlers over, so the file type is still -1 and there is no application
  // behind them.
  EXPECT_EQ(map.at(12291)->GetFileType(), -1);
  EXPECT_EQ(map.at(12291)->GetApp(), nullptr);
  EXPECT_EQ(module.ExtensionRows(), (std::map<std::string, int>{{"SLC", 12292}, {"STL", 12291}}));
  // Comes last because map refers to the handlers that the checks above look into.
  FileIOHost::ModuleExports::Release(map);
}

}  // namespace
