// The standard render passes and the render records' defaults; no OpenGL
// is needed to build or inspect them.

#include "twDisplayMgrImpl.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCompSurfaceDefault.h"
#include "twShaderDataContext.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataPlanarPolyLineDefault.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Shader ids of the record classes, to spell the passes out.
enum : int {
  // Unscoped with int as its base, so the names convert to int and can fill the expected lists
  // directly.
  FrameSetup = 1, Axis = 2, Swap = 8, Clear = 9, Light = 10, Grid = 11, Crystal = 0x10004, Analytics = 0x10009,
  Points = 0x20000, PointPick = 0x20001, PointMotion = 0x20003, Mesh = 0x30001, MeshPick = 0x30003,
  MeshMotion = 0x30005, CurvePick = 0x40000, Curve = 0x40001, PolyLine = 0x40008, Composite = 0x50000,
  Marker = 0x60000, PlaneWidget = 0xa0005,
};

// Reduces a pass to its shader ids in list order, so one comparison covers both the content and
// the drawing order.
std::vector<int> Ids(const twPassList& pass)
{
  std::vector<int> ids;
  for (const twShaderData* record : pass)
    ids.push_back(record->shaderId);
  return ids;
}

// The clear modes of a pass's clear records, in order.
std::vector<int> ClearModes(const twPassList& pass)
{
  // The cast is null for other record types, so the result has one entry per clear record and
  // skips the rest.
  std::vector<int> modes;
  for (twShaderData* record : pass)
    if (auto* clear = dynamic_cast<twShaderDataClearColor*>(record))
      modes.push_back(clear->clearMode);
  return modes;
}

TEST(RenderPipeline, FourteenPassesWithTheirRecordsInDrawingOrder)
{
  twDisplayMgrImpl display(nullptr, L"");
  display.BuildPipeline(0);
  // These two lists serve several rows of the table and differ only in the Marker before Swap.
  const std::vector<int> meshWork = {FrameSetup, MeshPick, Light, Clear, Grid, Axis, Mesh, Marker, Swap};
  const std::vector<int> plainMesh = {FrameSetup, MeshPick, Light, Clear, Grid, Axis, Mesh, Swap};
  // Each row gives a pass id, its shader ids in drawing order and the modes of its Clear records
  // in that same order. Pass 0x1000000b has two Clear entries, so its modes {5, 1} mean 5 before
  // CurvePick and 1 after Light.
  const struct {
    int pass;
    std::vector<int> ids;
    std::vector<int> clearModes;
  } passes[] = {
      {0x10000001, {FrameSetup, Light, Clear, Grid, Axis, Swap}, {3}},
      {0x10000003, {FrameSetup, MeshPick, PointPick, Light, Clear, Grid, Axis, Points, Mesh, Marker, Swap}, {3}},
      {0x10000,
       {FrameSetup, MeshPick, Light, Clear, Grid, Axis, Points, Mesh, Mesh, Mesh, Composite, Curve, Marker, Swap},
       {1}},
      {0x10000004, meshWork, {1}},
      {0x10000005, {FrameSetup, MeshPick, Clear, Light, Grid, Axis, Mesh, Swap}, {1}},
      {0x10000006, meshWork, {1}},
      {0x10000007, meshWork, {1}},
      {0x10000008, plainMesh, {1}},
      {0x10000009, plainMesh, {1}},
      {0x10000002,
       {FrameSetup, Light, Clear, Grid, PointMotion, MeshMotion, Composite, Curve, PlaneWidget, Analytics, PolyLine, Axis,
        Crystal, Swap},
       {3}},
      {0x1000000b, {FrameSetup, MeshPick, Clear, CurvePick, Light, Clear, Grid, Axis, Mesh, Curve, Swap}, {5, 1}},
      {0x1000000d, {FrameSetup, MeshPick, Clear, CurvePick, Light, Clear, Grid, Mesh, Curve, Marker, Axis, Swap}, {4, 1}},
      {0x1000000f, {FrameSetup, MeshPick, Clear, CurvePick, Clear, Light, Grid, Mesh, Curve, Axis, Swap}, {4, 1}},
      {0x10000011, {Clear, Light, Grid, MeshMotion}, {3}},
  };
  // The first total counts list entries, the second distinct addresses. They agree only if no
  // record pointer turns up twice, within a pass or across passes.
  size_t records = 0;
  std::set<twShaderData*> distinct;
  for (const auto& p : passes) {
    // HasPass has to be asked before GetPassList, because GetPassList creates a pass that does not
    // exist yet and would hide a missing one.
    ASSERT_TRUE(display.HasPass(p.pass)) << std::hex << p.pass;
    const twPassList& list = *display.GetPassList(p.pass);
    EXPECT_EQ(Ids(list), p.ids) << std::hex << p.pass;
    EXPECT_EQ(ClearModes(list), p.clearModes) << std::hex << p.pass;
    records += list.size();
    distinct.insert(list.begin(), list.end());
  }
  EXPECT_EQ(records, 134u);
  EXPECT_EQ(distinct.size(), records) << "no record is shared between passes";
  std::set<int> standard;
  for (const auto& p : passes)
    standard.insert(p.pass);
  // Also walks the gaps, such as 0x1000000a and 0x1000000c, which must not exist. Pass 0x10000
  // lies outside this range and is covered by the loop above.
  for (int id = 0x10000000; id <= 0x10000020; ++id)
    EXPECT_EQ(display.HasPass(id), standard.count(id) == 1) << std::hex << id;
  EXPECT_FALSE(display.HasPass(0));
  EXPECT_FALSE(display.HasPass(-1));
  // One above the highest standard id, 0x10000011; the gaps below it are not handed out.
  EXPECT_EQ(display.NewPassId(), 0x10000012);

  // The odd values of the mixed passes.
  std::vector<int> kinds;
  for (twShaderData* record : *display.GetPassList(0x10000))
    if (auto* mesh = dynamic_cast<twShaderDataTriMeshVisible*>(record))
      kinds.push_back(mesh->targetKind);
  // The three Mesh records of this pass share a shader id, so the id list cannot tell them apart.
  // Their target kinds can, and must come in this order.
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 3}));
  for (twShaderData* record : *display.GetPassList(0x10000002)) {
    if (auto* composite = dynamic_cast<twShaderDataCompSurfaceDefault*>(record)) {
      EXPECT_TRUE(composite->flagD);
    }
    if (auto* curve = dynamic_cast<twShaderDataCurveDefault*>(record)) {
      EXPECT_TRUE(curve->flagA);
    }
    if (auto* lines = dynamic_cast<twShaderDataPlanarPolyLineDefault*>(record)) {
      EXPECT_TRUE(lines->flag);
    }
  }
}

