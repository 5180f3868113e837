// The mesh selection and whole-mesh editing commands and the editing options
// on the stand-in kernel.  The expected tables are written from the command
// descriptions: task, record class, new or default record, operation code,
// fields, flag.  Every table runs twice, over records whose switches are
// all on and over records whose switches are all off, so that a switch a
// command sets shows whichever way it goes.
//
// The two sculpt-offset sequences have their own tests: the order of their
// requests and waits, what each run sees, what the smoothing task's default
// record keeps, the records they free, and waits ended by the abort flag.

#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataEditMarker.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTaskDataReverseOrientation.h"
#include "twTaskDataScaleMesh.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTaskDataSyncMesh.h"
#include "twTaskDataTagEditor.h"
#include "twTaskFrame.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kKeep;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;
using twTaskFrame::kAbortFlag;
using twTypeCode::kMeshes;

using Selection = twTaskDataMeshSelection;
using Smooth = twTaskDataSmoothMesh;
using Sculpt = twTaskDataSculptMesh;
using Copy = twTaskDataCopyMesh;
using Delete = twTaskDataDeleteMesh;
using Tag = twTaskDataTagEditor;
using Subdivide = twTaskDataSubdivideMesh;
using Reverse = twTaskDataReverseOrientation;
using Scale = twTaskDataScaleMesh;
using Sync = twTaskDataSyncMesh;
using PlaneCut = twTaskDataPlaneCutMesh;
using Marker = twTaskDataEditMarker;

// A plane no command builds.
twPlane3f OddPlane()
{
  // The point lies off the origin and the normal (0.6, 0.8, 0) runs along no axis, though its
  // length is 1 (0.36 + 0.64). The XY, XZ and YZ mirror commands put their planes through the
  // origin along an axis, so neither part can be mistaken for theirs.
  twPlane3f plane(twVec3f{1.0f, -2.0f, 3.0f}, twVec3f{0.6f, 0.8f, 0.0f});
  // These are set after construction, so a command that replaced just the point and the normal
  // would leave -7 and 9 behind and miss what MirrorPlane expects.
  plane.umin = -7.0f, plane.vmax = 9.0f;
  plane.symmetricV = false;
  return plane;
}

// Seeds: the header, then every field at a value no command writes; the
// switches all at `on`.
const float kProfile[4] = {1.0f, 0.5f, 0.25f, 0.0f};
// Three points, so that the seeded selection holds a polygon with an area and not an empty one.
const std::vector<twVec2f> kLasso = {{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 1.0f}};

// Here `on` reaches just useWeightScale; the remaining fields get the same values in both passes.
void SeedSelection(Selection& r, bool on)
{
  SeedHeader(r);
  r.shape = 41;
  r.useWeightScale = on;
  r.brushMode = 42;
  r.weightProfile.assign(std::begin(kProfile), std::end(kProfile));
  r.x0 = -1.5f, r.y0 = 2.5f, r.x1 = 300.25f, r.y1 = 400.75f;
  r.seedKind = 3;
  r.seedMesh = 43, r.seedElement = 44, r.seedElement2 = 45, r.seedExtra = 46;
  r.centre = {7.0f, 8.0f, 9.0f};
  r.idSet = {5, 6};
  r.lassoPolygon = kLasso;
  r.extra = 47;
}

// SculptSequenceTest seeds its default record with this too, with `on` true. The values must stay
// apart from what the sequences write: quantity 7 against 0 and 1, method 9 against 0, 17
// iterations against 5 and 50.
void SeedSmooth(Smooth& r, bool on)
{
  SeedHeader(r);
  r.smoothedQuantity = 7;
  r.positionMethod = 9;
  r.meshIndex = 11;
  r.reserved = 13;
  r.useBackup = on;
  r.weighted = on;
  r.preserveVolume = on;
  r.iterationCount = 17;
  // No row of this file expects a command to write the threshold, so 0.125 has to come back
  // unchanged from each of them.
  r.floatThreshold = 0.125f;
}

// SculptSequenceTest also fills its new records from here. Scope 51 and direction 52 must stay
// different from the values the commands store (scope 1; directions 0 to 4, 10 and 12), or a
// missing write would go unnoticed.
void SeedSculpt(Sculpt& r, bool on)
{
  SeedHeader(r);
  r.scope = 51;
  r.direction = 52;
  // An integer, though the commands store 0 or 1 in it: 53 makes a write of either value visible
  // in both passes.
  r.relative = 53;
  r.source = 54;
  r.indent = on;
  r.weighted = on;
  r.reservedAttribute = 55;
  r.weightAttribute = 56;
  r.plane = OddPlane();
  r.planeAmount = 57.5;
  r.controlMesh = 58;
  r.step = 59.5f, r.minimumDistance = 60.5f, r.maximumDistance = 61.5f;
  r.rings = 62;
  r.fixedDirection = {63.0f, 64.0f, 65.0f};
  // One element of each spare block is marked, so that a command clearing or overwriting the block
  // would show up in the comparison.
  r.spareWords[2] = 66;
  r.spareMatrix.m[5] = 67.0f;
}

// CopyAndMarkerOptions spells out the translation (75, 76, 77) in its expected values, so a change
// of it here has to be made there as well.
void SeedCopy(Copy& r, bool on)
{
  SeedHeader(r);
  r.selectionMode = 71;
  r.removeSource = on;
  r.sourceIndex = 72;
  r.resultIndex = 73;
  r.offset = 74.5f;
  r.translation = {75.0f, 76.0f, 77.0f};
  r.plane = OddPlane();
  // A first character in the name and the description is enough to show a command that writes or
  // clears them.
  r.newMeshName[0] = u'n';
  r.newMeshDescription[0] = u'd';
}

// Mesh 81 is none of the ids the deletion rows pass (7, -1 and INT_MAX), so an id that was not
// stored would be noticed.
void SeedDelete(Delete& r, bool on)
{
  SeedHeader(r);
  r.meshIndex = 81;
  r.plane = OddPlane();
  r.compactAfterDelete = on;
}

// This record has no switch to seed. The unnamed parameter stays because CheckRows takes a pointer
// to a function of exactly this signature.
void SeedTag(Tag& r, bool)
{
  SeedHeader(r);
  r.tagKind = 91;
  r.meshIndex = 92;
  r.parameter = 93;
}

