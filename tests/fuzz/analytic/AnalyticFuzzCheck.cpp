/*
 * Puts the same bytes before a twAnalyticSurfaceMgrImpl in up to three ways: straight into Load,
 * through the document walk as they are, and through the walk behind a written file start. What
 * the manager then holds goes through RoundTrip, which saves it, loads it into a second manager
 * and saves that one again. An empty string means a step held, and Run returns the first non-empty
 * one without trying the rest.
 */
#include "AnalyticFuzzCheck.h"

#include "FakeKernel.h"
#include "twAnalyticSurfaceMgrImpl.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twModelFile.h"
#include "twObjectRecords.h"

#include <map>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The kernel is declared before the manager, so it is destroyed after it and still exists while
// the destructor clears the objects.
struct Scene {
  FakeKernel kernel;
  twAnalyticSurfaceMgrImpl manager;

  Scene()
  {
    manager.SetApp(&kernel.app);
    manager.SetTypeCode(twAnalyticSurfaceMgrImpl::kTypeCode);
  }
  ~Scene() { manager.Clear(); }
  std::map<int, twObjectMgr*> Managers() { return {{twAnalyticSurfaceMgrImpl::kTypeCode, &manager}}; }
};

bool Save(twAnalyticSurfaceMgrImpl& manager, Bytes& out)
{
  twChunkWriter writer;
  if (!manager.Save(L"", &writer, 0x12000000, 1, nullptr, nullptr, nullptr, 0, 1, false))
    return false;
  out = writer.Buffer();
  return true;
}

// What a manager holds must survive its own writer and reader unchanged.
std::string RoundTrip(twAnalyticSurfaceMgrImpl& manager, const char* pass)
{
  Bytes first;
  if (!Save(manager, first))
    return std::string(pass) + ": save failed";
  Scene again;
  twChunkReader in(first.data(), first.size());
  if (!again.manager.Load(L"", &in, 1, nullptr, 0x20000, true, 0, 100))
    return std::string(pass) + ": its own section does not read back";
  if (in.Remaining() != 0)
    return std::string(pass) + ": its own section is not read whole";
  if (again.manager.GetNumObjects() != manager.GetNumObjects())
    return std::string(pass) + ": a saved object did not come back";
  Bytes second;
  // Comparing bytes also catches a changed field that the object count above cannot show.
  if (!Save(again.manager, second) || second != first)
    return std::string(pass) + ": the reloaded objects save differently";
  return {};
}

std::string DirectLoad(const uint8_t* data, size_t size)
{
  Scene scene;
  twChunkReader in(data, size);
  const bool loaded = scene.manager.Load(L"", &in, 1, nullptr, 0x20000, true, 0, 100);
  if (in.Position() > size)
    return "load: the reader ran past the data";
  // Refusing arbitrary bytes is a valid outcome, so only an accepted section has to round-trip.
  if (!loaded)
    return {};
  return RoundTrip(scene.manager, "load");
}

std::string DocumentWalk(const Bytes& bytes, const char* pass)
{
  Scene scene;
  // Nothing here clears the scene between the two types, so the second read starts from whatever
  // the first left. Whether a read succeeded is not tested: objects that got in must round-trip
  // either way.
  for (int fileType : {twModelFile::kTypeTWF, twModelFile::kTypeTWA}) {
    twModelFile::ReadMemory(&scene.kernel.app, scene.Managers(), bytes.data(), bytes.size(), L"/nonexistent/a.twf",
                            fileType, twModelFile::ReadOptions());
    if (std::string broken = RoundTrip(scene.manager, pass); !broken.empty())
      return broken;
  }
  return {};
}

}  // namespace

std::string AnalyticFuzzCheck::Run(const uint8_t* data, size_t size)
{
  if (std::string broken = DirectLoad(data, size); !broken.empty())
    return broken;
  const Bytes plain(data, data + size);
  if (std::string broken = DocumentWalk(plain, "document"); !broken.empty())
    return broken;
  twChunkWriter start;
  twObjectRecords::WriteFileStart(start, 3);
  Bytes document = start.Buffer();
  document.insert(document.end(), data, data + size);
  return DocumentWalk(document, "document behind a file start");
}
