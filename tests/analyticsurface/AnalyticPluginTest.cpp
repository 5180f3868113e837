// The built twAnalyticSurfaceMgr module as the kernel meets it: beside the
// real twKernel in a scratch plug-in root, found and registered by the
// database and display managers, its section saved and opened with a mesh
// after it in a model file, and its reversed spheres asking the task
// manager for the reverse-orientation task (a stand-in module offers it).

#include "AnalyticBytes.h"
#include "AnalyticTaskLog.h"
#include "FileIOHost.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twAppImpl.h"
#include "twChunkWriter.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMsg.h"
#include "twObjectRecords.h"
#include "twPluginMaps.h"
#include "twPointSet.h"
#include "twShader.h"
#include "twSphere3d.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t WordAt(const Bytes& bytes, size_t offset)
{
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Where the first section of a saved model starts: behind the header, the
// begin marker and the unit chunk.
size_t FirstSection()
{
  twChunkWriter start;
  twObjectRecords::WriteFileStart(start, 0);
  return start.Buffer().size();
}

class AnalyticPluginTest : public ::testing::Test {
protected:
  FileIOHost host{{}, {TW_ANALYTIC_PLUGIN}};
  twAnalyticSurfaceMgr* analytics = nullptr;

  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    analytics = host.Database()->GetAnalyticSurfaceMgr();
    ASSERT_NE(analytics, nullptr);
  }
  void TearDown() override
  {
    if (analytics)
      analytics->Clear();
  }
  // The messages of class 1 with the object codes, as (code, id) pairs.
  std::vector<twMsg> ObjectEvents()
  {
    std::vector<twMsg> events;
    twMsg msg;
    while (host.App().GetMsg(&msg))
      if (msg.msgClass == 1 && msg.code >= 0xA000 && msg.code <= 0xA002)
        events.push_back(msg);
    return events;
  }
  std::vector<int> Errors()
  {
    std::vector<int> errors;
    twMsg msg;
    while (host.App().GetMsg(&msg))
      if (msg.msgClass == 1 && msg.code == 56)
        errors.push_back(msg.GetInt(0));
    return errors;
  }
};

TEST_F(AnalyticPluginTest, TheDatabaseManagerFindsTheManagerUnderItsTypeCode)
{
  twDataBaseMgr* database = host.Database();
  twObjectMgr* manager = database->GetObjectMgr(0x1B000000);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(static_cast<twObjectMgr*>(analytics), manager);
  EXPECT_STREQ(manager->GetTypeName(), L"Primitive");
  EXPECT_STREQ(database->GetObjectMgrName(0x1B000000), L"Primitive");
  EXPECT_EQ(manager->GetTypeCode(), 0x1B000000);
  EXPECT_EQ(manager->GetApp(), &host.App());

  auto version = reinterpret_cast<twGetTWVersionFn>(host.ModuleExport("twAnalyticSurfaceMgr.so", "GetTWVersion"));
  auto shaders = reinterpret_cast<twGetShaderMapFn>(host.ModuleExport("twAnalyticSurfaceMgr.so", "GetShaderMap"));
  ASSERT_NE(version, nullptr);
  ASSERT_NE(shaders, nullptr);
  EXPECT_EQ(version(0), 4060401.0f);
  // The display manager took the module's shader under its id.
  twShader* shader = host.App().GetDisplayMgr()->GetShader(0x10009);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetShaderId(), 0x10009);
  EXPECT_EQ(shader->GetApp(), &host.App());
}

TEST_F(AnalyticPluginTest, TheSlicePlaneIsCreatedAndNamedThroughTheKernelsQueue)
{
  ObjectEvents();
  twAnalyticPlane* plane = analytics->GetPlane(0x130000);
  ASSERT_NE(plane, nullptr);
  const std::vector<twMsg> events = ObjectEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, 0xA000);
  EXPECT_EQ(events[0].GetInt(1), 0x1B130000);
  EXPECT_STREQ(static_cast<const wchar_t*>(events[0].GetPointer(0)), L"Primitive");
  EXPECT_EQ(events[1].code, 0xA002);
  EXPECT_EQ(events[1].GetInt(1), 0x1B130000);
  EXPECT_EQ(events[1].GetInt(2), 1003);
  EXPECT_STREQ(static_cast<const wchar_t*>(events[1].GetPointer(3)), L"Plane_1245184");
  // Seen from the kernel's side as any object is.
  EXPECT_STREQ(analytics->GetObjectName(0x130000), L"Plane_1245184");
}

