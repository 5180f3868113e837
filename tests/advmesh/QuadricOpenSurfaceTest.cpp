// The quadric decimation on open surfaces as scans leave them, through the
// task manager with the real modules: rims and hole borders contract with
// the inside, held in shape by their planes, so low targets are met; and
// no decimation, the desktop program's Decimate among them, leaves a face
// with its corners on one line, a doubled face or an edge of three faces,
// on frames kept apart or joined into one mesh: hand-made ones and the
// shared scan of a generated shape (six frames, and ten for about 100,000
// faces halved three times over).  Each row prints its figures.

#include "DecimateFixture.h"
#include "OpenSurfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace QuadricOpenSurface {

using namespace OpenSurfaces;

// Which way a decimated surface's faces must still face: up (+z) for a
// height field, away from the origin for a sphere cap, and for a scan of a
// shape the way the original faces beside them face.
enum class Facing { up, outwards, asBefore };

// The shared scan's frames (each as the scan left it, placement applied)
// and their join, as shapes.
std::vector<MeshShape> ScannedFrames(int count = twScannedShape::kDefaultFrames)
{
  std::vector<MeshShape> frames;
  for (const twScannedShape::Frame& frame : twScannedShape::Get(count).Frames())
    frames.push_back(FromArrays(frame.mesh));
  return frames;
}

// The face counts of a shape's pieces (faces joined through shared
// vertices), largest first, as text; with `before`, each piece's count
// is told beside the pieces of the original, largest first too.
std::vector<int> PieceSizes(const MeshShape& s)
{
  std::vector<int> parent(s.points.size());
  for (size_t v = 0; v < parent.size(); ++v)
    parent[v] = int(v);
  const auto root = [&](int v) {
    while (parent[v] != v)
      v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& f : s.faces)
    for (int k = 1; k < 3; ++k)
      parent[root(f[k])] = root(f[0]);
  std::map<int, int> sizes;
  for (const auto& f : s.faces)
    ++sizes[root(f[0])];
  std::vector<int> out;
  for (const auto& [r, n] : sizes)
    out.push_back(n);
  std::sort(out.rbegin(), out.rend());
  return out;
}
std::string PieceSizes(const MeshShape& s, const std::vector<int>& before)
{
  const std::vector<int> after = PieceSizes(s);
  std::string text = std::to_string(after.size()) + " pieces of";
  for (size_t i = 0; i < after.size() && i < 8; ++i)
    text += " " + std::to_string(after[i]);
  text += " faces (before " + std::to_string(before.size()) + " of";
  for (size_t i = 0; i < before.size() && i < 8; ++i)
    text += " " + std::to_string(before[i]);
  return text + ")";
}

class QuadricOpenSurfaceTest : public Decimate::Fixture {
protected:
  // Everything a decimated open surface must not have.
  void ExpectClean(int index, const std::string& what, Facing facing, const MeshShape& original)
  {
    ExpectSound(index, what, false);
    const MeshShape result = ShapeOf(host.Meshes()->GetMesh(index));
    const Verdict verdict = Judge(result);
    EXPECT_EQ(verdict.doubledFaces, 0) << what;
    EXPECT_EQ(verdict.edgesOfThreeFaces, 0) << what;
    EXPECT_EQ(verdict.thinFaces, 0) << what << ": least compactness " << verdict.leastCompactness;
    const int turned = facing == Facing::asBefore ? TurnedAgainst(result, original)
                                                  : TurnedFaces(result, facing == Facing::outwards);
    EXPECT_EQ(turned, 0) << what;
    turned_ += turned;
  }
  void ExpectClean(int index, const std::string& what, bool outwards)
  {
    ExpectClean(index, what, outwards ? Facing::outwards : Facing::up, MeshShape());
  }
  // Faces turned against the surface, summed over the checks since the
  // last read.
  int TakeTurned() { return std::exchange(turned_, 0); }
  int turned_ = 0;
  void ClearMeshes()
  {
    for (int i = 1; i <= 64; ++i)
      if (host.Meshes()->GetMesh(i))
        host.Meshes()->DeleteObject(i, false);
  }
};

