// Feeds arbitrary bytes to the model-file reader as the kernel runs it: the
// document walk of twModelFile over a memory image, with the real point-set
// and analytic-surface managers taking their records.  Each input is read
// as every file type whose walk differs (the newest layout, its merge, the
// older subsets, the mesh file and the skip-only walk); the scene is
// cleared after each one so that nothing accumulates across runs.
//
// The same bytes then go to the mesh record reader directly (from the first
// mesh record head on, else from the start as a paging file would), into a
// fresh mesh and into a mesh that already has faces and a hole.  A record
// that reads must write and read back: the reader accepts whatever the
// writer writes.

#include "FakeKernel.h"
#include "twAnalyticSurfaceMgrImpl.h"
#include "twModelFile.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// The fakes' application pools every string for its whole life; here the
// pool and the message queue are emptied after each input.
class FuzzApp : public FakeApp {
public:
  const wchar_t* PoolString(const wchar_t* text) override
  {
    return text ? strings_.emplace_back(text).c_str() : nullptr;
  }
  void Reset()
  {
    messages.clear();
    strings_.clear();
  }

private:
  std::deque<std::wstring> strings_;
};

struct Scene {
  FuzzApp app;
  FakeDataBaseMgr database;
  twPointMgrImpl points;
  twAnalyticSurfaceMgrImpl analytics;
  std::map<int, twObjectMgr*> managers;

  Scene()
  {
    app.dataBaseMgr = &database;
    points.SetApp(&app);
    points.SetTypeCode(twPointMgrImpl::kTypeCode);
    database.UseObjectMgr(twPointMgrImpl::kTypeCode, &points);
    managers[twPointMgrImpl::kTypeCode] = &points;
    analytics.SetApp(&app);
    analytics.SetTypeCode(twAnalyticSurfaceMgrImpl::kTypeCode);
    database.UseObjectMgr(twAnalyticSurfaceMgrImpl::kTypeCode, &analytics);
    managers[twAnalyticSurfaceMgrImpl::kTypeCode] = &analytics;
  }
  ~Scene()
  {
    points.Clear();
    analytics.Clear();
  }
};

// A mesh with its vertex set in the point-set manager; with `faces`, two
// triangles of a square with their topology (one hole).
std::unique_ptr<twTriMeshImpl> MakeMesh(Scene& scene, int index, bool faces)
{
  auto mesh = std::make_unique<twTriMeshImpl>(&scene.app, index, 0x12000000);
  mesh->SetApp(&scene.app);
  twPointSet* vertices = scene.points.CreatePointSet({index, 0x12000000, nullptr, nullptr});
  mesh->SetPointSetSlot(0, index);
  if (!faces)
    return mesh;
  vertices->CreateAttribute(27);
  for (int i = 0; i < 4; ++i)
    vertices->SetPointXYZ(vertices->AddElement(), float(i & 1), float(i >> 1), 0.0f);
  twTriSet* set = mesh->GetTriSet();
  set->CreateAttribute(27);
  const int triangles[2][3] = {{0, 1, 3}, {0, 3, 2}};
  for (const auto& t : triangles)
    set->SetFaceVertices(set->AddElement(), t);
  mesh->BuildTopology(1, 0, 100);
  return mesh;
}

size_t MeshRecordStart(const uint8_t* data, size_t size)
{
  for (size_t at = 0; at + 24 <= size; at += 4) {
    uint32_t tag = 0, length = 0;
    std::memcpy(&tag, data + at, 4);
    std::memcpy(&length, data + at + 4, 4);
    if ((tag == 0x20000 || tag == 0x3A000) && length == 24)
      return at + 24;
  }
  return 0;
}

void ReadMeshRecords(Scene& scene, const uint8_t* data, size_t size)
{
  const size_t start = MeshRecordStart(data, size);
  for (bool withFaces : {false, true}) {
    auto mesh = MakeMesh(scene, scene.points.GetNewObjectIndex(), withFaces);
    twChunkReader in(data + start, size - start);
    if (!mesh->ReadMeshRecord(in, 0, 1, L"/nonexistent/fuzz.twf"))
      continue;
    twChunkWriter out;
    if (!mesh->WriteMeshRecord(out, 0x20000))
      __builtin_trap();
    auto copy = MakeMesh(scene, scene.points.GetNewObjectIndex(), false);
    twChunkReader back(out.Buffer().data() + 24, out.Buffer().size() - 24);
    if (!copy->ReadMeshRecord(back, 0, 1) || back.Remaining() != 0)
      __builtin_trap();
  }
  scene.points.Clear();
  scene.app.Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Scene* scene = new Scene;  // lives for the whole process
  struct Pass {
    int fileType;
    bool merge;
  };
  static constexpr Pass kPasses[] = {{twModelFile::kTypeTWF, false}, {twModelFile::kTypeTWF, true},
                                      {twModelFile::kTypeTWA, false}, {twModelFile::kTypeTWB, false},
                                      {twModelFile::kTypeTWS, true},  {twModelFile::kTypeTWD, false}};
  for (const Pass& pass : kPasses) {
    twModelFile::ReadOptions options;
    options.merge = pass.merge;
    twModelFile::ReadMemory(&scene->app, scene->managers, data, size, L"/nonexistent/fuzz.twf", pass.fileType,
                            options);
    // A second read into a scene that already holds the first's objects
    // takes the index-collision path.
    if (pass.merge)
      twModelFile::ReadMemory(&scene->app, scene->managers, data, size, L"/nonexistent/fuzz.twf", pass.fileType,
                              options);
    scene->points.Clear();
    scene->analytics.Clear();
    scene->app.Reset();
  }
  ReadMeshRecords(*scene, data, size);
  return 0;
}
