// VRD and VRP files imported through the kernel's request path into a real
// scene: scanner dumps as meshes and as point clouds, the text layouts, the
// scene unit, the turntable and the linking of the scans of one file, and
// the failures that must leave the scene as it was.

#include "FileIOHost.h"
#include "VrdFixture.h"

#include "twAlignmentField.h"
#include "twAppImpl.h"
#include "twFileIO.h"
#include "twMsg.h"
#include "twPluginMaps.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kMillimetresPerInch = 25.4f;
// First word of the message with class 1 and code 56 when a file was loaded in part. Import does
// not count it as a failure, and the file notices carry the same number.
constexpr int kReadInPart = 1022;

using namespace VrdPatch;
constexpr int kStepsPerTurn = 3600;

// Positions 0, 1200 and 2400 of 3600 steps show the same patch at 0, 120 and 240 degrees. Turned
// back, the three frames must therefore hold the same points.
std::string ThreeFrameDump()
{
  return VrdBinary({VrdScannerFrame(kLines, kColumns, kPitch, kDepth, kStepsPerTurn, 0),
                    VrdScannerFrame(kLines, kColumns, kPitch, kDepth, kStepsPerTurn, 1200),
                    VrdScannerFrame(kLines, kColumns, kPitch, kDepth, kStepsPerTurn, 2400)},
                   {.namesBlock = true});
}

class VrdFileIOTest : public ::testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs against a host that
  // did not start.
  void SetUp() override { ASSERT_TRUE(host.Started()); }

  fs::path Write(const std::string& name, const std::string& bytes)
  {
    const fs::path path = host.Folder() / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // an import opens the file. Binary mode keeps the line ends and raw bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs the import; false when the kernel was told it failed (a file read
  // in part is no failure).
  bool Import(const fs::path& path, const std::function<void(twImportExportData&)>& options = {})
  {
    twImportExportData request = FileIOHost::Request(path);
    if (options)
      options(request);
    // The return value only tells that the file type was recognised. Whether the reading worked
    // has to be taken from the messages below.
    EXPECT_TRUE(host.Import(request)) << "the kernel knows the type";
    bool failed = false;
    twMsg msg;
    // The loop runs until the queue is empty, even after a failure was seen. A message left behind
    // would be counted against the next Import.
    while (host.App().GetMsg(&msg))
      failed = failed || (msg.msgClass == 1 && msg.code == 56 && msg.GetInt(0) != kReadInPart);
    return !failed;
  }

  twTriMesh& Mesh(int index)
  {
    // Meshes are numbered from 1. The check is an EXPECT because ASSERT macros cannot be used in a
    // function that returns a value.
    twTriMesh* mesh = host.Meshes()->GetMesh(index);
    EXPECT_NE(mesh, nullptr) << index;
    return *mesh;
  }
  twPointSet& Cloud(int index)
  {
    twPointSet* set = host.Points()->GetPointSet(index);
    EXPECT_NE(set, nullptr) << index;
    return *set;
  }
  // The result is empty both for an object without an alignment field and for one whose field has
  // no ids. It is a copy, so callers may change it freely.
  static std::set<int> Links(twBasicObject& object)
  {
    auto* field = dynamic_cast<twAlignmentField*>(&object);
    return field ? *field->GetIds() : std::set<int>{};
  }

  // GoogleTest builds a new fixture object for each test, so host and scene are not shared between
  // tests.
  FileIOHost host{{TW_VRD_MODULE}};
};


TEST_F(VrdFileIOTest, FramesOfADumpBecomeMeshesTurnedBackScaledAndLinked)
{
  const fs::path path = Write("dump.vrd", ThreeFrameDump());
  ASSERT_TRUE(Import(path, VrdAsMesh));
  ASSERT_EQ(host.MeshCount(), 3);
  for (int index = 1; index <= 3; ++index) {
    SCOPED_TRACE(index);
    twTriMesh& mesh = Mesh(index);
    EXPECT_STREQ(mesh.GetName(), (L"Scan_" + std::to_wstring(index)).c_str());
    EXPECT_EQ(fs::path(mesh.GetDescription()), path);
    EXPECT_TRUE(mesh.GetFlag0());
    // The first and last point of every line belong to no face and go with
    // the topology; the rest sit where the scanner measured them, in
    // millimetres, whatever the frame's turntable angle was.
    VrdExpectSamePoints(VrdLivePoints(*mesh.GetPointSetSlot(0)), FacedPoints(kMillimetresPerInch),
                        0.002f * kMillimetresPerInch);
    // Faces span columns 1 to kColumns - 2, which leaves kColumns - 3 cells between two lines.
    // With 3 lines and 5 columns that makes 2 x 2 x 2 = 8 triangles.
    EXPECT_EQ(mesh.GetTriSet()->GetNumLiveElements(), (kLines - 1) * (kColumns - 3) * 2);
    // A scan lists its partners but not itself: scan 2 must hold {1, 3}.
    std::set<int> others = {1, 2, 3};
    others.erase(index);
    EXPECT_EQ(Links(mesh), others);
  }
}