TEST_F(QuadricOpenSurfaceTest, OpenSurfacesMeetLowTargetsWithTheirRimsInShape)
{
  const twScannedShape& scan = twScannedShape::Get();
  ASSERT_TRUE(scan.Ok()) << scan.Error();
  struct Row {
    std::string name;
    // Decimated one by one, each to its own share of faces.
    std::vector<MeshShape> meshes;
    Facing facing;
    // The farthest a rim may move, over the bounding-box diagonal of all
    // the row's meshes, at a tenth and at 1.5 % of the faces.
    double drift[2];
    // How far above its target a mesh may stay (1: not at all), at a tenth
    // and at 1.5 %.
    double reach[2] = {1.0, 1.0};
  };
  const Row rows[] = {
      {"noisy grid", {NoisyGrid(80, 60, 0.05f)}, Facing::up, {0.005, 0.01}},
      {"cap with a hole", {CapWithHole(5)}, Facing::outwards, {0.005, 0.025}},
      // At 1.5 % the frames keep a few dozen faces each, and the one-cell
      // strip on the wave a handful: its end then lies up to 1.5 mm off
      // the old rim, 3.6 % of the diagonal.
      {"scan frames joined", {Joined(ScanFrames())}, Facing::up, {0.005, 0.05}},
      // The shared scan of a shape with a cap, handle, lobe, fin and rod:
      // six open frames of many pieces with jagged rims that curl away
      // from the surface.  Both meet 1.5 %: the rims contract along their
      // jags without faces being stood up across the surface.
      {"scanned shape, frames apart", ScannedFrames(), Facing::asBefore, {0.005, 0.06}},
      {"scanned shape, joined", {FromArrays(scan.Joined())}, Facing::asBefore, {0.005, 0.06}},
  };
  for (const Row& row : rows) {
    const double diagonal = Diagonal(Joined(row.meshes));
    std::vector<Verdict> original;
    std::vector<size_t> rimBefore;
    int faces = 0;
    size_t rimAtStart = 0;
    for (const MeshShape& mesh : row.meshes) {
      original.push_back(Judge(mesh));
      rimBefore.push_back(original.back().boundary.size());
      faces += int(mesh.faces.size());
      rimAtStart += original.back().boundary.size();
    }
    const double shares[2] = {0.10, 0.015};
    for (int t = 0; t < 2; ++t) {
      const std::string share = " to " + std::to_string(shares[t] * 100.0).substr(0, 4) + " %";
      int left = 0, aimed = 0;
      size_t rimAfter = 0;
      double away = 0.0, back = 0.0;
      double leastCompactness = 1.0;
      ClearMeshes();
      for (size_t m = 0; m < row.meshes.size(); ++m) {
        const int index = int(m) + 1;
        const MeshShape& mesh = row.meshes[m];
        const std::string name = row.name + (row.meshes.size() > 1 ? ", mesh " + std::to_string(index) : "") + share;
        host.Add(index, mesh);
        host.Meshes()->ClearSelection();
        host.SelectMesh(index);
        const int target = int(double(mesh.faces.size()) * shares[t]);
        ASSERT_TRUE(host.Run([&](auto& r) { r.method = 9; r.scope = 1; r.faceCount = target; })) << name;
        const int reached = host.Faces(index);
        EXPECT_LE(reached, int(target * row.reach[t])) << name;
        EXPECT_GE(reached, target - 2) << name;
        ExpectClean(index, name, row.facing, mesh);
        if (reached > target)
          std::printf("    %s stops at %d faces of %d aimed at: %s\n", name.c_str(), reached, target,
                      PieceSizes(ShapeOf(host.Meshes()->GetMesh(index)), PieceSizes(mesh)).c_str());
        left += reached;
        aimed += target;

        const MeshShape result = ShapeOf(host.Meshes()->GetMesh(index));
        const Verdict verdict = Judge(result);
        EXPECT_LT(verdict.boundary.size(), rimBefore[m]) << name << ": the rim thins out with the target";
        rimBefore[m] = verdict.boundary.size();
        rimAfter += verdict.boundary.size();
        leastCompactness = std::min(leastCompactness, verdict.leastCompactness);
        // Both ways: no rim vertex strays from the old outline (each stays
        // where the original had one), and the old outline is nowhere far
        // from the new rim.
        const double meshAway = BoundaryDistance(result, verdict, mesh, original[m]) / diagonal;
        const double meshBack = BoundaryDistance(mesh, original[m], result, verdict) / diagonal;
        EXPECT_LT(meshAway, 1e-6) << name;
        EXPECT_LT(meshAway, row.drift[t]) << name;
        EXPECT_LT(meshBack, row.drift[t]) << name;
        away = std::max(away, meshAway);
        back = std::max(back, meshBack);
      }
      std::printf("  %-40s %6d -> %5d faces (target %5d), rim %4zu -> %4zu edges, rim moved %.3f %% / %.3f %% "
                  "of the diagonal, least compactness %.4f, %d faces turned\n",
                  (row.name + share).c_str(), faces, left, aimed, rimAtStart, rimAfter, 100.0 * away, 100.0 * back,
                  leastCompactness, TakeTurned());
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
  const twScannedShape& scan = twScannedShape::Get();
  ASSERT_TRUE(scan.Ok()) << scan.Error();
  const std::vector<MeshShape> wave = ScanFrames();
  const std::vector<MeshShape> shape = ScannedFrames();
  // The same shape scanned from ten table angles: about 100,000 faces.
  const twScannedShape& fine = twScannedShape::Get(10);
  ASSERT_TRUE(fine.Ok()) << fine.Error();
  const std::vector<MeshShape> fineShape = ScannedFrames(10);
  struct Row {
    std::string name;
    const std::vector<MeshShape>* frames;
    bool joined;
    bool tenth;
    // Decimations one after the other, each of what the last one left.
    int runs = 1;
  };
  const Row rows[] = {{"wave frames apart, half", &wave, false, false},
                      {"wave frames apart, a tenth", &wave, false, true},
                      {"wave frames joined, half", &wave, true, false},
                      {"wave frames joined, a tenth", &wave, true, true},
                      {"scanned shape apart, half", &shape, false, false, 1},
                      {"scanned shape apart, a tenth", &shape, false, true, 1},
                      {"scanned shape joined, half", &shape, true, false, 1},
                      {"scanned shape joined, a tenth", &shape, true, true, 1},
                      {"ten-frame scan apart, halved thrice", &fineShape, false, false, 3},
                      {"ten-frame scan joined, halved thrice", &fineShape, true, false, 3}};
  for (const Row& row : rows) {
    ClearMeshes();
    std::vector<int> meshes;
    std::vector<MeshShape> originals;
    if (row.joined) {
      originals = {Joined(*row.frames)};
    } else {
      originals = *row.frames;
    }
    for (size_t i = 0; i < originals.size(); ++i) {
      host.Add(int(i) + 1, originals[i]);
      meshes.push_back(int(i) + 1);
    }
    for (int run = 1; run <= row.runs; ++run) {
      std::vector<int> before;
      for (int index : meshes)
        before.push_back(host.Faces(index));
      if (row.tenth)
        Tenth(meshes);
      else
        Half(meshes);
      int from = 0, left = 0;
      double leastCompactness = 1.0;
      for (size_t i = 0; i < meshes.size(); ++i) {
        const std::string name = row.name + ", run " + std::to_string(run) + ", mesh " + std::to_string(meshes[i]);
        const int aim = row.tenth ? before[i] / 10 : before[i] / 2;
        EXPECT_LE(host.Faces(meshes[i]), aim) << name;
        EXPECT_GE(host.Faces(meshes[i]), aim - 2) << name;
        ExpectClean(meshes[i], name, Facing::asBefore, originals[i]);
        from += before[i];
        left += host.Faces(meshes[i]);
        leastCompactness =
            std::min(leastCompactness, Judge(ShapeOf(host.Meshes()->GetMesh(meshes[i]))).leastCompactness);
      }
      std::printf("  %-40s run %d: %6d -> %6d faces, least compactness %.4f, %d faces turned\n", row.name.c_str(),
                  run, from, left, leastCompactness, TakeTurned());
    }
  }
}

}  // namespace QuadricOpenSurface
