#pragma once
// The task command library (libtwTaskApi.so): one flat C function per user
// command.  Each fills the parameter record of a kernel task and asks the
// kernel to run it (twApi_OnTaskRequest), or only edits the task's default
// record, a kernel flag or the kernel's import request.
//
// What the results mean: true once the records were obtained and the
// requests made, whatever the task then did (the kernel reports task
// failures through its own messages).  false only when a record could not
// be obtained (the task is not registered, or its record is of another
// class), when a busy guard refused, or when an argument was refused before
// anything changed; then nothing was requested and no record changed.
// Queries answer 0 (or 0.0) instead of false.  No command throws.
//
// The request flag of a command asks the kernel to redraw the views after
// a successful run; no command waits on it.  Wide strings are the
// platform's wchar_t (UTF-32 on Linux); records that store text in UTF-16
// units get it converted on the way in.
//
// Declarations are grouped by family.  A family that is not listed yet has
// no export in this build.

#ifdef __cplusplus
#define TW_TASKAPI extern "C" __attribute__((visibility("default")))
#else
#include <stdbool.h>
#include <stddef.h>  /* wchar_t */
#define TW_TASKAPI __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------
// View and camera (task 0, camera operation).  New records are copies of the
// task's default record, so the rotation style set with the
// doSetCameraRotate... options travels with every later camera command.

TW_TASKAPI bool doResetActiveView(void);
TW_TASKAPI bool doResetAllView(void);
TW_TASKAPI bool doFrameActiveView(void);
TW_TASKAPI bool doFrameAllViews(void);

// Options: the mouse rotation style of the default record; nothing runs.
TW_TASKAPI bool doSetCameraRotateScreenXScreenY(void);
TW_TASKAPI bool doSetCameraRotateScreenXModelY(void);
TW_TASKAPI bool doSetCameraRotateTrackingBall(void);

// Angles in degrees; negative angles turn the other way.
TW_TASKAPI bool doRotateCameraWorldX(float degrees);
TW_TASKAPI bool doRotateCameraWorldY(float degrees);
TW_TASKAPI bool doRotateCameraWorldZ(float degrees);
TW_TASKAPI bool doRotateCameraScreenX(float degrees);
TW_TASKAPI bool doRotateCameraScreenY(float degrees);
TW_TASKAPI bool doRotateCameraScreenZ(float degrees);

TW_TASKAPI bool doSetCameraEyePosition(float x, float y, float z);
// Places the eye at the scan centre (vec3f flag 0x6F000) and hands the
// centre back through the three pointers.  A null pointer refuses the
// command: false, nothing requested, nothing written.
TW_TASKAPI bool doSetCameraEyeToScanCenter(float* x, float* y, float* z);
TW_TASKAPI bool doSetCameraAtPosition(float x, float y, float z);
TW_TASKAPI bool doSetCameraAtBoxCenter(void);
TW_TASKAPI bool doSetCameraUpDirection(float x, float y, float z);
// Sets the active view's type (0 perspective, 1 orthographic, 2 top,
// 3 bottom, 4 front, 5 back, 6 left, 7 right), then resets every view.
TW_TASKAPI bool doSetCameraViewMode(int viewType);
TW_TASKAPI bool doCameraFullRedraw(void);

// ---------------------------------------------------------------------------
// Mesh selection and whole-mesh editing (mesh selection 0x2002, deletion
// 0x200B, tag editor 0xC, smoothing 0x200C, sculpting 0x200D, subdivision
// 0x2013, copy 0x2014, plane cut 0x2017, reverse orientation 0x2021, scale
// 0x2024, sync 0x2026).  The commands act on the selected meshes.  New
// records of these tasks are copies of their default records, so the
// editing options below reach the runs made on new records too.

TW_TASKAPI bool doSelectAllMesh(bool redraw);
TW_TASKAPI bool doInverseSelectMesh(void);
TW_TASKAPI bool doClearMeshSelection(void);

TW_TASKAPI bool doRecomputeSelectedMeshNormal(void);
TW_TASKAPI bool doReverseSelectedMeshNormal(void);
TW_TASKAPI bool doCombineSelectedMesh(void);
TW_TASKAPI bool doWeldSelectedMesh(void);
TW_TASKAPI bool doSeparateSelectedMesh(void);
// Copies moved by the copy translation, or offset along the normals by the
// copy offset (doSetCopyTranslation..., doSetCopyOffset).
TW_TASKAPI bool doCopyAddTranslationOnSelectedMesh(void);
TW_TASKAPI bool doCopyAddOffsetOnSelectedMesh(void);
TW_TASKAPI bool doCopySelectedMesh(void);
TW_TASKAPI bool doDeleteSelectedMesh(void);
// True also for an id that names no mesh: the deletion task decides.
TW_TASKAPI bool doDeleteSpecifiedMesh(int objectId, bool redraw);

// The morphing source and target are remembered by the mesh manager.
TW_TASKAPI bool doSetSelectedMeshAsMorphingSource(void);
TW_TASKAPI bool doSetSelectedMeshAsMorphingTarget(void);
TW_TASKAPI bool doResetSelectedMeshMorphingState(void);

TW_TASKAPI bool doSubdivideSelectedMesh(void);
TW_TASKAPI bool doSmoothSelectedMesh(void);
// The smoothing run as its default record describes it.
TW_TASKAPI bool doSmoothDefault(void);
// Offsets along the normals, inwards or outwards, by the sculpt options.
TW_TASKAPI bool doShrinkSelectedMesh(void);
TW_TASKAPI bool doGrowSelectedMesh(void);
// Smooths the positions, then the normals, then pushes the vertices into
// the distance band around the control surface (doSetSculptControlSurface,
// doSetSculptMinOffset, doSetSculptMaxOffset).  Waits for each run: at
// least 9 s.  The smoothing values stay in the smoothing task's default
// record (5 passes, normals).  false, with nothing more requested, when the
// user aborts (Esc) during a wait.
TW_TASKAPI bool doSculptOffsetSelectedMesh(void);
// Selects the faces whose vertices lie outside the band.
TW_TASKAPI bool doSculptOffsetSelectOutOfBoundFace(void);
// Selects the faces outside the band, then smooths them (50 passes, left in
// the smoothing task's default record).  Waits for each run: at least 6 s;
// false when the user aborts during a wait.
TW_TASKAPI bool doSculptOffsetSmoothSelectedMesh(void);
TW_TASKAPI bool doScaleSelectedMesh(void);
TW_TASKAPI bool doUpdateSelectedMesh(void);
TW_TASKAPI bool doSyncSelectedMesh(void);

// At the plane widget: cut (the side and fine cut of doSetDeletePositive and
// the other cut options), mirror copies, cap, shell.
TW_TASKAPI bool doCutMeshByPlaneWidget(void);
TW_TASKAPI bool doMirrorCopyMeshByPlaneWidget(void);
TW_TASKAPI bool doMirrorMergeMeshByPlaneWidget(void);
TW_TASKAPI bool doCapMeshByPlaneWidget(void);
TW_TASKAPI bool doShellMeshByPlaneWidget(void);
// Mirrors at the coordinate planes x = 0, y = 0, z = 0; the plane widget
// stays as it is.
TW_TASKAPI bool doMirrorMeshYZPlane(void);
TW_TASKAPI bool doMirrorMeshXZPlane(void);
TW_TASKAPI bool doMirrorMeshXYPlane(void);

// ---------------------------------------------------------------------------
// Editing options: stored in the default records of smoothing 0x200C,
// sculpting 0x200D, subdivision 0x2013, plane cut 0x2017, copy 0x2014 and
// marker editing 0x2027, and read at the tasks' next runs; nothing runs,
// except doSetSculptControlSurface.

TW_TASKAPI bool doSetSmoothIteration(int count);
TW_TASKAPI bool doSetSmoothPreserveVolume(bool preserve);

// Takes the active mesh as the control surface of the sculpt band (a run,
// without redraw).
TW_TASKAPI bool doSetSculptControlSurface(void);
// The step of the push into the band, and the band's edges.
TW_TASKAPI bool doSetSculptDeltaOffset(float offset);
TW_TASKAPI bool doSetSculptMinOffset(float offset);
TW_TASKAPI bool doSetSculptMaxOffset(float offset);
TW_TASKAPI bool doSetSculptAbsolute(bool absolute);
TW_TASKAPI bool doSetSculptIndent(bool indent);
// Weighted by the weight field (vertex attribute 31).
TW_TASKAPI bool doSetSculptWeighted(bool weighted);
// Where offsets start from (current, original or backup position) and
// which way they point.
TW_TASKAPI bool doSetSculptCurrentPosNormal(void);
TW_TASKAPI bool doSetSculptOriginalPosNormal(void);
TW_TASKAPI bool doSetSculptFromControlSurface(void);
TW_TASKAPI bool doSetSculptBackupPosNormal(void);
TW_TASKAPI bool doSetSculptBackupPosFirstNormal(void);
TW_TASKAPI bool doSetSculptBackupPosScreenNormal(void);
TW_TASKAPI bool doSetSculptBackupPosGlobalDirFixed(float x, float y, float z);
TW_TASKAPI bool doSetSculptDirScreenParallel(void);

TW_TASKAPI bool doSetSubdivideBoundary(bool subdivide);

// The plane cut: keep both sides, or delete the positive or negative side.
TW_TASKAPI bool doSetSectionCut(void);
TW_TASKAPI bool doSetDeletePositive(void);
TW_TASKAPI bool doSetDeleteNegative(void);
TW_TASKAPI bool doSetFineCut(bool fine);

