// A test module for the database manager: a point, a marker and an
// analytic-surface manager, a plain manager under the image type code, and
// a file-format handler for two types with their extensions (one of them a
// native text, which must not take the native type over).

#include "SceneFakes.h"
#include "twFileIO.h"
#include "twNeutralAnalyticSurfaceMgr.h"
#include "twNeutralMarkerMgr.h"
#include "twObjectMgrAdaptor.h"
#include "twPluginMaps.h"
#include "twPointMgr.h"
#include "twVersion.h"

#include <stdexcept>

namespace {

// The function-local static is built on first use, so the managers, the file handler and the
// exported getter all reach the same record whatever order they run in.
twTestSceneState& State()
{
  static twTestSceneState state;
  return state;
}

// Common base of the four managers. A subclass differs in the tag written into the record and in
// the box it answers with; both are fixed at construction.
class SceneMgr : public twObjectMgrAdaptor {
public:
  // The box is given as a pointer to a member, not as a value, so a test can change the field in
  // the shared state after the manager exists and the next query sees it.
  SceneMgr(const char* tag, twBox3f twTestSceneState::*box) : tag_(tag), box_(box) {}
  const wchar_t* GetTypeName() override { return L"Scene"; }
  void Clear() override
  {
    // Noted before the throw below, so a failing clear still leaves "marker:clear:0 " in the
    // record.
    Note("clear", 0);
    // The box member doubles as the manager's identity here: only the manager built on markerBox
    // obeys the flag, and the others clear normally while it is set.
    if (box_ == &twTestSceneState::markerBox && State().markerThrowsOnClear)
      throw std::runtime_error("clear failed");
  }
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return false; }
  bool DeleteObject(int, bool) override { return false; }
  twBox3f GetBoundingBox(int mode, int) override
  {
    Note("box", mode);
    // Read from the shared state at the moment of the call and returned as a copy.
    return State().*box_;
  }
  void Update() override { Note("update", 0); }
  void SaveSelectionState(int id) override { Note("save", id); }
  void RestoreSelectionState(int id) override { Note("restore", id); }
  void DeleteSelectionState(int id) override { Note("delete", id); }

protected:
  void Note(const char* call, int argument)
  {
    // Each entry ends in a space, the last one too: Note("box", 2) on the point manager appends
    // "point:box:2 ". An expected text must carry that trailing space.
    State().calls += std::string(tag_) + ":" + call + ":" + std::to_string(argument) + " ";
  }

private:
  // Only the pointer is kept, so the tag must outlive the manager; the string literals passed in
  // this module do.
  const char* tag_;
  twBox3f twTestSceneState::*box_;
};

class PointMgr : public SceneMgr, public twPointMgr {
public:
  PointMgr() : SceneMgr("point", &twTestSceneState::pointBox) {}
  twPointSet* CreatePointSet(const twPointSetRequest&) override { return nullptr; }
  twPointSet* GetPointSet(int) override { return nullptr; }
  twPointSet* GetConstPointSet(int) override { return nullptr; }
  bool ApplyPointSetFunc(twPointSetFunc*, int, int, bool*, int) override { return false; }
  bool ApplyPointSetPointFunc(twPointSetPointFunc*, int, int, bool*, int) override { return false; }
  void NumberAllPoints() override { Note("number", 0); }
  void ClearPointNumbers() override { Note("unnumber", 0); }
};

class MarkerMgr : public SceneMgr, public twNeutralMarkerMgr {
public:
  MarkerMgr() : SceneMgr("marker", &twTestSceneState::markerBox) {}
  void ReleaseObject(int index) override { Note("release", index); }
  void ReleaseAllObjects() override { Note("releaseall", 0); }
};

class AnalyticMgr : public SceneMgr, public twNeutralAnalyticSurfaceMgr {
public:
  AnalyticMgr() : SceneMgr("analytic", &twTestSceneState::analyticBox) {}
};

// Takes the file type from each request and not from type_, because one handler is registered for
// two types and type_ holds just the last one set.
class RecordingFileIO : public twFileIO {
public:
  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  void SetFileType(int fileType) override { type_ = fileType; }
  int GetFileType() override { return type_; }
  const char* GetName() override { return "RecordingFileIO"; }
  int IntQuery1() override { return 0; }
  bool Import(twImportExportData* request) override
  {
    twTestSceneState& s = State();
    s.importTypes.push_back(request->fileType);
    s.importPaths.emplace_back(request->path);
    // The address is kept for comparison with the host's own record, not for reading later:
    // nothing here keeps the request alive.
    s.importRecords.push_back(request);
    // Scribbles on the request: the next one must not see it.
    request->selectedOnly = 7;
    // The call is recorded first, so an import told to fail still shows up in the three import
    // lists, which grow together and share their indexes.
    return !s.failImport;
  }
  bool Export(twImportExportData* request) override
  {
    twTestSceneState& s = State();
    s.exportTypes.push_back(request->fileType);
    s.exportPaths.emplace_back(request->path);
    s.exportRecords.push_back(request);
    return !s.failExport;
  }

private:
  twApp* app_ = nullptr;
  int type_ = -1;
};

}  // namespace

TW_EXPORT twTestSceneState* GetTestSceneState() { return &State(); }

// Fresh objects on every call, as a real module builds them; they report
// through the module's one scene state.
TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap map;
  // Refills the same static map, so a pointer kept from an earlier call shows the new managers.
  map = {{0x11000000, new PointMgr},
         {0x16000000, new MarkerMgr},
         {0x1b000000, new AnalyticMgr},
         {0x1c000000, new SceneMgr("image", &twTestSceneState::imageBox)}};
  return &map;
}

TW_EXPORT twFileIOMap* GetFileIOMap()
{
  static twFileIOMap map;
  // One object under both type codes, so its SetFileType can be called once per code and the later
  // call wins.
  auto* handler = new RecordingFileIO;
  map = {{0x5000, handler}, {0x5001, handler}};
  return &map;
}

TW_EXPORT twFileExtMap* GetFileExtMap()
{
  // Filled once and not per call, as it holds plain codes and no objects.
  static twFileExtMap map{{"XYZ", 0x5000}, {"TWF", 0x5001}, {"Obj", 0x5001}};
  return &map;
}
