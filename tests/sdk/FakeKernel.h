/*
 * Lets object-model code run without a real application. An object holds the application's
 * address, asks it for the database manager and asks that for the manager of a type code. What it
 * posts or deletes on the way stays in public containers, which the test reads afterwards. Setters
 * for flags and states discard their values, so a test cannot store something there and read it
 * back. Locking always succeeds and guards nothing, which suits tests on a single thread.
 */
#pragma once
// A stand-in kernel for object-model tests: an application object, a
// database manager and object managers that answer every call neutrally and
// record what the object model does to them.  The application keeps every
// posted message and pools strings; the database manager finds the object
// managers a test registered by type code; an object manager records its
// DeleteObject calls.
//
//   FakeKernel kernel;
//   FakeObjectMgr& images = kernel.AddObjectMgr(0x1C000000, L"Image");
//   twAppearanceAdaptor appearance(&kernel.app);

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twNeutralObjectMgr.h"
#include "twObjectMgr.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Behaves like a manager without objects: walking it finds nothing and names are empty, yet
// deletions succeed. Calls not overridden here are answered by the neutral base.
class FakeObjectMgr : public twNeutralObjectMgr {
public:
  // Comparable, so a test can match a whole list of calls against the expected one.
  struct DeleteCall {
    int index;
    bool keepInTrash;
    bool operator==(const DeleteCall&) const = default;
  };

  // The application stays null until SetApp is called.
  FakeObjectMgr(int typeCode, std::wstring typeName) : type_code_(typeCode), type_name_(std::move(typeName)) {}

  // In call order. Nothing here empties it, so a test that checks several steps clears it between
  // them.
  std::vector<DeleteCall> deleteCalls;

  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  void SetTypeCode(int typeCode) override { type_code_ = typeCode; }
  int GetTypeCode() override { return type_code_; }
  // The pointer is good only while this manager lives and so ends when its type code is registered
  // again.
  const wchar_t* GetTypeName() override { return type_name_.c_str(); }
  // Succeeds for any index, also a negative or repeated one, because there are no objects to check
  // against.
  bool DeleteObject(int index, bool keepInTrash) override
  {
    deleteCalls.push_back({index, keepInTrash});
    return true;
  }
  bool GetFirstObjectIndex(int* index) override { return End(index); }
  bool GetNextObjectIndex(int* index) override { return End(index); }
  const wchar_t* GetObjectName(int) override { return L""; }
  const wchar_t* GetObjectDescription(int) override { return L""; }
  const wchar_t* GetObjectAnnotation(int) override { return L""; }
  // Points at the manager's own list, so changes made through it are still there at the next call.
  std::list<int>* GetSelectionList() override { return &selection_; }

private:
  // Ends a walk before it starts. The index becomes -1 as well, for callers that look at it and
  // not at the result, and a null pointer is accepted.
  static bool End(int* index)
  {
    if (index)
      *index = -1;
    return false;
  }

  twApp* app_ = nullptr;
  int type_code_;
  std::wstring type_name_;
  std::list<int> selection_;
};

class FakeDataBaseMgr : public twDataBaseMgr {
public:
  // Registers a manager under its type code; a second registration of the
  // same code replaces the first.
  FakeObjectMgr& AddObjectMgr(int typeCode, const wchar_t* typeName, twApp* app = nullptr)
  {
    auto& slot = managers_[typeCode];
    // Destroys the manager that was registered before, so a reference from an earlier call with
    // this code must no longer be used.
    slot = std::make_unique<FakeObjectMgr>(typeCode, typeName);
    slot->SetApp(app);
    // The manager lives on the heap and its address does not change when other type codes are
    // added.
    return *slot;
  }
  void RemoveObjectMgr(int typeCode)
  {
    // Forgets both kinds, but destroys only the fake. A borrowed manager still belongs to the
    // test.
    managers_.erase(typeCode);
    borrowed_.erase(typeCode);
  }
  // Registers a manager the test owns (a real one, or a richer fake); it
  // takes precedence over an owned fake of the same code.
  void UseObjectMgr(int typeCode, twObjectMgr* manager) { borrowed_[typeCode] = manager; }