TW_TASKAPI bool doSetCopyOffset(float offset);
TW_TASKAPI bool doSetCopyTranslation(float x, float y, float z);
TW_TASKAPI bool doSetCopyTranslationX(float x);
TW_TASKAPI bool doSetCopyTranslationY(float y);
TW_TASKAPI bool doSetCopyTranslationZ(float z);
TW_TASKAPI bool doSetCopyRemoveOriginal(bool remove);

TW_TASKAPI bool doSetMarkerPosition(float x, float y, float z);
TW_TASKAPI bool doSetMarkerPositionAbsolute(bool absolute);

// ---------------------------------------------------------------------------
// Face and edge selection and face editing (face feature selection 0x2003,
// edge feature selection 0x2004, tag editor 0xC with mesh selection 0x2002,
// deletion 0x200B, copy 0x2014, reverse orientation 0x2021, quad editor
// 0x201B, subdivision 0x2013, smoothing 0x200C, sculpting 0x200D).
//
// Options: the feature that doSelectFaceByFeature selects by, and its
// threshold, in the face task's default record; nothing runs.  New face
// selection records are copies of that record, so the threshold also
// travels with doInverseSelectFace and the commands below that do not set
// their own.
TW_TASKAPI bool doSetFaceByFeatureSeedFill(void);
TW_TASKAPI bool doSetFaceByFeatureSeedFillAll(void);
TW_TASKAPI bool doSetFaceByFeatureSeedFillFromHole(void);
TW_TASKAPI bool doSetFaceByFeatureSeedFillFromLargestHole(void);
TW_TASKAPI bool doSetFaceByFeatureEarOnHole(void);
TW_TASKAPI bool doSetFaceByFeatureInverse(void);
TW_TASKAPI bool doSetFaceByFeatureSharpAngleLessThan(void);
TW_TASKAPI bool doSetFaceByFeatureBluntAngleGreaterThan(void);
TW_TASKAPI bool doSetFaceByFeatureDihedralAngleGreaterThan(void);
TW_TASKAPI bool doSetFaceByFeatureSmallIsland(void);
TW_TASKAPI bool doSetFaceByFeatureEdgeLengthGreaterThan(void);
// Degrees, a length or a number of rings, as the chosen feature reads it.
// Both names are one function.
TW_TASKAPI bool doSetFaceFeatureThreshold(float threshold);
TW_TASKAPI bool doSetFaceByFeatureThreshold(float threshold);
TW_TASKAPI bool doSelectFaceByFeature(void);

TW_TASKAPI bool doSeedFillFromLargestHole(void);
TW_TASKAPI bool doSelectFaceByFloater(void);
// Angles in degrees.
TW_TASKAPI bool doSelectFaceBySharpestAngleLessThan(float degrees);
TW_TASKAPI bool doSelectFaceByBluntAngleGreaterThan(float degrees);
TW_TASKAPI bool doSelectFaceByEdgeAngleGreaterThan(float degrees);
TW_TASKAPI bool doSelectFaceByEdgeLengthGreaterThan(float length);
// Grows the face selection by one ring of faces around its vertices, or by
// `rings` more rings; from a hole, around the holes' vertices.
TW_TASKAPI bool doSeedFillOne(void);
TW_TASKAPI bool doSeedFillAll(void);
TW_TASKAPI bool doSeedFillRing(int rings);
TW_TASKAPI bool doSeedFillFromHoleRing(int rings);
TW_TASKAPI bool doInverseSelectFace(void);
TW_TASKAPI bool doClearFaceSelection(void);
TW_TASKAPI bool doSelectEdgeByFeature(void);
TW_TASKAPI bool doClearEdgeSelection(void);

// Editing the selected faces.
TW_TASKAPI bool doDeleteSelecedFace(void);
TW_TASKAPI bool doRemseh(void);
TW_TASKAPI bool doReverseSelectedFaceNormal(void);
TW_TASKAPI bool doConverTri2QuadOnSelectedFace(void);
TW_TASKAPI bool doConverQuad2TriOnSelectedFace(void);
TW_TASKAPI bool doCopyAddTranslationOnSelectedFace(void);
TW_TASKAPI bool doCopyAddOffsetOnSelectedFace(void);
TW_TASKAPI bool doCopySelectedFace(void);
TW_TASKAPI bool doCutSelectedFace(void);
// Lock, unlock or hide faces by the face selection, then clear the face
// selection (two runs; doUnlockUnselecteFace unlocks every face).
TW_TASKAPI bool doLockSelecteFace(void);
TW_TASKAPI bool doLockUnselecteFace(void);
TW_TASKAPI bool doUnlockSelecteFace(void);
TW_TASKAPI bool doUnlockUnselecteFace(void);
TW_TASKAPI bool doHideSelectedFace(void);
// These leave the face selection as it is.
TW_TASKAPI bool doHideUnselectedFace(void);
TW_TASKAPI bool doInverseHideFace(void);
TW_TASKAPI bool doUnhideAllFace(void);
TW_TASKAPI bool doSubdivideSelectedFace(void);
TW_TASKAPI bool doSubdivideSelectedEdge(void);
TW_TASKAPI bool doSmoothSelectedFace(void);
// Smooths the weight field of the selected faces' vertices.
TW_TASKAPI bool doSmoothSelectedFaceWeight(void);
TW_TASKAPI bool doSculptSelectedFace(void);
TW_TASKAPI bool doSculptSelectedMesh(void);

// ---------------------------------------------------------------------------
// Holes (hole selection 0x2018, hole filling 0x201A, hole bridging 0x2019).
// The commands act on the selected holes of the selected meshes.
//
// Options: the side range of selection by size, the ring count of
// doDeleteHoleEdgePoints and the boundary-smoothing switches of the fill,
// in the tasks' default records; nothing runs.  The commands that run make
// new records, which start from the tasks' own initial values, not from
// these options.
TW_TASKAPI bool doSetHoleSelectionMinSide(int sides);
TW_TASKAPI bool doSetHoleSelectionMaxSide(int sides);
TW_TASKAPI bool doSetHoleFillSmoothBoundary(bool useNormals, bool retryStalled, bool retryNoCorner);
TW_TASKAPI bool doSetExpandRingOnHole(int rings);

TW_TASKAPI bool doClearHoleSelection(void);
TW_TASKAPI bool doHoleSelectPrev(void);
TW_TASKAPI bool doHoleSelectNext(void);
// Clears the hole selection and selects the holes by their number of sides.
TW_TASKAPI bool doHoleSelectReselect(void);
TW_TASKAPI bool doHoleSelectAll(void);
TW_TASKAPI bool doHoleSelectInverse(void);
TW_TASKAPI bool doHoleSelectUnselectLargest(void);

// `loops` is stored with the run for the task to read.
TW_TASKAPI bool doSmoothHole(int loops);
TW_TASKAPI bool doSmoothAroundHole(int loops);
TW_TASKAPI bool doDeleteHoleEdgePoints(void);
TW_TASKAPI bool doFillSelectedHole(void);
TW_TASKAPI bool doFillSelectedHoleEdge(void);
TW_TASKAPI bool doCapHole(void);
TW_TASKAPI bool doAutoBridgeSelectedHole(void);
TW_TASKAPI bool doFillAllHoles(void);
TW_TASKAPI bool doFillAllHolePlacedMarker(void);
// Takes no count and asks for nothing: always false.
TW_TASKAPI bool doFillAllHoleExceptNLargest(void);
TW_TASKAPI bool doBridgeNarrowGap(void);

// ---------------------------------------------------------------------------
// Decimation (mesh decimation 0x2012).  New records are copies of the task's
// default record: the method, the boundary option and the loop count set
// here reach every later decimation.

// Options: the method.  doSetDecimateMethodFaceAngle and
// doSetDecimateMethodEdgeLengthAndAngle are one function; the face-angle,
// volume-optimised and vertex-plane-distance methods decimate nothing (the
// task reports the failure when it runs).
TW_TASKAPI bool doSetDecimateMethodQuadric(void);
TW_TASKAPI bool doSetDecimateMethod3Faces(void);
TW_TASKAPI bool doSetDecimateMethod4Faces(void);
TW_TASKAPI bool doSetDecimateMethod3And4Faces(void);
TW_TASKAPI bool doSetDecimateMethodComboLargeModel(void);
TW_TASKAPI bool doSetDecimateMethodEdgeLength2(void);
TW_TASKAPI bool doSetDecimateMethodFaceAngle(void);
TW_TASKAPI bool doSetDecimateMethodEdgeLengthAndAngle(void);
TW_TASKAPI bool doSetDecimateMethodVolumnOptimized(void);
TW_TASKAPI bool doSetDecimateMethodVertexPlaneDist(void);
TW_TASKAPI bool doSetDecimateMethodPlyDecimate(void);
TW_TASKAPI bool doSetDecimateMethodRemoveSliver(void);
TW_TASKAPI bool doSetDecimateLoopCount(int loops);
// `boundary`: the hole boundaries may move (false locks them).
TW_TASKAPI bool doSetDecimateBoundary(bool boundary);
TW_TASKAPI bool doSetDecimateRemainPercent(float percent);
// Makes the face count, not the percentage, the target.
TW_TASKAPI bool doSetDecimateRemainFaceCount(int faces);