TEST_F(VrdFileIOTest, FramesOfADumpBecomePointCloudsWithNormalsAndTolerance)
{
  ASSERT_TRUE(Import(Write("dump.vrd", ThreeFrameDump()), VrdAsPoints));
  ASSERT_EQ(host.MeshCount(), 0);
  ASSERT_EQ(host.PointSetCount(), 3);
  for (int index = 1; index <= 3; ++index) {
    SCOPED_TRACE(index);
    twPointSet& cloud = Cloud(index);
    EXPECT_STREQ(cloud.GetName(), (L"Scan_" + std::to_wstring(index)).c_str());
    EXPECT_TRUE(cloud.GetFlag0());
    const std::vector<twVec3f> points = VrdLivePoints(cloud);
    VrdExpectSamePoints(points, FacedPoints(kMillimetresPerInch), 0.002f * kMillimetresPerInch);
    // Equal counts mean that no deleted element is left between the live ones. The loop over the
    // normals relies on this, as it does not ask whether an element is in use.
    EXPECT_EQ(cloud.GetNumElements(), int(points.size())) << "compacted";

    ASSERT_TRUE(cloud.HasNormals(0));
    for (int i = 0; i < cloud.GetNumElements(); ++i) {
      const twVec3f n = cloud.GetNormal(i, 0);
      EXPECT_NEAR(n.z, 1.0f, 0.01f) << i << ": normals are packed into 10 and 11 bits";
    }
    // Grid places survive the deletion: column x 65536 + line from the last.
    ASSERT_TRUE(cloud.HasAttribute(40));
    const int32_t* places = cloud.GetAttributeArrayLong(40);
    EXPECT_EQ(places[0], 1 << 16 | (kLines - 1));
    // The grid keeps its full width, though the points of the two outer columns were deleted.
    EXPECT_EQ(cloud.GetGridColumns(), kColumns);
    EXPECT_EQ(cloud.GetGridRows(), kLines);
    EXPECT_EQ(cloud.GetGridKind(), 0);

    // The mean edge of the faces, three per triangle: two of one pitch and
    // a diagonal.
    const double meanEdge = (2.0 + std::sqrt(2.0)) / 3.0 * kPitch * 0.001 * kMillimetresPerInch;
    EXPECT_NEAR(cloud.GetTolerance(), meanEdge, 0.05) << "truncated steps shift the edges a little";
    std::set<int> others = {1, 2, 3};
    others.erase(index);
    EXPECT_EQ(Links(cloud), others);
  }
}

TEST_F(VrdFileIOTest, InchSceneKeepsInchesAndWithoutTheScanAxisFramesStayAsStored)
{
  // The unit has to be set before the import, which scales the points as it loads them. With 9 the
  // points are expected unscaled, at a factor of 1.
  host.App().SetLongFlag(FileIOHost::kSceneUnitFlag, 9, false);
  const fs::path path = Write("dump.vrd", ThreeFrameDump());
  ASSERT_TRUE(Import(path, [](twImportExportData& r) {
    r.asMesh = 1;
    r.useScanAxis = 0;
  }));
  ASSERT_EQ(host.MeshCount(), 3);
  VrdExpectSamePoints(VrdLivePoints(*Mesh(1).GetPointSetSlot(0)), FacedPoints(1.0f), 0.002f);

  // The second frame keeps the quarter-turn-and-a-third the scanner put in.
  std::vector<twVec3f> turned = FacedPoints(1.0f);
  // 1200 of 3600 steps is a third of a turn, 2.094 radians. The loop below applies the rotation
  // about y that VrdScannerFrame uses, but without cutting the result to whole steps.
  const double angle = 1200.0 / kStepsPerTurn * 2.0 * 3.141592653589793;
  for (twVec3f& p : turned)
    p = twVec3f(float(p.x * std::cos(angle) - p.z * std::sin(angle)), p.y,
                float(p.x * std::sin(angle) + p.z * std::cos(angle)));
  // Cutting to whole steps moves a point by less than 0.001 inch in x and in z, so by less than
  // 0.00142 in all. The tolerance of 0.002 leaves a little room for float rounding.
  VrdExpectSamePoints(VrdLivePoints(*Mesh(2).GetPointSetSlot(0)), turned, 0.002f);
  // Frames that stay as stored must not be linked to one another either.
  for (int index = 1; index <= 3; ++index)
    EXPECT_TRUE(Links(Mesh(index)).empty());
}

