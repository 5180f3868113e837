// The control mesh and quick surface commands on the stand-in kernel.  The
// expected tables are written from the command descriptions: task, record
// class, new or default record, operation code, fields, flag.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataCMeshGridEditor.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataQuickSurface.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataTagEditor.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kKeep;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;
using twTypeCode::kConstrainedMeshes;

// ---------------------------------------------------------------------------
// Control-mesh deletion (0x200B, default record)

using Delete = twTaskDataDeleteMesh;

void SeedCMeshDelete(Delete& r)
{
  SeedHeader(r);
  r.meshIndex = 13;
  r.compactAfterDelete = false;
}

TEST(ControlMeshCommandsTest, DeletionRunsTheDefaultRecordWithTheControlMeshCodes)
{
  const std::vector<CommandRow<Delete>> rows = {
      familyrows::Run<Delete>("doDeleteCMesh", doDeleteCMesh, 0x200B, false, 6, kRedraw),
      familyrows::Run<Delete>("doDeleteCFace", doDeleteCFace, 0x200B, false, 8, kRedraw),
  };
  for (const auto& row : rows)
    CheckCommandRow<Delete>(row, SeedCMeshDelete);
}

// ---------------------------------------------------------------------------
// Smoothing (0x200C): the smoother options on the default record; whole
// control meshes or their selected faces on new records.

using Smooth = twTaskDataSmoothMesh;

// The switches on, so that the ones a run turns off show, and the one it
// leaves (the first) stays.
void SeedCMeshSmooth(Smooth& r)
{
  SeedHeader(r);
  r.smoothedQuantity = 77;
  r.positionMethod = 88;
  r.meshIndex = 13;
  r.reserved = 0x55;
  r.useBackup = true;
  r.weighted = true;
  r.preserveVolume = true;
  r.iterationCount = 9;
  r.floatThreshold = -2.5f;
}

Fields<Smooth> SmoothControlMeshes()
{
  return All<Smooth>({Field<Smooth>(&Smooth::smoothedQuantity, int32_t{0}),
                      Field<Smooth>(&twTaskData::targetKind, kConstrainedMeshes),
                      Field<Smooth>(&Smooth::weighted, false), Field<Smooth>(&Smooth::preserveVolume, false)});
}

TEST(ControlMeshCommandsTest, SmoothingOptionsAndRuns)
{
  const std::vector<CommandRow<Smooth>> rows = {
      Option<Smooth>("doSetCMeshSmootherPointAverage", doSetCMeshSmootherPointAverage, 0x200C,
                     Field<Smooth>(&Smooth::positionMethod, int32_t{5})),
      Option<Smooth>("doSetCMeshSmootherAreaAverage", doSetCMeshSmootherAreaAverage, 0x200C,
                     Field<Smooth>(&Smooth::positionMethod, int32_t{6})),
      familyrows::Run<Smooth>("doSmoothCMesh", doSmoothCMesh, 0x200C, true, 1, kRedraw, SmoothControlMeshes()),
      familyrows::Run<Smooth>("doSmoothCFace", doSmoothCFace, 0x200C, true, 3, kRedraw, SmoothControlMeshes()),
  };
  for (const auto& row : rows)
    CheckCommandRow<Smooth>(row, SeedCMeshSmooth);
}

// ---------------------------------------------------------------------------
// Mirroring (new record) and cutting faces (default record), task 0x2014

using Copy = twTaskDataCopyMesh;

void SeedCMeshCopy(Copy& r)
{
  SeedHeader(r);
  r.selectionMode = 7;
  r.removeSource = true;
  r.sourceIndex = 5;
  r.resultIndex = 6;
  r.offset = -1.25f;
  r.translation = {1.5f, 2.5f, 3.5f};
}

Fields<Copy> ControlMeshScope(int32_t scope)
{
  return All<Copy>(
      {Field<Copy>(&twTaskData::targetKind, kConstrainedMeshes), Field<Copy>(&Copy::selectionMode, scope)});
}

TEST(ControlMeshCommandsTest, MirroringAndCuttingWorkOnControlMeshes)
{
  const std::vector<CommandRow<Copy>> rows = {
      familyrows::Run<Copy>("doMirrorCMesh", doMirrorCMesh, 0x2014, true, 5, kRedraw, ControlMeshScope(0)),
      familyrows::Run<Copy>("doCutCFace", doCutCFace, 0x2014, false, 1, kRedraw, ControlMeshScope(1)),
  };
  for (const auto& row : rows)
    CheckCommandRow<Copy>(row, SeedCMeshCopy);
}

// ---------------------------------------------------------------------------
// Locking points and marking seams (tag editor 0xC, default record)