// The faces a whole percentage leaves; the task posts the count to the host
// (message 3840).  The default record is not changed.
TW_TASKAPI bool doComputeDecimateFaceFromPercent(int percent);
// Queries on the default record: the faces that `percent` leaves, and the
// percentage that `faces` is, as the task answers them; 0 when the task is
// missing.  The operation and target they store stay in the default record.
TW_TASKAPI int doComputeDecimatePercentToFaceCount(float percent);
TW_TASKAPI float doComputeDecimateFaceCountToPercent(int faces);

TW_TASKAPI bool doDecimateAllMesh(void);
TW_TASKAPI bool doDecimateSelectedFace(void);
// True without doing anything when no mesh is selected; false when the
// kernel has no mesh manager to ask.
TW_TASKAPI bool doDecimateSelectedMesh(void);

// ---------------------------------------------------------------------------
// Alignment and merge (mesh alignment 0x201C, volumetric merge 0x201D), on
// the tasks' default records.  The commands marked "busy guard" answer
// false, storing nothing, while a background task or a file load runs.

// Alignment runs, each with the busy guard.
TW_TASKAPI bool doMeshICPSetup(void);
TW_TASKAPI bool doMeshMarkerAlign(void);
TW_TASKAPI bool doMeshICPAlign(void);
TW_TASKAPI bool doMeshICPFinish(void);
TW_TASKAPI bool doGlobalAlign(void);
TW_TASKAPI bool doGlobalAlignWithMerge(void);
TW_TASKAPI bool doRemoveSelectedICPInfo(void);
TW_TASKAPI bool doRemoveAllICPInfo(void);
// Aborts the running task and undoes the last alignment pass once the
// kernel is free; false, undoing nothing, when it does not come free
// within a minute.
TW_TASKAPI bool doMeshICPAbortLast(void);

// Fixed alignment and merge options, then a global alignment with merge once
// the kernel is idle.  The first waits for the alignment to finish; the
// second returns as soon as it has asked for it, and leaves "fill holes"
// as the host set it (doSetMergeVolumeFillHole), passing its two arguments
// on to the merge.  Both need the alignment, merge and scanner tasks: with
// one missing they change nothing.  false when the user aborts a wait.
TW_TASKAPI bool doOneButtonGlobalAlignMerge(void);
TW_TASKAPI bool doOneButtonGlobalAlignMerge2(bool callerSwitch, int callerValue);

// Alignment options.
TW_TASKAPI bool doSetICPMethod(int method);
TW_TASKAPI bool doSetICPSearchRange(float range);
TW_TASKAPI bool doSetICPSampleRate(float rate);
// Iterations between view refreshes while aligning (long flag 0x21007);
// always true.
TW_TASKAPI bool doSetICPRefreshRate(int iterations);
TW_TASKAPI bool doSetICPIteration(int count);
TW_TASKAPI bool doSetICPConvergenceRate(float rate);
TW_TASKAPI bool doSetICPUsingBoundaryPoint(bool use);
TW_TASKAPI bool doSetICPIgnoreNormal(bool ignore);

// Merge runs: the estimates and the virtual box scan; the merges, each with
// the busy guard.  Each runs with merge style 0.
TW_TASKAPI bool doEstimateMeshMerge(void);
TW_TASKAPI bool doEstimatePointMerge(void);
TW_TASKAPI bool doMeshAddVirtualBoxScan(void);
TW_TASKAPI bool doMeshVolumetricMerge(void);
TW_TASKAPI bool doPointVolumetricMergeStructured(void);
TW_TASKAPI bool doPointVolumetricMergeUnstructured(void);

// Merge options.  The first also sets the merge resolution factor (float
// flag 0x44011) to 0.6.
TW_TASKAPI bool doOneButtonMergeSetup(void);
TW_TASKAPI bool doSetMergeBallRadius(int radius);
TW_TASKAPI bool doSetMergeVolumeResolution(float resolution);
TW_TASKAPI bool doSetMergeVolumeRampScale(int scale);
TW_TASKAPI bool doSetMergeVolumeAddBoxFace(bool add);
TW_TASKAPI bool doSetMergeVolumeRemoveSliver(bool remove);
TW_TASKAPI bool doSetMergeVolumeSmoothSliver(bool smooth);
TW_TASKAPI bool doSetMergeVolumeRemoveFloater(bool remove);
TW_TASKAPI bool doSetMergeVolumeFillHole(bool fill);
TW_TASKAPI bool doSetMergeVolumeFillHoleEdge(bool fill);
TW_TASKAPI bool doSetMergeVolumeRemoveOriginal(bool remove);
TW_TASKAPI bool doSetMergeVolumeIgnoreColor(bool ignore);
TW_TASKAPI bool doSetMergeVolumeDontFillLargeHole(int value);
// Stored truncated toward zero; false, storing nothing, for a range that is
// not finite or does not fit in 32 bits.
TW_TASKAPI bool doSetMergeVolumeEdgeConfidenceRange(float range);
// 0 to 3; any other value gives false and changes nothing.
TW_TASKAPI bool doSetMergeColorMethod(int method);
TW_TASKAPI bool doSetMergeStyle(int style);

// ---------------------------------------------------------------------------
// Plane widget (plane widget editor 0xE003).  New records are copies of the
// task's default record: the translation, absolute flag and angle that the
// options store there are what doTranslatePlane, doRotatePlus and
// doRotateMinus use.  Each pair of names is one function.

TW_TASKAPI bool doResetPlane(void);
// The user plane: through the box, tilted as the editor's record says.
TW_TASKAPI bool doSetUserPlane(void);
// Options: the coordinate plane the next reset lays the plane in.
TW_TASKAPI bool doSetPlaneXY(void);
TW_TASKAPI bool doSetPlaneXZ(void);
TW_TASKAPI bool doSetPlaneYZ(void);
TW_TASKAPI bool doFlipPlane(void);
// Options: translate to the point instead of by it.
TW_TASKAPI bool doSetPlaneMoveAbsolute(bool absolute);
TW_TASKAPI bool doSetPlaneAbsolute(bool absolute);
// Options: the translation, along the plane's u, v and normal.
TW_TASKAPI bool doSetPlaneTranslateX(float x);
TW_TASKAPI bool doSetPlaneTX(float x);
TW_TASKAPI bool doSetPlaneTranslateY(float y);
TW_TASKAPI bool doSetPlaneTY(float y);
TW_TASKAPI bool doSetPlaneTranslateZ(float z);
TW_TASKAPI bool doSetPlaneTZ(float z);
// Turn by the stored angle, or by the same angle the other way; the stored
// angle stays as it is.
TW_TASKAPI bool doRotatePlus(void);
TW_TASKAPI bool doRotateMinus(void);
TW_TASKAPI bool doPlaneExtend(void);
TW_TASKAPI bool doTranslatePlane(void);
// Multiply the plane's extent along u or v by `factor`.
TW_TASKAPI bool doScalePlaneU(float factor);
TW_TASKAPI bool doScalePlaneV(float factor);
// Options: degrees; the distance the plane tools extend by.
TW_TASKAPI bool doSetPlaneRotateAngle(float degrees);
TW_TASKAPI bool doSetPlaneRotAngle(float degrees);
TW_TASKAPI bool doSetPlaneExtendValue(float distance);
TW_TASKAPI bool doSetPlaneExtDist(float distance);
// Option: the plane tools drag the plane along its normal.
TW_TASKAPI bool doSetPlaneInteractiveTranlateOnNormal(void);

// ---------------------------------------------------------------------------
// Import options: they edit the kernel's import request record
// (twApi_GetImportData) for the next twApi_ImportFile; no task runs.  false
// when the kernel has no record to give.

// Every import option (path and file type included) back to its start
// value, then meshes are built.
TW_TASKAPI bool doSetImportMeshOnly(void);
// Meshes are built; the other options stay as the host set them.
TW_TASKAPI bool doSetImportMesh(void);
TW_TASKAPI bool doSetImportTexturePerVertex(void);
TW_TASKAPI bool doSetImportTexturePerFace(void);

// ---------------------------------------------------------------------------
// Images (dithering 0x9000, colour image editing 0x9004).
//
// Options: the dithering method of the default record; nothing runs.
TW_TASKAPI bool doSetDitherFloydSteinberg(void);
TW_TASKAPI bool doSetStucki(void);
TW_TASKAPI bool doSetJarvis(void);
TW_TASKAPI bool doSetVictorOstromoukhov(void);
TW_TASKAPI bool doSetBayerOrdered2x2(void);
TW_TASKAPI bool doSetBayerOrdered3x3(void);
TW_TASKAPI bool doSetBayerOrdered4x4(void);
TW_TASKAPI bool doSetBayerOrdered(void);
// Captures the screen into an image, in the caller's thread, and answers the
// id the task left in its default record; 0 when the task is missing.
TW_TASKAPI int doCaptureScreenImage(void);
TW_TASKAPI bool doConvertHutToSineGrey(void);
TW_TASKAPI bool doCombineRGBImage(void);
TW_TASKAPI bool doCreatePatternImage(void);

// ---------------------------------------------------------------------------
// Control mesh and quick surface (smoothing 0x200C, copy 0x2014, deletion
// 0x200B, tag editor 0xC, control-mesh morphing 0x202C, control-mesh grid
// editor 0x7000, quick surface 0x7A000).  Control meshes are the coarse
// meshes of object kind 0x1A000000.