// No face selection in the plug-in folder: the slivers and the small piece
// stay, though twKernel offers the deletion.
TEST_F(VrdFileIOTest, MeshOptionsWithoutTheirTasksAreSkipped)
{
  const VrdCleanupScan scan = VrdCleanupScanFrame();
  const VrdLayoutOptions project{.firstLine = "Ostrel Tessaryn Works Dr.VELMO Project"};
  ASSERT_TRUE(Import(Write("dump.vrp", VrdBinary({scan.record}, project)), [](twImportExportData& r) {
    r.asMesh = 1;
    r.deleteBadFaces = 1;
    r.deleteFloaters = 1;
  }));
  ASSERT_EQ(host.MeshCount(), 1);
  // The three lists hold one entry per face, so their sizes add up to the face count of the
  // untouched scan: 514 + 5 + 4 = 523.
  EXPECT_EQ(Mesh(1).GetTriSet()->GetNumLiveElements(),
            int(scan.body.size() + scan.slivers.size() + scan.piece.size()));
}

TEST_F(VrdFileIOTest, TextGridBecomesOneMeshNamedAfterTheFile)
{
  // X gives the pitch and W the window, here x from 0 to 2. At a pitch of 0.5 that needs 2 / 0.5 +
  // 1 = 5 columns, while the lines below hold 7 points each.
  std::string text = VrdLines({"VERSION=6", "L", "3", "X", "0.5", "W", "0,0,2,0"});
  for (int line = 0; line < 3; ++line) {
    text += "S\r\n";
    for (const char* x : {"0", "0.25", "0.5", "1", "1.25", "1.75", "2"})
      text += std::string(x) + "," + std::to_string(line) + ",1\r\n";
  }
  ASSERT_TRUE(Import(Write("grid.vrd", text)));
  // One message per scan line: 7 points found where the grid has 5 places.
  EXPECT_EQ(host.Printed(), "Scan data 7 need 5\nScan data 7 need 5\nScan data 7 need 5\n");
  ASSERT_EQ(host.MeshCount(), 1);
  twTriMesh& mesh = Mesh(1);
  EXPECT_STREQ(mesh.GetName(), L"grid");
  // The points expected are the grid places and not the points of the file. Column 3 lies at x =
  // 1.5, which the file does not contain; it falls halfway between 1.25 and 1.75. All heights are
  // 1, so z is the same for the whole grid.
  std::vector<twVec3f> want;
  for (int line = 0; line < 3; ++line)
    for (int column = 0; column < 5; ++column)
      want.emplace_back(0.5f * column * kMillimetresPerInch, line * kMillimetresPerInch, kMillimetresPerInch);
  VrdExpectSamePoints(VrdLivePoints(*mesh.GetPointSetSlot(0)), want, 1e-3f);
  EXPECT_EQ(mesh.GetTriSet()->GetNumLiveElements(), 2 * 4 * 2) << "two triangles per grid cell";
}

