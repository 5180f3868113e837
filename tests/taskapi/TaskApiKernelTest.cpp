// The task command library on the real kernel: libtwTaskApi.so and
// libtwAppCore.so as a host links them, over a scratch plug-in root that
// holds the real twBasic (the camera task and the cameras), twKernel (the
// meshes) and the STL reader, with one offscreen view.  ctest runs every
// test in a process of its own, so each starts a fresh kernel.

#include "ApiHost.h"
#include "KernelCommandTest.h"
#include "KernelUntouched.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImportExportData.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTaskDataCameraOp.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// From a C translation unit.
extern "C" bool TaskApiFromC_FrameAllViews(void);
// C linkage has to match the definition in TaskApiFromC.c, or the linker looks for a mangled name
// and finds nothing. The C side passes the addresses of xyz[0], xyz[1] and xyz[2] on as three
// separate outputs, so the caller must supply room for three floats.
extern "C" bool TaskApiFromC_EyeToScanCenter(float* xyz);

namespace {

// Size of the offscreen view, handed to the fixture's base. The framing test measures against half
// of each value, so the middle of the view is at (160, 120); a new size moves both the view and
// that expectation together.
constexpr int kWidth = 320, kHeight = 240;

// Builds a vector value from three consecutive doubles, such as the camera's eye, centre or up.
// Because the result is a copy, a position read before a command still holds the old numbers after
// the command has moved the camera, which the before-and-after comparisons below depend on.
twVec3d Vec(const double* p) { return {p[0], p[1], p[2]}; }

// Fixture for the camera, import and face tests and for the tables of refused commands. The module
// list in its constructor is part of what is tested: the tables expect false because these three
// modules register none of the tasks concerned. Loading one more module here can register such a
// task, and its rows then have to move to a test of the real behaviour.
class TaskApiKernelTest : public KernelCommandTest {
protected:
  // Pairs a plug-in slot with the path of the module below the scratch root, then gives the view's
  // width and height. The STL reader is needed by the tests that call ImportSlab.
  TaskApiKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"}},
                          kWidth, kHeight)
  {
  }

  void SetUp() override
  {
    // The base brings up the kernel and the members the tests use, so it has to run first. A fatal
    // assertion inside it returns from the base's function alone and control comes back here,
    // which is why the camera is checked again before anything touches it.
    KernelCommandTest::SetUp();
    // A fatal failure during SetUp makes GoogleTest skip the test body, so the tests can use
    // camera_ without a null check of their own.
    ASSERT_NE(camera_, nullptr);
    // A requested fit is carried out by the next frame, as the framing test shows. Drawing one
    // frame now serves a fit left pending by start-up, so that it cannot move the camera between
    // two readings inside a test.
    Redraw();
  }
};

// A quarter turn about the world x axis: the centre stays, the eye's offset
// from it and the up direction turn by 90 degrees in the y-z plane, both
// the same way, x untouched; the opposite angle turns them back.
TEST_F(TaskApiKernelTest, RotatingAboutWorldXTurnsTheCameraAQuarterTurn)
{
  const twVec3d center = Vec(camera_->GetCenter());
  // The rotation is about the centre, so it is the offset from centre to eye that turns. Comparing
  // offsets instead of eye positions keeps the expected values free of where the centre happens to
  // lie.
  const twVec3d offset = Vec(camera_->GetEye()) - center;
  const twVec3d up = Vec(camera_->GetUp());
  // A turn about x moves a point by an amount that grows with its distance from that axis. With
  // the offset lying along x, y and z would both be 0 and the eye checks below would hold even if
  // the camera had not turned at all.
  ASSERT_GT(std::hypot(offset.y, offset.z), 1.0) << "the home view looks at the centre from off the x axis";

  ASSERT_TRUE(doRotateCameraWorldX(90.0f));
  const twVec3d turned = Vec(camera_->GetEye()) - Vec(camera_->GetCenter());
  const twVec3d turnedUp = Vec(camera_->GetUp());
  // The centre is the pivot and must stay put; were it to drift, the turned offset could still
  // look right while the whole camera had been shifted.
  EXPECT_LT((Vec(camera_->GetCenter()) - center).Length(), 1e-9);
  EXPECT_NEAR(turned.x, offset.x, 1e-9);
  EXPECT_NEAR(turnedUp.x, up.x, 1e-9);
  // (y, z) -> (-s z, s y) with s = +1 or -1, the same for eye and up.
  const double s = turned.z * offset.y > 0 || turned.y * offset.z < 0 ? 1.0 : -1.0;
  // The sign s is read from the result, so either sense of rotation passes. For an offset of (0,
  // 0, 10) turned to (0, -10, 0), the first product is 0 but turned.y * offset.z is -100, so s is
  // 1 and the expected pair is y = -10, z = 0. Turned to (0, 10, 0), neither test holds, s is -1
  // and y = 10 is expected. The second product is what decides when offset.y is 0.
  EXPECT_NEAR(turned.y, -s * offset.z, 1e-9);
  EXPECT_NEAR(turned.z, s * offset.y, 1e-9);
  // The up direction is checked with the s found from the eye, not with one of its own. A camera
  // whose up vector turned against its eye would satisfy the eye checks and fail here.
  EXPECT_NEAR(turnedUp.y, -s * up.z, 1e-9);
  EXPECT_NEAR(turnedUp.z, s * up.y, 1e-9);

  // The way back is compared with the readings taken before the first turn, as whole vectors. This
  // also covers the x components and shows that two opposite turns leave no drift above 1e-9.
  ASSERT_TRUE(doRotateCameraWorldX(-90.0f));
  EXPECT_LT((Vec(camera_->GetEye()) - center - offset).Length(), 1e-9);
  EXPECT_LT((Vec(camera_->GetUp()) - up).Length(), 1e-9);
}

// The type first, then every view reset: the active view shows the top view
// from its home; a type the camera task refuses still resets the views.
TEST_F(TaskApiKernelTest, TheViewModeSetsTheTypeAndResetsEveryView)
{
  // The starting type must differ from 2, or the check after the command would pass without the
  // command having done anything.
  ASSERT_EQ(camera_->GetViewType(), 0);
  ASSERT_TRUE(doSetCameraViewMode(2));
  EXPECT_EQ(camera_->GetViewType(), 2);
  // Read before the Redraw below, because drawing a frame serves the request and clears it.
  EXPECT_TRUE(camera_->IsFitRequested());
  // This is the eye as the reset leaves it, before a frame has carried out the fit. The comparison
  // at the end of the test is also made straight after a reset with no Redraw in between, so both
  // readings come from the same stage; a Redraw added before either one could let the fit move the
  // eye.
  const twVec3d home = Vec(camera_->GetEye());
  Redraw();
  const twVec3d looking = camera_->GetViewDirection();
  // The absolute value accepts a look up or down the axis, so the test does not fix the sign of
  // the view direction.
  EXPECT_NEAR(std::abs(looking.y), 1.0, 1e-9) << "the top view looks along the vertical axis";

  // Turned off its axis, the view shows a free orthographic one.
  ASSERT_TRUE(doRotateCameraWorldZ(30.0f));
  EXPECT_NE(camera_->GetViewType(), 2);
  // Makes sure the turn carried the eye away from home by a visible amount. Without it the final
  // distance check would hold even if the refused type had also stopped the reset.
  ASSERT_GT((Vec(camera_->GetEye()) - home).Length(), 1e-3);
  // The command answers true although 9 is not accepted as a type, so its result cannot be used to
  // tell whether the type was taken. The type had left 2 after the turn; reading 2 again shows
  // that the command restored the last accepted type and did not store 9.
  EXPECT_TRUE(doSetCameraViewMode(9));
  EXPECT_EQ(camera_->GetViewType(), 2) << "the camera task keeps the type";
  EXPECT_LT((Vec(camera_->GetEye()) - home).Length(), 1e-9) << "and the reset still took the view home";
}

