/*
 * Carries out one texture-coordinate operation per call, chosen by the operation code in the task
 * record. Execute checks the managers, derives the target UV rectangle from the seam overlap and
 * hands over to RunMode, which runs functors over meshes, faces or points through the surface
 * manager. The order of those walks matters: layer projections are scaled and then seam-tagged,
 * while per-face projections run between an init pass and a finish pass. The modes share the
 * primitive ids held in the application flags, and many of them end by updating the display flags,
 * one of which the delete modes read back.
 */
#include "twTaskCreateMeshTextureCoordinate.h"

#include "theClonePerFaceOutputTextureIdxFunc.h"
#include "theCylindricalMappingWithPositionFunc.h"
#include "theDeleteTextureCoordinateFunc.h"
#include "theFinishPerFaceOutputTextureFunc.h"
#include "theScaleUVFunc.h"
#include "theSetLayerUVByCylinderProjectFunc.h"
#include "theSetLayerUVByPlaneProjectionFunc.h"
#include "theSetLayerUVBySphereProjectFunc.h"
#include "theSetPerFacePointUVByProjectFromCylinderFunc.h"
#include "theSetPerFacePointUVByProjectFromPlaneFunc.h"
#include "theSetPerFacePointUVByProjectFromSphereFunc.h"
#include "theSetPerFaceUVIndexFunc.h"
#include "theSetQuadMeshUVLayoutFunc.h"
#include "theSimpleInitPerFaceOutputTextureFunc.h"
#include "theSphericalMappingWithPositionFunc.h"
#include "theUpdatePerFacePointUVByProjectFromCylinderFunc.h"
#include "theUpdatePerFacePointUVByProjectFromPlaneFunc.h"
#include "theUpdatePerFacePointUVByProjectFromSphereFunc.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twHeldTaskData.h"
#include "twPerFaceUVAssembly.h"
#include "twPlane3d.h"
#include "twSphere3d.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataMeshTextureCoordinateEditor.h"
#include "twTaskDataTagEditor.h"
#include "twTaskMgr.h"
#include "twTexCoordPrimitive.h"

#include <list>
#include <memory>

namespace twTaskCreateMeshTextureCoordinateDetail {

// Built when the module is loaded; the set commands edit it in place.
twTaskDataMeshTextureCoordinateEditor g_textureDefaults;

constexpr int kTagEditorTask = 0xC;
constexpr int kMeshes = 0x12000000;
constexpr int kLayer = 474;
constexpr int kTextureDisplayFlag = 0x10149;
constexpr int kTextureModeFlag = 0x20071;
constexpr int kTextureKindFlag = 0x20072;
constexpr int kPlaneFlag = 0x27000;
constexpr int kCylinderFlag = 0x27004;
constexpr int kSphereFlag = 0x27006;
constexpr double kDegrees = 0.017453292519943295;

// Whether the id of the per-face projection's flag names a primitive of the
// projection's kind (plane, cylinder, sphere by `which`).  Without one the
// corner and clone steps would overwrite the faces' corners with nothing
// projected behind them.
bool CanProject(twApp* app, int which)
{
  // The geometry read here is dropped; the answer alone counts. The read can have a side effect,
  // since an id that holds nothing gets a default primitive, which the projection that follows
  // then finds under the same flag.
  if (which == 0) {
    twPlane3d plane;
    return twTexCoordPrimitive::ReadPlane(app, app->GetLongFlag(kPlaneFlag), plane);
  }
  if (which == 1) {
    twCylinder3d cylinder;
    return twTexCoordPrimitive::ReadCylinder(app, app->GetLongFlag(kCylinderFlag), cylinder);
  }
  twSphere3d sphere;
  return twTexCoordPrimitive::ReadSphere(app, app->GetLongFlag(kSphereFlag), sphere);
}

}  // namespace twTaskCreateMeshTextureCoordinateDetail