TW_TASKAPI bool doDeleteCMesh(void);
TW_TASKAPI bool doDeleteCFace(void);
// Options of the smoothing task's default record; nothing runs.
TW_TASKAPI bool doSetCMeshSmootherPointAverage(void);
TW_TASKAPI bool doSetCMeshSmootherAreaAverage(void);
TW_TASKAPI bool doSmoothCMesh(void);
TW_TASKAPI bool doSmoothCFace(void);
TW_TASKAPI bool doMirrorCMesh(void);
TW_TASKAPI bool doCutCFace(void);
// Lock or unlock the points of the selected control faces; lock every
// point of the control meshes.
TW_TASKAPI bool doLocakSelectedCFacePoint(void);
TW_TASKAPI bool doUnlocakSelectedCFacePoint(void);
TW_TASKAPI bool doLocakAllCMeshPoint(void);
TW_TASKAPI bool doSetCMeshTextureSeam(void);
TW_TASKAPI bool doClearCMeshTextureSeam(void);

// Options of the morphing task's default record; nothing runs.  The
// morphing commands make new records, copies of that record, so the options
// reach them.
TW_TASKAPI bool doSetMorphTrustNormal(bool trust);
TW_TASKAPI bool doSetRefineNone(void);
TW_TASKAPI bool doSetRefineClosestCP(void);
TW_TASKAPI bool doSetRefineRelaxCP(void);
TW_TASKAPI bool doSetRefineRaytrace(void);
TW_TASKAPI bool doSetComputeDisplacement(bool compute);
TW_TASKAPI bool doSetKeepCp(bool keep);

TW_TASKAPI bool doCreateCMeshFromMesh(void);
TW_TASKAPI bool doCloneMeshColor(void);
TW_TASKAPI bool doCloneMeshPerVertexInputUV(void);
TW_TASKAPI bool doCloneMeshFaceUVI2O(void);
TW_TASKAPI bool doCloneMeshFaceUVI2I(bool computeDisplacement);
TW_TASKAPI bool doComputeMeshDisplacement(void);
TW_TASKAPI bool doCloneMeshLayerUV(void);
// Turns the selected control meshes back into plain meshes.
TW_TASKAPI bool doDetachCMesh(void);

// No module of this system registers the grid editor: false.
TW_TASKAPI bool doSyncCmeshToGridInterior(void);
TW_TASKAPI bool doSyncCmeshToGridBoundary(void);
TW_TASKAPI bool doSyncCmeshFromGridInterior(void);
TW_TASKAPI bool doSyncCmeshFromGridBoundary(void);

// Options of the quick surface task's default record; nothing runs.  The
// precision is the number of levels above two; `index` chooses one of the
// ten relaxation loop counts (0 the base level): an index outside 0-9 is
// refused with false and changes nothing.
TW_TASKAPI bool doSetQLODResolution(int resolution);
TW_TASKAPI bool doSetQLODPrecision(int precision);
TW_TASKAPI bool doSetQLODIniLoop(int count);
TW_TASKAPI bool doSetQLODFinalLoop1(int count);
TW_TASKAPI bool doSetQLODFinalLoop2(int count);
TW_TASKAPI bool doSetQLODLoop(int index, int count);
// The quick surface runs on the kernel's worker thread: these return while
// it works, and the kernel is busy until it ends.
TW_TASKAPI bool doCreatQuickNURBS(void);
TW_TASKAPI bool doCreateQuickLOD(void);
TW_TASKAPI bool doCreateQuickLODBase(void);
TW_TASKAPI bool doCreateQuickSubD(void);
TW_TASKAPI bool doCreateSubDNURBS(void);

// ---------------------------------------------------------------------------
// Curves (control mesh to patch 0x7001, plane section curves 0x5001, mesh
// cutting 0x2016; and curve selection 0x5003, deletion 0x5004, breaking
// 0x5005, joining 0x5006, detaching 0x5007, attaching 0x5008, marking on
// faces 0x500E, which no module of this system registers: those commands
// answer false).

TW_TASKAPI bool doCreateCurveFromCmesh(void);
// Options: how doSelectCurve grows the selection; nothing runs.
TW_TASKAPI bool doSetCurveSeedFill(void);
TW_TASKAPI bool doSetCurveSeedFillBrokenCurves(void);
TW_TASKAPI bool doSetCurveSeedFillIntersectedCurves(void);
TW_TASKAPI bool doSetCurveAllBrokenCurves(void);
TW_TASKAPI bool doSetCurveSeedFillRings(int rings);
TW_TASKAPI bool doSelectCurve(void);
TW_TASKAPI bool doSelectAllCurve(void);
TW_TASKAPI bool doInverseCurveSelection(void);
TW_TASKAPI bool doClearCurveSelection(void);
TW_TASKAPI bool dUnSelectCurve(void);
TW_TASKAPI bool doSelectQuestionableCurves(void);
TW_TASKAPI bool doDeleteSelectedCurve(void);
TW_TASKAPI bool doJoinSelectedCurve(void);
TW_TASKAPI bool doJoinAllCurvesConnectedToSelected(void);
TW_TASKAPI bool doJoinAllCNNwithTwoCurves(void);
TW_TASKAPI bool doBreakSelectedCurve(void);
TW_TASKAPI bool doBreakCurveAtCNN(void);
TW_TASKAPI bool doBreakCurveAtLocation(void);
TW_TASKAPI bool doTrimMeshUseSelectedCurve(void);
TW_TASKAPI bool doRoughCutMeshUseSelectedCurve(void);
// Sections of the selected meshes: by the section task's planes, radially,
// or at the plane widget within its rectangle.
TW_TASKAPI bool doCreatePlanePlanarSectionCurve(void);
TW_TASKAPI bool doCreatePlaneRadialSectionCurve(void);
TW_TASKAPI bool doCreateWidgetPlaneSectionCurve(void);
TW_TASKAPI bool doDetachSelected(void);
TW_TASKAPI bool doDetachAll(void);
TW_TASKAPI bool doAttachAllCNN(void);
TW_TASKAPI bool doAttachAllCurve(void);

// ---------------------------------------------------------------------------
// Patches and grids (patch deletion 0x6001, subdivision 0x6002, patch
// editor 0x6003, patch maps 0x6004, stitching 0x6005, grid editor 0x6008,
// grid merging 0x6009, NURBS curve fitting 0x500C).  No module of this
// system registers these tasks: every command answers false.

TW_TASKAPI bool doStitchNURBSToMesh(void);
TW_TASKAPI bool doSetNURBSCvDegreeFitCoons(void);
TW_TASKAPI bool doSetNURBSIsoResolution(void);
// Both names are one function.
TW_TASKAPI bool doSetNURBSCvDegree(void);
TW_TASKAPI bool doSetSelectedPatchUVNumCVandDegree(void);
TW_TASKAPI bool doRebuildNURBS(void);
TW_TASKAPI bool doResetNURBS(void);
TW_TASKAPI bool doSetSelectedPatchUVIsoByValue(void);
// Options of the patch editor's default record; nothing runs.  `unread` is
// accepted for the hosts that pass it and ignored.
TW_TASKAPI bool doSetNURBSPatchUVR(float u, float v, float unread, float r, int uCount, int vCount);
TW_TASKAPI bool doBindPatchToTexture(void);
TW_TASKAPI bool doSetOffsetGridValue(float offset);
TW_TASKAPI bool doOffsetGrid(void);
TW_TASKAPI bool doSetFitGridBilinear(void);
TW_TASKAPI bool doSetFitGridAsCV(void);
TW_TASKAPI bool doSetFitGridLeaseSquare(void);
TW_TASKAPI bool doSetFitGridInterpolate(void);
TW_TASKAPI bool doSetNURBSCurveFitNumCV(int count);
TW_TASKAPI bool doNURBSCurveFitNumCVBasedOnLength(void);
TW_TASKAPI bool doCurveNumCVBasedOnLengthReference(void);
TW_TASKAPI bool doUpdateCurveNumCV(void);

// Grid options; nothing runs.
TW_TASKAPI bool doSetGridU(bool on);
TW_TASKAPI bool doSetGridV(bool on);
TW_TASKAPI bool doSetGridURes(int resolution);
TW_TASKAPI bool doSetGridVRes(int resolution);
TW_TASKAPI bool doSetGridRelaxCheckNormal(bool on);
TW_TASKAPI bool doSetGridRelaxCheckValidFace(bool on);
TW_TASKAPI bool doSetGridRelaxLoopCount(int loops);
TW_TASKAPI bool doSetGridResolutionByValue(void);
TW_TASKAPI bool doSetGridResolutionBouble(void);
TW_TASKAPI bool doSetGridResolutionHalf(void);
TW_TASKAPI bool doSetGridResolutionAdd(void);
TW_TASKAPI bool doSetGridResolutionSub(void);
TW_TASKAPI bool doResetGrid(void);
TW_TASKAPI bool doUpdateGrid(void);
TW_TASKAPI bool doRotateGrid(void);
TW_TASKAPI bool doSyncGrid(void);
TW_TASKAPI bool doLockGridPoint(void);
TW_TASKAPI bool doUnlockGridPoint(void);
TW_TASKAPI bool doLockGridRes(void);
TW_TASKAPI bool doUnlockGridRes(void);
TW_TASKAPI bool doInverseLockGridRes(void);
TW_TASKAPI bool doEvenGridResAverage(void);
TW_TASKAPI bool doEvenGridResMax(void);
TW_TASKAPI bool doEvenGridResMin(void);
TW_TASKAPI bool doPropagateGridRes(void);
TW_TASKAPI bool doSyncGridTJoint(void);
TW_TASKAPI bool doPropagateGridTJoint(void);
TW_TASKAPI bool doRelaxGrid(void);
TW_TASKAPI bool doRelaxGridBoundary(void);
TW_TASKAPI bool doDeleteGrid(void);
TW_TASKAPI bool doSubdivideGrid(void);
TW_TASKAPI bool doCreateCmeahFromGrid(void);

