// A test module in the place of the managers that no module of the system
// supplies: a curve manager under 0x13000000 and a marker manager under
// 0x16000000.  Built a second time with TW_TEST_PLAIN_MANAGERS, it puts
// plain object managers under the same codes, which are neither.  The
// managers note what the kernel asks of them in one text that the module
// exports (GetOutsideMgrsCalls): "<manager>:<call>:<argument> ...".

#include "twNeutralCurveMgr.h"
#include "twNeutralMarkerMgr.h"
#include "twObjectMgrAdaptor.h"
#include "twPluginMaps.h"
#include "twVersion.h"

#include <string>

namespace {

std::string& Calls()
{
  static std::string calls;
  return calls;
}

class OutsideMgr : public twObjectMgrAdaptor {
public:
  explicit OutsideMgr(const wchar_t* name) : name_(name) {}
  const wchar_t* GetTypeName() override { return name_; }
  void Clear() override {}
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  // Nothing to write: a scene of them saves as one without them.
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return true; }
  bool DeleteObject(int, bool) override { return false; }

protected:
  static void Note(const char* manager, const char* call, int argument)
  {
    Calls() += std::string(manager) + ":" + call + ":" + std::to_string(argument) + " ";
  }

private:
  const wchar_t* name_;
};

// Answers that only this module gives, so a test knows whose object it holds.
class CurveMgr : public OutsideMgr, public twNeutralCurveMgr {
public:
  CurveMgr() : OutsideMgr(L"Curve") {}
  int NewCurveIndex() override { return 41; }
  int MapObjectIndex(int index) override { return index + 100; }
  void ReleaseAllObjects() override { Note("curve", "releaseall", 0); }
  void ReleaseObject(int index) override { Note("curve", "release", index); }
  void Update() override { Note("curve", "update", 0); }
  void UpdateCurves() override { Note("curve", "updatecurves", 0); }
  twBox3f GetBoundingBox(int mode, int) override
  {
    Note("curve", "box", mode);
    return {{1, 2, 3}, {4, 5, 6}};
  }
};

class MarkerMgr : public OutsideMgr, public twNeutralMarkerMgr {
public:
  MarkerMgr() : OutsideMgr(L"Marker") {}
  float GetMarkerSize() override { return 2.5f; }
  void ReleaseAllObjects() override { Note("marker", "releaseall", 0); }
  void ReleaseObject(int index) override { Note("marker", "release", index); }
  void Update() override { Note("marker", "update", 0); }
};

}  // namespace

TW_EXPORT std::string* GetOutsideMgrsCalls() { return &Calls(); }

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap map;
#ifdef TW_TEST_PLAIN_MANAGERS
  map = {{0x13000000, new OutsideMgr(L"Curve")}, {0x16000000, new OutsideMgr(L"Marker")}};
#else
  map = {{0x13000000, new CurveMgr}, {0x16000000, new MarkerMgr}};
#endif
  return &map;
}