twTaskData* twTaskCreateMeshTextureCoordinate::CreateTaskData()
{
  // Starts as a copy of the module's defaults, so edits made to the defaults show up in records
  // created later, while changes to this record leave the defaults alone.
  auto* record = new twTaskDataMeshTextureCoordinateEditor;
  CopyTaskData(&twTaskCreateMeshTextureCoordinateDetail::g_textureDefaults, record);
  return record;
}

twTaskData* twTaskCreateMeshTextureCoordinate::GetDefaultTaskData()
{
  return &twTaskCreateMeshTextureCoordinateDetail::g_textureDefaults;
}

void twTaskCreateMeshTextureCoordinate::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshTextureCoordinateEditor>(source, destination);
}

// A record of another type, a missing application or a missing manager ends in false before
// anything is changed. RunMode and its helpers use app_ without testing it and rely on this check.
bool twTaskCreateMeshTextureCoordinate::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshTextureCoordinateEditor*>(data);
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!record || !meshes)
    return false;
  meshes->SetTraversalFilter(true, true, false);
  record->uvRect[0] = 0.0f;
  record->uvRect[1] = 0.0f;
  // The overlap angle takes its share of a full turn off the right edge: 36 degrees give 1 -
  // 36/360 = 0.9, so u runs from 0 to 0.9. Values the caller left in uvRect are overwritten.
  record->uvRect[2] = 1.0f - record->seamOverlapAngle * (1.0f / 360.0f);
  record->uvRect[3] = 1.0f;
  return RunMode(*record, meshes);
}

// The kind written here outlives the call: modes 0 and 1 read that flag to decide what to delete.
// Layer modes pass 5 and per-face modes pass 0, so a new mode must pass the value that matches
// where it stored its coordinates.
void twTaskCreateMeshTextureCoordinate::SetDisplayFlags(bool textured, int display, int kind)
{
  using namespace twTaskCreateMeshTextureCoordinateDetail;
  app_->SetBooleanFlag(kTextureDisplayFlag, textured, true);
  app_->SetLongFlag(kTextureModeFlag, display, true);
  app_->SetLongFlag(kTextureKindFlag, kind, true);
}

void twTaskCreateMeshTextureCoordinate::TagSeamFaces(twTaskDataMeshTextureCoordinateEditor& record)
{
  using namespace twTaskCreateMeshTextureCoordinateDetail;
  twTaskMgr* tasks = app_->GetTaskMgr();
  twHeldTaskData held(tasks, kTagEditorTask);
  auto* tags = held.As<twTaskDataTagEditor>();
  // Without a tag editor record the tagging is skipped quietly, and the calling mode still reports
  // success.
  if (!tags)
    return;
  // Walk 8 of the tag editor: the faces of the selected meshes.
  tags->targetKind = record.targetKind;
  tags->parameter = kLayer;
  tags->opCode = 8;
  // Clearing comes first so that faces tagged for an earlier projection do not stay tagged; in the
  // other order it would wipe the new tags. Both runs use the same record with just tagKind
  // changed.
  tags->tagKind = twTaskDataTagEditor::kClearSeamFaceTags;
  tasks->RunTaskDirect(kTagEditorTask, tags);
  tags->tagKind = twTaskDataTagEditor::kTagSeamFaces;
  tasks->RunTaskDirect(kTagEditorTask, tags);
}

