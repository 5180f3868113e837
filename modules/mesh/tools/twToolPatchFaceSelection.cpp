/*
 * Puts a patch model into face picking and sends what the cursor touches to the application as
 * status messages. Enter sets display flags and requests the patch editor through the shared base,
 * which runs the request in the background on a copy. When a task is reported done, OnTaskDone
 * marks textures stale and redraws, and after the patch editor it also sends grid statistics.
 * Mouse motion picks into pickData, which ReportTextureColour then reads, so the pick has to come
 * first. Exit puts back the render style that Enter saved, so the two calls belong in pairs.
 */
#include "twToolPatchFaceSelection.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twCompSurfaceMgr.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twMsg.h"
#include "twPointSet.h"
#include "twTaskDataPatchEditor.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"

#include <cmath>
#include <list>

// Named: the sources of the module share unity batches.
namespace patch_face_selection {

constexpr int kTaskPatchEditor = 0x6003;
constexpr int kEditorFaceSelection = 4098;

constexpr int kFlagFaceSelection = 0x19009;  // bool: the patch faces are being selected
constexpr int kFlagRenderStyle = 0x20071;    // long
constexpr int kFlagKind3Shown = 0x1012B;     // bool
constexpr int kTexturedStyle = 7;

constexpr int kUVLayer0 = 352;
constexpr int kPatchTextureSlot = 3;
constexpr int kPatchTextureLayer = 3;

constexpr uint16_t kMsgSurfacePoint = 16;
constexpr uint16_t kMsgTextureColour = 19;
constexpr uint16_t kMsgFirstGridCount = 43;

// The pixel of a texture coordinate, always inside the image: coordinates
// outside [0, 1] (a seam, a tiled map) take the nearest border pixel, and
// a coordinate that is no number the first one.
int PixelOf(double t, int size)
{
  if (!std::isfinite(t))
    return 0;
  // The range tests stay in double, so a huge coordinate is clamped before the cast to int could
  // overflow. With size 256, 0.5 gives pixel 128, 1.0 gives 256 and is cut to 255, and -0.1 gives
  // -26 and becomes 0.
  const double at = std::floor(t * size);
  if (at < 0.0)
    return 0;
  if (at > size - 1)
    return size - 1;
  return static_cast<int>(at);
}

}  // namespace patch_face_selection

twToolPatchFaceSelection::twToolPatchFaceSelection(int objectKind, int variant)
    : twToolPatchSelectionBase(objectKind), variant_(variant != 0)
{
}

bool twToolPatchFaceSelection::Enter(bool sameGroup)
{
  const bool answer = twToolPatchSelectionBase::Enter(sameGroup);
  SetRedrawMode(lists.mainList);
  // The base adds a reference for this call, given back by the Release below. That is early enough
  // even though the editor runs in the background, because the base hands the task a copy. The
  // fields set here are those of the shared default record, so they stay set after the request.
  if (twTaskData* record = HoldDefaultRecord(patch_face_selection::kTaskPatchEditor)) {
    if (auto* editor = dynamic_cast<twTaskDataPatchEditor*>(record))
      editor->patchCommand = patch_face_selection::kEditorFaceSelection;
    record->opCode = 0;
    OnTaskRequest(patch_face_selection::kTaskPatchEditor, record, true);
    record->Release();
  }
  app_->SetBooleanFlag(patch_face_selection::kFlagFaceSelection, variant_, true);
  // Read before the next statement overwrites the flag; Exit writes this value back for the
  // variant that changed it.
  savedRenderStyle_ = app_->GetLongFlag(patch_face_selection::kFlagRenderStyle);
  if (variant_)
    app_->SetLongFlag(patch_face_selection::kFlagRenderStyle, patch_face_selection::kTexturedStyle, true);
  UpdateAppearances();
  return answer;
}

void twToolPatchFaceSelection::Exit(bool sameGroup)
{
  ClearSelection();
  app_->SetBooleanFlag(patch_face_selection::kFlagFaceSelection, false, true);
  if (variant_)
    app_->SetLongFlag(patch_face_selection::kFlagRenderStyle, savedRenderStyle_, true);
  InvalidateMeshTextures(kAllTextureLayers);
  app_->SetBooleanFlag(patch_face_selection::kFlagKind3Shown, false, true);
  twToolPatchSelectionBase::Exit(sameGroup);
}

void twToolPatchFaceSelection::Activate(int) { overlayShape.Forget(); }

