// The composite-surface commands and the scan-file merge on the stand-in
// kernel.  The composite-surface table is written from the command
// descriptions; the merge has its own cases: the order of its requests,
// what each run sees and what the four default records keep, and a missing
// task stopping it before anything is shown, selected or merged.

#include "FamilyRows.h"
#include "StubKernelTest.h"
#include "twTaskApi.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataCreateCompSurface.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataPointCloudTriangulate.h"
#include "twTaskDataTreeUpdate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using familyrows::Field;
using familyrows::kKeep;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;

using Surface = twTaskDataCreateCompSurface;

void SeedSurface(Surface& r)
{
  SeedHeader(r);
  r.cvCountU = 31;
  r.cvCountV = 32;
  r.degreeU = 33;
  r.degreeV = 34;
}

TEST(CompositeCommandsTest, CreationOptionsAndTheRunThatUsesThem)
{
  const std::vector<CommandRow<Surface>> rows = {
      Option<Surface>("doSetCreateCompSurfCV_U", [] { return doSetCreateCompSurfCV_U(12); }, Surface::kTaskId,
                      Field<Surface>(&Surface::cvCountU, int32_t{12})),
      Option<Surface>("doSetCreateCompSurfCV_V", [] { return doSetCreateCompSurfCV_V(-4); }, Surface::kTaskId,
                      Field<Surface>(&Surface::cvCountV, int32_t{-4})),
      Option<Surface>("doSetCreateCompSurfDeg_U", [] { return doSetCreateCompSurfDeg_U(3); }, Surface::kTaskId,
                      Field<Surface>(&Surface::degreeU, int32_t{3})),
      Option<Surface>("doSetCreateCompSurfDeg_V", [] { return doSetCreateCompSurfDeg_V(0); }, Surface::kTaskId,
                      Field<Surface>(&Surface::degreeV, int32_t{0})),
      // The counts and degrees as the options left them: the default
      // record, nothing set.
      familyrows::Run<Surface>("doFitVRDMesh", doFitVRDMesh, Surface::kTaskId, false, kKeep, kRedraw),
  };
  for (const auto& row : rows)
    CheckCommandRow<Surface>(row, SeedSurface);
}

// ---------------------------------------------------------------------------
// Scan-file merge

using Tree = twTaskDataTreeUpdate;
using Selection = twTaskDataMeshSelection;
using Copy = twTaskDataCopyMesh;
using Triangulate = twTaskDataPointCloudTriangulate;

class MergeScanTest : public StubKernelTest {
protected:
  void SetUp() override
  {
    StubKernelTest::SetUp();
    SeedHeader(tree_);
    tree_.operation = 41;
    tree_.objectId = 0x12000009;
    std::fill(std::begin(tree_.text), std::end(tree_.text), L'x');
    SeedHeader(selection_);
    selection_.shape = 42;
    SeedHeader(copy_);
    copy_.selectionMode = 43;
    copy_.removeSource = true;
    copy_.offset = 4.5f;
    SeedHeader(triangulate_);
    triangulate_.source = 44;
    triangulate_.option = Triangulate::kStructuredPointCloud;
    triangulate_.retryLoop = 45;
    triangulate_.maxEdgeLength = 4.75f;
    triangulate_.smoothZWeight[1] = 46.0f;
    triangulate_.deleteOriginal = true;
    Register();
  }

  void Register()
  {
    stub().defaultRecords[Tree::kTaskId] = &tree_;
    stub().defaultRecords[Selection::kTaskId] = &selection_;
    stub().defaultRecords[Copy::kTaskId] = &copy_;
    stub().defaultRecords[Triangulate::kTaskId] = &triangulate_;
  }

  // Every record counted: a default record is never held.
  int Holds() const
  {
    int holds = 0;
    for (const RecordLedger* l : {&treeLedger_, &selectionLedger_, &copyLedger_, &triangulateLedger_})
      holds += l->addRefs + l->releases + l->deletes;
    return holds;
  }

  RecordLedger treeLedger_, selectionLedger_, copyLedger_, triangulateLedger_;
  CountedRecord<Tree> tree_{treeLedger_};
  CountedRecord<Selection> selection_{selectionLedger_};
  CountedRecord<Copy> copy_{copyLedger_};
  CountedRecord<Triangulate> triangulate_{triangulateLedger_};
};

