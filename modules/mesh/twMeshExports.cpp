// Factory exports of the twMesh module.  Every call of a map export builds
// fresh objects and stores them in the module's map, replacing the previous
// pointers; the kernel calls each export once, when its managers start, and
// keeps the objects for the process's life.

#include "twPluginMaps.h"
#include "twTaskAnalyticsSculptMesh.h"
#include "twTaskBreakEdge.h"
#include "twTaskCMesh2Patch.h"
#include "twTaskCMeshMorph.h"
#include "twTaskCollapseEdge.h"
#include "twTaskConvertUnit.h"
#include "twTaskCopyMesh.h"
#include "twTaskEditMarker.h"
#include "twTaskExtendMesh.h"
#include "twTaskExtrudeMesh.h"
#include "twTaskMeshCurvature.h"
#include "twTaskMeshNonLinearXform.h"
#include "twTaskOrientByPlane.h"
#include "twTaskPlaneCutMesh.h"
#include "twTaskPlaneSculptMesh.h"
#include "twTaskPlaneSectionCurve.h"
#include "twTaskQuadMesh.h"
#include "twTaskReverseOrientation.h"
#include "twTaskRotateMesh.h"
#include "twTaskScaleMesh.h"
#include "twTaskSculptMesh.h"
#include "twTaskSmoothMesh.h"
#include "twTaskSmoothMeshAttribute.h"
#include "twTaskSyncMesh.h"
#include "twTaskTranslateMesh.h"
#include "twToolFaceBrush.h"
#include "twToolFaceBrushReadOnly.h"
#include "twToolFaceBrushUpdateColor.h"
#include "twToolFaceBrushUpdateTexture.h"
#include "twToolFaceWeightedBrush.h"
#include "twToolGridPointEditorPointDraggerNew.h"
#include "twToolMeshFace2DBoxReadOnly.h"
#include "twToolMeshFace2DBoxSelection.h"
#include "twToolMeshFace2DBoxUpdateColor.h"
#include "twToolMeshFace2DBoxUpdateTexture.h"
#include "twToolMeshFaceLassoReadOnly.h"
#include "twToolMeshFaceLassoSelection.h"
#include "twToolMeshFaceLassoUpdateColor.h"
#include "twToolMeshFaceLassoUpdateTexture.h"
#include "twToolMeshFacePicker.h"
#include "twToolMeshHoleBridger.h"
#include "twToolMeshHoleExtenderTouchProber.h"
#include "twToolMeshHoleFiller.h"
#include "twToolMarkerEditor.h"
#include "twToolMarkerEditorMgr.h"
#include "twToolMarkerSelection.h"
#include "twToolMeshMarkerEditor.h"
#include "twToolMeshManipulatorMgr.h"
#include "twToolMeshMarkerEditorAdv.h"
#include "twToolMeshMeasurement.h"
#include "twToolMeshMorphAnchorEditor.h"
#include "twToolMeshNonLinearXform.h"
#include "twToolMeshPlane.h"
#include "twToolMeshPlaneCookieCutter.h"
#include "twToolMeshPlaneCurveCreator.h"
#include "twToolMeshPlanePrinterEditor.h"
#include "twToolMeshPlaneSection3Points.h"
#include "twToolMeshPointAnchor.h"
#include "twToolMeshPointAnchorSimple.h"
#include "twToolMeshPointDragger.h"
#include "twToolMeshPointSelection.h"
#include "twToolMeshQuadEdgeLineEditor.h"
#include "twToolMeshRotate.h"
#include "twToolMeshScale.h"
#include "twToolMeshSelection.h"
#include "twToolMeshSelectionColorOp.h"
#include "twToolMeshSelectionCrystal.h"
#include "twToolMeshSelectionDecimate.h"
#include "twToolMeshSelectionGeoOp.h"
#include "twToolMeshSelectionGlobalAlign.h"
#include "twToolMeshAlign.h"
#include "twToolMeshBox.h"
#include "twToolMeshCylinder.h"
#include "twToolMeshCylinderProjection.h"
#include "twToolMeshCylinderProjectionOnOutputLayer.h"
#include "twToolMeshEdgeBreaker.h"
#include "twToolMeshEdgeCombiner.h"
#include "twToolMeshEdgeEditor.h"
#include "twToolMeshEdgeSelection.h"
#include "twToolMeshPlaneInputLayerProjection.h"
#include "twToolMeshPlaneInputProjection.h"
#include "twToolMeshPlaneProjection.h"
#include "twToolMeshPlaneProjectionOnOutputLayer.h"
#include "twToolMeshSphereProjection.h"
#include "twToolMeshSphereProjectionOnOutputLayer.h"
#include "twToolHalvikScanAlignMesh.h"
#include "twToolHalvikScannerControl.h"
#include "twToolHalvikTurnTableCalibration.h"
#include "twToolMeshSelectionMerge.h"
#include "twToolMeshSelectionReadOnly.h"
#include "twToolMeshSerialEdgeSelection.h"
#include "twToolMeshSelectionTextureOp.h"
#include "twToolMeshSphere.h"
#include "twToolMeshTouchProber.h"
#include "twToolMeshTranslate.h"
#include "twToolMeshTwoPlaneDeformer.h"
#include "twToolMeshUVDomainPointDragger.h"
#include "twToolMeshUVDomainRotate.h"
#include "twToolMeshUVDomainScale.h"
#include "twToolMeshUVDomainTranslate.h"
#include "twToolNURBSSurfaceEditor.h"
#include "twToolOstrelScannerControl.h"
#include "twToolPatchFaceSelection.h"
#include "twToolPatchFaceStitcher.h"
#include "twToolPatchGridSelection.h"
#include "twToolMeshPaintColorBrush.h"
#include "twToolVertexCloneColorBrush.h"
#include "twToolVertexSculptBrush.h"
#include "twToolVertexSmoothBrush.h"
#include "twToolVertexSmoothColorBrush.h"
#include "twVersion.h"

