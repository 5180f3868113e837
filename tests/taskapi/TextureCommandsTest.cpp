// The texture commands on the stand-in kernel.  The expected tables are
// written from the command descriptions: task, record class, default
// record, operation code, fields, flag.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataCreateMeshTextureMap.h"
#include "twTaskDataMeshTextureCoordinateEditor.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kKeep;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;
using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

// ---------------------------------------------------------------------------
// Texture coordinates (0x2029), on the default record.

using Coordinates = twTaskDataMeshTextureCoordinateEditor;
// Shared by the option rows, the run rows and the fixture below, so that all of them look at the
// same default record.
constexpr int kCoordinatesTask = 0x2029;

// Gives the fields values that no command in the table writes, and a different one for each field.
// A write that is missing, or that lands in the wrong field, therefore differs from the expected
// record.
void SeedCoordinates(Coordinates& r)
{
  SeedHeader(r);
  r.faceSelector = 44;
  r.projectionAxis = 45;
  r.seamOverlapAngle = 46.5f;
  std::fill(std::begin(r.uvRect), std::end(r.uvRect), 47.5f);
  r.projectionPlane.origin = {1.0f, 2.0f, 3.0f};
  r.seamRotationAngle = 48.5f;
  std::fill(std::begin(r.outputRect), std::end(r.outputRect), 49.5f);
}

// The target kind is a member of the base class twTaskData, so the field pointer names the base
// although the row is for the derived record.
Fields<Coordinates> Target(int32_t kind) { return Field<Coordinates>(&twTaskData::targetKind, kind); }
// The scope of a command is stored in faceSelector; the rows below expect 1 or 0 there, and the
// seed value 44 is neither.
Fields<Coordinates> Scope(int32_t scope) { return Field<Coordinates>(&Coordinates::faceSelector, scope); }

// Fixes what the requesting commands have in common, the task and the redraw flag, so that a row
// states only its operation code and the fields it sets.
CommandRow<Coordinates> CoordinatesRun(const char* name, bool (*command)(), int op, Fields<Coordinates> fields)
{
  return familyrows::Run<Coordinates>(name, command, kCoordinatesTask, false, op, kRedraw, std::move(fields));
}

TEST(TextureCommandsTest, TextureCoordinateCommandsAndOptions)
{
  // Options name one field and no operation code; runs name their code and fields. Code 13 appears
  // twice, for meshes and for constrained meshes, so there only the target kind tells the two
  // commands apart. A row with Target but no Scope lists no write to faceSelector.
  const std::vector<CommandRow<Coordinates>> rows = {
      Option<Coordinates>("doSetTextureProjectionAxis", [] { return doSetTextureProjectionAxis(0); },
                          kCoordinatesTask, Field<Coordinates>(&Coordinates::projectionAxis, int32_t{0})),
      Option<Coordinates>("doSetTextureSeamRotationAngle", [] { return doSetTextureSeamRotationAngle(12.5f); },
                          kCoordinatesTask, Field<Coordinates>(&Coordinates::seamRotationAngle, 12.5f)),
      Option<Coordinates>("doSetTextureSeamOverlapAngle", [] { return doSetTextureSeamOverlapAngle(3.75f); },
                          kCoordinatesTask, Field<Coordinates>(&Coordinates::seamOverlapAngle, 3.75f)),
      CoordinatesRun("doDeleteAllTextureUVOnSelectedMesh", doDeleteAllTextureUVOnSelectedMesh, 0,
                     All<Coordinates>({Target(kMeshes), Scope(1)})),
      CoordinatesRun("doDeleteVisibleTextureUVOnSelectedMesh", doDeleteVisibleTextureUVOnSelectedMesh, 1,
                     All<Coordinates>({Target(kMeshes), Scope(1)})),
      CoordinatesRun("doCreateTextureUVOnSelectedMeshSphericalProjection",
                     doCreateTextureUVOnSelectedMeshSphericalProjection, 2,
                     All<Coordinates>({Target(kMeshes), Scope(1)})),
      CoordinatesRun("doCreateTextureUVOnSelectedMeshCylindericalProjection",
                     doCreateTextureUVOnSelectedMeshCylindericalProjection, 3,
                     All<Coordinates>({Target(kMeshes), Scope(1)})),
      CoordinatesRun("doCopyCMeshUVFromConstrainer", doCopyCMeshUVFromConstrainer, 4, Target(kMeshes)),
      CoordinatesRun("doFinalizeUVOnSelectedMesh", doFinalizeUVOnSelectedMesh, 12,
                     All<Coordinates>({Target(kMeshes), Scope(1)})),
      CoordinatesRun("doSetQuadRectangularMeshUVLayout", doSetQuadRectangularMeshUVLayout, 13, Target(kMeshes)),
      CoordinatesRun("doSetQuadRectangularCMeshUVLayout", doSetQuadRectangularCMeshUVLayout, 13,
                     Target(kConstrainedMeshes)),
      CoordinatesRun("doCopyPerFaceUVFromBaseToCMesh", doCopyPerFaceUVFromBaseToCMesh, 20, Target(kConstrainedMeshes)),
      CoordinatesRun("doCopyPerFaceUVFromInputToOutput", doCopyPerFaceUVFromInputToOutput, 21, Target(kMeshes)),
      CoordinatesRun("doUpdateAllVisibleCMeshUV", doUpdateAllVisibleCMeshUV, 22,
                     All<Coordinates>({Target(kConstrainedMeshes), Scope(0)})),
  };
  for (const auto& row : rows)
    CheckCommandRow<Coordinates>(row, SeedCoordinates);
}

