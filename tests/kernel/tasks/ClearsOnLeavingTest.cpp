// The clears every tool runs as the user leaves it, through the task
// manager on open plates with a rim: with nothing to clear they move no
// change serial of the meshes (the drawings kept of a large scan stay
// valid across a tool switch); with something to clear they clear it and
// the serials move, so that nothing kept shows the old state.

#include "TaskHost.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskDataMeshSelection.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using twTypeCode::kMeshes;

// An open plate of n x n quads at height z: one rim, no inside.
twTriMesh* Plate(TaskHost& host, int index, float z, int n = 6)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      vertices->SetPointXYZ(vertices->AddElement(), float(i), float(j), z);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  const auto at = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const std::array<int, 3> a{at(i, j), at(i + 1, j), at(i + 1, j + 1)}, b{at(i, j), at(i + 1, j + 1), at(i, j + 1)};
      faces->SetFaceVertices(faces->AddElement(), a.data());
      faces->SetFaceVertices(faces->AddElement(), b.data());
    }
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

std::vector<uint64_t> Serials(TaskHost& host)
{
  std::vector<uint64_t> serials;
  for (int index : {0, 1})
    if (twTriMesh* mesh = host.Meshes()->GetMesh(index)) {
      serials.push_back(mesh->GetChangeSerial());
      serials.push_back(mesh->GetTriSet()->GetChangeSerial());
      serials.push_back(mesh->GetPointSetSlot(0)->GetChangeSerial());
    }
  return serials;
}

struct Clear {
  const char* name;
  int task, operation;
  // Gives the clear something to do; true when it did it afterwards.
  std::function<void(TaskHost&)> select;
  std::function<bool(TaskHost&)> cleared;
};

}  // namespace

TEST(ClearsOnLeaving, NothingToClearMovesNoSerialSomethingToClearDoes)
{
  const Clear clears[] = {
      {"object selection (0x2002, 21)", twTaskDataMeshSelection::kTaskId, 21,
       [](TaskHost& host) { host.Meshes()->SelectObject(1, true); },
       [](TaskHost& host) { return !host.Meshes()->IsObjectSelected(1); }},
      {"face selection (0x2002, 22)", twTaskDataMeshSelection::kTaskId, 22,
       [](TaskHost& host) { host.Meshes()->GetMesh(0)->GetTriSet()->SelectElement(3, false); },
       [](TaskHost& host) { return host.Meshes()->GetMesh(0)->GetTriSet()->GetNumSelectedElements() == 0; }},
      {"hole selection (0x2018, 7)", twTaskDataMeshHoleSelection::kTaskId, 7,
       [](TaskHost& host) {
         twTriSet* faces = host.Meshes()->GetMesh(0)->GetTriSet();
         int hole = -1;
         faces->GetFirstHoleId(&hole);
         faces->SelectHole(hole);
       },
       [](TaskHost& host) { return host.Meshes()->GetMesh(0)->GetTriSet()->GetNumSelectedHoles() == 0; }},
      {"empty meshes (0x200B, 4)", twTaskDataDeleteMesh::kTaskId, 4,
       [](TaskHost& host) {
         twTriMesh* empty = host.Meshes()->CreateMesh(2, kMeshes, nullptr, nullptr);
         empty->GetPointSetSlot(0)->CreateAttribute(27);
       },
       [](TaskHost& host) { return host.Meshes()->GetMesh(2) == nullptr; }},
  };
  for (const Clear& clear : clears) {
    TaskHost host;
    Plate(host, 0, 0.0f);
    Plate(host, 1, 2.0f);
    ASSERT_GT(host.Meshes()->GetMesh(0)->GetTriSet()->GetNumHoles(), 0) << clear.name;
    const auto run = [&] {
      twTaskData* record = host.NewRecord(clear.task);
      ASSERT_NE(record, nullptr) << clear.name;
      record->targetKind = kMeshes;
      record->opCode = clear.operation;
      host.Run(clear.task, record);
      record->Release();
    };

    const std::vector<uint64_t> before = Serials(host);
    run();
    EXPECT_EQ(Serials(host), before) << clear.name << ": nothing to clear";

    clear.select(host);
    const std::vector<uint64_t> selected = Serials(host);
    run();
    EXPECT_TRUE(clear.cleared(host)) << clear.name;
    if (host.Meshes()->GetMesh(0)) {
      EXPECT_NE(Serials(host), selected) << clear.name << ": a real clear";
    }
  }
}