namespace {

// Object kinds, handed to most tool constructors as their first argument. One class can serve
// several kinds: twToolMeshPointSelection is made for meshes, grids and constrained meshes, each
// time as an object of its own under its own id.
constexpr int kMeshes = 0x12000000;
constexpr int kPatchFaces = 0x18000000;
constexpr int kGrids = 0x19000000;
// The smoothing brush compares its kind with twTypeCode::kConstrainedMeshes, so this value has to
// equal that one for the brush to set its depth clearing.
constexpr int kConstrainedMeshes = 0x1A000000;

}  // namespace

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  // This module fills in no managers, so the kernel gets a valid pointer to an empty map and not a
  // null one.
  static twObjectMgrMap managers;
  return &managers;
}

// The mesh editing tasks, made in the order of the module's task table
// (the map itself is ordered by id).
TW_EXPORT twTaskMap* GetTaskMap()
{
  // Built at the first call and kept until the process ends, so the returned pointer stays valid
  // after the function has returned.
  static twTaskMap tasks;
  tasks[0x2005] = new twTaskMeshNonLinearXform;
  tasks[0x2021] = new twTaskReverseOrientation;
  // The smoothing brushes run this task through twTaskDataSmoothMesh::kTaskId, and the sculpting
  // brush runs 0x200D in the same way. An id changed here has to change there as well, or a stroke
  // would look up the wrong task.
  tasks[0x200C] = new twTaskSmoothMesh;
  tasks[0x200D] = new twTaskSculptMesh;
  tasks[0x200E] = new twTaskPlaneSculptMesh;
  tasks[0x2014] = new twTaskCopyMesh;
  tasks[0x2017] = new twTaskPlaneCutMesh;
  // An id may be assigned once only in this function: a second assignment would replace the first
  // task without any message. Check the whole list before adding one, as it is not sorted.
  tasks[0x4001] = new twTaskBreakEdge;
  tasks[0x4002] = new twTaskCollapseEdge;
  tasks[0x200F] = new twTaskAnalyticsSculptMesh;
  tasks[0x5001] = new twTaskPlaneSectionCurve;
  tasks[0x2022] = new twTaskOrientByPlane;
  tasks[0x2024] = new twTaskScaleMesh;
  tasks[0x2025] = new twTaskRotateMesh;
  tasks[0x2023] = new twTaskTranslateMesh;
  tasks[0x2015] = new twTaskExtendMesh;
  tasks[0x2027] = new twTaskEditMarker;
  tasks[0x2026] = new twTaskSyncMesh;
  tasks[0x0004] = new twTaskConvertUnit;
  tasks[0x202C] = new twTaskCMeshMorph;
  tasks[0x201B] = new twTaskQuadMesh;
  tasks[0x2031] = new twTaskExtrudeMesh;
  tasks[0x2010] = new twTaskSmoothMeshAttribute;
  // Tasks and tools live in separate maps, so their ids may coincide: 0x7001 is this task here and
  // twToolMarkerSelection in the tool map.
  tasks[0x7001] = new twTaskCMesh2Patch;
  tasks[0x2030] = new twTaskMeshCurvature;
  return &tasks;
}