void SeedSubdivide(Subdivide& r, bool on)
{
  SeedHeader(r);
  r.keepLowerLevel = on;
  r.splitBoundary = on;
  r.scheme = 101;
  r.smoothOption = on;
}

// No row expects meshIndex to be written, so 111 has to survive doReverseSelectedMeshNormal. The
// unused switch is there for CheckRows, as in SeedTag.
void SeedReverse(Reverse& r, bool)
{
  SeedHeader(r);
  r.meshIndex = 111;
}

void SeedScale(Scale& r, bool on)
{
  SeedHeader(r);
  r.pivotSource = 121;
  r.frameSource = 122;
  // The one field of this record that follows the switch; scale, pivot and frame are the same in
  // both passes.
  r.applyTransform = on ? 0x5C : 0;
  r.scale = {1.5f, 2.5f, 3.5f};
  r.pivot = {-1.0f, -2.0f, -3.0f};
  r.frame.m[12] = 123.0f;
}

// Both commands on this record are expected to store scope 0, which the seeded 131 makes visible.
void SeedSync(Sync& r, bool)
{
  SeedHeader(r);
  r.scope = 131;
}

// Side 141 lies outside the 0, 1 and 2 the options store, so even the option that stores 0 has to
// write it to pass.
void SeedPlaneCut(PlaneCut& r, bool on)
{
  SeedHeader(r);
  r.deleteSide = 141;
  r.fineCut = on;
  r.splitInTwo = on;
  r.plane = OddPlane();
}

// The marker rows write the position or the absolute switch, never both, and they leave target,
// index and value as seeded.
void SeedMarker(Marker& r, bool on)
{
  SeedHeader(r);
  r.target = 151;
  r.markerIndex = 152;
  r.value = 153;
  r.absolute = on;
  r.x = 154.5f, r.y = 155.5f, r.z = 156.5f;
}

// Every row of a table, over both seeds.
template <class Record>
void CheckRows(const std::vector<CommandRow<Record>>& rows, void (*seed)(Record&, bool))
{
  // One pass alone could hide a command that stores nothing. With the switches on,
  // doSetSmoothPreserveVolume(true) would match its expected record without writing a thing; with
  // them off the missing write shows. For the (false) row it is the other way round.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "switches on" : "switches off");
    // CheckCommandRow wants a seed that takes the record alone, so the lambda binds the switch of
    // the current pass.
    for (const CommandRow<Record>& row : rows)
      CheckCommandRow<Record>(row, [=](Record& r) { seed(r, on); });
  }
}

// The expected copy record with its plane written member by member: the
// command assigns the plane's members, not the padding bytes a whole plane
// built elsewhere would bring into the image.
Fields<Copy> MirrorPlane(const twVec3f& normal)
{
  // The capture copies the normal out of the reference, so the returned function does not depend
  // on how long the caller's argument lives.
  return [=](RecordImage<Copy>& e) {
    // An image is plain bytes, so they are laid over a real record to reach the plane by its
    // member names. Being static does not carry anything from one call to the next, because the
    // copy below overwrites the whole object.
    static Copy scratch;
    // The image has to hold at least sizeof(Copy) bytes. Field changes made to it earlier, such as
    // the selection mode, come along with them and therefore survive the rebuild at the end.
    std::memcpy(static_cast<void*>(&scratch), e.bytes().data(), sizeof(Copy));
    const twPlane3f plane(twVec3f{0.0f, 0.0f, 0.0f}, normal);
    twPlane3f& p = scratch.plane;
    // The members are listed by hand down to the symmetry switches. If twPlane3f gains a member
    // that the command copies, it has to be added here too, or the expected record keeps
    // OddPlane's value for it.
    p.origin = plane.origin, p.normal = plane.normal, p.uAxis = plane.uAxis, p.vAxis = plane.vAxis;
    p.umin = plane.umin, p.umax = plane.umax, p.vmin = plane.vmin, p.vmax = plane.vmax;
    p.wmin = plane.wmin, p.wmax = plane.wmax;
    p.symmetricU = plane.symmetricU, p.symmetricV = plane.symmetricV, p.symmetricW = plane.symmetricW;
    e = RecordImage<Copy>(scratch);
  };
}

// ---------------------------------------------------------------------------
// Mesh selection and whole-mesh editing

TEST(MeshCommandsTest, MeshSelectionRunsOnTheDefaultRecord)
{
  // The argument of doSelectAllMesh changes the redraw flag and nothing else: both rows expect
  // operation 13 on the same record. None of these rows names a field, so the seeded shape, brush,
  // ids and polygon have to stay.
  CheckRows<Selection>(
      {
          familyrows::Run<Selection>("doSelectAllMesh(true)", [] { return doSelectAllMesh(true); }, 0x2002, false, 13, kRedraw),
          familyrows::Run<Selection>("doSelectAllMesh(false)", [] { return doSelectAllMesh(false); }, 0x2002, false, 13, kNoRedraw),
          familyrows::Run<Selection>("doInverseSelectMesh", doInverseSelectMesh, 0x2002, false, 17, kRedraw),
          familyrows::Run<Selection>("doClearMeshSelection", doClearMeshSelection, 0x2002, false, 21, kRedraw),
      },
      SeedSelection);
}

// Recomputing the normals is operation 1 like plain smoothing and differs by quantity 20 in place
// of the seeded 7. doSmoothDefault writes neither operation nor target kind and hands the record
// on as it came.
TEST(MeshCommandsTest, SmoothingRunsOnNewRecords)
{
  CheckRows<Smooth>(
      {
          familyrows::Run<Smooth>("doRecomputeSelectedMeshNormal", doRecomputeSelectedMeshNormal, 0x200C, true, 1, kRedraw,
                      All<Smooth>({Field<Smooth>(&Smooth::targetKind, kMeshes), Field<Smooth>(&Smooth::smoothedQuantity, int32_t{20})})),
          familyrows::Run<Smooth>("doSmoothSelectedMesh", doSmoothSelectedMesh, 0x200C, true, 1, kRedraw,
                      Field<Smooth>(&Smooth::targetKind, kMeshes)),
          familyrows::Run<Smooth>("doSmoothDefault", doSmoothDefault, 0x200C, true, kKeep, kRedraw),
      },
      SeedSmooth);
}

