// Every row of the command table becomes one exported function: the frame's
// Run with the row's task, record, operation code, request and fields, in
// the frame's guard.  The header's declarations make the compiler check
// each row's signature against what hosts see.

#include "twTaskApi.h"
#include "twTaskDataCameraOp.h"
// Decimation, alignment and merge
#include "twTaskDataAlignMesh.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskDataMergeMesh.h"
// Face and edge selection and face editing
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshEdgeFeatureSelect.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTaskDataReverseOrientation.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTaskDataTagEditor.h"
// Holes, plane widget, images
#include "twTaskDataDitherImage.h"
#include "twTaskDataEditRGBImage.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskDataPlaneWidgetEditor.h"
// Control mesh and quick surface, curves, patches and grids
#include "twTaskDataAttachCurve.h"
#include "twTaskDataCMesh2Patch.h"
#include "twTaskDataCMeshGridEditor.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataCurveSelection.h"
#include "twTaskDataCutMesh.h"
#include "twTaskDataDeleteCurve.h"
#include "twTaskDataDetachCurve.h"
#include "twTaskDataFitNURBSCurveToPolyLine.h"
#include "twTaskDataGridEditor.h"
#include "twTaskDataGridMerger.h"
#include "twTaskDataIntersectCurve.h"
#include "twTaskDataJoinCurve.h"
#include "twTaskDataMarkCurveOnFace.h"
#include "twTaskDataPatchDelete.h"
#include "twTaskDataPatchEditor.h"
#include "twTaskDataPatchMapCreator.h"
#include "twTaskDataPatchStitcher.h"
#include "twTaskDataPatchSubdivide.h"
#include "twTaskDataPlaneSectionCurve.h"
#include "twTaskDataQuickSurface.h"
// Mesh selection and whole-mesh editing, editing options
#include "twTaskDataCopyMesh.h"
#include "twTaskDataEditMarker.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTaskDataScaleMesh.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTaskDataSyncMesh.h"
#include "twTaskDataTagEditor.h"
// Profile sensor and motion stage
#include "twTaskDataLumetraPS2800Control.h"
#include "twTaskDataMotionStager0.h"
// Object tree, primitive fitting, composite surfaces
#include "twTaskDataCreateCompSurface.h"
#include "twTaskDataFitCounterSink.h"
#include "twTaskDataFitPrimitive.h"
#include "twTaskDataTreeUpdate.h"
// Scanner control
#include "twTaskDataOstrelZnvControl.h"
// Digitizer, stereo matching
#include "twTaskDataHalvikControl.h"
#include "twTaskDataStereoMatch.h"
// Point clouds, textures
#include "twTaskDataBoxWidgetEditor.h"
#include "twTaskDataCreateMeshTextureMap.h"
#include "twTaskDataMeshTextureCoordinateEditor.h"
#include "twTaskDataPointCloudCopy.h"
#include "twTaskDataPointCloudDelete.h"
#include "twTaskDataPointCloudFromMesh.h"
#include "twTaskDataPointCloudMerge.h"
#include "twTaskDataPointCloudSelection.h"
#include "twTaskDataPointCloudTriangulate.h"
#include "twTaskFrame.h"

namespace {

using twTaskFrame::CallersFlag;
using twTaskFrame::kNoOp;
using twTaskFrame::kNoRedraw;
using twTaskFrame::kNoRequest;
using twTaskFrame::kRedraw;
using twTaskFrame::WhenIdle;
using twTaskFrame::Source::kDefault;
using twTaskFrame::Source::kNew;

}  // namespace

#define TW_FIELDS(...) __VA_ARGS__
#define TW_RUN(task, Record, source, op, request, fields)                                       \
  twTaskFrame::Guard(false, [&] {                                                               \
    return twTaskFrame::Run<Record>(task, source, op, request, [&](Record& r) {                 \
      (void)r;                                                                                  \
      TW_FIELDS fields;                                                                         \
    });                                                                                         \
  })

#define TW_COMMAND(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(void) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_F(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(float value) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_FFF(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(float x, float y, float z) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_I(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(int value) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_B(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(bool on) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_BBB(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(bool first, bool second, bool third) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_IB(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(int value, bool redraw) { return TW_RUN(task, Record, source, op, request, fields); }

// Digitizer: the task id is the caller's first argument.
#define TW_COMMAND_T(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(int taskId) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_TB(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(int taskId, bool on) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_TI(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(int taskId, int value) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_TF(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(int taskId, float value) { return TW_RUN(task, Record, source, op, request, fields); }

#define TW_ALIAS(second, name, parameters) TW_TASKAPI bool second parameters __attribute__((alias(#name)));

#include "twTaskCommands.def"

// Sources compiled after this one in the same unit must not see the row
// helpers.
#undef TW_RUN
#undef TW_FIELDS
