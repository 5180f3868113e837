// Point-cloud export through the kernel's request path: every layout of
// point sets, the mesh-vertex form, per-object files and their names, and
// exports that cannot be written.

#include "FileIOHost.h"
#include "PointCloudTestSupport.h"
#include "twAppImpl.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using twTypeCode::kPointSets;

// Builds small scenes in a test host, exports them through the point-cloud module and compares the
// written files with text formatted here. Cloud() fills a point set by a simple rule, so that an
// expected line follows from the point number k, and Line() formats it with printf patterns. A
// test fills the scene, adjusts a request, calls Export() and reads the file back. Where one test
// runs several cases, Clear() empties the scene between them.
std::string Line(const char* format, auto... values)
{
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// The casts keep the low eight bits, so components must lie in 0 to 255. With colours (k, 2k, 3k)
// that holds up to k = 85, where 3k is 255.
TData32 Colour(int r, int g, int b)
{
  TData32 colour;
  colour.rgba = {uint8_t(r), uint8_t(g), uint8_t(b), 255};
  return colour;
}

// The tests fill this by position, as in {L"round", true, true}, so the order of the fields must
// stay.
struct CloudExtras {
  const wchar_t* name = nullptr;
  bool colours = false;
  bool normals = false;
};

// The host loads the point-cloud module, and SetUp() ends a test whose host did not start before
// its body touches host_.
class PointCloudExportTest : public ::testing::Test {
protected:
  PointCloudExportTest() : host_({TW_POINTCLOUD_MODULE}) {}

  void SetUp() override { ASSERT_TRUE(host_.Started()); }

  // A cloud of points (k, k + 0.5, -k) for k = 0 .. count-1, with colour
  // (k, 2k, 3k) and normal (0, 0, 1) on request.
  twPointSet* Cloud(int index, int count, CloudExtras with = {})
  {
    twPointSet* set = host_.Points()->CreatePointSet({index, kPointSets, with.name, nullptr});
    // The attributes are made before elements are added and filled: 27 holds the positions, 33 the
    // colours and 58 the normals. An export finds colours or normals present or absent according
    // to this choice.
    set->CreateAttribute(27);
    if (with.colours)
      set->CreateAttribute(33);
    if (with.normals)
      set->CreateAttribute(58);
    for (int k = 0; k < count; ++k) {
      const int i = set->AddElement();
      // The minus is applied to the integer, so k = 0 gives 0.0 and not -0.0, which printf would
      // write as -0.000000.
      const twVec3f p(float(k), k + 0.5f, float(-k));
      set->SetPointV(i, &p);
      if (with.colours) {
        const TData32 c = Colour(k, 2 * k, 3 * k);
        set->SetColour(i, &c);
      }
      if (with.normals) {
        const twVec3f n(0, 0, 1);
        set->SetNormal(i, &n);
      }
    }
    return set;
  }

  fs::path Path(const std::string& name) const { return host_.Folder() / name; }

  FileIOHost host_;
};

TEST_F(PointCloudExportTest, CountedListWritesColoursAndNormalsWhereAskedAndPresent)
{
  struct Case {
    const char* name;
    // Whether the cloud has normals; it has colours in each case.
    bool present;
    bool withColors, withNormals;
    const char* format;  // for k = 0, 1, 2
  };
  const Case cases[] = {
      {"colours asked and present, normals absent", false, true, true, "%f %f %f %d %d %d\n"},
      {"both present and asked", true, true, true, "%f %f %f %d %d %d %f %f %f\n"},
      {"both present, colours not asked", true, false, true, "%f %f %f %f %f %f\n"},
      {"both present, neither asked", true, false, false, "%f %f %f\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Clear();
    Cloud(1, 3, {nullptr, true, c.present});
    twImportExportData request = FileIOHost::Request(Path("counted.xyz"));
    request.withColors = c.withColors;
    request.withNormals = c.withNormals;
    ASSERT_TRUE(host_.Export(request));
    std::string expected = "3\n";
    for (int k = 0; k < 3; ++k) {
      const double x = k, y = k + 0.5, z = -k;
      // The arguments passed must match the conversions in the case's format. In the first row
      // normals are asked for but absent, so the second branch passes six values; for k = 2 they
      // are 2, 2.5, -2 and 2, 4, 6. The third branch looks at the request alone, so it fits only
      // cases whose cloud has normals.
      if (c.withColors && c.present)
        expected += Line(c.format, x, y, z, k, 2 * k, 3 * k, 0.0, 0.0, 1.0);
      else if (c.withColors)
        expected += Line(c.format, x, y, z, k, 2 * k, 3 * k);
      else if (c.withNormals)
        expected += Line(c.format, x, y, z, 0.0, 0.0, 1.0);
      else
        expected += Line(c.format, x, y, z);
    }
    EXPECT_EQ(ReadFile(Path("counted.xyz")), expected);
  }
}

TEST_F(PointCloudExportTest, DeletedPointsAreNeitherCountedNorWritten)
{
  twPointSet* set = Cloud(1, 4);
  set->DeleteElement(1);
  twImportExportData request = FileIOHost::Request(Path("live.asc"));
  request.columnLayout = 3;
  ASSERT_TRUE(host_.Export(request));
  std::string expected = "Named object: \"TWI_Cloud_Data\"\nTri-mesh, Vertices: 3     Faces: 0\nVertex list:\n";
  // Written vertex numbers run on without gaps: points 0, 2 and 3 become vertices 0, 1 and 2.
  int number = 0;
  for (int k : {0, 2, 3})
    expected += Line("Vertex %d:  X: %f     Y: %f     Z: %f\n", number++, double(k), k + 0.5, double(-k));
  expected += "Face list:\n";
  EXPECT_EQ(ReadFile(Path("live.asc")), expected);
}

TEST_F(PointCloudExportTest, IntensityListGivesBackThePtsRange)
{
  WriteFile(Path("in.pts"), "3\n0 0 0 -5 10 20 30\n1 0 0 5 40 50 60\n2 0 0 0 70 80 90\n");
  host_.Import(FileIOHost::Request(Path("in.pts")));
  ASSERT_EQ(host_.PointSetCount(), 1);
  Cloud(2, 1);  // no colour-table indices: intensity 0

  twImportExportData request = FileIOHost::Request(Path("out.xyz"));
  request.columnLayout = 1;
  request.withColors = 1;
  ASSERT_TRUE(host_.Export(request));
  // The fourth column fits a colour index of 0 to 4095 less 2048. Intensity -5 is the low end,
  // index 0, so -2048; 5 is the high end, 4095, so 2047; 0 lies half-way at 2047.5, and the -1
  // stands for 2047. Each cloud starts with its own count, and the second one has no colours, so
  // its line ends after the intensity.
  EXPECT_EQ(ReadFile(Path("out.xyz")), "3\n" + Line("%f %f %f %d %d %d %d\n", 0.0, 0.0, 0.0, -2048, 10, 20, 30) +
                                           Line("%f %f %f %d %d %d %d\n", 1.0, 0.0, 0.0, 2047, 40, 50, 60) +
                                           Line("%f %f %f %d %d %d %d\n", 2.0, 0.0, 0.0, -1, 70, 80, 90) + "1\n" +
                                           Line("%f %f %f %d\n", 0.0, 0.5, 0.0, 0));
}

// One scene is exported three times: by the slice lists at the slice level, by the lists with flag
// 0x10A02 off, and as a chain.
TEST_F(PointCloudExportTest, SlicesFollowTheirListsOrTheChain)
{
  twPointSet* set = Cloud(1, 4);
  Cloud(2, 3);  // no slices: nothing written for it
  set->SetNumSlices(2);
  set->SetSliceLevel(0, 7.25f);
  for (int member : {3, 0, 2})
    set->AddSlicePoint(0, member);
  // Slice 1 must not write a line: 999 and -4 name no point, and member 1 is deleted after it was
  // listed. Level -1 in the file would show that one slipped through.
  set->SetSliceLevel(1, -1.0f);
  for (int member : {1, 999, -4})
    set->AddSlicePoint(1, member);
  set->DeleteElement(1);  // listed, but gone

  twImportExportData request = FileIOHost::Request(Path("slices.xyz"));
  request.columnLayout = 2;
  ASSERT_TRUE(host_.Export(request));
  EXPECT_EQ(ReadFile(Path("slices.xyz")), "3.000 3.500 7.250\n0.000 0.500 7.250\n2.000 2.500 7.250\n");

  host_.App().SetBooleanFlag(0x10A02, false, false);
  ASSERT_TRUE(host_.Export(request));
  EXPECT_EQ(ReadFile(Path("slices.xyz")), "3.000 3.500 -3.000\n0.000 0.500 0.000\n2.000 2.500 -2.000\n")
      << "the point's own z when the level is not asked for";

  // The flag is still off from the step before, so the level in this output shows that the chain
  // form does not follow it. The order changes from the listed 3, 0, 2 to 0, 2, 3.
  request.sliceChainOrder = 1;
  ASSERT_TRUE(host_.Export(request));
  EXPECT_EQ(ReadFile(Path("slices.xyz")), "0.000 0.500 7.250\n2.000 2.500 7.250\n3.000 3.500 7.250\n")
      << "a chain from the smallest x, always at the level";
}

TEST_F(PointCloudExportTest, PtsWritesOneFilePerCloudNamedByIndexOrName)
{
  Cloud(1, 2, {L"A"});
  Cloud(2, 1, {L"A"});
  Cloud(5, 1, {L"../x"});
  // The request sets no per-object option, yet a .pts export gives one file per cloud. The number
  // is the object's index and not its place in the scene: the third cloud has index 5 and goes to
  // out_005.pts.
  ASSERT_TRUE(host_.Export(FileIOHost::Request(Path("out.pts"))));
  EXPECT_FALSE(fs::exists(Path("out.pts")));
  EXPECT_EQ(ReadFile(Path("out_001.pts")), "2\n" + Line("%f %f %f\n", 0.0, 0.5, 0.0) + Line("%f %f %f\n", 1.0, 1.5, -1.0));
  EXPECT_EQ(ReadFile(Path("out_002.pts")), "1\n" + Line("%f %f %f\n", 0.0, 0.5, 0.0));
  EXPECT_TRUE(fs::exists(Path("out_005.pts")));

  twImportExportData named = FileIOHost::Request(Path("ignored.xyz"));
  // With .xyz the split has to be asked for. The object name then replaces the request's file
  // name, while folder and extension are kept.
  named.filePerObject = 1;
  named.fileNameFromObject = 1;
  ASSERT_TRUE(host_.Export(named));
  EXPECT_TRUE(fs::exists(Path("A.xyz")));
  EXPECT_EQ(ReadFile(Path("A_1.xyz")), "1\n" + Line("%f %f %f\n", 0.0, 0.5, 0.0))
      << "the second cloud named A must not overwrite the first";
  EXPECT_TRUE(fs::exists(Path(".._x.xyz"))) << "an object name stays inside the folder";
  EXPECT_FALSE(fs::exists(Path("ignored.xyz")));
}

TEST_F(PointCloudExportTest, SelectedOnlyAndTheKindOfObjectsDecideWhatIsWritten)
{
  Cloud(1, 1);
  Cloud(2, 2);
  host_.Points()->CreatePointSet({3, 0x12000000, L"not a cloud", nullptr});
  host_.Points()->SelectObject(2, false);
  twImportExportData request = FileIOHost::Request(Path("sel.xyz"));
  request.selectedOnly = 1;
  ASSERT_TRUE(host_.Export(request));
  const std::string text = ReadFile(Path("sel.xyz"));
  EXPECT_EQ(text.substr(0, 2), "2\n");
  // Three line ends are the count line and the two points of cloud 2; a line from any other object
  // would raise the number.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(PointCloudExportTest, MeshVerticesAreWrittenAsPlainLines)
{
  twTriMesh* mesh = host_.Meshes()->CreateMesh(1, 0x12000000, L"M", nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  for (int k = 0; k < 4; ++k)
    vertices->SetPointXYZ(vertices->AddElement(), float(k), 0.25f, 1.0f);
  vertices->DeleteElement(2);
  // A mesh of kind 0x1A000000 is left out: its point (9, 9, 9) is missing from the expected text,
  // and no C.xyz appears.
  twTriMesh* constrained = host_.Meshes()->CreateMesh(2, 0x1A000000, L"C", nullptr);
  constrained->GetPointSetSlot(0)->CreateAttribute(27);
  constrained->GetPointSetSlot(0)->SetPointXYZ(constrained->GetPointSetSlot(0)->AddElement(), 9, 9, 9);
  Cloud(host_.Points()->GetNewObjectIndex(), 5);  // point sets are not written as meshes

  twImportExportData request = FileIOHost::Request(Path("mesh.xyz"));
  request.asMesh = 1;
  ASSERT_TRUE(host_.Export(request));
  // The mesh form has no count line. Vertex 2 was deleted, so x runs 0, 1, 3.
  EXPECT_EQ(ReadFile(Path("mesh.xyz")), Line("%f %f %f\n", 0.0, 0.25, 1.0) + Line("%f %f %f\n", 1.0, 0.25, 1.0) +
                                            Line("%f %f %f\n", 3.0, 0.25, 1.0));

  request.filePerObject = 1;
  request.fileNameFromObject = 1;
  ASSERT_TRUE(host_.Export(request));
  // Mesh M is the one mesh written, so its own file must equal the common one.
  EXPECT_EQ(ReadFile(Path("M.xyz")), ReadFile(Path("mesh.xyz")));
  EXPECT_FALSE(fs::exists(Path("C.xyz")));
}

TEST_F(PointCloudExportTest, ExportsThatCannotBeWrittenFail)
{
  Cloud(1, 3);
  twImportExportData unknown = FileIOHost::Request(Path("layout.xyz"));
  unknown.columnLayout = 7;
  EXPECT_FALSE(host_.Export(unknown));
  EXPECT_FALSE(fs::exists(Path("layout.xyz"))) << "a refused layout touches no file";

  const fs::path missing = Path("no/such/folder.xyz");
  EXPECT_FALSE(host_.Export(FileIOHost::Request(missing)));
  EXPECT_EQ(host_.Printed(), "Open file " + missing.string() + " failes, abort loading...\n");

  // On Linux this device can be opened but refuses each write for lack of space, so the failure
  // shows up after a successful open. The path has no extension to pick a handler by, so 4097, the
  // id of .xyz and .txt, goes with the request. Without the device the check is passed over.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(host_.Export(FileIOHost::Request("/dev/full", 4097))) << "a full disk is a failed export";
  }
}

TEST_F(PointCloudExportTest, ExportedCloudImportsBackAsItWas)
{
  // Point 0 is black, which leaves the colour scale open for the import; point 1 has (1, 2, 3),
  // above 1, and settles it as bytes. With 50 points 3k stays at 147 or less.
  Cloud(1, 50, {L"round", true, true});
  twImportExportData request = FileIOHost::Request(Path("round.xyz"));
  request.withColors = 1;
  ASSERT_TRUE(host_.Export(request));
  // The scene must be empty here, or the exported cloud would be counted with the imported one.
  host_.Clear();
  host_.Import(FileIOHost::Request(Path("round.xyz")));
  ASSERT_EQ(host_.PointSetCount(), 1);
  int index = -1;
  ASSERT_TRUE(host_.Points()->GetFirstObjectIndex(&index));
  twPointSet* set = host_.Points()->GetPointSet(index);
  ASSERT_EQ(set->GetNumLiveElements(), 50);
  for (int k = 0; k < 50; ++k) {
    // Halves survive the six decimals of %f unchanged, so positions are compared exactly, while
    // normals get a tolerance.
    EXPECT_EQ(*set->GetPoint(k), twVec3f(float(k), k + 0.5f, float(-k)));
    EXPECT_EQ(Rgba(*set->GetColour(k)), Rgba(k, 2 * k, 3 * k, 255)) << k;
    EXPECT_NEAR(set->GetNormal(k, 0).z, 1.0f, 1e-3f);
  }
}

}  // namespace
