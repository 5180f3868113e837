// The scanner plug-in's floater removal on the real face feature selection
// and mesh deletion: the stand-in driver scans a box with a small box
// floating beside its upper rim, on a kernel host that loads twKernel,
// twMeshSelection and twOZnv from the build.  The stand-in runs at pace 0
// and every wait ends on the scan's finish, so nothing here depends on how
// fast anything runs.

#include "MeshTopologyChecker.h"
#include "ZnvScannerHost.h"

#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <set>
#include <thread>

namespace {

using Record = twTaskDataOstrelZnvControl;

constexpr int kAutoStop = twZnvCode::kFlagScanAutoStop;
constexpr int kFrameStop = twZnvCode::kFlagScanFrameStop;
constexpr int kNextFrame = twZnvCode::kFlagScanNextFrame;


struct Box {
  double lo[3], hi[3];
};

// Inches, the turntable axis being y.  The piece floats beside the body's
// upper rim with empty scan lines between them: at the body's own height
// the range grid would join the two wherever the sensor sees both in
// neighbouring points, and the piece would be a bump, not a floater.  No
// face lies on a height a scan line can have (whole height steps), so no
// line grazes a cap.
const Box kBody{{-1.2, 0.513, -1.2}, {1.2, 2.487, 1.2}};
const Box kPiece{{1.45, 2.783, -0.1}, {1.65, 2.943, 0.1}};
// Between the two: a face above it is the piece's.
constexpr double kGap = 2.64;

void WriteBoxes(const std::filesystem::path& path, const std::vector<Box>& boxes)
{
  static constexpr int kSides[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  std::ofstream out(path, std::ios::binary);
  char header[80] = {};
  out.write(header, 80);
  const uint32_t count = uint32_t(boxes.size() * 12);
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const Box& b : boxes) {
    auto corner = [&](int i) {
      return std::array<float, 3>{float(i & 1 ? b.hi[0] : b.lo[0]), float(i & 2 ? b.hi[1] : b.lo[1]),
                                  float(i & 4 ? b.hi[2] : b.lo[2])};
    };
    for (const auto& s : kSides) {
      for (const auto& t : {std::array<int, 3>{s[0], s[1], s[2]}, std::array<int, 3>{s[0], s[2], s[3]}}) {
        const float normal[3] = {0, 0, 0};
        out.write(reinterpret_cast<const char*>(normal), 12);
        for (int k : t)
          out.write(reinterpret_cast<const char*>(corner(k).data()), 12);
        const uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
      }
    }
  }
}

// The live faces of a scan mesh, split at the gap.
struct Census {
  int body = 0, piece = 0;
  // The body's faces as their corner positions, to see that it stayed whole.
  std::multiset<std::array<float, 9>> bodyFaces;
};

Census Count(twTriMesh& mesh)
{
  Census c;
  twTriSet& faces = *mesh.GetTriSet();
  twPointSet& v = *mesh.GetPointSetSlot(0);
  for (int f = 0; f < faces.GetNumElements(); ++f) {
    if (!faces.IsElementUsed(f))
      continue;
    const int* corner = faces.GetFaceVertices(f);
    std::array<float, 9> key{};
    float y = 0;
    for (int k = 0; k < 3; ++k) {
      const twVec3f p = *v.GetPoint(corner[k]);
      key[size_t(3 * k)] = p.x;
      key[size_t(3 * k + 1)] = p.y;
      key[size_t(3 * k + 2)] = p.z;
      y += p.y / 3;
    }
    if (y > kGap) {
      ++c.piece;
    } else {
      ++c.body;
      c.bodyFaces.insert(key);
    }
  }
  return c;
}

class ZnvFloaterScan : public testing::Test {
protected:
  ZnvScannerHost scanner{TW_ZNVDRV, kZnvFast, {}, {TW_MESH_SELECTION_PLUGIN}};
  twApp& app = scanner.Host().App();
  twSurfaceMgr& meshes = *app.GetDataBaseMgr()->GetSurfaceMgr();
  std::vector<twMsg> messages;
  // A mesh of the user's with faces selected, beside the scans.
  twTriMesh* user = nullptr;
  const std::set<int> userSelection{1, 4, 7};

  void SetUp() override
  {
    const std::filesystem::path reference = scanner.Host().Folder() / "floater.stl";
    WriteBoxes(reference, {kBody, kPiece});
    ASSERT_TRUE(scanner.Configure("mesh=" + reference.string()));
    user = scanner.Host().AddCube(meshes.GetNewObjectIndex(), 0x12000000, 1.0f, 10.0f);
    ASSERT_NE(user, nullptr);
    user->SetFlag0(true, true);
    for (int f : userSelection)
      user->GetTriSet()->SelectElement(f, false);
  }

  template <class Done>
  bool Until(Done done)
  {
    return scanner.CollectUntil(messages, done);
  }