using Tag = twTaskDataTagEditor;

void SeedCMeshTag(Tag& r)
{
  SeedHeader(r);
  r.tagKind = 77;
  r.meshIndex = 13;
  r.parameter = 99;
}

Fields<Tag> Action(int32_t kind) { return Field<Tag>(&Tag::tagKind, kind); }
Fields<Tag> SeamAction(int32_t kind)
{
  return All<Tag>({Field<Tag>(&twTaskData::targetKind, kConstrainedMeshes), Action(kind)});
}

TEST(ControlMeshCommandsTest, LockingAndSeamsRunTheTagEditorsDefaultRecord)
{
  const std::vector<CommandRow<Tag>> rows = {
      familyrows::Run<Tag>("doLocakSelectedCFacePoint", doLocakSelectedCFacePoint, 0xC, false, 12, kRedraw, Action(0)),
      familyrows::Run<Tag>("doUnlocakSelectedCFacePoint", doUnlocakSelectedCFacePoint, 0xC, false, 12, kRedraw,
                           Action(1)),
      familyrows::Run<Tag>("doLocakAllCMeshPoint", doLocakAllCMeshPoint, 0xC, false, 10, kRedraw, Action(1)),
      familyrows::Run<Tag>("doSetCMeshTextureSeam", doSetCMeshTextureSeam, 0xC, false, 22, kRedraw, SeamAction(45)),
      familyrows::Run<Tag>("doClearCMeshTextureSeam", doClearCMeshTextureSeam, 0xC, false, 22, kRedraw,
                           SeamAction(46)),
  };
  for (const auto& row : rows)
    CheckCommandRow<Tag>(row, SeedCMeshTag);
}

// ---------------------------------------------------------------------------
// Control-mesh morphing (0x202C): options on the default record; operations
// on new records with operation code 1 (the source mesh).

using Morph = twTaskDataCMeshMorph;
using MorphRow = CommandRow<Morph>;
constexpr int kMorphTask = 0x202C;

// Every switch off, so that a command that turns one on shows.
void SeedMorph(Morph& r)
{
  SeedHeader(r);
  r.operation = 77;
  r.refineMode = 9;
  r.reserved16 = 0xBEEF;
  r.trustNormal = false;
  r.computeDisplacement = false;
  r.keepCorrespondencePoints = false;
  r.refinePasses = 17;
  r.reserved32 = 0xCAFE;
}

// Every switch on, for the commands that turn one off.
void SeedMorphOn(Morph& r)
{
  SeedMorph(r);
  r.trustNormal = true;
  r.computeDisplacement = true;
  r.keepCorrespondencePoints = true;
}

Fields<Morph> Refine(uint32_t mode) { return Field<Morph>(&Morph::refineMode, mode); }
Fields<Morph> MorphOperation(int32_t operation) { return Field<Morph>(&Morph::operation, operation); }
Fields<Morph> OperationWithDisplacement(int32_t operation, bool compute)
{
  return All<Morph>({MorphOperation(operation), Field<Morph>(&Morph::computeDisplacement, compute)});
}

TEST(ControlMeshCommandsTest, MorphingOptionsStayInTheDefaultRecordAndOperationsRunNewRecords)
{
  const std::vector<MorphRow> rows = {
      Option<Morph>("doSetMorphTrustNormal", [] { return doSetMorphTrustNormal(true); }, kMorphTask,
                    Field<Morph>(&Morph::trustNormal, true)),
      Option<Morph>("doSetRefineNone", doSetRefineNone, kMorphTask, Refine(0)),
      Option<Morph>("doSetRefineClosestCP", doSetRefineClosestCP, kMorphTask, Refine(1)),
      Option<Morph>("doSetRefineRelaxCP", doSetRefineRelaxCP, kMorphTask, Refine(2)),
      Option<Morph>("doSetRefineRaytrace", doSetRefineRaytrace, kMorphTask, Refine(3)),
      Option<Morph>("doSetComputeDisplacement", [] { return doSetComputeDisplacement(true); }, kMorphTask,
                    Field<Morph>(&Morph::computeDisplacement, true)),
      Option<Morph>("doSetKeepCp", [] { return doSetKeepCp(true); }, kMorphTask,
                    Field<Morph>(&Morph::keepCorrespondencePoints, true)),
      familyrows::Run<Morph>("doCreateCMeshFromMesh", doCreateCMeshFromMesh, kMorphTask, true, 1, kRedraw,
                             MorphOperation(9)),
      familyrows::Run<Morph>("doCloneMeshColor", doCloneMeshColor, kMorphTask, true, 1, kRedraw, MorphOperation(10)),
      familyrows::Run<Morph>("doCloneMeshPerVertexInputUV", doCloneMeshPerVertexInputUV, kMorphTask, true, 1, kNoRedraw,
                 MorphOperation(11)),
      familyrows::Run<Morph>("doCloneMeshFaceUVI2O", doCloneMeshFaceUVI2O, kMorphTask, true, 1, kRedraw,
                             MorphOperation(12)),
      familyrows::Run<Morph>("doCloneMeshFaceUVI2I(true)", [] { return doCloneMeshFaceUVI2I(true); }, kMorphTask, true, 1,
                 kNoRedraw, OperationWithDisplacement(13, true)),
      familyrows::Run<Morph>("doComputeMeshDisplacement", doComputeMeshDisplacement, kMorphTask, true, 1, kNoRedraw,
                 OperationWithDisplacement(15, true)),
      familyrows::Run<Morph>("doCloneMeshLayerUV", doCloneMeshLayerUV, kMorphTask, true, 1, kRedraw,
                             MorphOperation(14)),
      // The vertex scope stays as the new record brings it.
      familyrows::Run<Morph>("doDetachCMesh", doDetachCMesh, kMorphTask, true, kKeep, kRedraw, MorphOperation(16)),
  };
  for (const MorphRow& row : rows)
    CheckCommandRow<Morph>(row, SeedMorph);
}

