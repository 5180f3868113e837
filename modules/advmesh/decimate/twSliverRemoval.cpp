/*
 * Runs one fixed schedule of nine contraction passes, either over a group of meshes through the
 * surface manager or over a single mesh, and compacts afterwards. The two branches hold the same
 * pass table except for the short-edge parameter, which is relative for a group and a squared
 * length for a single mesh. Each pass runs under a guard that answers an exception by rebuilding
 * topology, so the schedule goes on with the next pass. Both branches end in a common pack and
 * progress reset.
 */
#include "twSliverRemoval.h"

#include "theContractBluntAngleFunc.h"
#include "theContractSmallEdgeFunc.h"
#include "theContractSmallEdgeFunc2.h"
#include "thePackMeshFunc.h"
#include "theRebuildMeshTopologyFunc.h"
#include "theThreeFaceDecimator.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDecimateMesh.h"
#include "twTriMesh.h"

#include <cmath>
#include <functional>

namespace twSliverRemovalDetail {

constexpr int kMeshes = 0x12000000;
// The arguments are 25, 15 and 10 degrees in radians. A larger cosine means a smaller angle, so
// kCos10 (about 0.985) is the limit closest to 1.
const double kCos25 = std::cos(0.4363323129985824);
const double kCos15 = std::cos(0.2617993877991494);
const double kCos10 = std::cos(0.17453292519943295);

// One pass of a schedule; the kind says which contraction it is.
struct Pass {
  bool shortEdge;
  int from, to;
  double parameter;  // relative tolerance, squared length factor or dot limit
  double flatness;
};

}  // namespace twSliverRemovalDetail

bool twSliverRemoval::Run(const twTaskDataDecimateMesh& r)
{
  using namespace twSliverRemovalDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, true, false);
  app_->SetProgressRange(100);
  // This check also keeps r.scope within the rows of kModes below.
  if (r.scope < 0 || r.scope > 3)
    return false;

  if (r.scope != 2) {
    // One row for each scope, holding the point, face and mesh walk modes in that order; scope 3
    // gives 27, 31 and 3. Row 2 only fills the gap, since this branch excludes scope 2.
    static constexpr int kModes[4][3] = {{1, 2, 0}, {10, 16, 1}, {0, 0, 0}, {27, 31, 3}};
    const int pointMode = kModes[r.scope][0], faceMode = kModes[r.scope][1], meshMode = kModes[r.scope][2];
    const Pass passes[9] = {
        {true, 1, 20, 0.1, -1.0},    {false, 21, 30, kCos15, -1.0}, {true, 31, 40, 0.35, kCos25},
        {true, 41, 50, 0.5, kCos15}, {false, 51, 60, kCos15, -1.0}, {true, 61, 70, 0.65, kCos10},
        {true, 71, 80, 0.2, -1.0},   {false, 81, 90, kCos10, -1.0}, {true, 91, 100, 0.2, -1.0},
    };
    // Each step gets its own guard, so a pass that throws costs only itself. The rebuild walks the
    // same meshMode as the scope.
    const auto guarded = [&](const std::function<void()>& step) {
      try {
        step();
      } catch (...) {
        theRebuildMeshTopologyFunc rebuild;
        meshes->ApplyMeshFunc(&rebuild, meshMode, kMeshes, nullptr, 1);
      }
    };
    for (const Pass& pass : passes) {
      meshes->SetProgressRange(true, pass.from, pass.to);
      guarded([&] {
        if (pass.shortEdge) {
          theContractSmallEdgeFunc2 contract(pass.parameter, pass.flatness, nullptr);
          meshes->ApplyPointFunc(&contract, pointMode, 0, kMeshes, nullptr, 1);
        } else {
          theContractBluntAngleFunc contract(pass.parameter, pass.flatness, nullptr);
          meshes->ApplyFaceFunc(&contract, faceMode, 0, kMeshes, nullptr, 1);
        }
      });
    }
    guarded([&] {
      thePackMeshFunc pack(false);
      meshes->ApplyMeshFunc(&pack, meshMode, kMeshes, nullptr, 1);
    });
    meshes->SetProgressRange(false, 0, 0);
    // An index without a mesh skips the schedule, still reaches the common pack and returns true.
    app_->EndProgress();
  } else if (twTriMesh* mesh = meshes->GetMesh(r.meshIndex)) {
    const double unit = r.sliverResolution;
    // Squares the length after scaling: with a resolution of 2, the factor 0.35 gives 0.7 * 0.7 =
    // 0.49.
    const auto squared = [&](double f) { return (f * unit) * (f * unit); };
    const Pass passes[9] = {
        {true, 1, 20, squared(0.1), -1.0},    {false, 21, 30, kCos15, -1.0}, {true, 31, 40, squared(0.35), kCos25},
        {true, 41, 50, squared(0.5), kCos15}, {false, 51, 60, kCos15, -1.0}, {true, 61, 70, squared(0.65), kCos10},
        {true, 71, 80, squared(0.2), -1.0},   {false, 81, 90, kCos10, -1.0}, {true, 91, 100, squared(0.2), -1.0},
    };
    // Here only the one mesh is rebuilt after an exception.
    const auto guarded = [&](const std::function<void()>& step) {
      try {
        step();
      } catch (...) {
        mesh->BuildTopology(0, 0, 100);
      }
    };
    theThreeFaceDecimator three;
    guarded([&] { mesh->ForEachPoint(&three, 1, 0, kMeshes, nullptr, 1); });
    for (const Pass& pass : passes) {
      mesh->SetTraversalProgress(true, pass.from, pass.to);
      guarded([&] {
        if (pass.shortEdge) {
          theContractSmallEdgeFunc contract(pass.parameter, pass.flatness);
          mesh->ForEachPoint(&contract, 1, 0, kMeshes, nullptr, 1);
        } else {
          theContractBluntAngleFunc contract(pass.parameter, pass.flatness, nullptr);
          mesh->ForEachFace(&contract, 2, 0, kMeshes, nullptr, 1);
        }
      });
    }
    guarded([&] { mesh->ForEachPoint(&three, 1, 0, kMeshes, nullptr, 1); });
    guarded([&] { mesh->Compact(false); });
    mesh->SetTraversalProgress(false, 0, 0);
  }

  thePackMeshFunc pack(false);
  meshes->ApplyMeshFunc(&pack, 0, kMeshes, nullptr, 1);
  meshes->SetProgressRange(false, 0, 0);
  app_->EndProgress();
  return true;
}
