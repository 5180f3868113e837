/*
 * Removes vertices through point walks whose mode follows the scope, with a three-face pass, a
 * four-face pass or both in turn. For selected faces the selection is validated again after each
 * walk. Any other scope removes nothing, yet the method still clears face selections, packs all
 * meshes and returns true.
 */
#include "twVertexRemovalDecimation.h"

#include "theFastClearFaceSelectionFunc.h"
#include "theFourFaceDecimator.h"
#include "thePackMeshFunc.h"
#include "theThreeFaceDecimator.h"
#include "theValidateFaceSelectionFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDecimateMesh.h"

namespace twVertexRemovalDetail {

constexpr int kMeshes = 0x12000000;

}  // namespace twVertexRemovalDetail

bool twVertexRemovalDecimation::Run(const twTaskDataDecimateMesh& r, int method)
{
  using twVertexRemovalDetail::kMeshes;
  auto* meshes = dynamic_cast<twSurfaceMgr*>(app_->GetDataBaseMgr()->GetObjectMgr(kMeshes));
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, false, false);
  app_->SetProgressRange(100);
  theThreeFaceDecimator three;
  theFourFaceDecimator four;
  theValidateFaceSelectionFunc validate;
  const auto progress = [&](int from, int to) { meshes->SetProgressRange(true, from, to); };
  const auto walk = [&](twPointFunc* f, int mode) { meshes->ApplyPointFunc(f, mode, 0, kMeshes, nullptr, 1); };
  // Walk mode 3 here goes with point mode 27, which the selected-face branch uses.
  const auto revalidate = [&] { meshes->ApplyMeshFunc(&validate, 3, kMeshes, nullptr, 1); };

  if (r.scope == 0 || r.scope == 1) {
    const int mode = r.scope == 0 ? 1 : 10;
    if (method == 2) {
      progress(1, 40);
      walk(&three, mode);
      progress(41, 100);
      walk(&four, mode);
    } else {
      progress(1, 100);
      // The cast gives both arms of the conditional one pointer type; the two decimator classes
      // have no common type without it.
      walk(method == 0 ? static_cast<twPointFunc*>(&three) : &four, mode);
    }
  } else if (r.scope == 3) {
    if (method == 2) {
      progress(1, 30);
      walk(&three, 27);
      revalidate();
      progress(31, 50);
      revalidate();
      progress(51, 80);
      walk(&four, 27);
      revalidate();
      progress(81, 100);
      revalidate();
    } else {
      progress(1, 50);
      walk(method == 0 ? static_cast<twPointFunc*>(&three) : &four, 27);
      revalidate();
      progress(51, 100);
      revalidate();
    }
  }
  meshes->SetProgressRange(false, 0, 0);
  app_->EndProgress();
  // Clearing and packing use mode 0, so they reach beyond the meshes of the scope.
  theFastClearFaceSelectionFunc clear;
  meshes->ApplyMeshFunc(&clear, 0, kMeshes, nullptr, 1);
  thePackMeshFunc pack(false);
  meshes->ApplyMeshFunc(&pack, 0, kMeshes, nullptr, 1);
  return true;
}