// The switches take the caller's bool both ways: a false argument turns a
// switch off rather than leaving it.
TEST(ControlMeshCommandsTest, MorphingSwitchesAlsoTurnOff)
{
  const std::vector<MorphRow> rows = {
      Option<Morph>("doSetMorphTrustNormal(false)", [] { return doSetMorphTrustNormal(false); }, kMorphTask,
                    Field<Morph>(&Morph::trustNormal, false)),
      Option<Morph>("doSetComputeDisplacement(false)", [] { return doSetComputeDisplacement(false); }, kMorphTask,
                    Field<Morph>(&Morph::computeDisplacement, false)),
      Option<Morph>("doSetKeepCp(false)", [] { return doSetKeepCp(false); }, kMorphTask,
                    Field<Morph>(&Morph::keepCorrespondencePoints, false)),
      familyrows::Run<Morph>("doCloneMeshFaceUVI2I(false)", [] { return doCloneMeshFaceUVI2I(false); }, kMorphTask, true, 1,
                 kNoRedraw, OperationWithDisplacement(13, false)),
  };
  for (const MorphRow& row : rows)
    CheckCommandRow<Morph>(row, SeedMorphOn);
}

// ---------------------------------------------------------------------------
// Control-mesh grid editor (0x7000, default record; registered by no module
// of this system, which the real-kernel test shows)

using GridSync = twTaskDataCMeshGridEditor;

TEST(ControlMeshCommandsTest, GridSynchronisationRunsTheDefaultRecord)
{
  const std::vector<CommandRow<GridSync>> rows = {
      familyrows::Run<GridSync>("doSyncCmeshToGridInterior", doSyncCmeshToGridInterior, 0x7000, false, 0, kRedraw),
      familyrows::Run<GridSync>("doSyncCmeshToGridBoundary", doSyncCmeshToGridBoundary, 0x7000, false, 1, kRedraw),
      familyrows::Run<GridSync>("doSyncCmeshFromGridInterior", doSyncCmeshFromGridInterior, 0x7000, false, 2, kRedraw),
      familyrows::Run<GridSync>("doSyncCmeshFromGridBoundary", doSyncCmeshFromGridBoundary, 0x7000, false, 3, kRedraw),
  };
  for (const auto& row : rows)
    CheckCommandRow<GridSync>(row, [](GridSync& r) { SeedHeader(r); });
}

// ---------------------------------------------------------------------------
// Quick surface (0x7A000): options on the default record; the pipeline on
// new records with run mode 1 (the worker thread).

using Quick = twTaskDataQuickSurface;
using QuickRow = CommandRow<Quick>;
constexpr int kQuickTask = 0x7A000;

void SeedQuick(Quick& r)
{
  SeedHeader(r);
  r.numLevels = -11;
  r.resolution = -12;
  r.iniLoop = -13;
  for (int i = 0; i < Quick::kLoopCount; ++i)
    r.loop[i] = -100 - i;
  r.finalLoop1 = -14;
  r.finalLoop2 = -15;
}

Fields<Quick> Worker() { return Field<Quick>(&twTaskData::runMode, int32_t{1}); }

