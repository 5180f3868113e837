/*
 * Sets up the view for stitching patch faces and starts the patch editor in its stitching mode.
 * Enter lets the shared base enter first, then adjusts flags, shader records and pick targets, and
 * files the editor request, which the base runs in the background on a copy. Finished tasks come
 * back through OnTaskDone, which refreshes the textures and the views. The grid counts reported
 * here are those of the active surface, not of the selection.
 */
#include "twToolPatchFaceStitcher.h"

#include "twApp.h"
#include "twCompSurfaceMgr.h"
#include "twDataBaseMgr.h"
#include "twMsg.h"
#include "twShaderDataCompSurfaceDefault.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataPatchEditor.h"
#include "twTaskMgr.h"

#include <cstdio>

// Named: the sources of the module share unity batches.
namespace patch_face_stitcher {

constexpr int kTaskPatchEditor = 0x6003;
constexpr int kEditorStitching = 4100;

constexpr int kCompositeSurfaces = 0x14000000;
constexpr int kPatchFaces = 0x18000000;
constexpr int kCompositeLayer = 3;
constexpr int kStitcherBackupMode = 8;

// Display flags the stitching view wants on and off.
constexpr int kFlagQuietOff = 0x10F01;
constexpr int kFlagsOn[] = {0x10105, 0x1012B, 0x1210E, 0x1210F};
constexpr int kFlagsOff[] = {0x1012C, 0x1012A, 0x12113, 0x1220F};
constexpr int kFlagKind3Shown = 0x1012B;

constexpr uint16_t kMsgFirstGridCount = 43;

}  // namespace patch_face_stitcher

twToolPatchFaceStitcher::twToolPatchFaceStitcher(int objectKind) : twToolPatchSelectionBase(objectKind)
{
  backup_mode_ = patch_face_stitcher::kStitcherBackupMode;
}

int twToolPatchFaceStitcher::SelectAllKind() { return patch_face_stitcher::kCompositeSurfaces; }

bool twToolPatchFaceStitcher::Enter(bool sameGroup)
{
  // The base goes first so that the flags, shader records and target kinds set below have the last
  // word.
  const bool answer = twToolPatchSelectionBase::Enter(sameGroup);
  app_->SetBooleanFlag(patch_face_stitcher::kFlagQuietOff, false, false);
  for (const int flag : patch_face_stitcher::kFlagsOn)
    app_->SetBooleanFlag(flag, true, true);
  for (const int flag : patch_face_stitcher::kFlagsOff)
    app_->SetBooleanFlag(flag, false, true);
  // The shader records are optional; each is tested before use, so a missing one leaves the rest
  // of the setup intact.
  if (lists.meshIndexKind) {
    lists.meshIndexKind->enabled = true;
    lists.meshIndexKind->targetKind = patch_face_stitcher::kCompositeLayer;
  }
  if (lists.meshVisibleKind)
    lists.meshVisibleKind->enabled = true;
  if (lists.compSurface) {
    lists.compSurface->enabled = true;
    lists.compSurface->flagA = false;
  }
  InvalidateMeshTextures(1);
  InvalidateMeshTextures(patch_face_stitcher::kCompositeLayer);
  if (extraRenderRecord)
    extraRenderRecord->enabled = false;
  // HoldDefaultRecord returns null when no record exists for the task; the tool then prints a
  // notice and still finishes its display setup. Otherwise the reference it added is released
  // after the request, which works on a copy.
  if (twTaskData* record = HoldDefaultRecord(patch_face_stitcher::kTaskPatchEditor)) {
    if (auto* editor = dynamic_cast<twTaskDataPatchEditor*>(record)) {
      // Both fields have to be filled before OnTaskRequest, because the copy is taken during that
      // call and later changes to this record would not reach it.
      editor->stitch = 1;
      editor->patchCommand = patch_face_stitcher::kEditorStitching;
    }
    record->opCode = 0;
    OnTaskRequest(patch_face_stitcher::kTaskPatchEditor, record, false);
    record->Release();
  } else {
    std::printf("twTaskDataPatchEditor not found!\n");
  }
  // The two targets differ on purpose: selection addresses whole composite surfaces, while the
  // pick under the cursor looks for single patch faces.
  if (selectionData)
    selectionData->targetKind = patch_face_stitcher::kCompositeSurfaces;
  pickData.targetKind = patch_face_stitcher::kPatchFaces;
  UpdateAppearances();
  // The main list is restored after all the settings above, and the redraw is queued last so that
  // it shows the finished state.
  lists.RestoreMain(app_);
  Redraw(twRedrawView::kAllQueued);
  return answer;
}

void twToolPatchFaceStitcher::Exit(bool sameGroup)
{
  ClearSelection();
  InvalidateMeshTextures(kAllTextureLayers);
  app_->SetBooleanFlag(patch_face_stitcher::kFlagKind3Shown, false, true);
  twToolPatchSelectionBase::Exit(sameGroup);
}

void twToolPatchFaceStitcher::Activate(int) { overlayShape.Forget(); }

int twToolPatchFaceStitcher::OnMouseMotion(twVec2f pos)
{
  ReportCoordinates(pos.x, pos.y);
  return 0;
}

bool twToolPatchFaceStitcher::OnTaskDone(int, twTaskData* data, int)
{
  InvalidateMeshTextures(kAllTextureLayers);
  Redraw(twRedrawView::kAllQueued);
  // Gives back the reference that a background copy was started with; data must not be touched
  // after this.
  if (data)
    data->Release();
  return true;
}

void twToolPatchFaceStitcher::ReportCounts()
{
  twCompSurfaceMgr* surfaces = CompSurfaces();
  if (!surfaces)
    return;
  const int active = surfaces->GetActiveObjectIndex();
  int counts[6] = {};
  // An index of -1 means no surface is active, and the test comes first so that the statistics are
  // never asked for that index.
  if (active == -1 || !surfaces->GetPatchGridStatistics(active, counts))
    return;
  for (int k = 0; k < 6; ++k) {
    // The count at position k goes out under id 43 + k, so the six counts use ids 43 to 48.
    const twMsg msg =
        twMsg::Ints(twMsg::kNotice, static_cast<uint16_t>(patch_face_stitcher::kMsgFirstGridCount + k), counts[k]);
    app_->SendMsg(&msg);
  }
}