  void Start(int) override {}
  bool HasPendingWork() override { return true; }
  const wchar_t* GetObjectMgrName(int typeCode) override
  {
    const auto it = managers_.find(typeCode);
    // An unknown code gets a text, never null.
    return it == managers_.end() ? L"Unknown object mgr" : it->second->GetTypeName();
  }
  twObjectMgr* GetObjectMgr(int typeCode) override
  {
    // Borrowed managers are asked first. The entry decides even when its pointer is null, so
    // registering null hides a fake of the same code.
    if (const auto b = borrowed_.find(typeCode); b != borrowed_.end())
      return b->second;
    const auto it = managers_.find(typeCode);
    // Null tells the caller that no manager has this code, which is how a test runs an object
    // without one.
    return it == managers_.end() ? nullptr : it->second.get();
  }
  twPointMgr* GetPointMgr() override { return nullptr; }
  twCurveMgr* GetCurveMgr() override { return nullptr; }
  twSurfaceMgr* GetSurfaceMgr() override { return nullptr; }
  twPatchMgr* GetPatchMgr() override { return nullptr; }
  twMarkerMgr* GetMarkerMgr() override { return nullptr; }
  twCompSurfaceMgr* GetCompSurfaceMgr() override { return nullptr; }
  tw2DImageMgr* Get2DImageMgr() override { return nullptr; }
  twAnalyticSurfaceMgr* GetAnalyticSurfaceMgr() override { return nullptr; }
  twSolidMgr* GetSolidMgr() override { return nullptr; }
  twVolumeMgr* GetVolumeMgr() override { return nullptr; }
  twPlanarPolyLineMgr* GetPlanarPolyLineMgr() override { return nullptr; }
  twBox3f GetBoundingBox(int, int) override { return {}; }
  twBox3f GetBoundingBoxEx(int, int, int, int) override { return {}; }
  // The same number each time, so two new groups cannot be told apart by their ids.
  int NewGroupId() override { return -100; }
  std::set<int>* GetGroup(int) override { return nullptr; }
  bool HasGroup(int) override { return false; }
  int GetNumGroups() override { return 0; }
  // No groups exist: both walk calls fail and set the id to -1.
  bool GetFirstGroupId(int* groupId) override { return End(groupId); }
  bool GetNextGroupId(int* groupId) override { return End(groupId); }
  bool DeleteGroup(int) override { return false; }
  void AddToGroup(int, int) override {}
  std::set<int>* GetGroupEx(int, int) override { return nullptr; }
  void SetFaceFlagAtPoint(const ConstrainedPoint*, int) override {}
  void UpdateManagers(int) override {}
  void PrepareTopologyChange(int) override {}
  void PackMeshes(int) override {}
  void UpdatePatchItems(int) override {}
  int PatchCommand1(int, int, int) override { return 0; }
  int PatchCommand2(int) override { return 0; }
  int PatchCommand3(int) override { return 0; }
  void UpdatePatchesOfCurves(int) override {}
  bool IsSurfacePointValid(const ConstrainedPoint*) override { return false; }
  bool MapSurfacePointObject(ConstrainedPoint*) override { return false; }
  bool MakeSurfacePointExplicit(ConstrainedPoint*, bool) override { return false; }
  // Like the other surface point queries below, this returns false and leaves the output array as
  // the caller had it, so its contents mean nothing.
  bool GetPickPosition(const ConstrainedPoint*, float[3], int, bool) override { return false; }
  bool GetSurfacePointNormal(const ConstrainedPoint*, float[3], bool) override { return false; }
  bool GetSurfacePointNormalSum(const ConstrainedPoint*, float[3], bool) override { return false; }
  bool GetSurfacePointUV2(const ConstrainedPoint*, float[2], int) override { return false; }
  bool GetSurfacePointUV(const ConstrainedPoint*, float[2], bool, bool, int) override { return false; }
  bool GetTriangleUVs(const ConstrainedPoint*, float[6], bool, bool, int) override { return false; }
  bool GetSurfacePointColor(const ConstrainedPoint*, unsigned char[4], int, int) override { return false; }
  bool GetSurfacePointAreaNormal(const ConstrainedPoint*, int, float[3], bool) override { return false; }
  ConstrainedPoint InterpolateSurfacePoints(const ConstrainedPoint&, const ConstrainedPoint&, float) override
  {
    // Both points and the fraction are ignored, and the result is a default point.
    return {};
  }
  // An empty set and not null, so the caller can loop over it without a check.
  const std::set<int>* GetFacesAtSurfacePoint(const ConstrainedPoint*) override { return &no_faces_; }
  // The same colour for every argument. The four floats are static, so the pointer outlives this
  // manager.
  const float* GetDefaultColor(int) override { return kGrey; }
  void NumberAllElements() override {}
  void ClearElementNumbers() override {}
  void NumberSurfacePoint(ConstrainedPoint*) override {}
  void SaveState(int) override {}
  void SetState(int) override {}
  void DeleteState(int) override {}
  void Clear() override {}
  bool LoadFile(const wchar_t*) override { return false; }
  twImportExportData* GetImportData() override { return nullptr; }
  twImportExportData* GetExportData() override { return nullptr; }
  bool ImportFile(twImportExportData*, int) override { return false; }
  bool AddImportFile(twImportExportData*) override { return false; }
  // No file is ever loaded, so the folder, base name and extension are all null, not empty
  // strings.
  const wchar_t* GetLoadedFolder() override { return nullptr; }
  const wchar_t* GetLoadedBaseName() override { return nullptr; }
  const wchar_t* GetLoadedExtension() override { return nullptr; }
  bool Update() override { return true; }
  int GetFileTypeFromExtension(const wchar_t*) override { return 0; }

private:
  static constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};

  static bool End(int* id)
  {
    if (id)
      *id = -1;
    return false;
  }

  // Owns its managers. The owning pointers keep their addresses steady and destroy them together
  // with the database.
  std::map<int, std::unique_ptr<FakeObjectMgr>> managers_;
  // Not owned: whatever a test registers here must outlive its last lookup.
  std::map<int, twObjectMgr*> borrowed_;
  std::set<int> no_faces_;
};

