// The face selections of other meshes set aside around a select-then-delete
// of one mesh's faces (the VRD clean-up and the scanner's floater removal
// do this): the deletion takes the selected faces of every mesh and
// compacts every triangle mesh, shown or not, so the selection must come
// back on the same faces whatever the other mesh's state.

#include "TaskHost.h"
#include "twFaceSelectionsAside.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

using twTypeCode::kMeshes;

twTriMesh* Grid(TaskHost& host, int index, int n, float x0)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      vertices->SetPointXYZ(vertices->AddElement(), x0 + float(x), float(y), 0.0f);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  const auto at = [n](int x, int y) { return y * (n + 1) + x; };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int a[3] = {at(x, y), at(x + 1, y), at(x + 1, y + 1)};
      const int b[3] = {at(x, y), at(x + 1, y + 1), at(x, y + 1)};
      faces->SetFaceVertices(faces->AddElement(), a);
      faces->SetFaceVertices(faces->AddElement(), b);
    }
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  mesh->SetFlag0(true, true);
  return mesh;
}

// The selected faces by their centres, which compaction does not change.
std::set<std::array<float, 2>> SelectedCentres(twTriMesh& mesh)
{
  std::set<std::array<float, 2>> centres;
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  for (const int f : *mesh.GetTriSet()->GetSelectedElements()) {
    const int* t = mesh.GetTriSet()->GetFaceVertices(f);
    std::array<float, 2> c{};
    for (int k = 0; k < 3; ++k) {
      c[0] += vertices->GetPoint(t[k])->x / 3.0f;
      c[1] += vertices->GetPoint(t[k])->y / 3.0f;
    }
    centres.insert(c);
  }
  return centres;
}

}  // namespace

TEST(FaceSelectionsAside, AnotherMeshGetsItsSelectionBackOnTheSameFaces)
{
  struct Case {
    const char* name;
    bool visible;
    bool flag0;
  };
  const Case cases[] = {
      {"shown", true, true},
      {"hidden", false, true},
      {"not finished", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskHost host(64, 64, {TW_MESH_SELECTION_PLUGIN});
    ASSERT_TRUE(host.Started());
    twTriMesh* target = Grid(host, 1, 4, 0.0f);
    twTriMesh* other = Grid(host, 2, 4, 10.0f);
    // A free slot: the deletion's compaction would renumber the faces.
    other->DeleteFaces({0}, nullptr, nullptr, false);
    ASSERT_TRUE(other->GetTriSet()->HasDeletedElements(0));
    other->GetTriSet()->SelectElementSet({10, 11, 12, 13}, false);
    other->SetVisible(c.visible, false);
    other->SetFlag0(c.flag0, true);
    const auto before = SelectedCentres(*other);
    target->GetTriSet()->SelectElement(3, false);
    {
      const twFaceSelectionsAside aside(*host.Meshes(), 1);
      EXPECT_EQ(other->GetTriSet()->GetNumSelectedElements(), 0);
      EXPECT_EQ(target->GetTriSet()->GetNumSelectedElements(), 1) << "the one mesh's selection is the caller's";
      twTaskData* select = host.NewRecord(twTaskDataMeshFaceFeatureSelect::kTaskId);
      auto* record = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(select);
      ASSERT_NE(record, nullptr);
      record->opCode = 2;
      record->selectionMode = 11;  // every face of the target: smallest angle under 90 degrees
      record->threshold = 90.0f;
      record->meshIndex = 1;
      EXPECT_TRUE(host.Run(twTaskDataMeshFaceFeatureSelect::kTaskId, select));
      select->Release();
      twTaskData* remove = host.NewRecord(twTaskDataDeleteMesh::kTaskId);
      dynamic_cast<twTaskDataDeleteMesh*>(remove)->opCode = 2;
      EXPECT_TRUE(host.Run(twTaskDataDeleteMesh::kTaskId, remove));
      remove->Release();
    }
    EXPECT_EQ(other->GetTriSet()->GetNumLiveElements(), 31) << "no face of the other mesh deleted";
    EXPECT_EQ(SelectedCentres(*other), before) << "the selection came back on other faces";
  }
}