// Patch map options; nothing runs.  The folder holds at most 1023 UTF-16
// units, the base name 255: a longer text, or none, is refused with false
// and the stored one stays.
TW_TASKAPI bool doSetPatchMapDump(bool on);
TW_TASKAPI bool doSetPatchMapWidth(int width);
TW_TASKAPI bool doSetPatchMapHeight(int height);
TW_TASKAPI bool doSetPatchMapPath(const wchar_t* folder);
TW_TASKAPI bool doSetPatchMapName(const wchar_t* baseName);
TW_TASKAPI bool doSetPatchMapTexture(bool on);
TW_TASKAPI bool doSetPatchMapDisplacement(bool on);
TW_TASKAPI bool doSetPatchMapBump(bool on);
TW_TASKAPI bool doSetPatchMapNormal(bool on);
TW_TASKAPI bool doSetPatchMapSignedError(bool on);
TW_TASKAPI bool doSetPatchMapUnsignedError(bool on);
// The maps are made on the kernel's worker thread; returns at once.
TW_TASKAPI bool doCreatePatchMaps(void);

// ---------------------------------------------------------------------------
// Profile sensor and motion stage (Lumetra PS2800 control 0x8049, motion
// stage 0xA001).  The settings are copied unchanged into the devices'
// default records; nothing runs.  The samplings and the stage's actions
// answer whether the kernel took their request, so false also means that
// the device's task refused it.

TW_TASKAPI bool doSetLumetraPSActiveRes(int resolution);
TW_TASKAPI bool doSetLumetraPSFirewireBuffer(int buffers);
TW_TASKAPI bool doSetLumetraPSFirewirePacket(int packetSize);
TW_TASKAPI bool doSetLumetraPSCameraShutter(int shutterTime);
TW_TASKAPI bool doSetLumetraPSCameraDeadtime(int deadTime);
TW_TASKAPI bool doSetLumetraPSLaserPower(int power);
// true: the sensor waits for the external trigger.
TW_TASKAPI bool doSetLumetraPSExternalTrigger(bool external);
TW_TASKAPI bool doSetLumetraPSScanTime(int scanTime);
// Sampling that goes on on the kernel's worker thread; returns at once.
TW_TASKAPI bool doLumetraPSContinuousTimedSample(void);
TW_TASKAPI bool doLumetraPSContinuousStartSample(void);
TW_TASKAPI bool doLumetraPSPollStartSample(void);
TW_TASKAPI bool doLumetraPSPollTimedSample(void);
// One profile, taken in the caller's thread.
TW_TASKAPI bool doLumetraPSOneShotSample(void);

// Per-axis settings, axis 0 (x), 1 (y) or 2 (z); any other axis is refused
// with false and changes nothing.
TW_TASKAPI bool doSetMotionStagger0VEL(int axis, float velocity);
TW_TASKAPI bool doSetMotionStagger0ACC(int axis, float acceleration);
TW_TASKAPI bool doSetMotionStagger0MoveAmt(int axis, float amount);
TW_TASKAPI bool doSetMotionStagger0JogAmt(int axis, float amount);
// The scan raster, the depth window and the sensor settings.
TW_TASKAPI bool doSetMotionStagger0ScanXSteps(int steps);
TW_TASKAPI bool doSetMotionStagger0ScanXStepSize(float stepSize);
TW_TASKAPI bool doSetMotionStagger0ScanAcc(float acceleration);
TW_TASKAPI bool doSetMotionStagger0ScanVel(float velocity);
TW_TASKAPI bool doSetMotionStagger0ScanFVel(float feedVelocity);
TW_TASKAPI bool doSetMotionStagger0ScanYAmt(float amount);
TW_TASKAPI bool setMotionStagger0ZNear(float zNear);
TW_TASKAPI bool setMotionStagger0ZFar(float zFar);
TW_TASKAPI bool setMotionStagger0LaserPower(int power);
TW_TASKAPI bool setMotionStagger0MeasureField(int field);
TW_TASKAPI bool setMotionStagger0Threshold(int threshold);
TW_TASKAPI bool doMotionStagger0ConnectLLT(void);
TW_TASKAPI bool doMotionStagger0DisconnectLLT(void);
TW_TASKAPI bool doMotionStagger0StartSCan(void);
// Moves the axis by its move amount; an axis outside 0 to 2 is refused
// with false, nothing requested.
TW_TASKAPI bool doMotionStagger0Move(int axis);
// Jogs the axis by its jog amount, forward when `direction` is true.
TW_TASKAPI bool doMotionStagger0Jog(int axis, bool direction);
TW_TASKAPI bool doMotionStagger0Stop(void);

// ---------------------------------------------------------------------------
// Object tree (the kernel's tree task 6, on its default record).  An object
// id is the object manager's type code in the high byte and the object's
// index below it.  Names and descriptions are UTF-8 text of at most 1023
// UTF-16 units once decoded; a longer text, or none, is refused with
// false and the record keeps what it had.

TW_TASKAPI bool doSetObjectSelect(int objectId);
TW_TASKAPI bool doSetObjectUnselect(int objectId);
TW_TASKAPI bool doSetObjectLock(int objectId);
TW_TASKAPI bool doSetObjectUnlock(int objectId);
TW_TASKAPI bool doSetObjectName(int objectId, const char* name);
TW_TASKAPI bool doSetObjectDescription(int objectId, const char* description);
TW_TASKAPI bool doSetObjectDelete(int objectId);
TW_TASKAPI bool doDeleteObject(int objectId);
TW_TASKAPI bool doSetObjectVisible(int objectId);
TW_TASKAPI bool doSetObjectInvisible(int objectId);
TW_TASKAPI bool doSetShowAll(bool redraw);
TW_TASKAPI bool doSetShowAllMesh(bool redraw);
TW_TASKAPI bool doSetShowAllPointCloud(bool redraw);
TW_TASKAPI bool doSetShowAllCurve(bool redraw);
TW_TASKAPI bool doSetHideAll(bool redraw);
TW_TASKAPI bool doSetHideAllMesh(bool redraw);
TW_TASKAPI bool doSetHideAllPointCloud(bool redraw);
TW_TASKAPI bool doSetHideAllCurve(bool redraw);
// The tree task has no such operation: these answer false and request
// nothing.  doSetShowAllPrimitive, doSetHideAllPrimitive and
// doSetHideAllImage are one command.
TW_TASKAPI bool doSetShowAllPatch(bool redraw);
TW_TASKAPI bool doSetShowAllImage(bool redraw);
TW_TASKAPI bool doSetHideAllPatch(bool redraw);
TW_TASKAPI bool doSetShowAllPrimitive(bool redraw);
TW_TASKAPI bool doSetHideAllPrimitive(bool redraw);
TW_TASKAPI bool doSetHideAllImage(bool redraw);

// ---------------------------------------------------------------------------
// Primitive fitting (0x3000) and countersink fitting (0x3003).  A plane,
// sphere or cylinder fitted to the selected point clouds, points, meshes,
// faces or markers; the countersink found step by step on the fitting
// task's default record, with the layer and ring counts set before.

TW_TASKAPI bool doFitSelectedCloudToPlane(void);
TW_TASKAPI bool doFitSelectedPointToPlane(void);
TW_TASKAPI bool doFitSelectedMeshToPlane(void);
TW_TASKAPI bool doFitSelectedFaceToPlane(void);
TW_TASKAPI bool doFitSelectedMarkerToPlane(void);
TW_TASKAPI bool doFitSelectedCloudToSphere(void);
TW_TASKAPI bool doFitSelectedPointToSphere(void);
TW_TASKAPI bool doFitSelectedMeshToSphere(void);
TW_TASKAPI bool doFitSelectedFaceToSphere(void);
TW_TASKAPI bool doFitSelectedMarkerToSphere(void);
TW_TASKAPI bool doFitSelectedCloudToCylinder(void);
TW_TASKAPI bool doFitSelectedPointToCylinder(void);
TW_TASKAPI bool doFitSelectedMeshToCylinder(void);
TW_TASKAPI bool doFitSelectedFaceToCylinder(void);
TW_TASKAPI bool doFitSelectedMarkerToCylinder(void);
// Options; nothing runs.  Counts are stored as given.
TW_TASKAPI bool doSetCounterSinkNumLayers(int layers);
TW_TASKAPI bool doSetCounterSinkSeedFillRings(int rings);
TW_TASKAPI bool doFindCounterSinkTopPlane(void);
TW_TASKAPI bool doFindCounterSinkBottomPlane(void);
TW_TASKAPI bool doFindCounterSinkLayerCircles(void);
TW_TASKAPI bool doFindCounterSinkConeCenterPoint(void);
TW_TASKAPI bool doFindCounterSinkCone(void);
// The whole countersink, on a new record.
TW_TASKAPI bool doFindCounterSink(void);

// ---------------------------------------------------------------------------
// Composite surfaces (0x5F00) and scan-file merge.  The counts and degrees
// are options of the creation task's default record, which doFitVRDMesh
// runs.