TEST_F(VrdFileIOTest, TextDocumentScansBecomeMeshesTurnedBackAndLinked)
{
  // Builds one scan of the document. The vertex count leaves out the "S" line, and the single face
  // entry is a quad over vertices 0 to 3, which the mesh must hold as two triangles.
  const auto scan = [](const std::string& rotate, const std::vector<std::string>& vertices) {
    std::string text =
        VrdLines({"RectScan{", "CoordSys=0,0", "Resolution=1000,1000,1000", "Area", "RotateAxis=" + rotate});
    for (int k = 0; k < 9; ++k)
      text += "skipped\r\n";
    text += "Vertices{\r\n" + std::to_string(vertices.size()) + "\r\nS\r\n";
    for (const std::string& v : vertices)
      text += v + "\r\n";
    return text + VrdLines({"}", "Faces{", "1", "x", "4,0,1,2,3", "}", "}"});
  };
  // The second scan stands a quarter turn round, as the scanner stored it.
  const std::string text = VrdLines({"Ostrel Tessaryn Works Dr.VELMO Document", "ASCII", "Version=300", "Header{",
                                     "1", "2", "3", "4", "5", "6", "7", "8", "9"}) +
                           scan("2,3600,0", {"0,0,0", "1000,0,0", "1000,1000,0", "0,1000,0"}) +
                           scan("2,3600,900", {"0,0,0", "0,0,1000", "0,1000,1000", "0,1000,0"});
  const fs::path path = Write("document.vrd", text);
  ASSERT_TRUE(Import(path));
  ASSERT_EQ(host.MeshCount(), 2);
  // 1000 steps at a resolution of 1000 are one inch, 25.4 mm. The second scan stores the corner
  // (1000, 0, 0) as (0, 0, 1000), since 900 of 3600 steps is a quarter turn, so both scans must
  // come back as this square.
  const std::vector<twVec3f> square = {{0, 0, 0}, {25.4f, 0, 0}, {25.4f, 25.4f, 0}, {0, 25.4f, 0}};
  for (int index = 1; index <= 2; ++index) {
    SCOPED_TRACE(index);
    twTriMesh& mesh = Mesh(index);
    EXPECT_STREQ(mesh.GetName(), (L"Scan_" + std::to_wstring(index)).c_str());
    VrdExpectSamePoints(VrdLivePoints(*mesh.GetPointSetSlot(0)), square, 1e-4f);
    EXPECT_EQ(mesh.GetTriSet()->GetNumLiveElements(), 2);
    // With two scans, 3 - index names the other one: 2 for mesh 1 and 1 for mesh 2.
    EXPECT_EQ(Links(mesh), std::set<int>{3 - index});
  }
}