// Framing fits every view to the scene at its next frame: the slab's
// centre comes to the middle of the view.
TEST_F(TaskApiKernelTest, FramingAllViewsBringsTheSceneIntoTheView)
{
  // The order matters from here on: import, draw, move the camera, draw again. If the import's fit
  // were still pending when the camera is moved, the second frame would carry it out and bring the
  // slab back to the middle before the command under test had run.
  ASSERT_TRUE(ImportSlab());
  Redraw();  // the import's own fit, before the camera is moved away
  ASSERT_TRUE(doSetCameraAtPosition(-50.0f, 0.0f, 0.0f));
  Redraw();
  const twVec3d middle(10, 7, 6);
  // A lambda, so the same fixed scene point is projected afresh at each call. The point does not
  // move; a difference between two calls comes from the camera.
  const auto window = [&] { return ApiHost::Project(middle); };
  const twVec3d before = window();
  // The slab has to start more than 5 pixels from (160, 120), while the final checks allow 1 pixel
  // in each direction. The gap between the two limits means that a framing command without effect
  // cannot pass.
  ASSERT_GT(std::hypot(before.x - kWidth / 2.0, before.y - kHeight / 2.0), 5.0) << "the slab starts off centre";

  // Goes through the C translation unit, so the test also covers the call across the C boundary,
  // including the bool result.
  ASSERT_TRUE(TaskApiFromC_FrameAllViews());
  for (int view = 0; view < display_->GetNumViews(); ++view) {
    // A view may have no camera and is then skipped. The loop goes over the views by number
    // because the command has to reach the inactive ones too, and it must run before the Redraw,
    // which uses the requests up.
    if (twCamera* camera = display_->GetCamera(view)) {
      EXPECT_TRUE(camera->IsFitRequested()) << "view " << view;
    }
  }
  Redraw();
  // The request holds for one frame. Were it to stay set, later frames would fit the view again
  // and undo camera moves made in between.
  EXPECT_FALSE(camera_->IsFitRequested());
  const twVec3d after = window();
  EXPECT_NEAR(after.x, kWidth / 2.0, 1.0);
  EXPECT_NEAR(after.y, kHeight / 2.0, 1.0);
}

// The eye goes to the scan centre the scanner left in its flag, and the
// host gets the centre back.
TEST_F(TaskApiKernelTest, TheEyeGoesToTheScanCentre)
{
  // Stands in for the scanner by writing its flag directly. The three numbers are exactly
  // representable in binary, so they survive the step from float to double unchanged and the
  // checks below can use exact equality instead of a tolerance.
  ASSERT_EQ(twApi_SetVec3fFlag(0x6F000, 12.5f, -3.0f, 40.25f), 1);
  // Starts at zero, and none of the three expected values is zero, so a component the command
  // failed to write would be noticed.
  float xyz[3] = {0, 0, 0};
  ASSERT_TRUE(TaskApiFromC_EyeToScanCenter(xyz));
  EXPECT_EQ(xyz[0], 12.5f);
  EXPECT_EQ(xyz[1], -3.0f);
  EXPECT_EQ(xyz[2], 40.25f);
  const twVec3d eye = Vec(camera_->GetEye());
  EXPECT_EQ(eye.x, 12.5);
  EXPECT_EQ(eye.y, -3.0);
  EXPECT_EQ(eye.z, 40.25);
}

// An option edits the kernel's default record, which the camera task copies
// into every new record: the style reaches later commands' records.
TEST_F(TaskApiKernelTest, TheRotationStyleOptionStaysInTheTasksDefaultRecord)
{
  // The default record comes back as a pointer to the base type. The cast gives null both when
  // task 0 has no record and when the record is of another class, so one assertion covers the two
  // cases before the fields are read.
  auto* defaults = dynamic_cast<twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0));
  ASSERT_NE(defaults, nullptr);
  // Remembered because options and actions share the same record: an action would put its own
  // operation code there and run the task, while an option must leave the code alone.
  const int before = defaults->opCode;
  const twVec3d eye = Vec(camera_->GetEye());
  ASSERT_TRUE(doSetCameraRotateTrackingBall());
  EXPECT_EQ(defaults->rotationStyle, 2);
  EXPECT_EQ(defaults->opCode, before) << "an option runs nothing";
  EXPECT_EQ(Vec(camera_->GetEye()).x, eye.x);
  // A new record shows the effect that later commands will see. Checking the default record alone
  // would not prove that its style is copied when the task creates a record.
  twTaskData* fresh = twApi_CreateTaskData(0);
  ASSERT_NE(dynamic_cast<twTaskDataCameraOp*>(fresh), nullptr);
  EXPECT_EQ(dynamic_cast<twTaskDataCameraOp*>(fresh)->rotationStyle, 2);
  // Takes a reference and gives it back, so that the reference count can dispose of a record that
  // was created but not run. The pointer must not be used after the Release.
  fresh->AddRef();
  fresh->Release();
  // A second option overwrites the first, taking the field from 2 to 1. It also shows that the
  // earlier style was a stored setting and not a value fixed at start-up.
  ASSERT_TRUE(doSetCameraRotateScreenXModelY());
  EXPECT_EQ(defaults->rotationStyle, 1);
}