TW_TASKAPI bool doSetCreateCompSurfCV_U(int count);
TW_TASKAPI bool doSetCreateCompSurfCV_V(int count);
TW_TASKAPI bool doSetCreateCompSurfDeg_U(int degree);
TW_TASKAPI bool doSetCreateCompSurfDeg_V(int degree);
TW_TASKAPI bool doFitVRDMesh(void);
// Joins the two meshes of two scans read from scan files into one and
// triangulates it again in the XY-plane Delaunay structure: shows every
// object, selects every mesh, merges the two, selects every mesh again and
// triangulates.  Needs the tree, mesh selection, mesh copy and point-cloud
// triangulation tasks: without any of them false, and nothing is shown,
// selected or merged.
TW_TASKAPI bool doMergeVRDScan(void);

// ---------------------------------------------------------------------------
// Scanner control (the ZNV scanner plug-in's control task 0x8036, on its
// default record: the scanner's working settings).  Lengths are in inches
// while the unit flag is set, else in millimetres; angles in degrees;
// steps are the scanner's own units.  The task rounds every length and
// angle to whole steps and clamps it to the scanner's limits, so a setter
// that converts answers the field as the task left it.  Without the task a
// value command answers the value named beside it, a text getter null.

// Selects the COM port (-1 searches every port) and answers the number of
// scanners found: 0 none, 1 one, more when several answered.  The port then
// in use is written to `foundPort`.  0, and `foundPort` untouched, when the
// task refused the selection or is missing; 0 and nothing requested when
// `foundPort` is null.
TW_TASKAPI int doSetZnvPortID(int port, int* foundPort);
TW_TASKAPI int doGetZnvPortID(void);  // -1
// The unit flag takes effect at the task's next conversion or scan.
TW_TASKAPI bool isZnvUnitInch(void);
TW_TASKAPI bool doSetZnvUnitInch(bool inch);
// Mesh options of the scans; nothing runs.
TW_TASKAPI bool doSetZnvDeleteFloater(bool on);
TW_TASKAPI bool doGetZnvDeleteFloater(void);
TW_TASKAPI bool doSetZnvDeleteBadFace(bool on);
TW_TASKAPI bool doGetZnvDeleteBadFace(void);
TW_TASKAPI bool doSetZnvFaceAngle(float degrees);
TW_TASKAPI float doGetZnvFaceAngle(void);  // -1.0
TW_TASKAPI bool doSetZnvAspectRatio(float ratio);
TW_TASKAPI float doGetZnvAspectRatio(void);  // 0.0

// Scan mode, planes and rotary settings.  The rotary conversions set rotary
// mode; a pitch adjustment adds signed steps to the pitch step.
TW_TASKAPI bool doSetZnvRotaryScan(void);
TW_TASKAPI bool doSetZnvPlanarScan(void);
TW_TASKAPI bool doSetZnvRotaryAutoStop(bool on);
TW_TASKAPI bool doSetZnvPlanarAutoStop(bool on);
TW_TASKAPI bool doSetZnvNumOfPlane(int planes);
TW_TASKAPI int doGetZnvNumOfPlane(void);  // -1
TW_TASKAPI float doSetZnvRotateStartDeg(float degrees);  // 0.0
TW_TASKAPI float doSetZnvRotateEndDeg(float degrees);    // 0.0
TW_TASKAPI float doSetZnvRotatePitch(float degrees);     // 0.0
TW_TASKAPI float doSetZnvRotatePitchAdjust(int steps);   // 0.0

// Height settings, in whichever scan mode is set.  The updates change no
// field: they re-clamp the step and recompute the length in the current
// unit.
TW_TASKAPI float doSetZnvHeightMin(float length);        // 0.0
TW_TASKAPI float doGetZnvHeightMin(void);                // -1.0
TW_TASKAPI float doSetZnvHeightMax(float length);        // 0.0
TW_TASKAPI float doGetZnvHeightMax(void);                // -1.0
TW_TASKAPI float doSetZnvHeightPitch(float length);      // 0.0
TW_TASKAPI float doGetZnvHeightPitch(void);              // 0.0
TW_TASKAPI float doSetZnvHeightPitchAdjust(int steps);   // 0.0
TW_TASKAPI float doUpdateZnvHeightMin(void);             // 0.0
TW_TASKAPI float doUpdateZnvHeightMax(void);             // 0.0
TW_TASKAPI float doUpdateZnvHeightPitch(void);           // 0.0

// Width settings; the conversions set planar mode.  The pitch adjustment in
// multiples adds `steps` width step multiples of the current resolution.
TW_TASKAPI float doSetZnvWidthMin(float length);                     // -100000.0
TW_TASKAPI float doGetZnvWidthMin(void);                             // -100000.0
TW_TASKAPI float doSetZnvWidthMax(float length);                     // 100000.0
TW_TASKAPI float doGetZnvWidthMax(void);                             // 100000.0
TW_TASKAPI float doSetZnvWidthPitch(float length);                   // 0.0
TW_TASKAPI float doGetZnvWidthPitch(void);                           // 0.0
TW_TASKAPI float doSetZnvWidthPitchAdjust(int steps, bool inMultiples);  // 0.0
TW_TASKAPI float doUpdateZnvWidthMin(void);                          // -1.0
TW_TASKAPI float doUpdateZnvWidthMax(void);                          // -1.0
TW_TASKAPI float doUpdateZnvWidthPitch(void);                        // 0.0

// Preview, time estimate, scan and stop.  The scan runs on after the call
// returns; the plug-in reports its progress and end through the kernel's
// messages.  The estimates answer seconds (0 without the task); the planar
// one adds 30 s per plane and, when `quiet`, posts no status message.
TW_TASKAPI bool doZnvPreview(void);
TW_TASKAPI bool doZnvRotatePreview(void);
TW_TASKAPI bool doZnvPlanarPreview(void);
TW_TASKAPI int doZnvRotateEstimateTime(void);
TW_TASKAPI int doZnvPlanarEstimateTime(bool quiet);
TW_TASKAPI bool doZnvRotateStartScan(void);
TW_TASKAPI bool doZnvRotateStopScan(void);
// A planar scan starts with its first frame; a stop ends it with the
// current frame.
TW_TASKAPI bool doZnvPlanarStartScan(void);
TW_TASKAPI bool doZnvPlanarStopScan(void);

// Scan file and dump settings.  Texts hold at most 1023 UTF-16 units: a
// longer text, or none, is refused with false and the stored one stays.
// A text getter answers a copy, valid until the same getter is called
// again on the same thread (a scan start rewrites the dump file name).
TW_TASKAPI bool doSetZNVAutoSaveInOriginalFileFormat(bool on);
TW_TASKAPI bool doGetZNVAutoSaveInOriginalFileFormat(void);
TW_TASKAPI bool isZnvSmartWidthSetting(void);
TW_TASKAPI bool doSetZnvSmartWidthSetting(bool on);
TW_TASKAPI bool isZnvDeleteDumppedModel(void);
TW_TASKAPI bool doSetZnvDeleteDumppedModel(bool on);
TW_TASKAPI bool doSetZnvDumpFileName(const wchar_t* name);
TW_TASKAPI const wchar_t* doGetZNVDumpFileName(void);
TW_TASKAPI bool doSetZnvFilePath(const wchar_t* folder);
TW_TASKAPI const wchar_t* doGetZnvFilePath(void);
TW_TASKAPI bool doSetZnvFileBaseFileName(const wchar_t* name);
TW_TASKAPI const wchar_t* doGetZnvFileBaseFileName(void);

// ---------------------------------------------------------------------------
// Point clouds (selection 0x1001, deletion 0x1002, copy 0x100C, merge
// 0x1004, triangulation 0x1F03, mesh to point cloud 0x1F04, box widget
// editor 0xE004) and the clipping boxes, which are kernel flags.

// Selections of clouds and points; the selected clouds or points deleted
// (true also when nothing is selected); the selected points copied or cut
// into a new cloud; the selected clouds merged.
TW_TASKAPI bool doClearCloudSelection(void);
TW_TASKAPI bool doClearPointSelection(void);
TW_TASKAPI bool doInverseSelectCloud(void);
TW_TASKAPI bool doInversePointSelect(void);
TW_TASKAPI bool doSeedFillCloudOnAlignPartner(void);
TW_TASKAPI bool doSelectAllVisibleCloud(void);
TW_TASKAPI bool doSelecAllLockedCloud(void);
TW_TASKAPI bool doVisiblePointSelect(void);
TW_TASKAPI bool doSkipPointSelectOnVisibleCloud(void);
TW_TASKAPI bool doDeleteSelectedCloud(void);
TW_TASKAPI bool doDeleteSelectedPoint(void);
TW_TASKAPI bool doCopyCloudByPointSelection(void);
TW_TASKAPI bool doCutCloudByPointSelection(void);
// Option: whether merged clouds are removed; nothing runs.
TW_TASKAPI bool doSetMergeRemoveOriginal(bool remove);
TW_TASKAPI bool doMergeCloud(void);