// Keeps messages as a queue and strings in a pool, and answers everything else with a fixed
// neutral value.
class FakeApp : public twApp {
public:
  // Every message sent, oldest first; GetMsg takes from the front.
  std::deque<twMsg> messages;
  // What GetDataBaseMgr answers; a test may set it to null.
  twDataBaseMgr* dataBaseMgr = nullptr;

  int GetAppType() override { return 0; }
  const wchar_t* GetPluginPath() override { return L""; }
  bool Initialize() override { return true; }
  bool NoOp() override { return false; }
  void RegistCallBack(twMsgCallback) override {}
  void OnTimer(int) override {}
  void ClearAll() override {}

  twTaskMgr* GetTaskMgr() override { return nullptr; }
  twToolMgr* GetToolMgr() override { return nullptr; }
  // With null here, code under test can be run as if there were no database.
  twDataBaseMgr* GetDataBaseMgr() override { return dataBaseMgr; }
  twDisplayMgr* GetDisplayMgr() override { return nullptr; }

  void SetBooleanFlag(int, bool, bool) override {}
  bool GetBooleanFlag(int) override { return false; }
  void SetLongFlag(int, int32_t, bool) override {}
  int32_t GetLongFlag(int) override { return 0; }
  void SetFloatFlag(int, float, bool) override {}
  float GetFloatFlag(int) override { return 0.0f; }
  void SetStringFlagA(int, const char*, bool) override {}
  // String flags answer null, also after they were set, while numeric flags answer 0.
  const char* GetStringFlagA(int) override { return nullptr; }
  void SetStringFlag(int, const wchar_t*, bool) override {}
  const wchar_t* GetStringFlag(int) override { return nullptr; }
  void SetPointerFlag(int, uintptr_t, bool) override {}
  uintptr_t GetPointerFlag(int) override { return 0; }
  void SetVec3dFlag(int, const twVec3d&, bool) override {}
  void SetVec3fFlag(int, const twVec3f&, bool) override {}
  twVec3f GetVec3fFlag(int) override { return {}; }
  void SetVec4fFlag(int, const twVec4f&, bool) override {}
  twVec4f GetVec4fFlag(int) override { return {}; }
  void SetByteTableEntry(int, int, uint8_t) override {}
  uint8_t GetByteTableEntry(int, int) override { return 0; }
  uint8_t* GetByteTable(int) override { return nullptr; }
  const twVec3f* GetColorLUT(int) override { return nullptr; }
  bool IsBusy() override { return false; }