// The tasks of the grid, curve and patch commands that no module of this
// system registers: each command answers false, requests nothing and
// leaves the kernel's records and flags as they were.
TEST_F(TaskApiKernelTest, CommandsOfUnregisteredTasksAnswerFalseAndChangeNothing)
{
  // A row holds the command's name for the failure message, the task it needs and a callable
  // without arguments that returns bool. Commands that take parameters are therefore wrapped in a
  // lambda with sample arguments. The identifiers are spelled as the header declares them,
  // doSetGridResolutionBouble and doCreateCmeahFromGrid included, and have to match it to compile.
  const std::vector<RefusedCommand> rows = {
      {"doSyncCmeshToGridInterior", 0x7000, doSyncCmeshToGridInterior},
      {"doSyncCmeshToGridBoundary", 0x7000, doSyncCmeshToGridBoundary},
      {"doSyncCmeshFromGridInterior", 0x7000, doSyncCmeshFromGridInterior},
      {"doSyncCmeshFromGridBoundary", 0x7000, doSyncCmeshFromGridBoundary},
      {"doSetCurveSeedFill", 0x5003, doSetCurveSeedFill},
      {"doSetCurveSeedFillBrokenCurves", 0x5003, doSetCurveSeedFillBrokenCurves},
      {"doSetCurveSeedFillIntersectedCurves", 0x5003, doSetCurveSeedFillIntersectedCurves},
      {"doSetCurveAllBrokenCurves", 0x5003, doSetCurveAllBrokenCurves},
      {"doSetCurveSeedFillRings", 0x5003, [] { return doSetCurveSeedFillRings(2); }},
      {"doSelectCurve", 0x5003, doSelectCurve},
      {"doSelectAllCurve", 0x5003, doSelectAllCurve},
      {"doInverseCurveSelection", 0x5003, doInverseCurveSelection},
      {"doClearCurveSelection", 0x5003, doClearCurveSelection},
      {"dUnSelectCurve", 0x5003, dUnSelectCurve},
      {"doSelectQuestionableCurves", 0x5003, doSelectQuestionableCurves},
      {"doDeleteSelectedCurve", 0x5004, doDeleteSelectedCurve},
      {"doBreakSelectedCurve", 0x5005, doBreakSelectedCurve},
      {"doBreakCurveAtCNN", 0x5005, doBreakCurveAtCNN},
      {"doBreakCurveAtLocation", 0x5005, doBreakCurveAtLocation},
      {"doJoinSelectedCurve", 0x5006, doJoinSelectedCurve},
      {"doJoinAllCurvesConnectedToSelected", 0x5006, doJoinAllCurvesConnectedToSelected},
      {"doJoinAllCNNwithTwoCurves", 0x5006, doJoinAllCNNwithTwoCurves},
      {"doDetachSelected", 0x5007, doDetachSelected},
      {"doDetachAll", 0x5007, doDetachAll},
      {"doAttachAllCNN", 0x5008, doAttachAllCNN},
      {"doAttachAllCurve", 0x5008, doAttachAllCurve},
      {"doRoughCutMeshUseSelectedCurve", 0x500E, doRoughCutMeshUseSelectedCurve},
      {"doSetNURBSCurveFitNumCV", 0x500C, [] { return doSetNURBSCurveFitNumCV(8); }},
      {"doNURBSCurveFitNumCVBasedOnLength", 0x500C, doNURBSCurveFitNumCVBasedOnLength},
      {"doCurveNumCVBasedOnLengthReference", 0x500C, doCurveNumCVBasedOnLengthReference},
      {"doUpdateCurveNumCV", 0x500C, doUpdateCurveNumCV},
      {"doDeleteGrid", 0x6001, doDeleteGrid},
      {"doSubdivideGrid", 0x6002, doSubdivideGrid},
      {"doSetNURBSCvDegreeFitCoons", 0x6003, doSetNURBSCvDegreeFitCoons},
      {"doSetNURBSIsoResolution", 0x6003, doSetNURBSIsoResolution},
      {"doSetNURBSCvDegree", 0x6003, doSetNURBSCvDegree},
      {"doSetSelectedPatchUVNumCVandDegree", 0x6003, doSetSelectedPatchUVNumCVandDegree},
      {"doRebuildNURBS", 0x6003, doRebuildNURBS},
      {"doResetNURBS", 0x6003, doResetNURBS},
      {"doSetSelectedPatchUVIsoByValue", 0x6003, doSetSelectedPatchUVIsoByValue},
      {"doSetNURBSPatchUVR", 0x6003, [] { return doSetNURBSPatchUVR(0.5f, 0.5f, 0.0f, 1.0f, 4, 4); }},
      {"doBindPatchToTexture", 0x6003, doBindPatchToTexture},
      {"doSetOffsetGridValue", 0x6003, [] { return doSetOffsetGridValue(1.5f); }},
      {"doOffsetGrid", 0x6003, doOffsetGrid},
      {"doSetFitGridBilinear", 0x6003, doSetFitGridBilinear},
      {"doSetFitGridAsCV", 0x6003, doSetFitGridAsCV},
      {"doSetFitGridLeaseSquare", 0x6003, doSetFitGridLeaseSquare},
      {"doSetFitGridInterpolate", 0x6003, doSetFitGridInterpolate},
      {"doSetPatchMapDump", 0x6004, [] { return doSetPatchMapDump(true); }},
      {"doSetPatchMapWidth", 0x6004, [] { return doSetPatchMapWidth(256); }},
      {"doSetPatchMapHeight", 0x6004, [] { return doSetPatchMapHeight(256); }},
      {"doSetPatchMapPath", 0x6004, [] { return doSetPatchMapPath(L"/tmp"); }},
      {"doSetPatchMapName", 0x6004, [] { return doSetPatchMapName(L"maps"); }},
      {"doSetPatchMapTexture", 0x6004, [] { return doSetPatchMapTexture(true); }},
      {"doSetPatchMapDisplacement", 0x6004, [] { return doSetPatchMapDisplacement(true); }},
      {"doSetPatchMapBump", 0x6004, [] { return doSetPatchMapBump(true); }},
      {"doSetPatchMapNormal", 0x6004, [] { return doSetPatchMapNormal(true); }},
      {"doSetPatchMapSignedError", 0x6004, [] { return doSetPatchMapSignedError(true); }},
      {"doSetPatchMapUnsignedError", 0x6004, [] { return doSetPatchMapUnsignedError(true); }},
      {"doCreatePatchMaps", 0x6004, doCreatePatchMaps},
      {"doStitchNURBSToMesh", 0x6005, doStitchNURBSToMesh},
      {"doSetGridU", 0x6008, [] { return doSetGridU(true); }},
      {"doSetGridV", 0x6008, [] { return doSetGridV(true); }},
      {"doSetGridURes", 0x6008, [] { return doSetGridURes(3); }},
      {"doSetGridVRes", 0x6008, [] { return doSetGridVRes(3); }},
      {"doSetGridRelaxCheckNormal", 0x6008, [] { return doSetGridRelaxCheckNormal(true); }},
      {"doSetGridRelaxCheckValidFace", 0x6008, [] { return doSetGridRelaxCheckValidFace(true); }},
      {"doSetGridRelaxLoopCount", 0x6008, [] { return doSetGridRelaxLoopCount(5); }},
      {"doSetGridResolutionByValue", 0x6008, doSetGridResolutionByValue},
      {"doSetGridResolutionBouble", 0x6008, doSetGridResolutionBouble},
      {"doSetGridResolutionHalf", 0x6008, doSetGridResolutionHalf},
      {"doSetGridResolutionAdd", 0x6008, doSetGridResolutionAdd},
      {"doSetGridResolutionSub", 0x6008, doSetGridResolutionSub},
      {"doResetGrid", 0x6008, doResetGrid},
      {"doUpdateGrid", 0x6008, doUpdateGrid},
      {"doRotateGrid", 0x6008, doRotateGrid},
      {"doSyncGrid", 0x6008, doSyncGrid},
      {"doLockGridPoint", 0x6008, doLockGridPoint},
      {"doUnlockGridPoint", 0x6008, doUnlockGridPoint},
      {"doLockGridRes", 0x6008, doLockGridRes},
      {"doUnlockGridRes", 0x6008, doUnlockGridRes},
      {"doInverseLockGridRes", 0x6008, doInverseLockGridRes},
      {"doEvenGridResAverage", 0x6008, doEvenGridResAverage},
      {"doEvenGridResMax", 0x6008, doEvenGridResMax},
      {"doEvenGridResMin", 0x6008, doEvenGridResMin},
      {"doPropagateGridRes", 0x6008, doPropagateGridRes},
      {"doSyncGridTJoint", 0x6008, doSyncGridTJoint},
      {"doPropagateGridTJoint", 0x6008, doPropagateGridTJoint},
      {"doRelaxGrid", 0x6008, doRelaxGrid},
      {"doRelaxGridBoundary", 0x6008, doRelaxGridBoundary},
      {"doCreateCmeahFromGrid", 0x6009, doCreateCmeahFromGrid},
  };

  // The table is run in one go by the helper shared with the tables further down. A new command
  // for one of these tasks needs just a row above; a row has to go once a module loaded by the
  // fixture registers its task, since the command may then succeed.
  ExpectRefusedAndNothingMoved(rows);
}