// Triangulation with the options of the task's default record.
TW_TASKAPI bool doTriangulateSelectedCloud(void);
TW_TASKAPI bool doTriangulateSelectedPoint(void);
TW_TASKAPI bool doComputeNormalOnSelectedCloud(void);
// The structure of the points by name: "eScreenSpaceDelaunay",
// "eWeaklyOrderedPointCloud", "ePointCloudUVMapped", "eXYPlaneDelaunay",
// "eXZPlaneDelaunay", "eYZPlaneDelaunay", "eStructuredPointCloud" or
// "eStructuredSparsePointCloud", exactly (case counts).  Another name
// changes nothing and answers true; no name answers false.
TW_TASKAPI bool doSetTriangulationOption(const wchar_t* name);
// Options; nothing runs.  Lengths in scene units, angles in degrees.
TW_TASKAPI bool doSetTriangulationRetryLoop(int count);
TW_TASKAPI bool doSetTriangulationMaxEdgeLength(float length);
TW_TASKAPI bool doSetTriangulationGuessEdgeLength(bool on);
TW_TASKAPI bool doSetTriangulationReverseNormal(bool on);
TW_TASKAPI bool doSetTriangulationSmoothZLoop(int count);
// Weights 0, 1 and 2; another index is refused with false.
TW_TASKAPI bool doSetTriangulationSmoothZWeight(int index, float weight);
TW_TASKAPI bool doSetTriangulationDeleteBadFace(bool on);
TW_TASKAPI bool doSetTriangulationBadFaceAngle(float degrees);
TW_TASKAPI bool doSetTriangulationBadFaceAspect(float ratio);
TW_TASKAPI bool doSetTriangulationDeleteFloater(bool on);
TW_TASKAPI bool doSetTriangulationFillSmallHole(bool on);
TW_TASKAPI bool doSetTriangulationFillSmallHoleSize(int size);
TW_TASKAPI bool doSetTriangulationFillLargestHoleExceptN(bool on);
TW_TASKAPI bool doSetTriangulationFillLargestHoleExceptNSize(int n);
TW_TASKAPI bool doSetTriangulationSmoothHole(bool on);
TW_TASKAPI bool doSetTriangulationSmoothHoleLoop(int count);
TW_TASKAPI bool doSetTriangulationDeleteOriginal(bool on);

// The selected meshes sampled into point clouds.  The method by name:
// "eMeshToPointCloud", "eMeshToPointCloudDitherConst" or
// "eMeshToPointCloudDitherVariable", as doSetTriangulationOption takes its
// names.  The spacings are lengths in scene units.
TW_TASKAPI bool doConvertMeshToPointCloud(void);
TW_TASKAPI bool doSetConvertMeshToPointCloudOption(const wchar_t* name);
TW_TASKAPI bool doSetMeshToPointCloudMinDist(float length);
TW_TASKAPI bool doSetMeshToPointCloudMaxDist(float length);
TW_TASKAPI bool doSetMeshToPointCloudZDist(float length);

// The box widget's box becomes the box the box widget editor keeps (hidden
// when that box is empty).
TW_TASKAPI bool doResetCloudClippingBox(void);
// The box widget's box (the analytic box whose id is long flag 0x27008)
// becomes the global clipping box (vec3f flags 0x65004, 0x65005) or the box
// the point-cloud importer clips to (0x65006, 0x65007).  Without an
// analytic-surface manager, or without a box under the id, false and the
// flags stay: the empty box would clip every point away.
TW_TASKAPI bool doSetGlobalClippingBox(void);
TW_TASKAPI bool doSetInputClippingBox(void);
// One component (axis 0 x, 1 y, 2 z) of the input clipping box's minimum
// or maximum corner; another axis is refused with false.
TW_TASKAPI bool doSetInputClippingBoxComponent(bool minimum, int axis, float value);

// ---------------------------------------------------------------------------
// Textures (texture coordinates 0x2029, texture maps 0x202A), on the tasks'
// default records.  Each command sets the target kind it names, so a
// control-mesh command followed by a mesh command works on meshes.

// Options of the coordinate task; nothing runs.  The projection axis is 0
// x, 1 y or 2 z: another value is refused with false and the axis stays.
// Angles in degrees.
TW_TASKAPI bool doSetTextureProjectionAxis(int axis);
TW_TASKAPI bool doSetTextureSeamRotationAngle(float degrees);
TW_TASKAPI bool doSetTextureSeamOverlapAngle(float degrees);
TW_TASKAPI bool doDeleteAllTextureUVOnSelectedMesh(void);
TW_TASKAPI bool doDeleteVisibleTextureUVOnSelectedMesh(void);
TW_TASKAPI bool doCreateTextureUVOnSelectedMeshSphericalProjection(void);
TW_TASKAPI bool doCreateTextureUVOnSelectedMeshCylindericalProjection(void);
TW_TASKAPI bool doCopyCMeshUVFromConstrainer(void);
TW_TASKAPI bool doFinalizeUVOnSelectedMesh(void);
TW_TASKAPI bool doSetQuadRectangularMeshUVLayout(void);
TW_TASKAPI bool doSetQuadRectangularCMeshUVLayout(void);
TW_TASKAPI bool doCopyPerFaceUVFromBaseToCMesh(void);
TW_TASKAPI bool doCopyPerFaceUVFromInputToOutput(void);
TW_TASKAPI bool doUpdateAllVisibleCMeshUV(void);

// Options of the map task; nothing runs.  Sizes in pixels, stored as
// given.  The folder and the base name of the map files hold at most 1023
// UTF-16 units each: a longer text, or none, is refused with false and the
// stored one stays.
TW_TASKAPI bool setTextureMapAutoSyncLOD(bool on);
TW_TASKAPI bool setTextureMapCompositeColorMap(bool on);
TW_TASKAPI bool setTextureMapIndividalColorMap(bool on);
TW_TASKAPI bool setTextureMapUVLayoutMap(bool on);
TW_TASKAPI bool setTextureMapGlobalNormalMap(bool on);
TW_TASKAPI bool setTextureMapLeftHandTangentNormalMap(bool on);
TW_TASKAPI bool setTextureMapRightHandTangentNormalMap(bool on);
TW_TASKAPI bool setTextureMap8BitDisplacementMap(bool on);
TW_TASKAPI bool setTextureMap16BitDisplacementMap(bool on);
TW_TASKAPI bool setTextureMapFloatDisplacementMap(bool on);
TW_TASKAPI bool setTextureMapUnsignedErrorMap(bool on);
TW_TASKAPI bool setTextureMapSignedErrorMap(bool on);
TW_TASKAPI bool setTextureMapSpecularMap(bool on);
TW_TASKAPI bool setTextureMapTransparencyMap(bool on);
TW_TASKAPI bool setTextureMapWidht(int pixels);
TW_TASKAPI bool setTextureMapHeight(int pixels);
TW_TASKAPI bool setTextureMapMaxUVLen(float length);
TW_TASKAPI bool setTextureMapImageBasePath(const wchar_t* path);
TW_TASKAPI bool setTextureMapImageBaseName(const wchar_t* name);
// Bakes the maps of the meshes or of the control meshes.
TW_TASKAPI bool doCreateTextureMapOnMesh(void);
TW_TASKAPI bool doCreateTextureMapOnCMesh(void);

// ---------------------------------------------------------------------------
// Digitizer (Halvik digitizer control tasks, 0x8001 to 0x8024; record
// twTaskDataHalvikControl).  Every command takes the task id first and
// works on that task's default record, so each digitizer keeps its own
// settings.

// Actions; they run at once and redraw.
TW_TASKAPI bool doHalvikUpdateVideo(int taskId);
TW_TASKAPI bool doHalvikUpdateRange(int taskId);
TW_TASKAPI bool doHalvikSingleStepTurntable(int taskId);
TW_TASKAPI bool doHalvikScanTriangulate(int taskId);
TW_TASKAPI bool doHalvikRescanTriangulate(int taskId);
// Two scans in a row, the second with the given laser strength and CCD
// gain; the record keeps its own two settings.  Waits for the first run;
// false when the kernel's abort flag goes up meanwhile (no second scan).
TW_TASKAPI bool doHalvikDoubleScanTriangulate(int taskId, int laserStrength, int ccdGain);
TW_TASKAPI bool doHalvikDoubleRescanTriangulate(int taskId, int laserStrength, int ccdGain);
TW_TASKAPI bool doHalvikFocus(int taskId);
TW_TASKAPI bool doHalvikCalibrateTurnTable(int taskId);
TW_TASKAPI bool doHalvikSetTurnTableAxis(int taskId);
TW_TASKAPI bool doHalvikRotateTurnTable(int taskId);

// Scan settings; nothing runs.  Getters answer 0 without a record.
TW_TASKAPI bool doSetHalvikAutoFocus(int taskId, bool on);
TW_TASKAPI bool doSetHalvikZoomValue(int taskId, int zoom);
TW_TASKAPI int doGetHalvikZoomValue(int taskId);
TW_TASKAPI bool doSetHalvikRefDistance(int taskId, int distance);
TW_TASKAPI float doGetHalvikRefDistance(int taskId);
TW_TASKAPI bool doSetHalvikLaserStrength(int taskId, int strength);
TW_TASKAPI int doGetHalvikLaserStrength(int taskId);
TW_TASKAPI bool doSetHalvikCCDGain(int taskId, int gain);
TW_TASKAPI int doGetHalvikCCDGain(int taskId);
TW_TASKAPI bool doSetHalvikThreshold(int taskId, int threshold);
TW_TASKAPI bool doSetHalvikNumPass(int taskId, int passes);
TW_TASKAPI bool doSetHalvikH9Mode(int taskId, int mode);
TW_TASKAPI bool doSetHalvikFineMode(int taskId, bool on);
TW_TASKAPI bool doSetHalvikDynamicRangeExpansion(int taskId, bool on);
TW_TASKAPI bool doSetHalvikContinuousMonitor(int taskId, bool on);
TW_TASKAPI bool isHalvikContinuousMonitor(int taskId);