TW_EXPORT twToolMap* GetToolMap()
{
  // Each id stands for one ready-made object with its arguments fixed, so variants of a class are
  // separate entries and share no member state. As with the tasks, an id used twice would silently
  // keep only the later tool.
  static twToolMap tools;
  tools[0x3000] = new twToolMeshSelection(kMeshes);
  tools[0x3002] = new twToolMeshSelectionReadOnly(kMeshes);
  tools[0x3003] = new twToolMeshPlanePrinterEditor(kMeshes, 0);
  tools[0x3004] = new twToolMeshSelectionGeoOp(kMeshes);
  tools[0x3005] = new twToolMeshSelectionColorOp(kMeshes);
  tools[0x3006] = new twToolMeshSelectionTextureOp(kMeshes);
  tools[0x3008] = new twToolMeshSelectionCrystal(kMeshes);
  tools[0x3009] = new twToolMeshSelectionDecimate(kMeshes);
  // This tool, the two after it and 0x3010 take no object kind here; the other tools for meshes
  // are told theirs.
  tools[0x300A] = new twToolMeshSelectionMerge;
  tools[0x300B] = new twToolMeshSelectionGlobalAlign;
  tools[0x300C] = new twToolMeshAlign;
  tools[0x300F] = new twToolHalvikScannerControl(kMeshes);
  tools[0x3010] = new twToolHalvikScanAlignMesh;
  tools[0x3011] = new twToolHalvikTurnTableCalibration(kMeshes);
  tools[0x3012] = new twToolOstrelScannerControl(kMeshes);
  // Translate, rotate and scale are read back from the map at the end of this function, where
  // 0x301D is built on them. Changing one of these three ids means changing it there too.
  tools[0x301E] = new twToolMeshTranslate(kMeshes);
  tools[0x301F] = new twToolMeshRotate(kMeshes);
  tools[0x3020] = new twToolMeshScale(kMeshes);
  // Face picking, box and lasso selection: collect mode, weight field,
  // lasso mode.
  tools[0x3022] = new twToolMeshFacePicker(kMeshes, true, false);
  // The first flag is the collect mode and the second the weight field. Every picker, box and
  // lasso in this map has the weight field off, so entries of one class differ by kind, collect
  // mode and, for the lasso, its mode.
  tools[0x3027] = new twToolMeshFace2DBoxSelection(kMeshes, true, false);
  tools[0x3028] = new twToolMeshFace2DBoxReadOnly(kMeshes, true, false);
  tools[0x3029] = new twToolMeshFace2DBoxUpdateColor(kMeshes, true, false);
  tools[0x302C] = new twToolMeshFace2DBoxUpdateTexture(kMeshes, true, false);
  // The boxes with collect mode off have no colour variant, so the texture one follows the
  // read-only one directly at 0x302F. An id can therefore not be worked out from the other group
  // by a fixed step.
  tools[0x302D] = new twToolMeshFace2DBoxSelection(kMeshes, false, false);
  tools[0x302E] = new twToolMeshFace2DBoxReadOnly(kMeshes, false, false);
  tools[0x302F] = new twToolMeshFace2DBoxUpdateTexture(kMeshes, false, false);
  // The lasso tools come in two runs of seven, mode 4 here and mode 5 from 0x303B. An entry of the
  // second run has the id of its partner plus 0x0B: 0x3030 becomes 0x303B and 0x303A becomes
  // 0x3045.
  tools[0x3030] = new twToolMeshFaceLassoSelection(kMeshes, true, false, 4);
  tools[0x3031] = new twToolMeshFaceLassoReadOnly(kMeshes, true, false, 4);
  tools[0x3032] = new twToolMeshFaceLassoUpdateColor(kMeshes, true, false, 4);
  tools[0x3035] = new twToolMeshFaceLassoUpdateTexture(kMeshes, true, false, 4);
  // With collect mode off the colour variant is left out again, as for the boxes, in both lasso
  // modes.
  tools[0x3036] = new twToolMeshFaceLassoSelection(kMeshes, false, false, 4);
  tools[0x3037] = new twToolMeshFaceLassoReadOnly(kMeshes, false, false, 4);
  tools[0x303A] = new twToolMeshFaceLassoUpdateTexture(kMeshes, false, false, 4);
  tools[0x303B] = new twToolMeshFaceLassoSelection(kMeshes, true, false, 5);
  tools[0x303C] = new twToolMeshFaceLassoReadOnly(kMeshes, true, false, 5);
  tools[0x303D] = new twToolMeshFaceLassoUpdateColor(kMeshes, true, false, 5);
  tools[0x3040] = new twToolMeshFaceLassoUpdateTexture(kMeshes, true, false, 5);
  tools[0x3041] = new twToolMeshFaceLassoSelection(kMeshes, false, false, 5);
  tools[0x3042] = new twToolMeshFaceLassoReadOnly(kMeshes, false, false, 5);
  tools[0x3045] = new twToolMeshFaceLassoUpdateTexture(kMeshes, false, false, 5);
  // Face brushes: brush kind.
  tools[0x3023] = new twToolFaceBrush(kMeshes, 0);
  tools[0x3024] = new twToolFaceBrushReadOnly(kMeshes, 0);
  tools[0x3025] = new twToolFaceBrushUpdateColor(kMeshes, 0);
  tools[0x3026] = new twToolFaceBrushUpdateTexture(kMeshes, 0);
  // Brush kind 1 repeats the four classes of kind 0 in the same order, 0x23 higher: 0x3023 becomes
  // 0x3046 and 0x3026 becomes 0x3049. The ids between the two runs belong to the boxes and lassos.
  tools[0x3046] = new twToolFaceBrush(kMeshes, 1);
  tools[0x3047] = new twToolFaceBrushReadOnly(kMeshes, 1);
  tools[0x3048] = new twToolFaceBrushUpdateColor(kMeshes, 1);
  tools[0x3049] = new twToolFaceBrushUpdateTexture(kMeshes, 1);
  // The weighted brush is made with kind 0 only, here and for constrained meshes at 0xC000A.
  tools[0x3059] = new twToolFaceWeightedBrush(kMeshes, 0);
  // Interactive vertex brushes: brush kind (then paint mode or clone
  // option).
  tools[0x305E] = new twToolVertexSmoothBrush(kMeshes, 0);
  // The two smoothing brushes are separate objects, so each has its own relaxing_ state and its
  // own record set up from the same task defaults.
  tools[0x305F] = new twToolVertexSmoothBrush(kMeshes, 1);
  tools[0x306C] = new twToolVertexSculptBrush(kMeshes, 0);
  tools[0x306D] = new twToolVertexSculptBrush(kMeshes, 1);
  // The second argument is the brush kind and the third the paint mode. Mode 0 has 0x3073 and
  // 0x3074, mode 1 has 0x3079 and 0x307A, mode 2 has 0x307B and 0x307C; in each pair the lower id
  // is kind 0.
  tools[0x3073] = new twToolMeshPaintColorBrush(kMeshes, 0, 0);
  tools[0x3074] = new twToolMeshPaintColorBrush(kMeshes, 1, 0);
  // The clone brush is made once, with kind 1 and clone option 0. Option 0 makes its Enter take
  // the vertex colour branch with the attribute and the backup; another value here would switch it
  // to face colours.
  tools[0x3075] = new twToolVertexCloneColorBrush(kMeshes, 1, 0);
  tools[0x3079] = new twToolMeshPaintColorBrush(kMeshes, 0, 1);
  tools[0x307A] = new twToolMeshPaintColorBrush(kMeshes, 1, 1);
  tools[0x307B] = new twToolMeshPaintColorBrush(kMeshes, 0, 2);
  tools[0x307C] = new twToolMeshPaintColorBrush(kMeshes, 1, 2);
  tools[0x307D] = new twToolVertexSmoothColorBrush(kMeshes, 0);
  // This id is lower than its neighbours'. The place in the list has no effect, since the map is
  // ordered by id.
  tools[0x3072] = new twToolMeshNonLinearXform(kMeshes);
  // Five tools with last argument 5 take 0x3088 to 0x308C, and the same five with 6 follow at
  // 0x308D to 0x3091. The order within a run is translate, rotate, scale, then the point dragger
  // with false and with true, so a partner is always 5 ids away.
  tools[0x3088] = new twToolMeshUVDomainTranslate(kMeshes, 5);
  tools[0x3089] = new twToolMeshUVDomainRotate(kMeshes, 5);
  tools[0x308A] = new twToolMeshUVDomainScale(kMeshes, 5);
  tools[0x308B] = new twToolMeshUVDomainPointDragger(kMeshes, false, 5);
  tools[0x308C] = new twToolMeshUVDomainPointDragger(kMeshes, true, 5);
  tools[0x308D] = new twToolMeshUVDomainTranslate(kMeshes, 6);
  tools[0x308E] = new twToolMeshUVDomainRotate(kMeshes, 6);
  tools[0x308F] = new twToolMeshUVDomainScale(kMeshes, 6);
  tools[0x3090] = new twToolMeshUVDomainPointDragger(kMeshes, false, 6);
  tools[0x3091] = new twToolMeshUVDomainPointDragger(kMeshes, true, 6);
  tools[0x3092] = new twToolMeshEdgeSelection(kMeshes);
  tools[0x3093] = new twToolMeshSerialEdgeSelection(kMeshes, false);
  tools[0x3094] = new twToolMeshQuadEdgeLineEditor(kMeshes);
  tools[0x3095] = new twToolMeshEdgeEditor(kMeshes);
  tools[0x3096] = new twToolMeshEdgeBreaker(kMeshes);
  tools[0x3097] = new twToolMeshEdgeCombiner(kMeshes);
  tools[0x3098] = new twToolMeshPointSelection(kMeshes, 0);
  // The arguments run against the ids here: 0x3099 is made with 1 and 0x309A with 0. Constrained
  // meshes get only the variant with 1, at 0xC001D.
  tools[0x3099] = new twToolMeshHoleFiller(kMeshes, 1);
  tools[0x309A] = new twToolMeshHoleFiller(kMeshes, 0);
  tools[0x309D] = new twToolMeshHoleBridger(kMeshes);
  tools[0x6000] = new twToolMeshPlane(kMeshes, 2);
  // The curve creator and the three-point section are made twice for meshes, with 2 here and with
  // 1 at ids 7 higher: 0x6001 pairs with 0x6008 and 0x6002 with 0x6009.
  tools[0x6001] = new twToolMeshPlaneCurveCreator(kMeshes, 2);
  tools[0x6002] = new twToolMeshPlaneSection3Points(kMeshes, 2);
  tools[0x6007] = new twToolMeshPlaneCookieCutter(kMeshes, 4);
  tools[0x6008] = new twToolMeshPlaneCurveCreator(kMeshes, 1);
  tools[0x6009] = new twToolMeshPlaneSection3Points(kMeshes, 1);
  tools[0x600C] = new twToolMeshPlaneInputProjection(kMeshes);
  tools[0x600D] = new twToolMeshPlaneInputLayerProjection(kMeshes);
  // The plane, cylinder and sphere projections are made with 2, also for constrained meshes, while
  // their output layer variants take the object kind alone and exist for meshes only.
  tools[0x600E] = new twToolMeshPlaneProjection(kMeshes, 2);
  tools[0x600F] = new twToolMeshPlaneProjectionOnOutputLayer(kMeshes);
  tools[0x6011] = new twToolMeshTwoPlaneDeformer(kMeshes, 1);
  tools[0x6014] = new twToolMeshCylinder(kMeshes);
  tools[0x6018] = new twToolMeshCylinderProjection(kMeshes, 2);
  tools[0x6019] = new twToolMeshCylinderProjectionOnOutputLayer(kMeshes);
  tools[0x601A] = new twToolMeshSphere(kMeshes);
  tools[0x601E] = new twToolMeshSphereProjection(kMeshes, 2);
  tools[0x601F] = new twToolMeshSphereProjectionOnOutputLayer(kMeshes);
  tools[0x6020] = new twToolMeshBox(kMeshes);
  tools[0x7001] = new twToolMarkerSelection(kMeshes);
  // This editor and 0x7004 are handed to the manager at 0x7000 further down, so both have to be
  // made before it.
  tools[0x7002] = new twToolMarkerEditor(kMeshes, 0);
  tools[0x7003] = new twToolMeshMorphAnchorEditor(kMeshes);
  tools[0x7004] = new twToolMeshMarkerEditorAdv(kMeshes);
  // The argument falls as the id rises: 0x7005 is made with 2 and 0x7006 with 1. Neither of the
  // two is passed to the manager at 0x7000.
  tools[0x7005] = new twToolMeshMarkerEditor(kMeshes, 2);
  tools[0x7006] = new twToolMeshMarkerEditor(kMeshes, 1);
  tools[0x8002] = new twToolMeshMeasurement(kMeshes);
  // Two instances: each section tool keeps its own points and curve.
  tools[0xA006] = new twToolMeshPlaneSection3Points(kMeshes, 5);
  tools[0xA007] = new twToolMeshPlaneSection3Points(kMeshes, 5);
  // Ids like this one need more than 16 bits. Kept in a 16-bit field, 0xB0003 would shrink to
  // 0x0003 and no longer find its tool.
  tools[0xB0003] = new twToolPatchFaceSelection(kPatchFaces, 0);
  tools[0xB0004] = new twToolPatchFaceSelection(kPatchFaces, 1);
  tools[0xB0005] = new twToolNURBSSurfaceEditor(kPatchFaces);
  tools[0xB000F] = new twToolPatchFaceStitcher(kPatchFaces);
  tools[0xB0007] = new twToolPatchGridSelection(kGrids);
  // The two point draggers for grids differ in their flag, true here and false at 0xB000B. The id
  // between them is the general point selection tool, made for grids.
  tools[0xB0009] = new twToolGridPointEditorPointDraggerNew(kGrids, true);
  tools[0xB000A] = new twToolMeshPointSelection(kGrids, 0);
  tools[0xB000B] = new twToolGridPointEditorPointDraggerNew(kGrids, false);
  // Made with the same kind and argument as 0xC002C, yet a separate object: state kept in one is
  // not seen by the other. Its id lies outside the 0xC0000 range of the other tools for
  // constrained meshes.
  tools[0x1024] = new twToolMeshUVDomainTranslate(kConstrainedMeshes, 6);
  // From here to 0xC0030 the tools work on constrained meshes. Many are classes already made for
  // plain meshes above, so a change to such a class or its constructor touches both sets.
  tools[0xC0000] = new twToolMeshSelection(kConstrainedMeshes);
  tools[0xC0001] = new twToolMeshFacePicker(kConstrainedMeshes, true, false);
  tools[0xC0002] = new twToolMeshPointSelection(kConstrainedMeshes, 0);
  // The point anchors, the point dragger and, further down, the touch probers and the hole
  // extender are made for constrained meshes only.
  tools[0xC0003] = new twToolMeshPointAnchorSimple(kConstrainedMeshes);
  tools[0xC0005] = new twToolMeshPointAnchor(kConstrainedMeshes);
  tools[0xC0008] = new twToolMeshPointDragger(kConstrainedMeshes, true);
  tools[0xC0009] = new twToolFaceBrush(kConstrainedMeshes, 0);
  tools[0xC000A] = new twToolFaceWeightedBrush(kConstrainedMeshes, 0);
  // Constrained meshes get only the plain selection variants of box and lasso, without the
  // read-only, colour and texture ones. The lassos run through collect mode on and off for mode 4,
  // then the same for mode 5.
  tools[0xC000B] = new twToolMeshFace2DBoxSelection(kConstrainedMeshes, true, false);
  tools[0xC000C] = new twToolMeshFace2DBoxSelection(kConstrainedMeshes, false, false);
  tools[0xC000D] = new twToolMeshFaceLassoSelection(kConstrainedMeshes, true, false, 4);
  tools[0xC000E] = new twToolMeshFaceLassoSelection(kConstrainedMeshes, false, false, 4);
  tools[0xC000F] = new twToolMeshFaceLassoSelection(kConstrainedMeshes, true, false, 5);
  tools[0xC0010] = new twToolMeshFaceLassoSelection(kConstrainedMeshes, false, false, 5);
  tools[0xC0015] = new twToolMeshPlaneProjection(kConstrainedMeshes, 2);
  tools[0xC0017] = new twToolMeshCylinderProjection(kConstrainedMeshes, 2);
  tools[0xC0019] = new twToolMeshSphereProjection(kConstrainedMeshes, 2);
  tools[0xC001A] = new twToolMeshTouchProber(kConstrainedMeshes, 0);
  tools[0xC001B] = new twToolMeshTouchProber(kConstrainedMeshes, 1);
  tools[0xC001D] = new twToolMeshHoleFiller(kConstrainedMeshes, 1);
  tools[0xC0021] = new twToolMeshHoleExtenderTouchProber(kConstrainedMeshes);
  tools[0xC0022] = new twToolMeshEdgeSelection(kConstrainedMeshes);
  tools[0xC0023] = new twToolMeshSerialEdgeSelection(kConstrainedMeshes, false);
  tools[0xC0024] = new twToolMeshQuadEdgeLineEditor(kConstrainedMeshes);
  tools[0xC0025] = new twToolMeshEdgeEditor(kConstrainedMeshes);
  tools[0xC0026] = new twToolMeshEdgeBreaker(kConstrainedMeshes);
  tools[0xC0027] = new twToolMeshEdgeCombiner(kConstrainedMeshes);
  // The one smoothing brush for constrained meshes has kind 0. Its object kind makes Enter set the
  // depth clearing from the filled flag, which the brushes at 0x305E and 0x305F skip.
  tools[0xC0028] = new twToolVertexSmoothBrush(kConstrainedMeshes, 0);
  // The same five tools in the same order as 0x308D to 0x3091, again with 6; 0xC002C to 0xC0030
  // have no counterpart with 5.
  tools[0xC002C] = new twToolMeshUVDomainTranslate(kConstrainedMeshes, 6);
  tools[0xC002D] = new twToolMeshUVDomainRotate(kConstrainedMeshes, 6);
  tools[0xC002E] = new twToolMeshUVDomainScale(kConstrainedMeshes, 6);
  tools[0xC002F] = new twToolMeshUVDomainPointDragger(kConstrainedMeshes, false, 6);
  tools[0xC0030] = new twToolMeshUVDomainPointDragger(kConstrainedMeshes, true, 6);
  // The managers come after the tools they manage and share them with the
  // map.
  tools[0x301D] = new twToolMeshManipulatorMgr(tools[0x301E], tools[0x301F], tools[0x3020]);
  // The manager gets the plain marker editor first and the advanced one second. Both stay in the
  // map under their own ids too, so deleting them on one side would leave the other with dangling
  // pointers.
  tools[0x7000] = new twToolMarkerEditorMgr(tools[0x7002], tools[0x7004]);
  return &tools;
}
