#include "twToolMeshFaceLassoSelection.h"

#include "twApp.h"

namespace face_lasso {

// twShaderDataBasicXOR::kind of a closed polygon.
constexpr int32_t kFigurePolygon = 6;

}  // namespace face_lasso

twToolMeshFaceLassoSelection::twToolMeshFaceLassoSelection(int objectKind, bool collectMode, bool weightField,
                                                           int lassoMode)
    : twToolMeshFaceSelectionBase(objectKind, weightField), collectMode_(collectMode)
{
  mode = lassoMode;
  overlay.kind = face_lasso::kFigurePolygon;
}

bool twToolMeshFaceLassoSelection::Enter(bool sameGroup) { return EnterWithCollectMode(sameGroup, collectMode_); }

// The outline is the lasso's points as they are now; the record keeps its
// own copy, so the erase draws exactly what was shown.
void twToolMeshFaceLassoSelection::DrawOverlay()
{
  overlay.points2d = polygon;
  overlayShape.Draw(app_->GetDisplayMgr());
}

void twToolMeshFaceLassoSelection::EraseOverlay() { overlayShape.Erase(app_->GetDisplayMgr()); }