TEST(MeshCommandsTest, ShrinkGrowAndOutOfBandSelectionRunOnNewSculptRecords)
{
  // Shrinking and growing share every field but indent: false shrinks, true grows. The four zeros
  // and ones replace seeds from 51 to 54, so a field left out by the command would keep its seed
  // and fail the row.
  const auto alongNormals = [](bool indent) {
    return All<Sculpt>({Field<Sculpt>(&Sculpt::targetKind, kMeshes), Field<Sculpt>(&Sculpt::indent, indent),
                        Field<Sculpt>(&Sculpt::scope, int32_t{1}), Field<Sculpt>(&Sculpt::relative, int32_t{0}),
                        Field<Sculpt>(&Sculpt::direction, int32_t{0}), Field<Sculpt>(&Sculpt::source, int32_t{0})});
  };
  // The third row expects direction 12 alone, with scope, source and operation as they came. It is
  // the same direction doSculptOffsetSmoothSelectedMesh stores for its first request.
  CheckRows<Sculpt>(
      {
          familyrows::Run<Sculpt>("doShrinkSelectedMesh", doShrinkSelectedMesh, 0x200D, true, kKeep, kRedraw, alongNormals(false)),
          familyrows::Run<Sculpt>("doGrowSelectedMesh", doGrowSelectedMesh, 0x200D, true, kKeep, kRedraw, alongNormals(true)),
          familyrows::Run<Sculpt>("doSculptOffsetSelectOutOfBoundFace", doSculptOffsetSelectOutOfBoundFace, 0x200D, true, kKeep,
                      kRedraw, Field<Sculpt>(&Sculpt::direction, int32_t{12})),
      },
      SeedSculpt);
}

TEST(MeshCommandsTest, CopyCommandsSetOperationAndWholeMeshScope)
{
  // Selection mode 0 replaces the seeded 71 in every row below. The second form adds the target
  // kind, which just the cap and the shell write; for the others a changed target kind is an
  // error.
  const auto meshes = Field<Copy>(&Copy::selectionMode, int32_t{0});
  const auto meshesOfKind = All<Copy>({Field<Copy>(&Copy::targetKind, kMeshes), Field<Copy>(&Copy::selectionMode, int32_t{0})});
  // The rows marked false run on the default record, the one the copy options store into. So an
  // offset set by doSetCopyOffset is there when doCopyAddOffsetOnSelectedMesh hands the record on;
  // a switch to a new record would cut that link.
  CheckRows<Copy>(
      {
          familyrows::Run<Copy>("doCombineSelectedMesh", doCombineSelectedMesh, 0x2014, true, 4, kRedraw, meshes),
          familyrows::Run<Copy>("doWeldSelectedMesh", doWeldSelectedMesh, 0x2014, true, 5, kRedraw, meshes),
          familyrows::Run<Copy>("doSeparateSelectedMesh", doSeparateSelectedMesh, 0x2014, false, 6, kRedraw, meshes),
          familyrows::Run<Copy>("doCopyAddTranslationOnSelectedMesh", doCopyAddTranslationOnSelectedMesh, 0x2014, false, 3, kRedraw,
                    meshes),
          familyrows::Run<Copy>("doCopyAddOffsetOnSelectedMesh", doCopyAddOffsetOnSelectedMesh, 0x2014, false, 2, kRedraw, meshes),
          familyrows::Run<Copy>("doCopySelectedMesh", doCopySelectedMesh, 0x2014, false, 0, kRedraw, meshes),
          familyrows::Run<Copy>("doMirrorCopyMeshByPlaneWidget", doMirrorCopyMeshByPlaneWidget, 0x2014, true, 17, kRedraw, meshes),
          familyrows::Run<Copy>("doMirrorMergeMeshByPlaneWidget", doMirrorMergeMeshByPlaneWidget, 0x2014, true, 21, kRedraw, meshes),
          familyrows::Run<Copy>("doCapMeshByPlaneWidget", doCapMeshByPlaneWidget, 0x2014, false, 23, kRedraw, meshesOfKind),
          familyrows::Run<Copy>("doShellMeshByPlaneWidget", doShellMeshByPlaneWidget, 0x2014, false, 26, kRedraw, meshesOfKind),
          // The mirror plane through the origin, by the point-and-normal
          // frame; nothing else of the record moves.
          familyrows::Run<Copy>("doMirrorMeshYZPlane", doMirrorMeshYZPlane, 0x2014, true, 16, kRedraw,
                    All<Copy>({meshes, MirrorPlane({1.0f, 0.0f, 0.0f})})),
          familyrows::Run<Copy>("doMirrorMeshXZPlane", doMirrorMeshXZPlane, 0x2014, true, 16, kRedraw,
                    All<Copy>({meshes, MirrorPlane({0.0f, 1.0f, 0.0f})})),
          familyrows::Run<Copy>("doMirrorMeshXYPlane", doMirrorMeshXYPlane, 0x2014, true, 16, kRedraw,
                    All<Copy>({meshes, MirrorPlane({0.0f, 0.0f, 1.0f})})),
      },
      SeedCopy);
}