// Decimation, alignment and merge: no module here registers their tasks
// (the merge task 0x201D none of ours at all), so the commands give false
// and the one-button sequences leave the flags they would set as they were.
// The decimation of the selected meshes asks the real mesh manager first:
// with nothing selected there is nothing to do.
TEST_F(TaskApiKernelTest, DecimationAlignmentAndMergeCommandsWithoutTheirTasks)
{
  // A null default record is how an unregistered task shows itself. The assertion comes before the
  // table because the commands are expected to fail for this reason and no other; if a module
  // starts to provide one of these tasks, the test stops here and prints its number in
  // hexadecimal.
  for (const int task : {0x2012, 0x201C, 0x201D, 0x8036})
    ASSERT_EQ(twApi_GetDefaultTaskData(task), nullptr) << std::hex << task;
  // Marker values in the flags that the one-button sequences would write. They are set before the
  // table runs and are not zero, so a sequence that clears or replaces a flag before finding its
  // task missing is noticed.
  twApi_SetLongFlag(0x2100A, 3);
  twApi_SetLongFlag(0x21007, 7);
  twApi_SetFloatFlag(0x44011, 0.25f);

  // These rows carry no task number, as the four tasks were checked together above. The two
  // conversions at the end return numbers, and comparing with 0 turns them into the bool the table
  // wants: a result of 0 becomes false, which counts as refused.
  const std::vector<RefusedCommand> commands = {
      {"doOneButtonGlobalAlignMerge", doOneButtonGlobalAlignMerge},
      {"doOneButtonGlobalAlignMerge2", [] { return doOneButtonGlobalAlignMerge2(true, 1); }},
      {"doOneButtonMergeSetup", doOneButtonMergeSetup},
      {"doMeshICPAbortLast", doMeshICPAbortLast},
      {"doGlobalAlignWithMerge", doGlobalAlignWithMerge},
      {"doMeshICPAlign", doMeshICPAlign},
      {"doSetICPSearchRange", [] { return doSetICPSearchRange(2.0f); }},
      {"doEstimateMeshMerge", doEstimateMeshMerge},
      {"doMeshVolumetricMerge", doMeshVolumetricMerge},
      {"doPointVolumetricMergeUnstructured", doPointVolumetricMergeUnstructured},
      {"doSetMergeVolumeFillHole", [] { return doSetMergeVolumeFillHole(true); }},
      {"doSetMergeVolumeEdgeConfidenceRange", [] { return doSetMergeVolumeEdgeConfidenceRange(4.5f); }},
      {"doSetMergeStyle", [] { return doSetMergeStyle(1); }},
      {"doSetDecimateMethodComboLargeModel", doSetDecimateMethodComboLargeModel},
      {"doSetDecimateBoundary", [] { return doSetDecimateBoundary(true); }},
      {"doComputeDecimateFaceFromPercent", [] { return doComputeDecimateFaceFromPercent(50); }},
      {"doDecimateAllMesh", doDecimateAllMesh},
      {"doComputeDecimatePercentToFaceCount", [] { return doComputeDecimatePercentToFaceCount(50.0f) != 0; }},
      {"doComputeDecimateFaceCountToPercent", [] { return doComputeDecimateFaceCountToPercent(100) != 0.0f; }},
  };
  // The first list names long flags and the second float flags, matching the calls that set them
  // above. Flags belong in the list of their own kind.
  ExpectRefusedAndNothingMoved(commands, {0x2100A, 0x21007}, {0x44011});

  // The refresh rate is a kernel flag: it needs no task.
  EXPECT_TRUE(doSetICPRefreshRate(12));
  // This is one of the flags the table had to leave at 7, so the refresh rate may be set only
  // after the table has been checked. The change from 7 to 12 shows that the command writes the
  // flag even though the alignment task is absent.
  EXPECT_EQ(twApi_GetLongFlag(0x21007), 12);

  // Runs while the scene is still empty. An empty selection counts as success and the missing task
  // is not noticed; the same command gives false at the end of the test, when a selected mesh
  // makes it ask for the task.
  EXPECT_TRUE(doDecimateSelectedMesh()) << "no mesh selected";
  ASSERT_TRUE(ImportSlab());
  twSurfaceMgr* meshes = twApi_GetApp(999)->GetDataBaseMgr()->GetSurfaceMgr();
  ASSERT_NE(meshes, nullptr);
  int slab = -1;
  // The call reports by its result whether there is an object and writes the index through the
  // pointer. With one slab imported into an empty scene, the first index is the slab's.
  ASSERT_TRUE(meshes->GetFirstObjectIndex(&slab));
  meshes->SelectObject(slab, false);
  EXPECT_FALSE(doDecimateSelectedMesh()) << "a mesh selected, and no decimation task";
}

// The import options edit the record the kernel imports with, in place:
// the host's path and file type go with doSetImportMeshOnly, the other
// options change one field each; the kernel then imports with the record.
TEST_F(TaskApiKernelTest, TheImportOptionsEditTheKernelsImportRecord)
{
  // The pointer leads to the kernel's own record and not to a copy, so the checks below read the
  // fields through it after each command without fetching it again. One check compares the
  // pointers to make sure that the record is edited and not replaced.
  twImportExportData* request = twApi_GetImportData();
  ASSERT_NE(request, nullptr);
  const std::u16string path = u"/nowhere/scan.vrd";
  std::copy(path.begin(), path.end(), request->path);
  // The file type, binary format and line count are given values that differ from what
  // doSetImportMeshOnly leaves: 8202 becomes 0, 0 becomes 1 and 4 becomes 0. A field that the
  // command skipped would keep its old value and show up.
  request->fileType = 8202;
  request->binaryFormat = 0;
  request->skipLines = 4;

  // Has two uses: it shows that a single option leaves the file type at 8202, and it puts
  // textureMode at 1 so that the return to 0 by doSetImportMeshOnly can be seen.
  ASSERT_TRUE(doSetImportTexturePerFace());
  EXPECT_EQ(request->textureMode, 1);
  EXPECT_EQ(request->fileType, 8202);
  ASSERT_TRUE(doSetImportMeshOnly());
  EXPECT_EQ(twApi_GetImportData(), request);
  EXPECT_EQ(request->path[0], 0) << "the host's path is cleared";
  EXPECT_EQ(request->fileType, 0);
  EXPECT_EQ(request->textureMode, 0);
  EXPECT_EQ(request->binaryFormat, 1);
  EXPECT_EQ(request->skipLines, 0);
  EXPECT_EQ(request->asMesh, 1);

  // Cleared by hand because doSetImportMeshOnly has just set it to 1, and the check of
  // doSetImportMesh would otherwise pass without the command doing anything. The texture mode is
  // set to 1 again for the opposite reason: doSetImportMesh must leave it, where
  // doSetImportMeshOnly resets it.
  request->asMesh = 0;
  ASSERT_TRUE(doSetImportTexturePerFace());
  ASSERT_TRUE(doSetImportMesh());
  EXPECT_EQ(request->asMesh, 1);
  EXPECT_EQ(request->textureMode, 1) << "the mesh switch keeps the texture mode";
  ASSERT_TRUE(doSetImportTexturePerVertex());
  EXPECT_EQ(request->textureMode, 0);
  // Comes last so that the import runs with a record the options have changed, now with asMesh at
  // 1 and textureMode at 0, and proves that these edits leave it usable.
  EXPECT_TRUE(ImportSlab()) << "the kernel imports with the edited record";
}