TEST(RenderPipeline, ASecondBuildAndPassEditsKeepTheRecords)
{
  twDisplayMgrImpl display(nullptr, L"");
  display.BuildPipeline(0);
  // A copy of the list, since the pass itself is rebuilt and later cleared. The elements are
  // pointers, so the comparison after the second build fails if records were created anew.
  const twPassList before = *display.GetPassList(0x10000004);
  display.BuildPipeline(0);
  EXPECT_EQ(*display.GetPassList(0x10000004), before);

  // A new pass id is not reserved until the pass exists.
  const int id = display.NewPassId();
  EXPECT_EQ(display.NewPassId(), id);
  // This first access creates the empty pass, and that is what makes the next NewPassId move on.
  EXPECT_TRUE(display.GetPassList(id)->empty());
  EXPECT_TRUE(display.HasPass(id));
  EXPECT_EQ(display.NewPassId(), id + 1);

  display.SetPassList(id, &before);
  EXPECT_EQ(*display.GetPassList(id), before);
  // Empties this pass only: the pass filled from the copy above holds its own list of the same
  // record pointers.
  display.ClearPass(0x10000004);
  EXPECT_TRUE(display.GetPassList(0x10000004)->empty());
  // The records live on in the copy; nothing was deleted.
  EXPECT_EQ(before.front()->shaderId, 1);
  // Clearing an unknown id must not create the pass, unlike GetPassList.
  display.ClearPass(0x7777);
  EXPECT_FALSE(display.HasPass(0x7777));
  // Building the pipeline creates records, not shaders: even id 9, which the Clear records carry,
  // has no shader here.
  EXPECT_EQ(display.GetShader(0), nullptr);
  EXPECT_FALSE(display.HasShader(9));
}

TEST(RenderRecords, DefaultsOfTheRecordsThePassesAndShadersRelyOn)
{
  const twShaderDataClearColor clear;
  EXPECT_EQ(clear.shaderId, 9);
  EXPECT_EQ(clear.clearMode, 3);
  EXPECT_EQ(clear.drawBuffer, 0);
  EXPECT_TRUE(clear.useBackgroundFlags);
  EXPECT_FALSE(clear.skipInLightMode);
  EXPECT_FLOAT_EQ(clear.color[2], 0.5804f);

  // Not const, because two fields are moved off their defaults below; otherwise the copy could
  // pass with freshly defaulted values.
  twShaderDataContext context;
  EXPECT_EQ(context.contextMode, -1);
  EXPECT_TRUE(context.skipInLightMode);
  EXPECT_EQ(context.renderContext, nullptr);
  EXPECT_EQ(context.lockArrays, nullptr);
  context.width = 7;
  context.inView[3] = false;
  const twShaderDataContext copy = context;
  EXPECT_EQ(copy.width, 7);
  EXPECT_FALSE(copy.inView[3]);

  EXPECT_FALSE(twShaderDataFrameSetup().skipInLightMode);
  EXPECT_FALSE(twShaderDataFrameSwap().skipInLightMode);
  EXPECT_TRUE(twShaderDataFrameSwap().swapBuffers);
  const twShaderDataTriMeshVisible mesh;
  EXPECT_TRUE(mesh.enabled);
  EXPECT_FLOAT_EQ(mesh.factor, 0.66f);
  EXPECT_FLOAT_EQ(twShaderDataTriMeshIndex().angle, 45.0f);
}

}  // namespace