TEST_F(AnalyticPluginTest, AModelWithTheSectionAndAMeshAfterItOpensWithBoth)
{
  twPlane3d frame;
  frame.origin = {1, 2, 3};
  frame.umin = -0.5, frame.umax = 3, frame.symmetricU = false;
  analytics->GetPlane(3)->SetPlane3d(frame);
  twCylinder3d cylinder({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2, 5);
  analytics->GetCylinder(0x4000000)->SetCylinder3d(cylinder);
  analytics->GetSphere(0x300000);
  host.AddCube(2);
  const fs::path path = host.Folder() / "scene.twf";
  ASSERT_TRUE(host.App().SaveUnicodeFile(path.wstring().c_str()));

  // The section is written first, the mesh behind it.
  const Bytes file = ReadBytes(path);
  const size_t section = FirstSection();
  ASSERT_LT(section + 12, file.size());
  EXPECT_EQ(WordAt(file, section), 0xA0000u);
  EXPECT_EQ(WordAt(file, section + 4), 12u + 2 * 168u);
  EXPECT_EQ(WordAt(file, section + 12), 0xA0101u);
  EXPECT_EQ(WordAt(file, section + 12 + 168), 0xA0200u);
  const size_t behind = section + 12 + 2 * 168;
  bool meshBehind = false;
  for (size_t at = behind; at + 4 <= file.size() && !meshBehind; at += 4)
    meshBehind = WordAt(file, at) == 0x20000;
  EXPECT_TRUE(meshBehind);

  host.Database()->Clear();
  EXPECT_EQ(analytics->GetNumObjects(), 0);
  EXPECT_EQ(host.MeshCount(), 0);
  ASSERT_TRUE(host.App().LoadUnicodeFile(path.wstring().c_str()));
  host.App().OnTimer(0);
  EXPECT_TRUE(Errors().empty());
  ASSERT_TRUE(analytics->IsPlane(3));
  twPlane3d read;
  analytics->GetPlane(3)->GetPlane3d(read);
  EXPECT_TRUE(read == frame);
  ASSERT_TRUE(analytics->IsCylinder(0x4000000));
  EXPECT_FALSE(analytics->HasObject(0x300000)) << "spheres are not saved";
  twTriMesh* mesh = host.Meshes()->GetMesh(2);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), 12);
}

TEST_F(AnalyticPluginTest, ADamagedSectionIsReportedAndEndsTheOpening)
{
  host.AddCube(2);
  const fs::path path = host.Folder() / "damaged.twf";
  ASSERT_TRUE(host.App().SaveUnicodeFile(path.wstring().c_str()));
  Bytes file = ReadBytes(path);
  // A plane record sized 169 in front of everything the file held.
  AnalyticBytes damaged;
  damaged.Section(180).Record(0xA0101, 3, twPlane3d(), 169);
  const size_t records = FirstSection();
  ASSERT_LT(records, file.size());
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(records), damaged.bytes.begin(), damaged.bytes.end());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  host.Database()->Clear();
  Errors();
  ASSERT_TRUE(host.App().LoadUnicodeFile(path.wstring().c_str()));
  host.App().OnTimer(0);
  EXPECT_EQ(Errors(), std::vector<int>{1019});
  EXPECT_EQ(analytics->GetNumObjects(), 0);
  EXPECT_EQ(host.MeshCount(), 0) << "the reading ended at the damaged record";
}

// A unit sphere of 6 x 3 cells, reversed, under the index.
twAnalyticSphere* ReversedSphere(twAnalyticSurfaceMgr& analytics, int index)
{
  twAnalyticSphere* sphere = analytics.GetSphere(index);
  sphere->SetSphere3d(twSphere3d({0, 0, 0}, 1.0));
  sphere->SetResolution(6, 3);
  sphere->SetReversed(true);
  return sphere;
}