// Face and edge selection by features and face editing: with the twBasic
// and twKernel of this system none of their tasks is registered, so every
// command gives false and the imported mesh keeps its faces and its face
// selection.  The kernel's face deletion is there: its region replacement
// (doRemseh) needs the selection and smoothing tasks and leaves the mesh
// alone without them, while the selected faces go as asked.
TEST_F(TaskApiKernelTest, FaceCommandsWithoutTheirTasksLeaveTheMeshAlone)
{
  // Holds for the table below: a refusal proves something only while the tasks are absent. When
  // one of them becomes available, the message asks for a test of the command itself in place of
  // its row.
  for (const int task : {0x2003, 0x2004, 0x2014, 0x2021, 0x201B, 0x2013, 0x200C, 0x200D})
    ASSERT_EQ(twApi_GetDefaultTaskData(task), nullptr) << std::hex << task << " is registered: test the command";
  ASSERT_TRUE(ImportSlab());
  twSurfaceMgr* meshes = twApi_GetApp(999)->GetDataBaseMgr()->GetSurfaceMgr();
  ASSERT_NE(meshes, nullptr);
  int slab = -1;
  ASSERT_TRUE(meshes->GetFirstObjectIndex(&slab));
  twTriSet* faces = meshes->GetMesh(slab)->GetTriSet();
  ASSERT_NE(faces, nullptr);
  // Selects one of the two faces, so that the commands have something to work on. With an empty
  // selection, a clear, cut or reverse that did run could leave the mesh looking untouched.
  faces->SelectElement(1, false);

  const std::vector<RefusedCommand> commands = {
      {"doSetFaceByFeatureSmallIsland", doSetFaceByFeatureSmallIsland},
      {"doSetFaceByFeatureThreshold", [] { return doSetFaceByFeatureThreshold(3.0f); }},
      {"doSelectFaceByFeature", doSelectFaceByFeature},
      {"doSeedFillRing", [] { return doSeedFillRing(3); }},
      {"doSelectFaceBySharpestAngleLessThan", [] { return doSelectFaceBySharpestAngleLessThan(10.0f); }},
      {"doInverseSelectFace", doInverseSelectFace},
      {"doClearFaceSelection", doClearFaceSelection},
      {"doSelectEdgeByFeature", doSelectEdgeByFeature},
      {"doClearEdgeSelection", doClearEdgeSelection},
      {"doCutSelectedFace", doCutSelectedFace},
      {"doReverseSelectedFaceNormal", doReverseSelectedFaceNormal},
      {"doConverTri2QuadOnSelectedFace", doConverTri2QuadOnSelectedFace},
      {"doSubdivideSelectedFace", doSubdivideSelectedFace},
      {"doSmoothSelectedFaceWeight", doSmoothSelectedFaceWeight},
      {"doSculptSelectedFace", doSculptSelectedFace},
  };
  ExpectRefusedAndNothingMoved(commands);
  // The slab has two triangles, so a cut or a subdivision that got through would change this
  // count.
  EXPECT_EQ(faces->GetNumLiveElements(), 2);
  EXPECT_EQ(faces->GetNumSelectedElements(), 1);
  // The count alone is not enough: inverting the selection of two faces with face 1 selected
  // leaves face 0 selected, and the count is still 1. Asking for face 1 itself tells the two
  // states apart.
  EXPECT_TRUE(faces->IsElementSelected(1));

  // Has to run before the deletion, while face 1 is still there and selected. The command's result
  // covers the making of the request, so true does not mean that the mesh was changed; the two
  // checks after it look at the mesh itself.
  EXPECT_TRUE(doRemseh()) << "the request is made; the task refuses it";
  EXPECT_EQ(faces->GetNumLiveElements(), 2);
  EXPECT_TRUE(faces->IsElementSelected(1));
  // Works on the selection that the refused commands left in place, which makes it a second proof
  // that they did not disturb it. Face 1 goes, the live count drops from 2 to 1, and the deleted
  // face must not stay counted as selected.
  EXPECT_TRUE(doDeleteSelecedFace());
  EXPECT_EQ(faces->GetNumLiveElements(), 1);
  EXPECT_EQ(faces->GetNumSelectedElements(), 0);
}

// The two-step lock and hide commands run the kernel's tag editor on the
// selected faces and then clear the face selection, so that no face stays
// selected that can no longer be edited or seen.
TEST_F(TaskApiKernelTest, LockAndHideCommandsTagTheSelectedFacesAndDropTheSelection)
{
  // Passed to TestElementFlagBit for faces and vertices alike. Locked and hidden are separate tags
  // on the same element, so the two halves of the test do not read each other's results.
  constexpr int kLocked = 1, kHidden = 2;
  ASSERT_TRUE(ImportSlab());
  twSurfaceMgr* meshes = twApi_GetApp(999)->GetDataBaseMgr()->GetSurfaceMgr();
  int slab = -1;
  ASSERT_TRUE(meshes->GetFirstObjectIndex(&slab));
  twTriMesh* mesh = meshes->GetMesh(slab);
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  ASSERT_EQ(faces->GetNumLiveElements(), 2);
  // The three vertex indices of face 1, which refer to the points in slot 0. They are kept because
  // locking a face is expected to lock its corners as well, and the loop below looks these up in
  // the point set.
  const int* corners = faces->GetFaceVertices(1);

  faces->SelectElement(1, false);
  ASSERT_TRUE(doLockSelecteFace());
  EXPECT_TRUE(faces->TestElementFlagBit(1, kLocked));
  // The unselected face is checked too, since a command that locked the whole mesh would pass the
  // check on face 1.
  EXPECT_FALSE(faces->TestElementFlagBit(0, kLocked));
  for (int corner = 0; corner < 3; ++corner)
    EXPECT_TRUE(vertices->TestElementFlagBit(corners[corner], kLocked)) << corner;
  EXPECT_EQ(faces->GetNumSelectedElements(), 0) << "a locked face no longer stays selected";

  // The lock command has just emptied the selection, so an unlock that worked on selected faces
  // alone would find nothing and leave face 1 locked.
  ASSERT_TRUE(doUnlockUnselecteFace());
  EXPECT_FALSE(faces->TestElementFlagBit(1, kLocked)) << "every face is walked, selected or not";

  // Uses the other face this time, so the hidden tag is tested on a face that was not locked in
  // the first half.
  faces->SelectElement(0, false);
  ASSERT_TRUE(doHideSelectedFace());
  EXPECT_TRUE(faces->TestElementFlagBit(0, kHidden));
  EXPECT_FALSE(faces->TestElementFlagBit(1, kHidden));
  EXPECT_EQ(faces->GetNumSelectedElements(), 0);
  // The hide command has dropped the selection, so face 0 is now both hidden and unselected. The
  // command must still find it, or a hidden face could not be brought back.
  ASSERT_TRUE(doUnhideAllFace());
  EXPECT_FALSE(faces->TestElementFlagBit(0, kHidden)) << "hidden faces are reached too";
}

