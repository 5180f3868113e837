// Replays the fuzzer's seeds and every input it once broke the VRD reader
// with: through each layout's reader directly, and through the module as
// meshes and as point clouds into a scene that already holds a scan.  Any
// of them may be refused; none may crash, name a point it does not hold
// or disturb what was in the scene.

#include "FileIOHost.h"
#include "VrdFixture.h"
#include "twVrdParser.h"

#include "twAppImpl.h"
#include "twMsg.h"
#include "twReplayInputs.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Inputs() { return twReplayInputs({TW_VRD_FUZZ_DIR "/corpus", TW_VRD_FUZZ_DIR "/regressions"}); }

std::string Contents(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ExpectWellFormed(const twVrdDocument& document)
{
  EXPECT_LE(document.readVertices, document.statedVertices);
  EXPECT_LE(document.readFaces, document.statedFaces);
  for (const twVrdScan& scan : document.scans) {
    if (document.layout != twVrdLayout::AsciiDocument) {
      EXPECT_EQ(scan.gridPlaces.size(), scan.points.size());
    }
    for (const twVec3f& p : scan.points)
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    for (const auto& triangle : scan.triangles)
      for (const int32_t corner : triangle)
        ASSERT_LT(size_t(corner), scan.points.size());
  }
}

class VrdRegressionTest : public ::testing::TestWithParam<fs::path> {};

TEST(VrdRegressionFolders, HoldSeeds)
{
  EXPECT_FALSE(Inputs().empty()) << TW_VRD_FUZZ_DIR;
}

TEST_P(VrdRegressionTest, ReadsOrRefusesWithoutHarm)
{
  const std::string bytes = Contents(GetParam());
  using Reader = twVrdParser::Status (*)(std::string_view, twVrdDocument&);
  for (const Reader reader : {&twVrdParser::Parse, &twVrdParser::ParseBinary, &twVrdParser::ParseAsciiV6,
                              &twVrdParser::ParseAsciiDocument}) {
    twVrdDocument document;
    if (reader(bytes, document) == twVrdParser::Status::Ok)
      ExpectWellFormed(document);
    else
      EXPECT_TRUE(document.scans.empty());
  }

  FileIOHost host({TW_VRD_MODULE});
  ASSERT_TRUE(host.Started());
  twImportExportData kept = FileIOHost::Request(host.Folder() / "kept.vrd");
  std::ofstream(host.Folder() / "kept.vrd", std::ios::binary) << VrdBinary({VrdScannerFrame(3, 5, 100, 0, 0, 0)});
  kept.asMesh = 1;
  ASSERT_TRUE(host.Import(kept));
  ASSERT_EQ(host.MeshCount(), 1);
  const int keptFaces = host.Meshes()->GetMesh(1)->GetTriSet()->GetNumLiveElements();

  const fs::path copy = host.Folder() / ("input" + GetParam().extension().string());
  fs::copy_file(GetParam(), copy);
  for (const bool asMesh : {true, false}) {
    twImportExportData request = FileIOHost::Request(copy, 8202);
    request.asMesh = asMesh;
    request.asPointCloud = !asMesh;
    ASSERT_TRUE(host.Import(request));
    twTriMesh* first = host.Meshes()->GetMesh(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTriSet()->GetNumLiveElements(), keptFaces);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, VrdRegressionTest, ::testing::ValuesIn(Inputs()), twReplayInputName);

}  // namespace