// What the copy task receives for doMirrorMeshXZPlane: the plane y = 0, a
// point mirrored through it lands where a user expects.
TEST(MeshCommandsTest, MirroringAtXZUsesThePlaneYEqualsZero)
{
  // The stub kernel is one object for the whole process, so whatever an earlier test installed has
  // to be dropped before this one sets up its own.
  twStubKernel& stub = twStubKernel::Get();
  stub.Reset();
  RecordLedger ledger;
  stub.newRecords[0x2014] = [&]() -> twTaskData* { return new CountedRecord<Copy>(ledger); };
  twPlane3f seen;
  // The plane is copied while the request runs. The command asked for this record itself and may
  // have freed it by the time it returns, so reading it afterwards would be too late.
  stub.onRequest = [&](int, twTaskData* record, int) { seen = dynamic_cast<Copy*>(record)->plane; };
  ASSERT_TRUE(doMirrorMeshXZPlane());
  EXPECT_EQ(seen.origin, (twVec3f{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(seen.normal, (twVec3f{0.0f, 1.0f, 0.0f}));
  // The point (2, 3, -4) lies 3 above the plane along its normal. Mirroring takes off twice that
  // distance, so y becomes 3 - 6 = -3 while x and z stay.
  const twVec3f mirrored = seen.MirrorPoint({2.0f, 3.0f, -4.0f});
  EXPECT_NEAR(mirrored.x, 2.0f, 1e-6f);
  EXPECT_NEAR(mirrored.y, -3.0f, 1e-6f);
  EXPECT_NEAR(mirrored.z, -4.0f, 1e-6f);
  // The functions installed above refer to the local ledger and plane, while the stub lives on
  // after the test.
  stub.Reset();
}

// Deletion by selection is operation 0 on the default record and leaves meshIndex at 81. Deletion
// by id is operation 1 on a new record, and its second argument decides the redraw alone.
TEST(MeshCommandsTest, DeletionByRecordAndById)
{
  CheckRows<Delete>(
      {
          familyrows::Run<Delete>("doDeleteSelectedMesh", doDeleteSelectedMesh, 0x200B, false, 0, kRedraw),
          // An id that names no mesh is handed on all the same.
          familyrows::Run<Delete>("doDeleteSpecifiedMesh(7, true)", [] { return doDeleteSpecifiedMesh(7, true); }, 0x200B, true, 1,
                      kRedraw, Field<Delete>(&Delete::meshIndex, int32_t{7})),
          familyrows::Run<Delete>("doDeleteSpecifiedMesh(-1, false)", [] { return doDeleteSpecifiedMesh(-1, false); }, 0x200B,
                      true, 1, kNoRedraw, Field<Delete>(&Delete::meshIndex, int32_t{-1})),
          familyrows::Run<Delete>("doDeleteSpecifiedMesh(INT_MAX, false)",
                      [] { return doDeleteSpecifiedMesh(std::numeric_limits<int>::max(), false); }, 0x200B, true, 1,
                      kNoRedraw, Field<Delete>(&Delete::meshIndex, std::numeric_limits<int32_t>::max())),
      },
      SeedDelete);
}

// The numbers 20 and 21 occur both as operations and as tag kinds, so the two columns are easy to
// swap. Setting is operation 21 with tag 20 for the source or 21 for the target; resetting is
// operation 20 with tag 22, and it alone also writes the target kind.
TEST(MeshCommandsTest, MorphingTagsRunWithoutRedraw)
{
  CheckRows<Tag>(
      {
          familyrows::Run<Tag>("doSetSelectedMeshAsMorphingSource", doSetSelectedMeshAsMorphingSource, 0xC, false, 21, kNoRedraw,
                   Field<Tag>(&Tag::tagKind, int32_t{20})),
          familyrows::Run<Tag>("doSetSelectedMeshAsMorphingTarget", doSetSelectedMeshAsMorphingTarget, 0xC, false, 21, kNoRedraw,
                   Field<Tag>(&Tag::tagKind, int32_t{21})),
          familyrows::Run<Tag>("doResetSelectedMeshMorphingState", doResetSelectedMeshMorphingState, 0xC, false, 20, kNoRedraw,
                   All<Tag>({Field<Tag>(&Tag::targetKind, kMeshes), Field<Tag>(&Tag::tagKind, int32_t{22})})),
      },
      SeedTag);
}

TEST(MeshCommandsTest, WholeMeshTransformsAndThePlaneCut)
{
  // The rows of a table share one record class, so each task of this test gets a CheckRows call of
  // its own.
  CheckRows<Subdivide>({familyrows::Run<Subdivide>("doSubdivideSelectedMesh", doSubdivideSelectedMesh, 0x2013, false, 1, kRedraw,
                                       Field<Subdivide>(&Subdivide::targetKind, kMeshes))},
                       SeedSubdivide);
  CheckRows<Reverse>({familyrows::Run<Reverse>("doReverseSelectedMeshNormal", doReverseSelectedMeshNormal, 0x2021, true, 0, kRedraw)},
                     SeedReverse);
  // No field is expected to change: the command hands on the scale, pivot and frame that the
  // default record already holds.
  CheckRows<Scale>({familyrows::Run<Scale>("doScaleSelectedMesh", doScaleSelectedMesh, 0x2024, false, 1, kRedraw)}, SeedScale);
  // The two commands share task, record and scope and are told apart by the operation alone: 1
  // updates, 0 syncs.
  CheckRows<Sync>(
      {
          familyrows::Run<Sync>("doUpdateSelectedMesh", doUpdateSelectedMesh, 0x2026, false, 1, kRedraw,
                    Field<Sync>(&Sync::scope, int32_t{0})),
          familyrows::Run<Sync>("doSyncSelectedMesh", doSyncSelectedMesh, 0x2026, false, 0, kRedraw,
                    Field<Sync>(&Sync::scope, int32_t{0})),
      },
      SeedSync);
  // The side to delete and the plane are not the command's to fill in: the seeded 141 and OddPlane
  // have to reach the task as they came with the record.
  CheckRows<PlaneCut>({familyrows::Run<PlaneCut>("doCutMeshByPlaneWidget", doCutMeshByPlaneWidget, 0x2017, true, 1, kRedraw)},
                      SeedPlaneCut);
}

// ---------------------------------------------------------------------------
// Editing options

TEST(MeshCommandsTest, SmoothingOptions)
{
  // Iteration counts 0 and -3 are expected back exactly as given, so the setter must neither clamp
  // nor refuse them.
  CheckRows<Smooth>(
      {
          Option<Smooth>("doSetSmoothIteration(12)", [] { return doSetSmoothIteration(12); }, 0x200C,
                         Field<Smooth>(&Smooth::iterationCount, int32_t{12})),
          Option<Smooth>("doSetSmoothIteration(0)", [] { return doSetSmoothIteration(0); }, 0x200C,
                         Field<Smooth>(&Smooth::iterationCount, int32_t{0})),
          Option<Smooth>("doSetSmoothIteration(-3)", [] { return doSetSmoothIteration(-3); }, 0x200C,
                         Field<Smooth>(&Smooth::iterationCount, int32_t{-3})),
          Option<Smooth>("doSetSmoothPreserveVolume(true)", [] { return doSetSmoothPreserveVolume(true); }, 0x200C,
                         Field<Smooth>(&Smooth::preserveVolume, true)),
          Option<Smooth>("doSetSmoothPreserveVolume(false)", [] { return doSetSmoothPreserveVolume(false); }, 0x200C,
                         Field<Smooth>(&Smooth::preserveVolume, false)),
      },
      SeedSmooth);
}

TEST(MeshCommandsTest, SculptOptions)
{
  // Source first, then direction. The source is 2 for the current position, 1 for the original and
  // 0 for the backup; the direction is 0 for the normal, 1 for the first normal, 2 for the screen
  // normal and 4 for the fixed one.
  const auto base = [](int source, int direction) {
    return All<Sculpt>({Field<Sculpt>(&Sculpt::source, int32_t{source}), Field<Sculpt>(&Sculpt::direction, int32_t{direction})});
  };
  // Binds the sculpting task, so that a row gives just its name, its call and the fields it
  // changes.
  const auto opt = [](const char* name, std::function<bool()> call, Fields<Sculpt> kept) {
    return Option<Sculpt>(name, std::move(call), 0x200D, std::move(kept));
  };
  // Options that name a direction alone, 10 for the control surface and 3 for screen parallel,
  // must leave the source at the seeded 54. The offsets are stored as given, a negative minimum
  // included.
  CheckRows<Sculpt>(
      {
          // The one option that runs: the active mesh becomes the control
          // surface, on a new record, without redraw.
          familyrows::Run<Sculpt>("doSetSculptControlSurface", doSetSculptControlSurface, 0x200D, true, 1, kNoRedraw),
          opt("doSetSculptDeltaOffset", [] { return doSetSculptDeltaOffset(0.75f); },
              Field<Sculpt>(&Sculpt::step, 0.75f)),
          opt("doSetSculptMinOffset", [] { return doSetSculptMinOffset(-2.5f); },
              Field<Sculpt>(&Sculpt::minimumDistance, -2.5f)),
          opt("doSetSculptMaxOffset", [] { return doSetSculptMaxOffset(1e6f); },
              Field<Sculpt>(&Sculpt::maximumDistance, 1e6f)),
          // Stored negated, as the relative switch.
          opt("doSetSculptAbsolute(true)", [] { return doSetSculptAbsolute(true); },
              Field<Sculpt>(&Sculpt::relative, int32_t{0})),
          opt("doSetSculptAbsolute(false)", [] { return doSetSculptAbsolute(false); },
              Field<Sculpt>(&Sculpt::relative, int32_t{1})),
          opt("doSetSculptIndent(true)", [] { return doSetSculptIndent(true); }, Field<Sculpt>(&Sculpt::indent, true)),
          opt("doSetSculptIndent(false)", [] { return doSetSculptIndent(false); },
              Field<Sculpt>(&Sculpt::indent, false)),
          // Weighting on names the weight field; off leaves the name as it was.
          opt("doSetSculptWeighted(true)", [] { return doSetSculptWeighted(true); },
              All<Sculpt>({Field<Sculpt>(&Sculpt::weighted, true), Field<Sculpt>(&Sculpt::weightAttribute, int32_t{31})})),
          opt("doSetSculptWeighted(false)", [] { return doSetSculptWeighted(false); },
              Field<Sculpt>(&Sculpt::weighted, false)),
          opt("doSetSculptCurrentPosNormal", doSetSculptCurrentPosNormal, base(2, 0)),
          opt("doSetSculptOriginalPosNormal", doSetSculptOriginalPosNormal, base(1, 0)),
          opt("doSetSculptFromControlSurface", doSetSculptFromControlSurface,
              Field<Sculpt>(&Sculpt::direction, int32_t{10})),
          opt("doSetSculptBackupPosNormal", doSetSculptBackupPosNormal, base(0, 0)),
          opt("doSetSculptBackupPosFirstNormal", doSetSculptBackupPosFirstNormal, base(0, 1)),
          opt("doSetSculptBackupPosScreenNormal", doSetSculptBackupPosScreenNormal, base(0, 2)),
          opt("doSetSculptBackupPosGlobalDirFixed", [] { return doSetSculptBackupPosGlobalDirFixed(0.0f, -1.0f, 0.5f); },
              All<Sculpt>({base(0, 4), Field<Sculpt>(&Sculpt::fixedDirection, twVec3f{0.0f, -1.0f, 0.5f})})),
          opt("doSetSculptDirScreenParallel", doSetSculptDirScreenParallel,
              Field<Sculpt>(&Sculpt::direction, int32_t{3})),
      },
      SeedSculpt);
}

TEST(MeshCommandsTest, SubdivisionAndPlaneCutOptions)
{
  // Just splitBoundary may move: keepLowerLevel and smoothOption are seeded with the same switch
  // value, so a setter that hit one of them instead would fail in one of the passes.
  CheckRows<Subdivide>(
      {
          Option<Subdivide>("doSetSubdivideBoundary(true)", [] { return doSetSubdivideBoundary(true); }, 0x2013,
                            Field<Subdivide>(&Subdivide::splitBoundary, true)),
          Option<Subdivide>("doSetSubdivideBoundary(false)", [] { return doSetSubdivideBoundary(false); }, 0x2013,
                            Field<Subdivide>(&Subdivide::splitBoundary, false)),
      },
      SeedSubdivide);
  // The three side options are exclusive values of one field, 0, 1 and 2, so the last one called
  // wins. Fine cutting is a switch of its own and must not disturb the side.
  CheckRows<PlaneCut>(
      {
          Option<PlaneCut>("doSetSectionCut", doSetSectionCut, 0x2017, Field<PlaneCut>(&PlaneCut::deleteSide, int32_t{0})),
          Option<PlaneCut>("doSetDeletePositive", doSetDeletePositive, 0x2017,
                           Field<PlaneCut>(&PlaneCut::deleteSide, int32_t{1})),
          Option<PlaneCut>("doSetDeleteNegative", doSetDeleteNegative, 0x2017,
                           Field<PlaneCut>(&PlaneCut::deleteSide, int32_t{2})),
          Option<PlaneCut>("doSetFineCut(true)", [] { return doSetFineCut(true); }, 0x2017,
                           Field<PlaneCut>(&PlaneCut::fineCut, true)),
          Option<PlaneCut>("doSetFineCut(false)", [] { return doSetFineCut(false); }, 0x2017,
                           Field<PlaneCut>(&PlaneCut::fineCut, false)),
      },
      SeedPlaneCut);
}

TEST(MeshCommandsTest, CopyAndMarkerOptions)
{
  // The seeded translation is (75, 76, 77): one component changes at a time.
  CheckRows<Copy>(
      {
          Option<Copy>("doSetCopyOffset", [] { return doSetCopyOffset(-0.375f); }, 0x2014,
                       Field<Copy>(&Copy::offset, -0.375f)),
          Option<Copy>("doSetCopyTranslation", [] { return doSetCopyTranslation(1.0f, -2.0f, 3.5f); }, 0x2014,
                       Field<Copy>(&Copy::translation, twVec3f{1.0f, -2.0f, 3.5f})),
          Option<Copy>("doSetCopyTranslationX", [] { return doSetCopyTranslationX(-8.0f); }, 0x2014,
                       Field<Copy>(&Copy::translation, twVec3f{-8.0f, 76.0f, 77.0f})),
          Option<Copy>("doSetCopyTranslationY", [] { return doSetCopyTranslationY(0.25f); }, 0x2014,
                       Field<Copy>(&Copy::translation, twVec3f{75.0f, 0.25f, 77.0f})),
          Option<Copy>("doSetCopyTranslationZ", [] { return doSetCopyTranslationZ(1e-3f); }, 0x2014,
                       Field<Copy>(&Copy::translation, twVec3f{75.0f, 76.0f, 1e-3f})),
          Option<Copy>("doSetCopyRemoveOriginal(true)", [] { return doSetCopyRemoveOriginal(true); }, 0x2014,
                       Field<Copy>(&Copy::removeSource, true)),
          Option<Copy>("doSetCopyRemoveOriginal(false)", [] { return doSetCopyRemoveOriginal(false); }, 0x2014,
                       Field<Copy>(&Copy::removeSource, false)),
      },
      SeedCopy);
  // Setting the position leaves the absolute switch alone and the other way round, so a host may
  // call the two in either order.
  CheckRows<Marker>(
      {
          Option<Marker>("doSetMarkerPosition", [] { return doSetMarkerPosition(-1.0f, 2.0f, -3.0f); }, 0x2027,
                         All<Marker>({Field<Marker>(&Marker::x, -1.0f), Field<Marker>(&Marker::y, 2.0f), Field<Marker>(&Marker::z, -3.0f)})),
          Option<Marker>("doSetMarkerPositionAbsolute(true)", [] { return doSetMarkerPositionAbsolute(true); }, 0x2027,
                         Field<Marker>(&Marker::absolute, true)),
          Option<Marker>("doSetMarkerPositionAbsolute(false)", [] { return doSetMarkerPositionAbsolute(false); },
                         0x2027, Field<Marker>(&Marker::absolute, false)),
      },
      SeedMarker);
}

// ---------------------------------------------------------------------------
// The sculpt-offset sequences

// A new sculpt record per request for one, the smoothing task's default
// record, both seeded with every switch on; each request is noted with the
// record's bytes as the task would see them.
class SculptSequenceTest : public ::testing::Test {
protected:
  // One request as the task would have met it. The record's address serves for comparing identity
  // alone, since a sculpt record is already freed when the tests look at it; its contents are read
  // from the bytes.
  struct Seen {
    int task;
    twTaskData* record;
    int flag;
    // A copy is needed for the smoothing record as well: the offset sequence changes the same
    // default record between its first two requests, from quantity 0 to quantity 1, and later
    // reads would show the last state for both.
    std::vector<uint8_t> bytes;
  };

  // Tests that run several cases also call this directly to start over. It does not clear
  // sculptLedger_, so those tests reset the ledger themselves before they count again.
  void SetUp() override
  {
    stub().Reset();
    seen_.clear();
    // Seeded anew each time, because the sequences write into this record and leave their values
    // there.
    SeedSmooth(smoothDefaults_, true);
    smoothBefore_ = RecordImage<Smooth>(smoothDefaults_);
    stub().newRecords[0x200D] = [this]() -> twTaskData* {
      auto* record = new CountedRecord<Sculpt>(sculptLedger_);
      SeedSculpt(*record, true);
      sculpt_ = record;
      // Taken before the command gets hold of the record, so the reference count in this image is
      // the seeded one; HeldSculpt corrects it.
      sculptBefore_ = RecordImage<Sculpt>(*record);
      return record;
    };
    // The stub gets just the address and the fixture stays the owner, as the kernel owns its
    // default records. A command must therefore not free this one.
    stub().defaultRecords[0x200C] = &smoothDefaults_;
    stub().onRequest = [this](int task, twTaskData* record, int flag) {
      // The task number decides which class the record is read as: 0x200C is smoothing, and
      // anything else is taken for a sculpt record. A sequence that requests a third task would
      // need a branch of its own here.
      std::vector<uint8_t> bytes = task == 0x200C ? RecordImage<Smooth>(*static_cast<Smooth*>(record)).bytes()
                                                  : RecordImage<Sculpt>(*static_cast<Sculpt*>(record)).bytes();
      seen_.push_back({task, record, flag, std::move(bytes)});
    };
  }
  void TearDown() override { stub().Reset(); }
  static twStubKernel& stub() { return twStubKernel::Get(); }

  // The calls that make the sequence's rhythm: requests, sleeps, polls.
  std::vector<std::string> Rhythm() const
  {
    std::vector<std::string> rhythm;
    // Calls of other kinds, such as record look-ups, are left out, so a command may change those
    // without breaking the expected rhythm. Task ids come out in decimal: 0x200C reads "request
    // 8204" and 0x200D "request 8205".
    for (const twStubCall& call : twStubKernel::Get().calls) {
      if (call.function == "OnTaskRequest")
        rhythm.push_back("request " + std::to_string(call.id));
      else if (call.function == "Sleep")
        rhythm.push_back("sleep " + std::to_string(call.value));
      else if (call.function == "IsTaskComplete")
        rhythm.push_back("poll");
    }
    return rhythm;
  }

  // The smoothing record of the sequences: positions by the plain step,
  // neither backup nor weights.
  RecordImage<Smooth> PlainSmoothing(int op, int iterations, int quantity) const
  {
    // Starts from the seeded image, so fields not named below, among them preserveVolume, the mesh
    // index and the threshold, are expected to keep their seeds. The reference count stays too, as
    // the sequences do not hold the default record.
    RecordImage<Smooth> e = smoothBefore_;
    e.Set(&Smooth::targetKind, kMeshes);
    e.Set(&Smooth::opCode, int32_t{op});
    e.Set(&Smooth::smoothedQuantity, int32_t{quantity});
    e.Set(&Smooth::positionMethod, int32_t{0});
    e.Set(&Smooth::iterationCount, int32_t{iterations});
    // The fixture seeds these two switches on, so the expected false proves that the command
    // writes them.
    e.Set(&Smooth::useBackup, false);
    e.Set(&Smooth::weighted, false);
    return e;
  }

  // The sculpt record as it stands while held by the command.
  RecordImage<Sculpt> HeldSculpt() const
  {
    RecordImage<Sculpt> e = sculptBefore_;
    // The command adds one reference before its request, and the images in seen_ are taken while
    // it holds it. Without this line they would differ from the expected image in the count.
    e.Set(&twTaskData::refCount, int32_t{1});
    return e;
  }

  void ExpectSculptFreedOnce() const
  {
    // One reference taken, one given back, one deletion. A second release or a missing one would
    // show here even where the answer of the command is right.
    EXPECT_EQ(sculptLedger_.addRefs, 1);
    EXPECT_EQ(sculptLedger_.releases, 1);
    EXPECT_EQ(sculptLedger_.deletes, 1);
  }

  // The ledgers have to be declared before smoothDefaults_: members are initialised in this order,
  // and the record is built on smoothLedger_.
  RecordLedger sculptLedger_, smoothLedger_;
  CountedRecord<Smooth> smoothDefaults_{smoothLedger_};
  RecordImage<Smooth> smoothBefore_;
  // Not owned, and stale once the command has freed the record; the tests compare the address and
  // never read through it.
  Sculpt* sculpt_ = nullptr;
  RecordImage<Sculpt> sculptBefore_;
  std::vector<Seen> seen_;
};

// Each run is requested without redraw, given 3 s to start, then polled
// every second until the kernel is idle; the smoothing of positions, then
// of normals, then the push into the control band.
TEST_F(SculptSequenceTest, OffsetSmoothsPositionsThenNormalsThenPushesIntoTheBand)
{
  // One answer is used up per poll. The first wait takes 0, 0, 1, the second 1 and the third 0, 1,
  // which makes three, one and two polls.
  stub().completeAnswers = {0, 0, 1, 1, 0, 1};
  ASSERT_TRUE(doSculptOffsetSelectedMesh());

  // A poll that finds the kernel busy is followed by a sleep of 1000, a poll that finds it idle by
  // the next request or the end. So the second wait, idle at once, has no such sleep.
  EXPECT_EQ(Rhythm(), (std::vector<std::string>{"request 8204", "sleep 3000", "poll", "sleep 1000", "poll",
                                                 "sleep 1000", "poll", "request 8204", "sleep 3000", "poll",
                                                 "request 8205", "sleep 3000", "poll", "sleep 1000", "poll"}));
  ASSERT_EQ(seen_.size(), 3u);
  for (const Seen& s : seen_)
    EXPECT_EQ(s.flag, 0);
  EXPECT_EQ(seen_[0].record, &smoothDefaults_);
  EXPECT_TRUE(SameBytes(seen_[0].bytes, PlainSmoothing(1, 5, 0).bytes()));
  EXPECT_EQ(seen_[1].record, &smoothDefaults_);
  EXPECT_TRUE(SameBytes(seen_[1].bytes, PlainSmoothing(1, 5, 1).bytes()));
  EXPECT_EQ(seen_[2].record, sculpt_);
  // Beyond the reference the command holds, four fields may change. The band's limits, step,
  // weighting and relative switch must reach the task as the record brought them.
  RecordImage<Sculpt> band = HeldSculpt();
  band.Set(&Sculpt::targetKind, kMeshes);
  band.Set(&Sculpt::opCode, int32_t{0});
  band.Set(&Sculpt::scope, int32_t{1});
  band.Set(&Sculpt::direction, int32_t{10});
  EXPECT_TRUE(SameBytes(seen_[2].bytes, band.bytes()));

  // The smoothing task's default record keeps 5 passes over the normals.
  EXPECT_TRUE(SameBytes(RecordImage<Smooth>(smoothDefaults_).bytes(), PlainSmoothing(1, 5, 1).bytes()));
  EXPECT_EQ(smoothDefaults_.iterationCount, 5);
  EXPECT_EQ(smoothDefaults_.smoothedQuantity, 1);
  ExpectSculptFreedOnce();
  // The counts cannot be negative, so a sum of 0 means that the command neither held, released nor
  // deleted the kernel's own record.
  EXPECT_EQ(smoothLedger_.addRefs + smoothLedger_.releases + smoothLedger_.deletes, 0);
}

// The faces outside the band are selected (the sculpt record's operation as
// it came), then smoothed: 50 passes over the selected faces.
TEST_F(SculptSequenceTest, OffsetSmoothSelectsOutsideTheBandThenSmoothsThoseFaces)
{
  // The selection takes 0, 1 and the smoothing 0, 0, 1, so the waits have two and three polls.
  stub().completeAnswers = {0, 1, 0, 0, 1};
  ASSERT_TRUE(doSculptOffsetSmoothSelectedMesh());

  EXPECT_EQ(Rhythm(), (std::vector<std::string>{"request 8205", "sleep 3000", "poll", "sleep 1000", "poll",
                                                 "request 8204", "sleep 3000", "poll", "sleep 1000", "poll",
                                                 "sleep 1000", "poll"}));
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].record, sculpt_);
  EXPECT_EQ(seen_[0].flag, 0);
  // Direction 12 is the single field written. Scope stays at 51 and the target kind as seeded,
  // unlike in the push of the other sequence.
  RecordImage<Sculpt> outside = HeldSculpt();
  outside.Set(&Sculpt::direction, int32_t{12});
  EXPECT_TRUE(SameBytes(seen_[0].bytes, outside.bytes()));
  EXPECT_EQ(seen_[1].record, &smoothDefaults_);
  EXPECT_EQ(seen_[1].flag, 0);
  EXPECT_TRUE(SameBytes(seen_[1].bytes, PlainSmoothing(3, 50, 0).bytes()));

  // The default record is not put back after the run: operation 3 and 50 iterations are what a
  // following smoothing on it would start from.
  EXPECT_EQ(smoothDefaults_.opCode, 3);
  EXPECT_EQ(smoothDefaults_.iterationCount, 50);
  ExpectSculptFreedOnce();
}

// Both records are obtained and tested before either changes: a missing or
// foreign one gives false with no request, no wait, the smoothing defaults
// as they were, and a sculpt record already made freed (it was once left
// with nobody to free it).
TEST_F(SculptSequenceTest, AMissingRecordStopsBothSequencesBeforeAnythingChanges)
{
  struct Case {
    const char* name;
    // The first two tell whether the task can supply a record at all, the last two whether that
    // record is of a class the command cannot use.
    bool sculptTask, smoothTask, sculptForeign, smoothForeign;
  };
  const Case cases[] = {
      {"no sculpting task", false, true, false, false},
      {"no smoothing task", true, false, false, false},
      {"sculpt record of another class", true, true, true, false},
      {"smoothing record of another class", true, true, false, true},
  };
  // One foreign default record serves all eight runs, two commands by four cases, so its ledger is
  // checked once after the loops.
  RecordLedger foreignLedger;
  CountedRecord<twTaskDataForeign> foreignDefaults(foreignLedger);
  for (const auto& command : {doSculptOffsetSelectedMesh, doSculptOffsetSmoothSelectedMesh}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Puts back the factories and the default record that the case before removed or replaced,
      // and reseeds the smoothing values.
      SetUp();
      sculptLedger_ = {};
      RecordLedger madeForeign;
      if (!c.sculptTask)
        stub().newRecords.erase(0x200D);
      // Replaces the factory SetUp installed, so no sculpt record is counted in sculptLedger_ in
      // this case; the count goes to madeForeign.
      if (c.sculptForeign)
        stub().newRecords[0x200D] = [&]() -> twTaskData* { return new CountedRecord<twTaskDataForeign>(madeForeign); };
      if (!c.smoothTask)
        stub().defaultRecords.erase(0x200C);
      if (c.smoothForeign)
        stub().defaultRecords[0x200C] = &foreignDefaults;

      EXPECT_FALSE(command());
      EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
      EXPECT_TRUE(stub().Sleeps().empty());
      // Compared in each case, also where it is the sculpt record that is missing: a command that
      // stored its smoothing values before testing both records would fail here.
      EXPECT_TRUE(SameBytes(RecordImage<Smooth>(smoothDefaults_).bytes(), smoothBefore_.bytes()));
      const RecordLedger& made = c.sculptForeign ? madeForeign : sculptLedger_;
      // Nothing is made when the sculpting task is missing. In the other three cases one record
      // exists and has to be freed, also when its class is wrong or when it is the smoothing side
      // that fails.
      const int madeCount = c.sculptTask ? 1 : 0;
      EXPECT_EQ(made.releases, madeCount) << "released once";
      EXPECT_EQ(made.deletes, madeCount) << "and freed";
    }
  }
  EXPECT_EQ(foreignLedger.addRefs + foreignLedger.releases + foreignLedger.deletes, 0);
}