bool twTaskCreateMeshTextureCoordinate::RunMode(twTaskDataMeshTextureCoordinateEditor& r, twSurfaceMgr* meshes)
{
  using namespace twTaskCreateMeshTextureCoordinateDetail;
  const int kind = r.targetKind;
  // Axis values other than 0 and 2 fall back to 1, so 7 or -1 also select axis 1.
  const int axis = r.projectionAxis == 0 ? 0 : r.projectionAxis == 2 ? 2 : 1;
  // The record holds degrees and the mapping functors get radians: 90 becomes about 1.5708.
  const float rotation = static_cast<float>(r.seamRotationAngle * kDegrees);
  const std::list<int>* listed = meshes->GetSelectionList();
  // Copied by value, so the loop of mode 12 keeps walking the same meshes even if work on one of
  // them alters the manager's list. A null list counts as an empty selection.
  const std::list<int> selection = listed ? *listed : std::list<int>{};
  const auto points = [&](twPointFunc& f, int mode) { meshes->ApplyPointFunc(&f, mode, 0, kind, nullptr, 1); };
  const auto faces = [&](twFaceFunc& f, int mode) { meshes->ApplyFaceFunc(&f, mode, 0, kind, nullptr, 1); };
  const auto each = [&](twMeshFunc& f, int mode) { meshes->ApplyMeshFunc(&f, mode, kind, nullptr, 1); };
  const auto scale = [&](int mode) {
    theScaleUVFunc f(kLayer, r.uvRect);
    points(f, mode);
  };

  switch (r.opCode) {
  case 0:
  case 1: {
    // What gets deleted depends on the display kind currently set in the application, not on the
    // record. Codes 0 and 1 act alike.
    theDeleteTextureCoordinateFunc f(app_->GetLongFlag(kTextureKindFlag));
    each(f, 1);
    return true;
  }
  case 2:
  case 3: {
    if (r.opCode == 2) {
      theSphericalMappingWithPositionFunc f(kLayer, axis, rotation);
      points(f, 10);
    } else {
      theCylindricalMappingWithPositionFunc f(kLayer, axis, rotation);
      points(f, 10);
    }
    // The mapping is squeezed into uvRect before the seam is tagged, so the tagger sees the final
    // coordinates.
    scale(10);
    TagSeamFaces(r);
    SetDisplayFlags(true, 2, 5);
    return true;
  }
  case 4: {
    const bool done = twPerFaceUVAssembly::CopyConstrainerUV(app_, r);
    if (done)
      SetDisplayFlags(true, 2, 5);
    return done;
  }
  case 5:
  case 6:
  case 7:
  case 8:
  case 9:
  case 10: {
    // 5-7 walk the unlocked vertices of the selected meshes and tag the
    // seam after a wrapping projection; 8-10 walk those of the faces in
    // view and tag nothing.
    const bool inView = r.opCode >= 8;
    const int mode = inView ? 15 : 10;
    // Codes 5 and 8 give 0 (plane), 6 and 9 give 1 (sphere), 7 and 10 give 2 (cylinder). This
    // order differs from CanProject, where 1 is the cylinder and 2 the sphere, so the two numbers
    // must not be mixed.
    const int which = (r.opCode - 5) % 3;
    int written = 0;
    if (which == 0) {
      theSetLayerUVByPlaneProjectionFunc f(app_->GetLongFlag(kPlaneFlag), kLayer);
      points(f, mode);
      written = f.written;
    } else if (which == 1) {
      theSetLayerUVBySphereProjectFunc f(app_->GetLongFlag(kSphereFlag), kLayer);
      points(f, mode);
      written = f.written;
    } else {
      theSetLayerUVByCylinderProjectFunc f(app_->GetLongFlag(kCylinderFlag), kLayer);
      points(f, mode);
      written = f.written;
    }
    // When the projection wrote nothing, the mode stops here; scaling would otherwise act on
    // coordinates the layer held from before.
    if (written == 0)
      return false;
    scale(mode);
    // A plane does not wrap around, so it leaves no seam to tag.
    if (!inView && which != 0)
      TagSeamFaces(r);
    return true;
  }
  case 12:
    for (const int index : selection)
      twPerFaceUVAssembly::FinalizeMesh(app_, index);
    SetDisplayFlags(false, 2, 0);
    return true;
  case 13: {
    theSimpleInitPerFaceOutputTextureFunc init(kind);
    theSetQuadMeshUVLayoutFunc layout;
    theFinishPerFaceOutputTextureFunc finish;
    // Each pass covers the meshes completely before the next starts, so the layout finds the
    // output prepared and the finish pass sees the layout done.
    each(init, 3);
    each(layout, 3);
    each(finish, 3);
    SetDisplayFlags(true, 2, 0);
    return true;
  }
  case 14:
  case 15:
  case 16: {
    theSimpleInitPerFaceOutputTextureFunc init(kind);
    each(init, 1);
    // Code 14 maps to 0 (plane), 15 to 1 (cylinder) and 16 to 2 (sphere). If the primitive cannot
    // be read, projection and corner steps are both skipped, yet init and finish still run as a
    // pair.
    if (CanProject(app_, r.opCode - 14)) {
      std::unique_ptr<twPointFunc> project;
      if (r.opCode == 14)
        project = std::make_unique<theSetPerFacePointUVByProjectFromPlaneFunc>(app_->GetLongFlag(kPlaneFlag));
      else if (r.opCode == 15)
        project = std::make_unique<theSetPerFacePointUVByProjectFromCylinderFunc>(app_->GetLongFlag(kCylinderFlag));
      else
        project = std::make_unique<theSetPerFacePointUVByProjectFromSphereFunc>(app_->GetLongFlag(kSphereFlag));
      points(*project, 9);
      // Runs after the projection because it links the corners in face attribute 41 to the points
      // just projected.
      theSetPerFaceUVIndexFunc corners(41, kLayer);
      faces(corners, 15);
    }
    theFinishPerFaceOutputTextureFunc finish;
    each(finish, 1);
    SetDisplayFlags(true, 2, 0);
    return true;
  }
  case 17:
  case 18:
  case 19: {
    theSimpleInitPerFaceOutputTextureFunc init(kind);
    each(init, 1);
    if (CanProject(app_, r.opCode - 17)) {
      if (r.opCode == 17) {
        // The plane update walks the points with mode 13, while the cylinder and sphere updates
        // use mode 9; keep the difference when merging these branches.
        theUpdatePerFacePointUVByProjectFromPlaneFunc f(app_->GetLongFlag(kPlaneFlag));
        points(f, 13);
      } else if (r.opCode == 18) {
        theUpdatePerFacePointUVByProjectFromCylinderFunc f(app_->GetLongFlag(kCylinderFlag));
        points(f, 9);
      } else {
        theUpdatePerFacePointUVByProjectFromSphereFunc f(app_->GetLongFlag(kSphereFlag));
        points(f, 9);
      }
      // Corner indices are set here by one pass per mesh, not by the face walk that modes 14 to 16
      // use.
      theClonePerFaceOutputTextureIdxFunc clone;
      each(clone, 1);
    }
    theFinishPerFaceOutputTextureFunc finish;
    each(finish, 1);
    SetDisplayFlags(true, 2, 0);
    return true;
  }
  case 20:
    twPerFaceUVAssembly::CopyPerFaceUVFromBase(app_, r);
    SetDisplayFlags(true, 2, 0);
    return true;
  case 21: {
    meshes->SetTraversalFilter(true, true, false);
    theCopyInputPerFaceUVToOutputPerFaceUVFunc f;
    // Walks kMeshes instead of the record's targetKind, so the target chosen in the record has no
    // effect on this mode.
    meshes->ApplyMeshFunc(&f, 1, kMeshes, nullptr, 1);
    SetDisplayFlags(true, 2, 0);
    return true;
  }
  case 22: {
    // Selector 1 picks face walk 15 and selector 0 picks walk 0. With another value no face is
    // touched and the mode still answers true.
    if (r.faceSelector == 0 || r.faceSelector == 1) {
      theUpdatePointUVFunc f;
      faces(f, r.faceSelector == 1 ? 15 : 0);
    }
    return true;
  }
  case 23:
    return true;
  // Code 11 and codes outside 0 to 23 end here and report failure.
  default:
    return false;
  }
}
