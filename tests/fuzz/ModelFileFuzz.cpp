// Feeds arbitrary bytes to the model-file reader as the kernel runs it: the
// document walk of twModelFile over a memory image, with the real point-set
// manager taking the point-set records.  Each input is read as every file
// type whose walk differs (the newest layout, its merge, the older subsets,
// the mesh file and the skip-only walk); the scene is cleared after each
// one so that nothing accumulates across runs.

#include "FakeKernel.h"
#include "twModelFile.h"
#include "twPointMgrImpl.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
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
  std::map<int, twObjectMgr*> managers;

  Scene()
  {
    app.dataBaseMgr = &database;
    points.SetApp(&app);
    points.SetTypeCode(twPointMgrImpl::kTypeCode);
    database.UseObjectMgr(twPointMgrImpl::kTypeCode, &points);
    managers[twPointMgrImpl::kTypeCode] = &points;
  }
  ~Scene() { points.Clear(); }
};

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
    scene->app.Reset();
  }
  return 0;
}