// Adds a log of requests to the default-record fixture. The commands run one after another on the
// same record, so its final state alone could not show what each request carried.
class CoordinatesTest : public DefaultRecordTest<Coordinates> {
protected:
  CoordinatesTest() : DefaultRecordTest(kCoordinatesTask, SeedCoordinates) {}

  // Kind, operation code and scope of each request, in order.
  struct Seen {
    int32_t kind, op, scope;
    // Comparing two vectors of Seen in EXPECT_EQ needs this operator; the defaulted one compares
    // the three members in order.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen_;
  void SetUp() override
  {
    DefaultRecordTest::SetUp();
    // The hook copies the values while the request is being made, before the next command
    // overwrites them. A failed ASSERT inside it ends only the hook: the test is marked failed and
    // that request is missing from the log.
    stub().onRequest = [this](int, twTaskData* record, int) {
      const auto* r = dynamic_cast<Coordinates*>(record);
      ASSERT_NE(r, nullptr);
      seen_.push_back({r->targetKind, r->opCode, r->faceSelector});
    };
  }
};

// The mesh and control-mesh commands share one default record: each sets
// its own target kind, and a command without a scope runs with the one an
// earlier command left.
TEST_F(CoordinatesTest, EachRunSetsItsKindAndTheScopeCarriesOver)
{
  // The scope goes 0, 0, 1, 1: the first command sets 0, the layout command keeps it, finalizing
  // sets 1, and the per-face copy keeps that. Another order would no longer show both values being
  // carried over.
  ASSERT_TRUE(doUpdateAllVisibleCMeshUV());
  ASSERT_TRUE(doSetQuadRectangularMeshUVLayout());
  ASSERT_TRUE(doFinalizeUVOnSelectedMesh());
  ASSERT_TRUE(doCopyPerFaceUVFromBaseToCMesh());
  EXPECT_EQ(seen_, (std::vector<Seen>{{kConstrainedMeshes, 22, 0}, {kMeshes, 13, 0}, {kMeshes, 12, 1},
                                      {kConstrainedMeshes, 20, 1}}));
}

// The projection axis is x, y or z; another value is refused before the
// record is asked for, and the axis stays as it was.
TEST_F(CoordinatesTest, TheProjectionAxisIsXYOrZ)
{
  for (const int32_t axis : {0, 1, 2}) {
    SCOPED_TRACE(axis);
    // Puts the seed back, where the axis is 45, so each accepted value has to be written anew and
    // cannot be left from the previous pass.
    Reseed();
    // The expected image is taken before the command runs: the current bytes with only the axis
    // replaced. Comparing whole records then also catches a write to any other field.
    const std::vector<uint8_t> expected = With(&defaults_.projectionAxis, &axis, sizeof axis);
    EXPECT_TRUE(doSetTextureProjectionAxis(axis));
    EXPECT_TRUE(SameBytes(Bytes(), expected));
  }
  // Starts the refusals from a valid axis that is not 0, so a refused value that was reset to zero
  // or clamped to 2 would show.
  ASSERT_TRUE(doSetTextureProjectionAxis(1));
  // The values just above the range, just below it and far above it; a check of the upper limit
  // alone would let -1 through.
  for (const int axis : {3, -1, 1 << 30}) {
    SCOPED_TRACE(axis);
    // The accepted call above may have left entries in the log. Clearing it makes the empty log
    // below speak for this one refused command, which must return before it calls the kernel.
    stub().calls.clear();
    const std::vector<uint8_t> before = Bytes();
    EXPECT_FALSE(doSetTextureProjectionAxis(axis));
    EXPECT_TRUE(SameBytes(Bytes(), before));
    EXPECT_EQ(defaults_.projectionAxis, 1);
    EXPECT_TRUE(stub().calls.empty());
  }
  // Axis 2 is valid, so here the refusal has to come from the missing record and not from the
  // range check.
  CheckRefusedWithoutItsRecord([] { EXPECT_FALSE(doSetTextureProjectionAxis(2)); });
}

// ---------------------------------------------------------------------------
// Texture maps (0x202A), on the default record, which has no operation code.

using Maps = twTaskDataCreateMeshTextureMap;

// Every switch off, so that turning one on shows; texts that no command
// writes.
void SeedMaps(Maps& r)
{
  // The number fields get values that the table's commands do not write: 11 and 12 against sizes 0
  // and 2048, 13.5 against 0.05, and 14 against the 0 that both bakes store in baseOnly.
  SeedHeader(r);
  r.autoSyncLOD = r.compositeColorMap = r.individualColorMaps = r.uvLayoutMap = false;
  r.globalNormalMap = r.leftHandTangentNormalMap = r.rightHandTangentNormalMap = false;
  r.displacementMap8Bit = r.displacementMap16Bit = r.displacementMapFloat = false;
  r.unsignedErrorMap = r.signedErrorMap = r.specularMap = r.transparencyMap = false;
  r.mapWidth = 11;
  r.mapHeight = 12;
  r.maxUVLength = 13.5f;
  // Fills the arrays to the last unit without a terminating zero, so they must not be read as
  // strings while seeded. Whatever a command writes, or leaves behind its text, stands out against
  // the filler.
  std::fill(std::begin(r.imageBasePath), std::end(r.imageBasePath), u'#');
  std::fill(std::begin(r.imageBaseName), std::end(r.imageBaseName), u'$');
  r.baseOnly = 14;
}

// Builds the row for a switch from a member pointer. The command is called with true because the
// seed has every switch off. The lambda captures the function pointer by value, as the row is run
// after this function has returned.
CommandRow<Maps> Switch(const char* name, bool (*command)(bool), bool Maps::*field)
{
  return Option<Maps>(name, [command] { return command(true); }, Maps::kTaskId, Field<Maps>(field, true));
}

// The text counterpart of Field. The capture by value copies the string, which matters because the
// table passes temporaries that are gone by the time the row is checked.
Fields<Maps> MapText(char16_t (Maps::*field)[Maps::kTextUnits], const std::u16string& units)
{
  return [=](RecordImage<Maps>& e) { e.SetText(field, units); };
}

TEST(TextureCommandsTest, TextureMapOptionsAndBaking)
{
  // In the two bake rows kKeep stands where an operation code would, since this record has none of
  // its own. They differ only in the target kind, and both expect baseOnly to go from the seeded
  // 14 to 0.
  const std::vector<CommandRow<Maps>> rows = {
      Switch("setTextureMapAutoSyncLOD", setTextureMapAutoSyncLOD, &Maps::autoSyncLOD),
      Switch("setTextureMapCompositeColorMap", setTextureMapCompositeColorMap, &Maps::compositeColorMap),
      Switch("setTextureMapIndividalColorMap", setTextureMapIndividalColorMap, &Maps::individualColorMaps),
      Switch("setTextureMapUVLayoutMap", setTextureMapUVLayoutMap, &Maps::uvLayoutMap),
      Switch("setTextureMapGlobalNormalMap", setTextureMapGlobalNormalMap, &Maps::globalNormalMap),
      Switch("setTextureMapLeftHandTangentNormalMap", setTextureMapLeftHandTangentNormalMap,
             &Maps::leftHandTangentNormalMap),
      Switch("setTextureMapRightHandTangentNormalMap", setTextureMapRightHandTangentNormalMap,
             &Maps::rightHandTangentNormalMap),
      Switch("setTextureMap8BitDisplacementMap", setTextureMap8BitDisplacementMap, &Maps::displacementMap8Bit),
      Switch("setTextureMap16BitDisplacementMap", setTextureMap16BitDisplacementMap, &Maps::displacementMap16Bit),
      Switch("setTextureMapFloatDisplacementMap", setTextureMapFloatDisplacementMap, &Maps::displacementMapFloat),
      Switch("setTextureMapUnsignedErrorMap", setTextureMapUnsignedErrorMap, &Maps::unsignedErrorMap),
      Switch("setTextureMapSignedErrorMap", setTextureMapSignedErrorMap, &Maps::signedErrorMap),
      Switch("setTextureMapSpecularMap", setTextureMapSpecularMap, &Maps::specularMap),
      Switch("setTextureMapTransparencyMap", setTextureMapTransparencyMap, &Maps::transparencyMap),
      // Sizes are stored as given, 0 included.
      Option<Maps>("setTextureMapWidht", [] { return setTextureMapWidht(0); }, Maps::kTaskId,
                   Field<Maps>(&Maps::mapWidth, int32_t{0})),
      Option<Maps>("setTextureMapHeight", [] { return setTextureMapHeight(2048); }, Maps::kTaskId,
                   Field<Maps>(&Maps::mapHeight, int32_t{2048})),
      Option<Maps>("setTextureMapMaxUVLen", [] { return setTextureMapMaxUVLen(0.05f); }, Maps::kTaskId,
                   Field<Maps>(&Maps::maxUVLength, 0.05f)),
      Option<Maps>("setTextureMapImageBasePath", [] { return setTextureMapImageBasePath(L"/scans/maps"); },
                   Maps::kTaskId, MapText(&Maps::imageBasePath, u"/scans/maps")),
      Option<Maps>("setTextureMapImageBaseName", [] { return setTextureMapImageBaseName(L"vase"); }, Maps::kTaskId,
                   MapText(&Maps::imageBaseName, u"vase")),
      familyrows::Run<Maps>("doCreateTextureMapOnMesh", doCreateTextureMapOnMesh, Maps::kTaskId, false, kKeep, kRedraw,
                            All<Maps>({Field<Maps>(&twTaskData::targetKind, kMeshes),
                                       Field<Maps>(&Maps::baseOnly, int32_t{0})})),
      familyrows::Run<Maps>("doCreateTextureMapOnCMesh", doCreateTextureMapOnCMesh, Maps::kTaskId, false, kKeep,
                            kRedraw,
                            All<Maps>({Field<Maps>(&twTaskData::targetKind, kConstrainedMeshes),
                                       Field<Maps>(&Maps::baseOnly, int32_t{0})})),
  };
  for (const auto& row : rows)
    CheckCommandRow<Maps>(row, SeedMaps);
}

// Uses the same base fixture as the coordinate tests, with the texture-map task and seed, for
// rules that a single table row cannot express.
class MapsTest : public DefaultRecordTest<Maps> {
protected:
  MapsTest() : DefaultRecordTest(Maps::kTaskId, SeedMaps) {}
};

// Each create command sets its own target kind: baking for control meshes
// and then for meshes bakes the second time for meshes.
TEST_F(MapsTest, EachBakeSetsItsKind)
{
  std::vector<int32_t> kinds;
  // Stores the kind at the moment of each request, as both bakes write to the same record. No cast
  // is needed, because targetKind belongs to the base class.
  stub().onRequest = [&](int, twTaskData* record, int) { kinds.push_back(record->targetKind); };
  // The constrained-mesh bake goes first, so the second must replace the kind that is already in
  // the record.
  ASSERT_TRUE(doCreateTextureMapOnCMesh());
  ASSERT_TRUE(doCreateTextureMapOnMesh());
  EXPECT_EQ(kinds, (std::vector<int32_t>{kConstrainedMeshes, kMeshes}));
}

// A text fits when its UTF-16 length is below the 1024-unit array: 1023
// units fit, 1024 do not, and a character outside the basic plane counts
// two.  A text that does not fit, or none, is refused whole, the stored
// one kept.
TEST_F(MapsTest, ATextFitsWhenItsUtf16LengthIsBelowTheArray)
{
  // Both text options go through the same check, each with the array it should fill, so the length
  // limit is tested separately for each field.
  CheckTextRule("base path", setTextureMapImageBasePath, defaults_.imageBasePath);
  CheckTextRule("base name", setTextureMapImageBaseName, defaults_.imageBaseName);
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty()) << "options run nothing";
  // The default record belongs to the kernel side, so setting an option neither takes a reference
  // to it, nor releases it, nor deletes it.
  EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0);
}

}  // namespace