// Esc during any wait ends the sequence there: nothing more is requested,
// the answer is false, the sculpt record is freed.  What was stored before
// the abort stays.
TEST_F(SculptSequenceTest, AnAbortDuringAWaitEndsTheSequenceThere)
{
  struct Case {
    const char* name;
    bool (*command)();
    int abortedWait;  // from 0
    // One more than abortedWait, since a wait follows its own request: an abort in wait 1 leaves
    // two requests behind and a third must not come.
    int requests;
  };
  const Case cases[] = {
      {"offset, first smoothing", doSculptOffsetSelectedMesh, 0, 1},
      {"offset, normal smoothing", doSculptOffsetSelectedMesh, 1, 2},
      {"offset, push into the band", doSculptOffsetSelectedMesh, 2, 3},
      {"offset smooth, selection", doSculptOffsetSmoothSelectedMesh, 0, 1},
      {"offset smooth, smoothing", doSculptOffsetSmoothSelectedMesh, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    sculptLedger_ = {};
    // The kernel stays busy in the chosen wait until the user aborts at its
    // third poll; the other waits find it idle.
    int pollsInWait = 0;
    // Runs on a poll before the answer is taken, so what is pushed to the front below is the
    // answer to this very poll. The current wait is the number of requests so far less one.
    stub().onPoll = [&](int) {
      const int wait = static_cast<int>(stub().CallsOf("OnTaskRequest").size()) - 1;
      if (wait != c.abortedWait)
        return;
      // The flag goes up in the same poll that still answers busy, so the wait can end by the flag
      // alone and not by an idle kernel. A count above 3 would mean that the command polled on
      // after the abort.
      if (++pollsInWait == 3)
        stub().boolFlags[kAbortFlag] = 1;
      stub().completeAnswers.push_front(0);
    };

    EXPECT_FALSE(c.command());
    EXPECT_EQ(static_cast<int>(stub().CallsOf("OnTaskRequest").size()), c.requests);
    EXPECT_EQ(pollsInWait, 3) << "the wait ends at the poll that sees the flag";
    const std::vector<std::string> rhythm = Rhythm();
    ASSERT_FALSE(rhythm.empty());
    EXPECT_EQ(rhythm.back(), "poll") << "no sleep and no request after the abort";
    ExpectSculptFreedOnce();
  }
  // The first sequence aborted in its second wait has stored its first
  // smoothing values and the switch to normals; they stay.
  SetUp();
  int polls = 0;
  // The first poll of the second wait writes the flag as 0 and the second as 1, both with the
  // kernel busy, so the abort falls inside this wait and not before it.
  stub().onPoll = [&](int) {
    if (stub().CallsOf("OnTaskRequest").size() == 2) {
      stub().boolFlags[kAbortFlag] = ++polls > 1;
      stub().completeAnswers.push_front(0);
    }
  };
  EXPECT_FALSE(doSculptOffsetSelectedMesh());
  // Quantity 1 was stored for the second request before its wait began, and the abort does not
  // take it back.
  EXPECT_TRUE(SameBytes(RecordImage<Smooth>(smoothDefaults_).bytes(), PlainSmoothing(1, 5, 1).bytes()));
}

// A flag left up by an abort before the command is no abort of this one:
// the waits run until the kernel is idle.
TEST_F(SculptSequenceTest, AnAbortFlagLeftUpFromBeforeDoesNotEndTheWaits)
{
  // Raised after SetUp and before the command, and never changed during it, so the command must
  // not treat a flag that is simply up as a new abort.
  stub().boolFlags[kAbortFlag] = 1;
  stub().completeAnswers = {0, 0, 1, 0, 1, 1};
  EXPECT_TRUE(doSculptOffsetSelectedMesh());
  EXPECT_EQ(stub().CallsOf("OnTaskRequest").size(), 3u);
  // The answers split into 0, 0, 1 then 0, 1 then 1. Each wait sleeps 3000 once and 1000 per busy
  // poll, which gives two, one and no short sleeps.
  EXPECT_EQ(stub().Sleeps(), (std::vector<int>{3000, 1000, 1000, 3000, 1000, 3000}));
  ExpectSculptFreedOnce();
}

}  // namespace