// Colour and image settings; nothing runs.
TW_TASKAPI bool doSetHalvikNoColor(int taskId);
TW_TASKAPI bool doSetHalvikVertexColor(int taskId);
TW_TASKAPI bool doSetHalvikTextureMap(int taskId);
TW_TASKAPI bool doSetHalvikColorSourceScanned(int taskId);
TW_TASKAPI bool doSetHalvikColorSourceMonitor(int taskId);
TW_TASKAPI bool doSetHalvikColorSourceIntensity(int taskId);
TW_TASKAPI bool doSetHalvikColorSourceIntensityLog(int taskId);
TW_TASKAPI bool doSetHalvikColorLog(int taskId, bool on);
TW_TASKAPI bool doSetHalvikColorDark(int taskId, bool on);
TW_TASKAPI bool doSetHalvikColorLevel(int taskId, int level);
// The digitizer has no automatic exposure: always false, nothing read or
// changed.
TW_TASKAPI bool doSetHalvikColorAE(int taskId, bool on);
TW_TASKAPI bool doSetHalvikImageAutoConvertToGrayScale(int taskId, bool on);
TW_TASKAPI bool doSetHalvikImageMaximizeGreyRange(int taskId, bool on);
TW_TASKAPI bool doSetHalvikImageEqulizeGreyRange(int taskId, bool on);
TW_TASKAPI bool doSetHalvikAutoDumpTextureMap(int taskId, bool on);

// Mesh and file settings; nothing runs.  The folder and the base name hold
// at most 255 UTF-16 units each: a longer text, or none, is refused with
// false and the stored one stays.
TW_TASKAPI bool doSetHalvikSmoothScan(int taskId, bool on);
TW_TASKAPI bool doSetHalvikSmoothLoop(int taskId, int loops);
TW_TASKAPI bool doSetHalvikSmoothCenterWeight(int taskId, float weight);
TW_TASKAPI bool doSetHalvikSmoothSideWeight(int taskId, float weight);
TW_TASKAPI bool doSetHalvikSmoothNormalLoop(int taskId, int loops);
TW_TASKAPI bool doSetHalvikSmoothMeshLoop(int taskId, int loops);
TW_TASKAPI bool doSetHalvikSmoothMeshWeight(int taskId, float weight);
TW_TASKAPI bool doSetHalvikDeleteBadFace(int taskId, bool on);
TW_TASKAPI bool doSetHalvikDeleteFaceAngle(int taskId, float degrees);
TW_TASKAPI bool doSetHalvikDeleteAspectRatio(int taskId, float ratio);
TW_TASKAPI bool doSetHalvikDeleteFloater(int taskId, bool on);
TW_TASKAPI bool doSetHalvikAutoDeletePreviousMesh(int taskId, bool on);
TW_TASKAPI bool doSetHalvikAutoSaveInOriginalFileFormat(int taskId, bool on);
TW_TASKAPI bool doSetHalvikBaseDirectory(int taskId, const wchar_t* folder);
TW_TASKAPI bool doSetHalvikBaseFileName(int taskId, const wchar_t* name);

// Turntable and multi-focus settings; nothing runs.  Angles in degrees.
TW_TASKAPI bool doEnableHalvikTurnTable(int taskId, bool on);
TW_TASKAPI bool isHalvikTurnTableEnabled(int taskId);
TW_TASKAPI bool doSetHalvikAutoTurnTable(int taskId, bool on);
TW_TASKAPI bool doSetHalvikTurnTableCounterWise(int taskId, bool on);
TW_TASKAPI bool doSetHalvikTurnTableRange(int taskId, float degrees);
TW_TASKAPI bool doSetHalvikTurnTableStep(int taskId, float degrees);
TW_TASKAPI bool doSetHalvikTurnTablePosition(int taskId, float degrees);
TW_TASKAPI bool doEnableHalvikTurnTableMultiFocus(int taskId, bool on);
TW_TASKAPI bool doSetHalvikTurnTableFocusStart(int taskId, int focus);
TW_TASKAPI bool doSetHalvikTurnTableFocusEnd(int taskId, int focus);
TW_TASKAPI bool doSetHalvikTurnTableFocusStep(int taskId, int step);
// Shows the record's focus start to the host (long flag 0x22001).
TW_TASKAPI bool doResetHalvikFocusStart(int taskId);

// ---------------------------------------------------------------------------
// Stereo matching (task 0x9008, record twTaskDataStereoMatch).

// Set-up and image sets.  The calibration and the working folder hold at
// most 1023 UTF-16 units, a camera name at most 7: a longer text, or none,
// is refused with false and the stored one stays.
TW_TASKAPI bool doStereoMatchImageSetCalibration(const wchar_t* calibration);
TW_TASKAPI bool doStereoMatchImageSetWorkingFolder(const wchar_t* folder);
TW_TASKAPI bool doStereoMatchImageSetLeftCamera(const wchar_t* name);
TW_TASKAPI bool doStereoMatchImageSetRightrCamera(const wchar_t* name);
TW_TASKAPI bool doStereoMatchImageSetImageSet(int index);
// The current image set; 0 without a record.
TW_TASKAPI int doStereoMatchImageDetImageSet(void);
TW_TASKAPI bool doStereoMatchImagePreviewScale(float scale);
TW_TASKAPI bool doStereoMatchImagePreviewRotate(float degrees);
TW_TASKAPI bool doStereoMatchImageSetZNear(float zNear);
TW_TASKAPI bool doStereoMatchImageSetZFar(float zFar);
TW_TASKAPI bool doStereoMatchImageDumpRectifiedImage(bool on);
TW_TASKAPI bool doDownloadImageBrenna(void);
TW_TASKAPI bool doClearImageBrenna(void);
TW_TASKAPI bool doGotoFirstImageSet(void);
TW_TASKAPI bool doGotoNextImageSet(void);
TW_TASKAPI bool doGotoPrevImageSet(void);
TW_TASKAPI bool doGotoLastImageSet(void);
TW_TASKAPI bool doUndistortImages(void);
TW_TASKAPI bool doRectifyImages(void);
TW_TASKAPI bool doStereoMatchImage(void);
TW_TASKAPI bool doTestStereoMatchImage(void);
TW_TASKAPI bool doTest1(void);
TW_TASKAPI bool doTest2(void);

// The Cox matcher; nothing runs.  Rates and windows in pixels, colour
// thresholds 0 to 255, hues in degrees.
TW_TASKAPI bool doStereoMatchImageAlgorithmCox(void);
TW_TASKAPI bool doStereoMatchImageCoxCoarseDSRate(int rate);
TW_TASKAPI bool doStereoMatchImageCoxCoarseWinX(int width);
TW_TASKAPI bool doStereoMatchImageCoxCoarseWinY(int height);
TW_TASKAPI bool doStereoMatchImageCoxDumpCoarseImage(bool on);
TW_TASKAPI bool doStereoMatchImageCoxFineMatch(bool on);
TW_TASKAPI bool doStereoMatchImageCoxFineDSRate(int rate);
TW_TASKAPI bool doStereoMatchImageCoxFineWinX(int width);
TW_TASKAPI bool doStereoMatchImageCoxFineWinY(int height);
TW_TASKAPI bool doStereoMatchImageCoxFineRedThreasold(int threshold);
TW_TASKAPI bool doStereoMatchImageCoxFineGreenThreashold(int threshold);
TW_TASKAPI bool doStereoMatchImageCoxFineBlueThreshold(int threshold);
TW_TASKAPI bool doStereoMatchImageCoxDumpFineImage(bool on);
TW_TASKAPI bool doStereoMatchImageCoxSubMatch(bool on);
TW_TASKAPI bool doStereoMatchImageCoxSubMatchThreshold(float threshold);
TW_TASKAPI bool doStereoMatchImageCoxSubMatchRange(int range);
TW_TASKAPI bool doStereoMatchImageCoxSubWinX(int width);
TW_TASKAPI bool doStereoMatchImageCoxSubWinY(int height);
TW_TASKAPI bool doStereoMatchImageCoxDumpSubMatchImage(bool on);
TW_TASKAPI bool doStereoMatchCheckHue(bool on);
TW_TASKAPI bool doStereoMatchMinHue(float degrees);
TW_TASKAPI bool doStereoMatchMaxHue(float degrees);

// Mesh clean-up; nothing runs.  The smoothing levels are 0, 1 and 2:
// another level is refused with false and nothing changes.
TW_TASKAPI bool doStereoMatchDeleteBadFace(bool on);
TW_TASKAPI bool doStereoMatchBadFaceViewingAngle(float degrees);
TW_TASKAPI bool doStereoMatchBadFaceAspectRatio(float ratio);
TW_TASKAPI bool doStereoMatchBadFaceSharpestAngle(float degrees);
TW_TASKAPI bool doStereoMatchRemoveFloater(bool on);
TW_TASKAPI bool doStereoMatchFillSmallHole(bool on);
TW_TASKAPI bool doStereoMatchFilleSmallHoleSize(int edges);
TW_TASKAPI bool doStereoMatchFillHoleEdge(bool on);
TW_TASKAPI bool doStereoMatchFillHoleEdgeAngle(float degrees);
TW_TASKAPI bool doStereoMatchSmoothHole(bool on);
TW_TASKAPI bool doStereoMatchSmoothHoleLoop(int loops);
TW_TASKAPI bool doStereoMatchSmoothHoleInfluence(float influence);
TW_TASKAPI bool doStereoMatchSmoothMesh(bool on);
TW_TASKAPI bool doStereoMatchSmoothLoop(int level, int loops);
TW_TASKAPI bool doStereoMatchSmoothForce(int level, float force);
TW_TASKAPI bool doStereoMatchMeshRotation(float degrees);