TEST_F(VrdFileIOTest, FailedImportsLeaveTheSceneAsItWas)
{
  // The scene holds a scan already.
  ASSERT_TRUE(Import(Write("kept.vrd", VrdBinary({VrdScannerFrame(3, 5, 100, 0, 0, 0)})), VrdAsMesh));
  // These counts are the reference for all cases below. No case may add an object, not even for a
  // good record read before the bad one.
  const int meshes = host.MeshCount(), clouds = host.PointSetCount();
  const int faces = Mesh(1).GetTriSet()->GetNumLiveElements();

  VrdRecord fiveCorners = VrdScannerFrame(3, 5, 100, 0, 0, 0);
  // A face entry with five corners, where the fixture otherwise writes three or four. The face
  // count is raised with it, so the entry lies inside the stated list and is not mistaken for data
  // after its end.
  fiveCorners.faceWords.insert(fiveCorners.faceWords.end(), {5, 0, 1, 2, 3, 4});
  ++fiveCorners.facesAdded;
  VrdRecord zeroResolution = VrdScannerFrame(3, 5, 100, 0, 0, 0);
  // Steps are turned into inches through the resolution, so a zero leaves no usable scale.
  zeroResolution.resolution[0] = 0;
  struct Case {
    const char* name;
    std::string bytes;
    // Left empty, the request keeps its defaults. The text layouts become meshes that way, so
    // their cases fail for their content; a binary dump with the defaults fails because no kind of
    // object was asked for.
    std::function<void(twImportExportData&)> options;
  };
  const Case cases[] = {
      {"a bad face entry after a good record",
       VrdBinary({VrdScannerFrame(3, 5, 100, 0, 0, 0), fiveCorners}), VrdAsMesh},
      {"the same as points", VrdBinary({VrdScannerFrame(3, 5, 100, 0, 0, 0), fiveCorners}), VrdAsPoints},
      {"zero resolution", VrdBinary({zeroResolution}), VrdAsPoints},
      {"no byte-order mark", VrdBinary({VrdScannerFrame(3, 5, 100, 0, 0, 0)}, {.byteOrder = "MMMM"}), VrdAsMesh},
      {"an unknown first line",
       VrdBinary({VrdScannerFrame(3, 5, 100, 0, 0, 0)}, {.firstLine = "Another scanner's document"}), VrdAsMesh},
      {"a project in text", VrdLines({"Ostrel Tessaryn Works Dr.VELMO Project", "ASCII", "Version=310"}), VrdAsMesh},
      {"neither meshes nor points asked for", VrdBinary({VrdScannerFrame(3, 5, 100, 0, 0, 0)}), {}},
      {"a text grid without pitch", VrdLines({"VERSION=6", "X", "0", "W", "0,0,1,0", "S", "0,0,0"}), {}},
      {"a text document with a short vertex line",
       VrdLines({"Ostrel Tessaryn Works Dr.VELMO Document", "ASCII", "RectScan{", "CoordSys=0,0",
                 "Resolution=1,1,1", "-", "RotateAxis=2,0,0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                 "Vertices{", "2", "1,2,3", "4,5", "}"}),
       {}},
      {"an empty file", "", VrdAsMesh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Import(Write("bad.vrd", c.bytes), c.options));
    EXPECT_EQ(host.MeshCount(), meshes);
    EXPECT_EQ(host.PointSetCount(), clouds);
    // The scan loaded first must keep its number, name and faces.
    EXPECT_STREQ(Mesh(1).GetName(), L"Scan_1");
    EXPECT_EQ(Mesh(1).GetTriSet()->GetNumLiveElements(), faces);
  }
}

TEST_F(VrdFileIOTest, HostileFilesLoadWhatTheyHoldAndSaySoOnce)
{
  const VrdRecord frame = VrdScannerFrame(3, 5, 100, 0, 0, 0);  // 15 vertices, 8 triangles
  const std::string whole = VrdBinary({frame});
  // Offset of the first vertex word. The 184 bytes are the part of a record that VrdBinary writes
  // before it, from the "{CSR" tag to the vertex count.
  const size_t stream = VrdFirstRecordOffset({}) + 184;
  const std::string two = VrdBinary({frame, frame});
  VrdRecord beyond = frame;
  // The stream still holds 15 vertices; only the number stated in front of it is wrong.
  beyond.statedVertices = INT32_MAX;
  const auto document = [](std::initializer_list<std::string> vertices) {
    std::vector<std::string> lines = {"Ostrel Tessaryn Works Dr.VELMO Document", "ASCII", "RectScan{", "CoordSys=0,0",
                                      "Resolution=1000,1000,1000", "-", "RotateAxis=2,0,0"};
    for (int k = 0; k < 9; ++k)
      lines.push_back("skipped");
    lines.push_back("Vertices{");
    lines.insert(lines.end(), vertices);
    for (const char* line : {"}", "Faces{", "2", "x", "3,0,1,2", "3,1,2,3", "}", "}"})
      lines.push_back(line);
    std::string text;
    for (const std::string& line : lines)
      text += line + "\r\n";
    return text;
  };

  struct Case {
    const char* name;
    std::string bytes;
    int meshes;
    // Words 2 to 5 of the notice (-1 for a loaded count not worth working
    // out); none for a file read whole.
    std::optional<std::array<int, 4>> notice;
  };
  // The cuts follow from the entry sizes. A line marker takes 4 bytes and a vertex 16, so one line
  // of five vertices, the next marker and two vertices leave 7 of 15. Dropping the last 20 bytes
  // removes two end tags and 12 of the last triangle's 16 bytes, which leaves 7 of 8 faces. A
  // second record of 100 bytes ends before its vertex count at byte 176 and counts as malformed.
  // 1e39 is beyond the float range, so it is counted as non-finite along with nan.
  const Case cases[] = {
      {"a whole dump", whole, 1, std::nullopt},
      {"a dump cut in its vertex stream", whole.substr(0, stream + 4 + 5 * 16 + 4 + 2 * 16), 1,
       std::array{7, 0, 0, 15}},
      {"a dump cut in its face list", whole.substr(0, whole.size() - 20), 1, std::array{7, 0, 0, 8}},
      {"a second record cut before its counts", two.substr(0, whole.size() + 100), 1, std::array{15, 0, 1, -1}},
      {"a vertex count beyond the file", VrdBinary({beyond}), 1, std::array{-1, 0, 0, INT32_MAX}},
      {"a text document with nan and 1e39 vertices",
       document({"4", "S", "0,0,0", "nan,0,0", "1000,0,0", "0,1e39,0", "0,1000,0"}), 1, std::array{3, 2, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scene is emptied so that Mesh(1) below is the mesh of this case.
    host.Clear();
    twImportExportData request = FileIOHost::Request(Write("hostile.vrd", c.bytes));
    VrdAsMesh(request);
    const std::vector<FileIOHost::FileNotice> notices = host.ImportNotices(request);
    ASSERT_EQ(host.MeshCount(), c.meshes);
    for (const twVec3f& p : VrdLivePoints(*Mesh(1).GetPointSetSlot(0)))
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    if (!c.notice) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].number, kReadInPart);
    EXPECT_EQ(notices[0].path, (host.Folder() / "hostile.vrd").wstring());
    std::array<int, 4> words = {notices[0].loaded, notices[0].nonFinite, notices[0].malformed, notices[0].promised};
    // For a case with -1 it is enough that less was loaded than promised. The word is then
    // replaced by -1 so that the whole array can be compared at once.
    if ((*c.notice)[0] < 0) {
      EXPECT_LT(words[0], words[3]);
      words[0] = -1;
    }
    EXPECT_EQ(words, *c.notice);
  }
}

TEST_F(VrdFileIOTest, AFileThatCannotBeOpenedSaysSo)
{
  // The path is never written, so opening it must fail. The printed text is compared letter by
  // letter, spelling included.
  const fs::path path = host.Folder() / "missing.vrd";
  EXPECT_FALSE(Import(path, VrdAsMesh));
  EXPECT_EQ(host.Printed(), "Open file " + path.string() + " failes, abort loading...\n");
  EXPECT_EQ(host.MeshCount(), 0);
}

TEST_F(VrdFileIOTest, ExportWritesNoFile)
{
  ASSERT_TRUE(Import(Write("scan.vrd", VrdBinary({VrdScannerFrame(3, 5, 100, 0, 0, 0)})), VrdAsMesh));
  // A refused export must not create the file, and below it must not touch one that exists: "keep
  // me" stays 7 bytes long.
  const fs::path fresh = host.Folder() / "out.vrd";
  twImportExportData request = FileIOHost::Request(fresh);
  request.asMesh = 1;
  EXPECT_FALSE(host.Export(request));
  EXPECT_FALSE(fs::exists(fresh));

  const fs::path existing = Write("existing.vrp", "keep me");
  EXPECT_FALSE(host.Export(FileIOHost::Request(existing)));
  EXPECT_EQ(fs::file_size(existing), 7u);
}

TEST(VrdModuleTest, ExportsRegisterOneHandlerUnderBothExtensions)
{
  const FileIOHost::ModuleExports module = FileIOHost::OpenModule(TW_VRD_MODULE);
  ASSERT_TRUE(module.Complete()) << module.error;

  EXPECT_EQ(module.version(0), 4060401.0f);
  EXPECT_TRUE(module.managers()->empty());
  // The map is copied, so the first set of handlers can still be compared and released after the
  // second call.
  const twFileIOMap first = *module.handlers();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first.begin()->first, 8202);
  twFileIO* handler = first.begin()->second;
  EXPECT_STREQ(handler->GetName(), "VRDFileIO");
  EXPECT_EQ(handler->GetApp(), nullptr);
  EXPECT_EQ(handler->GetFileType(), -1);
  const twFileIOMap second = *module.handlers();
  // The first handler is still alive here, so a different address proves a different object. Were
  // it released earlier, the new one could get the same address.
  EXPECT_NE(second.at(8202), handler) << "every call makes a fresh handler";
  // The handlers belong to the caller, so both sets have to be released.
  FileIOHost::ModuleExports::Release(first);
  FileIOHost::ModuleExports::Release(second);

  EXPECT_EQ(module.ExtensionRows(), (std::map<std::string, int>{{"VRD", 8202}, {"VRP", 8202}}));
  // A second call must not append the rows again, which would give four.
  EXPECT_EQ(module.extensions()->size(), 2u) << "the same rows on every call";
}

}  // namespace