TEST(ControlMeshCommandsTest, QuickSurfaceOptionsStayInTheDefaultRecordAndRunsGoToTheWorker)
{
  constexpr int kMax = std::numeric_limits<int>::max();
  const std::vector<QuickRow> rows = {
      Option<Quick>("doSetQLODResolution", [] { return doSetQLODResolution(1200); }, kQuickTask,
                    Field<Quick>(&Quick::resolution, int32_t{1200})),
      // The precision counts the levels above two: 3 gives the initial 5.
      Option<Quick>("doSetQLODPrecision(3)", [] { return doSetQLODPrecision(3); }, kQuickTask,
                    Field<Quick>(&Quick::numLevels, int32_t{5})),
      Option<Quick>("doSetQLODPrecision(-2)", [] { return doSetQLODPrecision(-2); }, kQuickTask,
                    Field<Quick>(&Quick::numLevels, int32_t{0})),
      // The sum wraps as 32-bit arithmetic does instead of overflowing.
      Option<Quick>("doSetQLODPrecision(max)", [] { return doSetQLODPrecision(kMax); }, kQuickTask,
                    Field<Quick>(&Quick::numLevels, std::numeric_limits<int32_t>::min() + 1)),
      Option<Quick>("doSetQLODIniLoop", [] { return doSetQLODIniLoop(25); }, kQuickTask,
                    Field<Quick>(&Quick::iniLoop, int32_t{25})),
      Option<Quick>("doSetQLODFinalLoop1", [] { return doSetQLODFinalLoop1(0); }, kQuickTask,
                    Field<Quick>(&Quick::finalLoop1, int32_t{0})),
      Option<Quick>("doSetQLODFinalLoop2", [] { return doSetQLODFinalLoop2(-3); }, kQuickTask,
                    Field<Quick>(&Quick::finalLoop2, int32_t{-3})),
      familyrows::Run<Quick>("doCreatQuickNURBS", doCreatQuickNURBS, kQuickTask, true, 0, kRedraw, Worker()),
      familyrows::Run<Quick>("doCreateQuickLOD", doCreateQuickLOD, kQuickTask, true, 1, kRedraw, Worker()),
      familyrows::Run<Quick>("doCreateQuickLODBase", doCreateQuickLODBase, kQuickTask, true, 2, kRedraw, Worker()),
      familyrows::Run<Quick>("doCreateQuickSubD", doCreateQuickSubD, kQuickTask, true, 3, kRedraw, Worker()),
      familyrows::Run<Quick>("doCreateSubDNURBS", doCreateSubDNURBS, kQuickTask, true, 4, kRedraw, Worker()),
  };
  for (const QuickRow& row : rows)
    CheckCommandRow<Quick>(row, SeedQuick);
}

// doSetQLODLoop writes one element of the ten loop counts, which a row's
// field setter cannot name, so its cases compare the record's bytes here
// with the same three kernels that CheckCommandRow uses.
class QuickLoopTest : public DefaultRecordTest<Quick> {
protected:
  QuickLoopTest() : DefaultRecordTest(kQuickTask, SeedQuick) {}

  // The record's bytes with loop[index] = count.
  std::vector<uint8_t> WithLoop(int index, int32_t count) const
  {
    return With(&defaults_.loop[index], &count, sizeof count);
  }
};

TEST_F(QuickLoopTest, EachIndexFromZeroToNineChangesExactlyItsCount)
{
  for (int index = 0; index < Quick::kLoopCount; ++index) {
    SCOPED_TRACE(index);
    const int32_t count = 40 + index;
    const std::vector<uint8_t> expected = WithLoop(index, count);
    EXPECT_TRUE(doSetQLODLoop(index, count));
    EXPECT_TRUE(SameBytes(Bytes(), expected));
  }
  EXPECT_TRUE(twStubKernel::Get().CallsOf("OnTaskRequest").empty()) << "an option runs nothing";
  EXPECT_TRUE(twStubKernel::Get().CallsOf("CreateTaskData").empty());
  EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0) << "a default record is never held";
}

// An index outside the ten counts would write into the fields after them:
// refused, nothing asked of the kernel, nothing changed.
TEST_F(QuickLoopTest, AnIndexOutsideTheTenCountsIsRefusedAndChangesNothing)
{
  const std::vector<uint8_t> before = Bytes();
  for (const int index : {-1, 10, 11, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(doSetQLODLoop(index, 99));
    EXPECT_TRUE(SameBytes(Bytes(), before));
  }
  EXPECT_TRUE(twStubKernel::Get().calls.empty());
}

TEST_F(QuickLoopTest, WithoutTheTaskOrWithAnotherRecordItAnswersFalse)
{
  CheckRefusedWithoutItsRecord([] { EXPECT_FALSE(doSetQLODLoop(3, 8)); });
}

}  // namespace