// Show everything, select every mesh, merge the two, select again (the
// merged mesh is new), triangulate it in the XY-plane Delaunay structure:
// only the last request redraws.  Each run sees its fields, and every other
// field of the four records stays as the host left it.
TEST_F(MergeScanTest, ShowsSelectsMergesSelectsAndTriangulatesInThatOrder)
{
  const RecordImage<Tree> treeBefore(tree_);
  const RecordImage<Selection> selectionBefore(selection_);
  const RecordImage<Copy> copyBefore(copy_);
  const RecordImage<Triangulate> triangulateBefore(triangulate_);

  struct Seen {
    int task;
    twTaskData* record;
    int flag;
    int32_t code;  // the tree's operation, else the header's code
  };
  std::vector<Seen> seen;
  stub().onRequest = [&](int task, twTaskData* record, int flag) {
    const int32_t code = task == Tree::kTaskId ? tree_.operation : record->opCode;
    seen.push_back({task, record, flag, code});
    if (task == Copy::kTaskId) {
      EXPECT_EQ(copy_.selectionMode, 0) << "whole meshes";
    }
  };

  EXPECT_TRUE(doMergeVRDScan());

  ASSERT_EQ(seen.size(), 5u);
  const std::vector<Seen> expected = {
      {Tree::kTaskId, &tree_, 0, 11},
      {Selection::kTaskId, &selection_, 0, 13},
      {Copy::kTaskId, &copy_, 0, 7},
      {Selection::kTaskId, &selection_, 0, 13},
      // The triangulation keeps the operation code the host left (99).
      {Triangulate::kTaskId, &triangulate_, 1, 99},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].task, expected[i].task);
    EXPECT_EQ(seen[i].record, expected[i].record);
    EXPECT_EQ(seen[i].flag, expected[i].flag);
    EXPECT_EQ(seen[i].code, expected[i].code);
  }

  EXPECT_TRUE(SameBytes(RecordImage<Tree>(tree_).bytes(),
                        RecordImage<Tree>(treeBefore).Set(&Tree::operation, int32_t{11}).bytes()))
      << "the object id and the text stay";
  EXPECT_TRUE(SameBytes(RecordImage<Selection>(selection_).bytes(),
                        RecordImage<Selection>(selectionBefore).Set(&twTaskData::opCode, int32_t{13}).bytes()));
  EXPECT_TRUE(SameBytes(RecordImage<Copy>(copy_).bytes(), RecordImage<Copy>(copyBefore)
                                                               .Set(&twTaskData::opCode, int32_t{7})
                                                               .Set(&Copy::selectionMode, int32_t{0})
                                                               .bytes()));
  EXPECT_TRUE(SameBytes(RecordImage<Triangulate>(triangulate_).bytes(),
                        RecordImage<Triangulate>(triangulateBefore)
                            .Set(&Triangulate::source, int32_t{3})
                            .Set(&Triangulate::option, int32_t{Triangulate::kXYPlaneDelaunay})
                            .bytes()))
      << "the operation code and every other option stay";
  EXPECT_EQ(Holds(), 0);
}

// Any of the four tasks missing, or handing out a record of another class:
// false before the first request, every record as it was.  In this system
// the triangulation task is the one that is missing.
TEST_F(MergeScanTest, AMissingTaskStopsItBeforeAnythingIsShownSelectedOrMerged)
{
  for (const int task : {Tree::kTaskId, Selection::kTaskId, Copy::kTaskId, Triangulate::kTaskId}) {
    for (const bool foreign : {false, true}) {
      SCOPED_TRACE(::testing::Message() << std::hex << task << (foreign ? " of another class" : " missing"));
      stub().calls.clear();
      Register();
      RecordLedger foreignLedger;
      CountedRecord<twTaskDataForeign> other(foreignLedger);
      const RecordImage<twTaskDataForeign> otherBefore(other);
      if (foreign)
        stub().defaultRecords[task] = &other;
      else
        stub().defaultRecords.erase(task);
      const RecordImage<Tree> treeBefore(tree_);
      const RecordImage<Selection> selectionBefore(selection_);
      const RecordImage<Copy> copyBefore(copy_);
      const RecordImage<Triangulate> triangulateBefore(triangulate_);

      EXPECT_FALSE(doMergeVRDScan());
      EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
      EXPECT_TRUE(SameBytes(RecordImage<Tree>(tree_).bytes(), treeBefore.bytes()));
      EXPECT_TRUE(SameBytes(RecordImage<Selection>(selection_).bytes(), selectionBefore.bytes()));
      EXPECT_TRUE(SameBytes(RecordImage<Copy>(copy_).bytes(), copyBefore.bytes()));
      EXPECT_TRUE(SameBytes(RecordImage<Triangulate>(triangulate_).bytes(), triangulateBefore.bytes()));
      EXPECT_TRUE(SameBytes(RecordImage<twTaskDataForeign>(other).bytes(), otherBefore.bytes()));
      EXPECT_EQ(foreignLedger.addRefs + foreignLedger.releases + foreignLedger.deletes, 0);
    }
  }
  EXPECT_TRUE(stub().CallsOf("CreateTaskData").empty()) << "only default records";
  EXPECT_EQ(Holds(), 0);
}

}  // namespace