// Whether every face of the mesh turns away from the origin, read through
// the interfaces as any module reads a mesh.
bool FacesOutward(twTriMesh& mesh)
{
  twTriSet* faces = mesh.GetTriSet();
  const twVec3f* positions = mesh.GetPointSetSlot(0)->GetAttributeArrayVec3f(27);
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const int* t = faces->GetFaceVertices(f);
    const twVec3f a = positions[t[0]], b = positions[t[1]], c = positions[t[2]];
    if ((b - a).Cross(c - a).Dot(a + b + c) <= 0.0f)
      return false;
  }
  return true;
}

// No module registers the reverse-orientation task: the reversed sphere's
// mesh is made and stays as made, facing out.
TEST_F(AnalyticPluginTest, AReversedSphereWithoutTheReverseTaskKeepsItsMeshAsMade)
{
  const int index = ReversedSphere(*analytics, 1)->CreateMesh();
  ASSERT_GE(index, 0);
  twTriMesh* mesh = host.Meshes()->GetMesh(index);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), 24);
  EXPECT_TRUE(FacesOutward(*mesh));
}

// The kernel beside a stand-in module that offers the reverse-orientation
// task and logs what it was asked.
class AnalyticReverseTaskTest : public ::testing::Test {
protected:
  FileIOHost host{{}, {TW_ANALYTIC_PLUGIN, TW_ANALYTIC_TASKS_MODULE}};
  twAnalyticSurfaceMgr* analytics = nullptr;
  AnalyticTaskLog* log = nullptr;

  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    analytics = host.Database()->GetAnalyticSurfaceMgr();
    ASSERT_NE(analytics, nullptr);
    auto taskLog = reinterpret_cast<AnalyticTaskLog* (*)()>(host.ModuleExport("twTestAnalyticTasks.so", "TaskLog"));
    ASSERT_NE(taskLog, nullptr);
    log = taskLog();
  }
  void TearDown() override
  {
    if (analytics)
      analytics->Clear();
  }
};

TEST_F(AnalyticReverseTaskTest, AReversedSphereHasItsNewMeshReversedOnceAndTheRecordGivenBack)
{
  twAnalyticSphere* sphere = ReversedSphere(*analytics, 1);
  const int index = sphere->CreateMesh();
  ASSERT_GE(index, 0);
  ASSERT_EQ(log->runs.size(), 1u);
  const AnalyticTaskRun& run = log->runs[0];
  EXPECT_EQ(run.taskId, 0x2021);
  EXPECT_EQ(run.opCode, 1) << "the one mesh the record names";
  EXPECT_EQ(run.meshIndex, index);
  EXPECT_EQ(run.meshFaces, 24) << "the mesh was finished before the task ran";
  EXPECT_EQ(run.references, 1);
  EXPECT_EQ(log->liveRecords, 0) << "the record was released";

  // The same mesh handed out again is not turned again.
  EXPECT_EQ(sphere->CreateMesh(), index);
  EXPECT_EQ(log->runs.size(), 1u);
}

TEST_F(AnalyticReverseTaskTest, OnlyAReversedSphereWhoseMeshTheRecordCanNameAsksForTheTask)
{
  struct Row {
    const char* name;
    std::function<twAnalyticObject*()> make;
  };
  const Row rows[] = {
      {"a sphere not reversed",
       [&] {
         twAnalyticSphere* sphere = ReversedSphere(*analytics, 1);
         sphere->SetReversed(false);
         return sphere;
       }},
      {"a reversed plane: the flag means nothing to it",
       [&] {
         twAnalyticPlane* plane = analytics->GetPlane(2);
         plane->SetReversed(true);
         return plane;
       }},
      // Its mesh lands on 65537, which the record's 16 bits would read as
      // the cube under 1.
      {"a reversed sphere whose mesh index the record cannot hold",
       [&] {
         host.AddCube(1);
         host.AddCube(65536);
         return ReversedSphere(*analytics, 3);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twAnalyticObject* object = row.make();
    const int index = object->CreateMesh();
    ASSERT_GE(index, 0);
    twTriMesh* mesh = host.Meshes()->GetMesh(index);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(log->runs.empty());
    EXPECT_EQ(log->liveRecords, 0);
  }
  EXPECT_TRUE(FacesOutward(*host.Meshes()->GetMesh(65537)));
}

}  // namespace
