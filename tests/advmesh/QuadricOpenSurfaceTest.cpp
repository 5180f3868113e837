// The quadric decimation on open surfaces as scans leave them, through the
// task manager with the real modules: rims and hole borders contract with
// the inside, held in shape by their planes, so low targets are met; and
// no decimation, the desktop program's Decimate among them, leaves a face
// with its corners on one line, a doubled face or an edge of three faces,
// on frames kept apart or joined into one mesh.

#include "DecimateFixture.h"
#include "OpenSurfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace QuadricOpenSurface {

using namespace OpenSurfaces;

class QuadricOpenSurfaceTest : public Decimate::Fixture {
protected:
  // Everything a decimated open surface must not have.
  void ExpectClean(int index, const std::string& what, bool outwards)
  {
    ExpectSound(index, what, false);
    const MeshShape result = ShapeOf(host.Meshes()->GetMesh(index));
    const Verdict verdict = Judge(result);
    EXPECT_EQ(verdict.doubledFaces, 0) << what;
    EXPECT_EQ(verdict.edgesOfThreeFaces, 0) << what;
    EXPECT_EQ(verdict.thinFaces, 0) << what << ": least compactness " << verdict.leastCompactness;
    EXPECT_EQ(TurnedFaces(result, outwards), 0) << what;
  }
};

TEST_F(QuadricOpenSurfaceTest, OpenSurfacesMeetLowTargetsWithTheirRimsInShape)
{
  struct Row {
    std::string name;
    MeshShape shape;
    bool outwards;
    // The farthest a rim may move, over the bounding-box diagonal, at a
    // tenth and at 1.5 % of the faces.
    double drift[2];
  };
  const Row rows[] = {
      {"noisy grid", NoisyGrid(80, 60, 0.05f), false, {0.005, 0.01}},
      {"cap with a hole", CapWithHole(5), true, {0.005, 0.025}},
      // At 1.5 % the frames keep a few dozen faces each, and the one-cell
      // strip on the wave a handful: its end then lies up to 1.5 mm off
      // the old rim, 3.6 % of the diagonal.
      {"scan frames joined", Joined(ScanFrames()), false, {0.005, 0.05}},
  };
  for (const Row& row : rows) {
    const Verdict original = Judge(row.shape);
    const double diagonal = Diagonal(row.shape);
    const int faces = int(row.shape.faces.size());
    size_t rimBefore = original.boundary.size();
    const double shares[2] = {0.10, 0.015};
    for (int t = 0; t < 2; ++t) {
      const std::string name = row.name + " to " + std::to_string(shares[t] * 100.0).substr(0, 4) + " %";
      host.Add(1, row.shape);
      host.SelectMesh(1);
      const int target = int(faces * shares[t]);
      ASSERT_TRUE(host.Run([&](auto& r) { r.method = 9; r.scope = 1; r.faceCount = target; })) << name;
      const int left = host.Faces(1);
      EXPECT_LE(left, target) << name;
      EXPECT_GE(left, target - 2) << name;
      ExpectClean(1, name, row.outwards);

      const MeshShape result = ShapeOf(host.Meshes()->GetMesh(1));
      const Verdict verdict = Judge(result);
      EXPECT_LT(verdict.boundary.size(), rimBefore) << name << ": the rim thins out with the target";
      rimBefore = verdict.boundary.size();
      // Both ways: no rim vertex strays from the old outline, and the old
      // outline is nowhere far from the new rim.
      const double away = BoundaryDistance(result, verdict, row.shape, original) / diagonal;
      const double back = BoundaryDistance(row.shape, original, result, verdict) / diagonal;
      std::printf("  %-28s %6d -> %5d faces (target %5d), rim %4zu -> %4zu edges, rim moved %.3f %% / %.3f %% "
                  "of the diagonal\n",
                  name.c_str(), faces, left, target, original.boundary.size(), verdict.boundary.size(),
                  100.0 * away, 100.0 * back);
      EXPECT_LT(away, row.drift[t]) << name;
      EXPECT_LT(back, row.drift[t]) << name;
    }
  }
}

// Decimates every listed mesh the way the scan page's Decimate button
// does (boundary option off, half of the faces, the large-model method on
// the selected meshes), or to a tenth of each mesh's faces with the
// quadric method.
class DecimateLikeTheProgram : public QuadricOpenSurfaceTest {
protected:
  void Half(const std::vector<int>& meshes)
  {
    host.Meshes()->ClearSelection();
    for (int index : meshes)
      host.SelectMesh(index);
    ASSERT_TRUE(host.Run([](auto& r) {
      r.lockBoundary = true;
      r.percent = 50.0f;
      r.useFaceCount = 0;
      r.method = 14;
      r.scope = 1;
    }));
  }
  void Tenth(const std::vector<int>& meshes)
  {
    for (int index : meshes) {
      host.Meshes()->ClearSelection();
      host.SelectMesh(index);
      const int target = host.Faces(index) / 10;
      ASSERT_TRUE(host.Run([&](auto& r) { r.method = 9; r.scope = 1; r.faceCount = target; }));
    }
  }
};

TEST_F(DecimateLikeTheProgram, ScanFramesApartOrJoinedKeepNoFaceOnALine)
{
  const std::vector<MeshShape> frames = ScanFrames();
  struct Row {
    std::string name;
    bool joined;
    bool tenth;
  };
  const Row rows[] = {{"frames apart, half", false, false},
                      {"frames apart, a tenth", false, true},
                      {"frames joined, half", true, false},
                      {"frames joined, a tenth", true, true}};
  for (const Row& row : rows) {
    for (int i = 1; i <= 4; ++i)
      if (host.Meshes()->GetMesh(i))
        host.Meshes()->DeleteObject(i, false);
    std::vector<int> meshes;
    std::vector<int> before;
    if (row.joined) {
      host.Add(1, Joined(frames));
      meshes = {1};
    } else {
      for (int i = 0; i < int(frames.size()); ++i) {
        host.Add(i + 1, frames[i]);
        meshes.push_back(i + 1);
      }
    }
    for (int index : meshes)
      before.push_back(host.Faces(index));
    if (row.tenth)
      Tenth(meshes);
    else
      Half(meshes);
    for (size_t i = 0; i < meshes.size(); ++i) {
      const std::string name = row.name + ", mesh " + std::to_string(meshes[i]);
      const int aim = row.tenth ? before[i] / 10 : before[i] / 2;
      EXPECT_LE(host.Faces(meshes[i]), aim) << name;
      EXPECT_GE(host.Faces(meshes[i]), aim - 2) << name;
      ExpectClean(meshes[i], name, false);
    }
  }
}

}  // namespace QuadricOpenSurface