// Digitizer and stereo matching: no module of this system registers a
// digitizer control task (0x8001 to 0x8024) or the stereo matching task
// (0x9008), so every command gives false (0 for the getters), requests
// nothing and leaves the kernel's records and flags as they were; the focus
// start flag keeps the host's value.
TEST_F(TaskApiKernelTest, DigitizerAndStereoCommandsWithoutTheirTasksChangeNothing)
{
  // The digitizer commands take the task number of the device as their first argument, so one
  // table of commands serves for these six numbers.
  const std::vector<int> digitizers = {0x8001, 0x8002, 0x800A, 0x8013, 0x801C, 0x8024};
  for (const int task : digitizers)
    ASSERT_EQ(twApi_GetDefaultTaskData(task), nullptr) << std::hex << task << " is registered: test the command";
  ASSERT_EQ(twApi_GetDefaultTaskData(0x9008), nullptr) << "stereo matching is registered: test the command";

  using Digitizer = std::function<bool(int)>;
  // Here the callable takes the task number, and lambdas fill in the remaining arguments. Getters
  // are compared with 0, their answer for a missing task, so that a refusal reads as false like
  // that of the setters; a getter that returned a real setting would give true and fail the test.
  const std::vector<std::pair<const char*, Digitizer>> digitizerCommands = {
      {"doHalvikUpdateVideo", doHalvikUpdateVideo},
      {"doHalvikUpdateRange", doHalvikUpdateRange},
      {"doHalvikSingleStepTurntable", doHalvikSingleStepTurntable},
      {"doHalvikScanTriangulate", doHalvikScanTriangulate},
      {"doHalvikRescanTriangulate", doHalvikRescanTriangulate},
      {"doHalvikDoubleScanTriangulate", [](int t) { return doHalvikDoubleScanTriangulate(t, 10, 20); }},
      {"doHalvikDoubleRescanTriangulate", [](int t) { return doHalvikDoubleRescanTriangulate(t, 10, 20); }},
      {"doHalvikFocus", doHalvikFocus},
      {"doHalvikCalibrateTurnTable", doHalvikCalibrateTurnTable},
      {"doHalvikSetTurnTableAxis", doHalvikSetTurnTableAxis},
      {"doHalvikRotateTurnTable", doHalvikRotateTurnTable},
      {"doSetHalvikAutoFocus", [](int t) { return doSetHalvikAutoFocus(t, true); }},
      {"doSetHalvikZoomValue", [](int t) { return doSetHalvikZoomValue(t, 3); }},
      {"doGetHalvikZoomValue", [](int t) { return doGetHalvikZoomValue(t) != 0; }},
      {"doSetHalvikRefDistance", [](int t) { return doSetHalvikRefDistance(t, 250); }},
      {"doGetHalvikRefDistance", [](int t) { return doGetHalvikRefDistance(t) != 0.0f; }},
      {"doSetHalvikLaserStrength", [](int t) { return doSetHalvikLaserStrength(t, 5); }},
      {"doGetHalvikLaserStrength", [](int t) { return doGetHalvikLaserStrength(t) != 0; }},
      {"doSetHalvikCCDGain", [](int t) { return doSetHalvikCCDGain(t, 6); }},
      {"doGetHalvikCCDGain", [](int t) { return doGetHalvikCCDGain(t) != 0; }},
      {"doSetHalvikThreshold", [](int t) { return doSetHalvikThreshold(t, 7); }},
      {"doSetHalvikNumPass", [](int t) { return doSetHalvikNumPass(t, 2); }},
      {"doSetHalvikH9Mode", [](int t) { return doSetHalvikH9Mode(t, 1); }},
      {"doSetHalvikFineMode", [](int t) { return doSetHalvikFineMode(t, true); }},
      {"doSetHalvikDynamicRangeExpansion", [](int t) { return doSetHalvikDynamicRangeExpansion(t, true); }},
      {"doSetHalvikContinuousMonitor", [](int t) { return doSetHalvikContinuousMonitor(t, true); }},
      {"isHalvikContinuousMonitor", isHalvikContinuousMonitor},
      {"doSetHalvikNoColor", doSetHalvikNoColor},
      {"doSetHalvikVertexColor", doSetHalvikVertexColor},
      {"doSetHalvikTextureMap", doSetHalvikTextureMap},
      {"doSetHalvikColorSourceScanned", doSetHalvikColorSourceScanned},
      {"doSetHalvikColorSourceMonitor", doSetHalvikColorSourceMonitor},
      {"doSetHalvikColorSourceIntensity", doSetHalvikColorSourceIntensity},
      {"doSetHalvikColorSourceIntensityLog", doSetHalvikColorSourceIntensityLog},
      {"doSetHalvikColorLog", [](int t) { return doSetHalvikColorLog(t, true); }},
      {"doSetHalvikColorDark", [](int t) { return doSetHalvikColorDark(t, true); }},
      {"doSetHalvikColorLevel", [](int t) { return doSetHalvikColorLevel(t, 4); }},
      {"doSetHalvikColorAE", [](int t) { return doSetHalvikColorAE(t, true); }},
      {"doSetHalvikImageAutoConvertToGrayScale", [](int t) { return doSetHalvikImageAutoConvertToGrayScale(t, true); }},
      {"doSetHalvikImageMaximizeGreyRange", [](int t) { return doSetHalvikImageMaximizeGreyRange(t, true); }},
      {"doSetHalvikImageEqulizeGreyRange", [](int t) { return doSetHalvikImageEqulizeGreyRange(t, true); }},
      {"doSetHalvikAutoDumpTextureMap", [](int t) { return doSetHalvikAutoDumpTextureMap(t, true); }},
      {"doSetHalvikSmoothScan", [](int t) { return doSetHalvikSmoothScan(t, true); }},
      {"doSetHalvikSmoothLoop", [](int t) { return doSetHalvikSmoothLoop(t, 3); }},
      {"doSetHalvikSmoothCenterWeight", [](int t) { return doSetHalvikSmoothCenterWeight(t, 0.5f); }},
      {"doSetHalvikSmoothSideWeight", [](int t) { return doSetHalvikSmoothSideWeight(t, 0.25f); }},
      {"doSetHalvikSmoothNormalLoop", [](int t) { return doSetHalvikSmoothNormalLoop(t, 1); }},
      {"doSetHalvikSmoothMeshLoop", [](int t) { return doSetHalvikSmoothMeshLoop(t, 3); }},
      {"doSetHalvikSmoothMeshWeight", [](int t) { return doSetHalvikSmoothMeshWeight(t, 1.0f); }},
      {"doSetHalvikDeleteBadFace", [](int t) { return doSetHalvikDeleteBadFace(t, true); }},
      {"doSetHalvikDeleteFaceAngle", [](int t) { return doSetHalvikDeleteFaceAngle(t, 80.0f); }},
      {"doSetHalvikDeleteAspectRatio", [](int t) { return doSetHalvikDeleteAspectRatio(t, 4.0f); }},
      {"doSetHalvikDeleteFloater", [](int t) { return doSetHalvikDeleteFloater(t, true); }},
      {"doSetHalvikAutoDeletePreviousMesh", [](int t) { return doSetHalvikAutoDeletePreviousMesh(t, true); }},
      {"doSetHalvikAutoSaveInOriginalFileFormat",
       [](int t) { return doSetHalvikAutoSaveInOriginalFileFormat(t, true); }},
      {"doSetHalvikBaseDirectory", [](int t) { return doSetHalvikBaseDirectory(t, L"/scans"); }},
      {"doSetHalvikBaseFileName", [](int t) { return doSetHalvikBaseFileName(t, L"scan"); }},
      {"doEnableHalvikTurnTable", [](int t) { return doEnableHalvikTurnTable(t, true); }},
      {"isHalvikTurnTableEnabled", isHalvikTurnTableEnabled},
      {"doSetHalvikAutoTurnTable", [](int t) { return doSetHalvikAutoTurnTable(t, true); }},
      {"doSetHalvikTurnTableCounterWise", [](int t) { return doSetHalvikTurnTableCounterWise(t, true); }},
      {"doSetHalvikTurnTableRange", [](int t) { return doSetHalvikTurnTableRange(t, 360.0f); }},
      {"doSetHalvikTurnTableStep", [](int t) { return doSetHalvikTurnTableStep(t, 15.0f); }},
      {"doSetHalvikTurnTablePosition", [](int t) { return doSetHalvikTurnTablePosition(t, 90.0f); }},
      {"doEnableHalvikTurnTableMultiFocus", [](int t) { return doEnableHalvikTurnTableMultiFocus(t, true); }},
      {"doSetHalvikTurnTableFocusStart", [](int t) { return doSetHalvikTurnTableFocusStart(t, 9); }},
      {"doSetHalvikTurnTableFocusEnd", [](int t) { return doSetHalvikTurnTableFocusEnd(t, 19); }},
      {"doSetHalvikTurnTableFocusStep", [](int t) { return doSetHalvikTurnTableFocusStep(t, 2); }},
      {"doResetHalvikFocusStart", doResetHalvikFocusStart},
  };
  std::vector<RefusedCommand> commands;
  // Expands the table into one row per device and command: 69 commands on 6 devices make 414 rows.
  // The lambda copies the task number and the callable because it runs after the loop has ended,
  // when a reference to a loop variable would dangle; the form call = call makes that copy from a
  // structured binding.
  for (const int task : digitizers)
    for (const auto& [name, call] : digitizerCommands)
      commands.emplace_back(name, task, [task, call = call] { return call(task); });
  // OnTask supplies the task number for the whole block, so these rows need just a name and a
  // callable. A command for another task must not be added to this block, as it would be listed
  // under 0x9008.
  const std::vector<RefusedCommand> stereoCommands = OnTask(0x9008, {
      {"doStereoMatchImageSetCalibration", [] { return doStereoMatchImageSetCalibration(L"/cal"); }},
      {"doStereoMatchImageSetWorkingFolder", [] { return doStereoMatchImageSetWorkingFolder(L"/work"); }},
      {"doStereoMatchImageSetLeftCamera", [] { return doStereoMatchImageSetLeftCamera(L"L"); }},
      {"doStereoMatchImageSetRightrCamera", [] { return doStereoMatchImageSetRightrCamera(L"R"); }},
      {"doStereoMatchImageSetImageSet", [] { return doStereoMatchImageSetImageSet(3); }},
      {"doStereoMatchImageDetImageSet", [] { return doStereoMatchImageDetImageSet() != 0; }},
      {"doStereoMatchImagePreviewScale", [] { return doStereoMatchImagePreviewScale(0.5f); }},
      {"doStereoMatchImagePreviewRotate", [] { return doStereoMatchImagePreviewRotate(90.0f); }},
      {"doStereoMatchImageSetZNear", [] { return doStereoMatchImageSetZNear(10.0f); }},
      {"doStereoMatchImageSetZFar", [] { return doStereoMatchImageSetZFar(100.0f); }},
      {"doStereoMatchImageDumpRectifiedImage", [] { return doStereoMatchImageDumpRectifiedImage(true); }},
      {"doDownloadImageBrenna", doDownloadImageBrenna},
      {"doClearImageBrenna", doClearImageBrenna},
      {"doGotoFirstImageSet", doGotoFirstImageSet},
      {"doGotoNextImageSet", doGotoNextImageSet},
      {"doGotoPrevImageSet", doGotoPrevImageSet},
      {"doGotoLastImageSet", doGotoLastImageSet},
      {"doUndistortImages", doUndistortImages},
      {"doRectifyImages", doRectifyImages},
      {"doStereoMatchImage", doStereoMatchImage},
      {"doTestStereoMatchImage", doTestStereoMatchImage},
      {"doTest1", doTest1},
      {"doTest2", doTest2},
      {"doStereoMatchImageAlgorithmCox", doStereoMatchImageAlgorithmCox},
      {"doStereoMatchImageCoxCoarseDSRate", [] { return doStereoMatchImageCoxCoarseDSRate(4); }},
      {"doStereoMatchImageCoxCoarseWinX", [] { return doStereoMatchImageCoxCoarseWinX(5); }},
      {"doStereoMatchImageCoxCoarseWinY", [] { return doStereoMatchImageCoxCoarseWinY(5); }},
      {"doStereoMatchImageCoxDumpCoarseImage", [] { return doStereoMatchImageCoxDumpCoarseImage(true); }},
      {"doStereoMatchImageCoxFineMatch", [] { return doStereoMatchImageCoxFineMatch(true); }},
      {"doStereoMatchImageCoxFineDSRate", [] { return doStereoMatchImageCoxFineDSRate(2); }},
      {"doStereoMatchImageCoxFineWinX", [] { return doStereoMatchImageCoxFineWinX(3); }},
      {"doStereoMatchImageCoxFineWinY", [] { return doStereoMatchImageCoxFineWinY(3); }},
      {"doStereoMatchImageCoxFineRedThreasold", [] { return doStereoMatchImageCoxFineRedThreasold(10); }},
      {"doStereoMatchImageCoxFineGreenThreashold", [] { return doStereoMatchImageCoxFineGreenThreashold(10); }},
      {"doStereoMatchImageCoxFineBlueThreshold", [] { return doStereoMatchImageCoxFineBlueThreshold(10); }},
      {"doStereoMatchImageCoxDumpFineImage", [] { return doStereoMatchImageCoxDumpFineImage(true); }},
      {"doStereoMatchImageCoxSubMatch", [] { return doStereoMatchImageCoxSubMatch(true); }},
      {"doStereoMatchImageCoxSubMatchThreshold", [] { return doStereoMatchImageCoxSubMatchThreshold(0.5f); }},
      {"doStereoMatchImageCoxSubMatchRange", [] { return doStereoMatchImageCoxSubMatchRange(2); }},
      {"doStereoMatchImageCoxSubWinX", [] { return doStereoMatchImageCoxSubWinX(3); }},
      {"doStereoMatchImageCoxSubWinY", [] { return doStereoMatchImageCoxSubWinY(3); }},
      {"doStereoMatchImageCoxDumpSubMatchImage", [] { return doStereoMatchImageCoxDumpSubMatchImage(true); }},
      {"doStereoMatchCheckHue", [] { return doStereoMatchCheckHue(true); }},
      {"doStereoMatchMinHue", [] { return doStereoMatchMinHue(10.0f); }},
      {"doStereoMatchMaxHue", [] { return doStereoMatchMaxHue(300.0f); }},
      {"doStereoMatchDeleteBadFace", [] { return doStereoMatchDeleteBadFace(true); }},
      {"doStereoMatchBadFaceViewingAngle", [] { return doStereoMatchBadFaceViewingAngle(70.0f); }},
      {"doStereoMatchBadFaceAspectRatio", [] { return doStereoMatchBadFaceAspectRatio(4.0f); }},
      {"doStereoMatchBadFaceSharpestAngle", [] { return doStereoMatchBadFaceSharpestAngle(5.0f); }},
      {"doStereoMatchRemoveFloater", [] { return doStereoMatchRemoveFloater(true); }},
      {"doStereoMatchFillSmallHole", [] { return doStereoMatchFillSmallHole(true); }},
      {"doStereoMatchFilleSmallHoleSize", [] { return doStereoMatchFilleSmallHoleSize(8); }},
      {"doStereoMatchFillHoleEdge", [] { return doStereoMatchFillHoleEdge(true); }},
      {"doStereoMatchFillHoleEdgeAngle", [] { return doStereoMatchFillHoleEdgeAngle(30.0f); }},
      {"doStereoMatchSmoothHole", [] { return doStereoMatchSmoothHole(true); }},
      {"doStereoMatchSmoothHoleLoop", [] { return doStereoMatchSmoothHoleLoop(2); }},
      {"doStereoMatchSmoothHoleInfluence", [] { return doStereoMatchSmoothHoleInfluence(0.5f); }},
      {"doStereoMatchSmoothMesh", [] { return doStereoMatchSmoothMesh(true); }},
      {"doStereoMatchSmoothLoop", [] { return doStereoMatchSmoothLoop(1, 3); }},
      {"doStereoMatchSmoothForce", [] { return doStereoMatchSmoothForce(1, 0.5f); }},
      {"doStereoMatchMeshRotation", [] { return doStereoMatchMeshRotation(90.0f); }},
  });
  // Joins both groups, so that one check covers the digitizers and stereo matching together and
  // the flag below is watched across all of these rows.
  commands.insert(commands.end(), stereoCommands.begin(), stereoCommands.end());

  // The focus-start flag keeps the host's value.
  twApi_SetLongFlag(0x22001, 42);
  // The table contains commands that deal with the focus start, one of them with the value 9. The
  // flag was set to 42 just before, so a command that wrote it before noticing the missing task
  // would leave a different number.
  ExpectRefusedAndNothingMoved(commands, {0x22001});
  EXPECT_EQ(twApi_GetLongFlag(0x22001), 42);
}

