// The primitive fitting commands on the stand-in kernel.  The expected
// tables are written from the command descriptions: the fitted primitive is
// the operation code of a new record and the source says which selection;
// the countersink steps run on the default record without touching its
// operation code, the whole countersink on a new one.

#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataFitCounterSink.h"
#include "twTaskDataFitPrimitive.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using familyrows::Field;
using familyrows::kKeep;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;

using Fit = twTaskDataFitPrimitive;
using Sink = twTaskDataFitCounterSink;
// Each of the fifteen fitting rows expects this one task id, so only the operation code and the
// source field tell the commands apart.
constexpr int kFitTask = 0x3000;
// The count setters and the find commands all expect this id; for the find commands it is the step
// field, not the id, that tells them apart.
constexpr int kSinkTask = 0x3003;

// The source starts at 55, a value no row expects (they use 0, 1, 3, 4 and 7), so a command that
// leaves the field alone cannot match its row by luck.
void SeedFit(Fit& r)
{
  SeedHeader(r);
  r.source = 55;
}

// Three different values, none of them expected by a row, so a count written to the wrong field
// shows as a wrong value there and as a leftover seed in the right one. Keep new seeds apart from
// the expected steps 0 to 5 and from the counts in the table.
void SeedSink(Sink& r)
{
  SeedHeader(r);
  r.step = 66;
  r.seedFillRings = 67;
  r.layerCount = 68;
}

TEST(FittingCommandsTest, EachPrimitiveToEachSelectionOnANewRecord)
{
  constexpr int kPlane = 3, kSphere = 5, kCylinder = 6;
  constexpr int kClouds = 0, kPoints = 1, kMeshes = 3, kFaces = 4, kMarkers = 7;
  // Fixes what the fitting rows share: the fit task, a new record and a redraw. The primitive goes
  // in as the expected operation code, the source as the one expected field.
  const auto fit = [](const char* name, bool (*call)(), int primitive, int32_t source) {
    return familyrows::Run<Fit>(name, call, kFitTask, true, primitive, kRedraw, Field<Fit>(&Fit::source, source));
  };
  // Three primitives by five selections. doFitSelectedMeshToSphere, for example, must request
  // operation 5 with source 3; swapping the two numbers in a command would ask for primitive 3, a
  // plane, from source 5, which is no row at all.
  const std::vector<CommandRow<Fit>> rows = {
      fit("doFitSelectedCloudToPlane", doFitSelectedCloudToPlane, kPlane, kClouds),
      fit("doFitSelectedPointToPlane", doFitSelectedPointToPlane, kPlane, kPoints),
      fit("doFitSelectedMeshToPlane", doFitSelectedMeshToPlane, kPlane, kMeshes),
      fit("doFitSelectedFaceToPlane", doFitSelectedFaceToPlane, kPlane, kFaces),
      fit("doFitSelectedMarkerToPlane", doFitSelectedMarkerToPlane, kPlane, kMarkers),
      fit("doFitSelectedCloudToSphere", doFitSelectedCloudToSphere, kSphere, kClouds),
      fit("doFitSelectedPointToSphere", doFitSelectedPointToSphere, kSphere, kPoints),
      fit("doFitSelectedMeshToSphere", doFitSelectedMeshToSphere, kSphere, kMeshes),
      fit("doFitSelectedFaceToSphere", doFitSelectedFaceToSphere, kSphere, kFaces),
      fit("doFitSelectedMarkerToSphere", doFitSelectedMarkerToSphere, kSphere, kMarkers),
      fit("doFitSelectedCloudToCylinder", doFitSelectedCloudToCylinder, kCylinder, kClouds),
      fit("doFitSelectedPointToCylinder", doFitSelectedPointToCylinder, kCylinder, kPoints),
      fit("doFitSelectedMeshToCylinder", doFitSelectedMeshToCylinder, kCylinder, kMeshes),
      fit("doFitSelectedFaceToCylinder", doFitSelectedFaceToCylinder, kCylinder, kFaces),
      fit("doFitSelectedMarkerToCylinder", doFitSelectedMarkerToCylinder, kCylinder, kMarkers),
  };
  for (const auto& row : rows)
    CheckCommandRow<Fit>(row, SeedFit);
}

TEST(FittingCommandsTest, CounterSinkStepsAndTheirCounts)
{
  const auto step = [](int32_t value) { return Field<Sink>(&Sink::step, value); };
  // Option rows expect a stored field and carry no run arguments; Run rows also state the record,
  // the operation code and the redraw flag. Every Run row has kKeep, even doFindCounterSink on its
  // new record, so the step is what selects the work. Only steps 4 and 5 expect a redraw, and only
  // step 5 a new record.
  const std::vector<CommandRow<Sink>> rows = {
      // Counts are stored as given, zero and negative ones too.
      Option<Sink>("doSetCounterSinkNumLayers(5)", [] { return doSetCounterSinkNumLayers(5); }, kSinkTask,
                   Field<Sink>(&Sink::layerCount, int32_t{5})),
      Option<Sink>("doSetCounterSinkNumLayers(0)", [] { return doSetCounterSinkNumLayers(0); }, kSinkTask,
                   Field<Sink>(&Sink::layerCount, int32_t{0})),
      Option<Sink>("doSetCounterSinkNumLayers(-3)", [] { return doSetCounterSinkNumLayers(-3); }, kSinkTask,
                   Field<Sink>(&Sink::layerCount, int32_t{-3})),
      Option<Sink>("doSetCounterSinkSeedFillRings(2)", [] { return doSetCounterSinkSeedFillRings(2); }, kSinkTask,
                   Field<Sink>(&Sink::seedFillRings, int32_t{2})),
      Option<Sink>("doSetCounterSinkSeedFillRings(INT_MIN)", [] { return doSetCounterSinkSeedFillRings(INT_MIN); },
                   kSinkTask, Field<Sink>(&Sink::seedFillRings, int32_t{INT_MIN})),
      familyrows::Run<Sink>("doFindCounterSinkTopPlane", doFindCounterSinkTopPlane, kSinkTask, false, kKeep, kNoRedraw,
                            step(0)),
      familyrows::Run<Sink>("doFindCounterSinkBottomPlane", doFindCounterSinkBottomPlane, kSinkTask, false, kKeep,
                            kNoRedraw, step(1)),
      familyrows::Run<Sink>("doFindCounterSinkLayerCircles", doFindCounterSinkLayerCircles, kSinkTask, false, kKeep,
                            kNoRedraw, step(2)),
      familyrows::Run<Sink>("doFindCounterSinkConeCenterPoint", doFindCounterSinkConeCenterPoint, kSinkTask, false,
                            kKeep, kNoRedraw, step(3)),
      familyrows::Run<Sink>("doFindCounterSinkCone", doFindCounterSinkCone, kSinkTask, false, kKeep, kRedraw, step(4)),
      familyrows::Run<Sink>("doFindCounterSink", doFindCounterSink, kSinkTask, true, kKeep, kRedraw, step(5)),
  };
  for (const auto& row : rows)
    CheckCommandRow<Sink>(row, SeedSink);
}

}  // namespace