  // -1 means no state was saved, in line with GetNumStates, which stays at 0.
  int SaveState(int) override { return -1; }
  int GetNumStates() override { return 0; }
  bool SetState(int) override { return false; }
  bool DeleteState(int) override { return false; }
  void ClearState() override {}

  bool LockNoBlock() override { return true; }
  bool LockBlock() override { return true; }
  void Unlock() override {}

  int GetNumMsg() override { return static_cast<int>(messages.size()); }
  // Stores a copy, so the sender may reuse or destroy its own message at once. The pointer must
  // not be null.
  void SendMsg(const twMsg* msg) override { messages.push_back(*msg); }
  bool GetMsg(twMsg* msg) override
  {
    // Takes a message by peeking first and removing it after. Only a found message is popped,
    // since popping an empty deque is undefined.
    const bool found = PeekMsg(msg);
    if (found)
      messages.pop_front();
    return found;
  }
  bool PeekMsg(twMsg* msg) override
  {
    *msg = messages.empty() ? twMsg() : messages.front();
    // On an empty queue the caller's message has just been reset to a default one, so nothing from
    // an earlier call remains in it.
    return !messages.empty();
  }

  // Copies live as long as the application, so a recorded message's
  // pointer word stays readable for the whole test.
  const wchar_t* PoolString(const wchar_t* text) override
  {
    // Null stays null, because a std::wstring cannot be built from it.
    if (text == nullptr)
      return nullptr;
    // Each call adds its own copy, also for equal texts, so comparing pointers does not compare
    // strings.
    return pool_.emplace_back(text).c_str();
  }

  void SetProgressRange(int) override {}
  int GetProgressRange() override { return 0; }
  void EndProgress() override {}
  void SetProgress(int) override {}
  int GetProgress() override { return 0; }
  // Empty and not null, so the text can be printed as it is.
  const char* GetStatusText(int) override { return ""; }

  bool ImportFile(twImportExportData*, bool) override { return false; }
  bool ExportFile(twImportExportData*, int) override { return false; }
  bool LoadUnicodeFile(const wchar_t*) override { return false; }
  bool SaveUnicodeFile(const wchar_t*) override { return false; }

private:
  // A deque, because appending to it never moves the strings already there. In a vector a short
  // string, which may be stored inside its object, could change address and leave earlier pointers
  // dangling.
  std::deque<std::wstring> pool_;
};

// The three wired together: the application answers the database manager,
// which answers the registered object managers.
struct FakeKernel {
  FakeApp app;
  FakeDataBaseMgr database;

  // Runs after both members are built, so the address belongs to a finished database manager.
  FakeKernel() { app.dataBaseMgr = &database; }
  // A copy's application would still point at the first kernel's database manager, so copying is
  // ruled out.
  FakeKernel(const FakeKernel&) = delete;
  FakeKernel& operator=(const FakeKernel&) = delete;

  FakeObjectMgr& AddObjectMgr(int typeCode, const wchar_t* typeName)
  {
    // Passes the application along, so the manager's GetApp answers it. Registering directly with
    // the database leaves it null unless one is given.
    return database.AddObjectMgr(typeCode, typeName, &app);
  }
};