// Profile sensor and motion stage: no module of this system registers the
// sensor's task (0x8049) or the stage's (0xA001), so every setting, sampling
// and stage action gives false, requests nothing and leaves the kernel's
// records and flags as they were.
TEST_F(TaskApiKernelTest, SensorAndStageCommandsWithoutTheirTasksChangeNothing)
{
  // Not const, because the rows of the stage are appended below. The sensor and the stage have
  // different tasks, so each block goes through OnTask with its own number.
  std::vector<RefusedCommand> commands = OnTask(0x8049, {
      {"doSetLumetraPSActiveRes", [] { return doSetLumetraPSActiveRes(640); }},
      {"doSetLumetraPSFirewireBuffer", [] { return doSetLumetraPSFirewireBuffer(8); }},
      {"doSetLumetraPSFirewirePacket", [] { return doSetLumetraPSFirewirePacket(4096); }},
      {"doSetLumetraPSCameraShutter", [] { return doSetLumetraPSCameraShutter(250); }},
      {"doSetLumetraPSCameraDeadtime", [] { return doSetLumetraPSCameraDeadtime(10); }},
      {"doSetLumetraPSLaserPower", [] { return doSetLumetraPSLaserPower(2); }},
      {"doSetLumetraPSExternalTrigger", [] { return doSetLumetraPSExternalTrigger(true); }},
      {"doSetLumetraPSScanTime", [] { return doSetLumetraPSScanTime(1000); }},
      {"doLumetraPSContinuousTimedSample", doLumetraPSContinuousTimedSample},
      {"doLumetraPSContinuousStartSample", doLumetraPSContinuousStartSample},
      {"doLumetraPSPollStartSample", doLumetraPSPollStartSample},
      {"doLumetraPSPollTimedSample", doLumetraPSPollTimedSample},
      {"doLumetraPSOneShotSample", doLumetraPSOneShotSample},
  });
  const std::vector<RefusedCommand> stageCommands = OnTask(0xA001, {
      {"doSetMotionStagger0VEL", [] { return doSetMotionStagger0VEL(0, 5.0f); }},
      {"doSetMotionStagger0ACC", [] { return doSetMotionStagger0ACC(1, 50.0f); }},
      {"doSetMotionStagger0MoveAmt", [] { return doSetMotionStagger0MoveAmt(2, 10.0f); }},
      {"doSetMotionStagger0JogAmt", [] { return doSetMotionStagger0JogAmt(0, 1.0f); }},
      {"doSetMotionStagger0ScanXSteps", [] { return doSetMotionStagger0ScanXSteps(100); }},
      {"doSetMotionStagger0ScanXStepSize", [] { return doSetMotionStagger0ScanXStepSize(0.5f); }},
      {"doSetMotionStagger0ScanAcc", [] { return doSetMotionStagger0ScanAcc(100.0f); }},
      {"doSetMotionStagger0ScanVel", [] { return doSetMotionStagger0ScanVel(20.0f); }},
      {"doSetMotionStagger0ScanFVel", [] { return doSetMotionStagger0ScanFVel(40.0f); }},
      {"doSetMotionStagger0ScanYAmt", [] { return doSetMotionStagger0ScanYAmt(80.0f); }},
      {"setMotionStagger0ZNear", [] { return setMotionStagger0ZNear(-10.0f); }},
      {"setMotionStagger0ZFar", [] { return setMotionStagger0ZFar(120.0f); }},
      {"setMotionStagger0LaserPower", [] { return setMotionStagger0LaserPower(2); }},
      {"setMotionStagger0MeasureField", [] { return setMotionStagger0MeasureField(3); }},
      {"setMotionStagger0Threshold", [] { return setMotionStagger0Threshold(64); }},
      {"doMotionStagger0ConnectLLT", doMotionStagger0ConnectLLT},
      {"doMotionStagger0DisconnectLLT", doMotionStagger0DisconnectLLT},
      {"doMotionStagger0StartSCan", doMotionStagger0StartSCan},
      {"doMotionStagger0Move", [] { return doMotionStagger0Move(1); }},
      {"doMotionStagger0Jog", [] { return doMotionStagger0Jog(2, true); }},
      {"doMotionStagger0Stop", doMotionStagger0Stop},
  });
  commands.insert(commands.end(), stageCommands.begin(), stageCommands.end());
  // No flags are named here, unlike in the scanner test below. If a sensor or stage command comes
  // to write a kernel flag of its own, the flag's number should be passed along with the table.
  ExpectRefusedAndNothingMoved(commands);
}