int twToolPatchFaceSelection::OnMouseMotion(twVec2f pos)
{
  // Has to be set before the pick, since both report paths below depend on the texture coordinates
  // it leaves in pickData.
  pickData.wantUV = true;
  twTriMesh* mesh = PickAt(pos.x, pos.y);
  if (!pickData.hit)
    return 0;
  // A colour report replaces the position report. When the surface has no readable texture map the
  // call returns false and the motion falls through to the plain surface point.
  if (variant_ && ReportTextureColour(mesh))
    return 0;
  // Without texture coordinates there is nothing to show beside the
  // position the selection tools already report.
  if (!pickData.uvValid)
    return 0;
  twMsg msg(twMsg::kStatus, patch_face_selection::kMsgSurfacePoint);
  msg.SetFloat(0, static_cast<float>(pickData.point.x));
  msg.SetFloat(1, static_cast<float>(pickData.point.y));
  msg.SetFloat(2, static_cast<float>(pickData.point.z));
  msg.SetFloat(3, static_cast<float>(pickData.uvU));
  msg.SetFloat(4, static_cast<float>(pickData.uvV));
  app_->SendMsg(&msg);
  return 0;
}

bool twToolPatchFaceSelection::ReportTextureColour(twTriMesh* mesh)
{
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  // The mesh must carry the layer and this pick must have hit a face with valid coordinates;
  // otherwise uvU and uvV do not describe a point on the map.
  if (!vertices || !vertices->HasAttribute(patch_face_selection::kUVLayer0) || !pickData.faceHit ||
      !pickData.uvValid)
    return false;
  twAppearance* appearance = mesh->GetAppearance();
  tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr();
  if (!appearance || !images)
    return false;
  const int imageId = appearance->GetTextureId(patch_face_selection::kPatchTextureSlot);
  // A negative id stands for no texture, so the image manager is not asked for it.
  twImage* image = imageId < 0 ? nullptr : images->GetImage(imageId);
  const unsigned char* pixels = image ? image->GetPixels() : nullptr;
  if (!pixels || image->GetWidth() <= 0 || image->GetHeight() <= 0 || image->GetNumChannels() <= 0)
    return false;
  const int width = image->GetWidth(), height = image->GetHeight(), channels = image->GetNumChannels();
  const int column = patch_face_selection::PixelOf(pickData.uvU, width);
  const int row = patch_face_selection::PixelOf(pickData.uvV, height);
  // Pixels are read as tightly packed rows of interleaved channels. In an image 4 wide with 3
  // channels, row 2 and column 1 give (2 * 4 + 1) * 3 = byte 27. The casts to size_t keep the
  // product from overflowing int on large images.
  const unsigned char* texel =
      pixels + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * channels;
  const int red = texel[0];
  // With one or two channels the first is repeated as a grey value, so no byte beyond the texel is
  // read.
  const int green = channels >= 3 ? texel[1] : red;
  const int blue = channels >= 3 ? texel[2] : red;
  twMsg msg(twMsg::kStatus, patch_face_selection::kMsgTextureColour);
  msg.SetFloat(0, static_cast<float>(pickData.uvU));
  msg.SetFloat(1, static_cast<float>(pickData.uvV));
  msg.SetInt(2, red);
  msg.SetInt(3, green);
  msg.SetInt(4, blue);
  app_->SendMsg(&msg);
  return true;
}

bool twToolPatchFaceSelection::OnTaskDone(int taskId, twTaskData* data, int)
{
  if (taskId == patch_face_selection::kTaskPatchEditor) {
    // The patch editor makes just the patch texture layer stale; for other tasks the code below
    // invalidates all layers.
    InvalidateMeshTextures(patch_face_selection::kPatchTextureLayer);
    Redraw(twRedrawView::kAllQueued);
    // A background copy keeps the reference taken when it was made, and this is where it is given
    // back. Nothing may use data afterwards.
    if (data)
      data->Release();
    ReportCounts();
    return true;
  }
  InvalidateMeshTextures(kAllTextureLayers);
  Redraw(twRedrawView::kAllQueued);
  if (data)
    data->Release();
  return true;
}

void twToolPatchFaceSelection::ReportCounts()
{
  twCompSurfaceMgr* surfaces = CompSurfaces();
  const std::list<int>* selected = surfaces ? surfaces->GetSelectionList() : nullptr;
  if (!selected)
    return;
  for (const int surface : *selected) {
    // The selection list may name a surface the manager does not hold; such an entry is passed
    // over and the next one tried.
    if (!surfaces->HasObject(surface))
      continue;
    int counts[6] = {};
    // The first surface that exists decides the report: if its statistics cannot be had, nothing
    // is sent and later entries are not tried.
    if (!surfaces->GetPatchGridStatistics(surface, counts))
      return;
    for (int k = 0; k < 6; ++k) {
      // Each of the six counts has its own message id, 43 for counts[0] up to 48 for counts[5], so
      // the order of the array is part of the protocol.
      const twMsg msg =
          twMsg::Ints(twMsg::kNotice, static_cast<uint16_t>(patch_face_selection::kMsgFirstGridCount + k), counts[k]);
      app_->SendMsg(&msg);
    }
    return;
  }
}