  static void Common(Record& r, bool deleteFloater)
  {
    r.port = 1;
    r.unitInch = true;
    r.heightMin = 0.4f;
    r.heightMax = 3.2f;
    r.heightPitch = 0.04f;
    r.deleteFloater = deleteFloater;
    r.autoSaveInOriginalFileFormat = false;
  }

  // Four planar frames, a quarter turn apart; the frames' meshes.
  std::vector<twTriMesh*> ScanPlanar(bool deleteFloater)
  {
    constexpr int kFrames = 4;
    std::vector<twTriMesh*> frames;
    for (int frame = 0; frame < kFrames; ++frame) {
      messages.clear();
      for (int flag : {kAutoStop, kFrameStop, kNextFrame})
        app.SetBooleanFlag(flag, false, false);
      std::set<int> before;
      for (int i = 0; i < 1000; ++i)
        if (meshes.FindMesh(i))
          before.insert(i);
      EXPECT_TRUE(scanner.Run(0, [&](Record& r) {
        Common(r, deleteFloater);
        r.scanKind = 1;
        r.numOfPlane = kFrames;
        r.frameIndex = frame;
        r.smartWidthSetting = false;
        r.widthMin = -2.2f;
        r.widthMax = 2.2f;
        r.widthPitch = 0.04f;
      }));
      EXPECT_TRUE(Until([&] {
        return app.GetBooleanFlag(kNextFrame) || !MessagesOf(messages, 1, 127).empty();
      }));
      for (int i = 0; i < 1000; ++i)
        if (twTriMesh* m = meshes.FindMesh(i); m && !before.count(i))
          frames.push_back(m);
    }
    return frames;
  }

  // A full turn every 2 degrees; the mesh the plug-in queued.
  twTriMesh* ScanRotary(bool deleteFloater)
  {
    messages.clear();
    EXPECT_TRUE(scanner.Run(0, [&](Record& r) {
      Common(r, deleteFloater);
      r.scanKind = 0;
      r.rotatePitch = 2.0f;
      r.numOfPlane = 1;
    }));
    EXPECT_TRUE(Until([&] { return !MessagesOf(messages, 1, 127).empty(); }));
    return meshes.PopMeshQueue();
  }

  void ExpectUserSelectionKept()
  {
    twTriSet& faces = *user->GetTriSet();
    int used = 0;
    for (int f = 0; f < faces.GetNumElements(); ++f)
      used += faces.IsElementUsed(f);
    EXPECT_EQ(used, 12) << "the user's selected faces were deleted";
    EXPECT_EQ(*faces.GetSelectedElements(), userSelection);
  }
};

// Planar frames are finished by the plug-in itself: with the option the
// piece's faces go and the body's stay, face for face; without it both stay.
TEST_F(ZnvFloaterScan, PlanarFramesLoseThePieceOnlyWithTheOption)
{
  const std::vector<twTriMesh*> kept = ScanPlanar(false);
  ASSERT_EQ(kept.size(), 4u);
  std::vector<Census> scanned;
  for (twTriMesh* mesh : kept) {
    SCOPED_TRACE(mesh->GetName());
    scanned.push_back(Count(*mesh));
    const Census& c = scanned.back();
    // The piece is seen, and is far under the island limit of 1 % of the
    // frame's faces.
    EXPECT_GE(c.piece, 4);
    EXPECT_LT(c.piece * 100 * 2, c.body + c.piece);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
  ExpectUserSelectionKept();

  const std::vector<twTriMesh*> cleaned = ScanPlanar(true);
  ASSERT_EQ(cleaned.size(), 4u);
  for (size_t i = 0; i < cleaned.size(); ++i) {
    SCOPED_TRACE(cleaned[i]->GetName());
    const Census c = Count(*cleaned[i]);
    EXPECT_EQ(c.piece, 0);
    EXPECT_EQ(c.body, scanned[i].body);
    EXPECT_TRUE(c.bodyFaces == scanned[i].bodyFaces) << "the body is not whole";
    EXPECT_TRUE(cleaned[i]->GetTriSet()->GetSelectedElements()->empty());
    EXPECT_TRUE(CheckTopology(*cleaned[i]));
  }
  ExpectUserSelectionKept();
}

// A rotary mesh goes onto the mesh queue as scanned, the option or not:
// the scanner tool finishes it, floaters included.
TEST_F(ZnvFloaterScan, RotaryMeshesAreQueuedWithThePieceEitherWay)
{
  std::vector<Census> scanned;
  for (bool deleteFloater : {false, true}) {
    SCOPED_TRACE(deleteFloater);
    twTriMesh* mesh = ScanRotary(deleteFloater);
    ASSERT_NE(mesh, nullptr);
    scanned.push_back(Count(*mesh));
    EXPECT_GE(scanned.back().piece, 4);
    EXPECT_LT(scanned.back().piece * 100 * 2, scanned.back().body + scanned.back().piece);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
  EXPECT_TRUE(scanned[0].bodyFaces == scanned[1].bodyFaces);
  EXPECT_EQ(scanned[0].piece, scanned[1].piece);
  ExpectUserSelectionKept();
}

}  // namespace