// Scanner control: without the scanner plug-in every command answers its
// value for a missing task; nothing reaches the kernel, the scene unit
// (long flag 0x26000, which the scanner task sets) included.
TEST_F(TaskApiKernelTest, ScannerCommandsWithoutTheScannerTaskChangeNothing)
{
  // A marker for the output parameter of doSetZnvPortID, different from the -1 passed as the port.
  // It is declared before the table because a row holds a reference to it and reads it when the
  // row is run.
  int found = 7;
  // The answer for a missing task differs from command to command: false, 0, -1, a null pointer,
  // or -100000 and 100000 for the width limits. Rows that return no bool compare with their own
  // such value, so false means refused. If doGetZnvWidthMax gives 100000, the row is false as
  // expected; if it gave 4, the row would be true and the test would fail. The port row also turns
  // true when found no longer holds 7.
  const std::vector<RefusedCommand> commands = OnTask(0x8036, {
      {"doSetZnvUnitInch", [] { return doSetZnvUnitInch(false); }},
      {"doSetZnvPlanarScan", doSetZnvPlanarScan},
      {"doSetZnvNumOfPlane", [] { return doSetZnvNumOfPlane(3); }},
      {"doZnvPlanarPreview", doZnvPlanarPreview},
      {"doZnvRotateStartScan", doZnvRotateStartScan},
      {"doZnvPlanarStopScan", doZnvPlanarStopScan},
      {"doSetZnvFilePath", [] { return doSetZnvFilePath(L"/scans"); }},
      {"isZnvSmartWidthSetting", isZnvSmartWidthSetting},
      {"doGetZnvNumOfPlane", [] { return doGetZnvNumOfPlane() != -1; }},
      {"doZnvPlanarEstimateTime", [] { return doZnvPlanarEstimateTime(true) != 0; }},
      {"doSetZnvHeightMax", [] { return doSetZnvHeightMax(4.0f) != 0.0f; }},
      {"doGetZnvHeightMax", [] { return doGetZnvHeightMax() != -1.0f; }},
      {"doSetZnvWidthMin", [] { return doSetZnvWidthMin(-4.0f) != -100000.0f; }},
      {"doGetZnvWidthMax", [] { return doGetZnvWidthMax() != 100000.0f; }},
      {"doUpdateZnvWidthMax", [] { return doUpdateZnvWidthMax() != -1.0f; }},
      {"doSetZnvWidthPitchAdjust", [] { return doSetZnvWidthPitchAdjust(-1, true) != 0.0f; }},
      {"doGetZnvFilePath", [] { return doGetZnvFilePath() != nullptr; }},
      {"doGetZNVDumpFileName", [] { return doGetZNVDumpFileName() != nullptr; }},
      {"doSetZnvPortID", [&found] { return doSetZnvPortID(-1, &found) != 0 || found != 7; }},
  });
  // The scene unit is named here because doSetZnvUnitInch is among the rows. The flag must keep
  // its value when there is no scanner task to act on the request.
  ExpectRefusedAndNothingMoved(commands, {0x26000});
}

}  // namespace
