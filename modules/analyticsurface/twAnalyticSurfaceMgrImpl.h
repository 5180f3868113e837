#pragma once
// The analytic-surface manager, object manager of type code 0x1B000000 on
// the shared base.  It owns every primitive in its table (key = index,
// which each object also carries), creates them on demand by index, keeps
// the per-index boxes and marks of the interactive tools, writes the disk
// information texts when a disk is selected, applies the one-step edits
// of the wheel and key editors and stores planes and cylinders in the
// model file.
//
// Ownership: whatever enters the table (get-or-create, SetObject, the
// model-file reader) is the manager's and is destroyed when it leaves,
// with an ObjectDeleted notice; an object is never held under two indices,
// so nothing is destroyed twice.  Boxes and marks belong to indices, not to
// objects: they survive an object's deletion (except a plane's active
// mark) and go only with Clear, RemoveBox or their setters.

#include "twAnalyticSurfaceMgr.h"
#include "twObjectMgrAdaptor.h"

#include <map>
#include <set>

class twAnalyticSurfaceMgrImpl : public twObjectMgrAdaptor, public virtual twAnalyticSurfaceMgr {
public:
  static constexpr int kTypeCode = 0x1B000000;

  twAnalyticSurfaceMgrImpl() = default;
  // The primitives go with the manager, without the notices of Clear: the
  // application is going away.
  ~twAnalyticSurfaceMgrImpl() override;
  twAnalyticSurfaceMgrImpl(const twAnalyticSurfaceMgrImpl&) = delete;
  twAnalyticSurfaceMgrImpl& operator=(const twAnalyticSurfaceMgrImpl&) = delete;

  // --- twObjectMgr -------------------------------------------------------------
  const wchar_t* GetTypeName() override { return L"Primitive"; }
  void Clear() override;
  // The analytic section (twAnalyticRecords); false for a record that
  // cannot be trusted.
  bool Load(const wchar_t* modelPath, twChunkReader* in, int, int*, uint32_t, bool, int, int) override;
  // Every plane and cylinder, whatever kind or selection is asked for.
  bool Save(const wchar_t* modelPath, twChunkWriter* out, int, int, int*, int*, int*, int, int, bool) override;
  // The corners of the visible planes (mode 0), or of the visible selected
  // ones while bool flag 0x19007 is on (mode 1); the other kinds add nothing.
  twBox3f GetBoundingBox(int mode, int boxKind) override;
  // Always destroys (there is no trash); false when the index is empty.
  bool DeleteObject(int index, bool keepInTrash) override;
  // Selecting a visible disk writes its information texts.
  void SelectObject(int index, bool notify) override;
  // The boxes and box-enabled marks are saved and restored with the state.
  void SaveSelectionState(int stateId) override;
  void RestoreSelectionState(int stateId) override;
  void DeleteSelectionState(int stateId) override;

  // --- twAnalyticSurfaceMgr ------------------------------------------------------
  void ClearAll() override { Clear(); }
  int Reserved1() override { return 0; }
  bool HasBox(int index) override { return boxes_.count(index) != 0; }
  void SetBoxEnabled(int index, bool on) override;
  bool IsBoxEnabled(int index) override { return enabled_boxes_.count(index) != 0; }
  int SetBox(int index, twBox3d box) override;
  int RemoveBox(int index) override { return static_cast<int>(boxes_.erase(index)); }
  twBox3d GetBox(int index) override;
  using twAnalyticSurfaceMgr::GetBox;
  int Reserved8() override { return -1; }
  void SetPlaneActive(int index, bool on) override;
  bool IsPlaneActive(int index) override { return IsPlane(index) && active_planes_.count(index) != 0; }

  bool IsPlane(int index) override;
  int SetObject(int index, twAnalyticObject* object) override;
  twAnalyticPlane* GetPlane(int index) override;
  twAnalyticPlane* GetPlaneEx(int index) override { return GetPlane(index); }
  bool IsDisk(int index) override;
  int SetObject(int index, twAnalyticDisk* disk) override;
  twAnalyticDisk* GetDisk(int index) override;
  twAnalyticDisk* GetDiskEx(int index) override { return GetDisk(index); }
  bool IsTrapezoid(int index) override;
  int SetObject(int index, twAnalyticTrapezoid* trapezoid) override;
  twAnalyticTrapezoid* GetTrapezoid(int index) override;
  twAnalyticTrapezoid* GetTrapezoidEx(int index) override { return GetTrapezoid(index); }
  bool IsSphere(int index) override;
  int SetObject(int index, twAnalyticSphere* sphere) override;
  twAnalyticSphere* GetSphere(int index) override;
  twAnalyticSphere* GetSphereEx(int index) override { return GetSphere(index); }
  bool IsCylinder(int index) override;
  int SetObject(int index, twAnalyticCylinder* cylinder) override;
  twAnalyticCylinder* GetCylinder(int index) override;
  twAnalyticCylinder* GetCylinderEx(int index) override { return GetCylinder(index); }
  bool IsOtherKind(int) override { return false; }

  void Reserved32(int) override {}
  int Reserved33() override { return 0; }
  int Reserved34() override { return 0; }
  bool Reserved35(int) override { return false; }
  int Reserved36(int, int) override { return -1; }
  int Reserved37() override { return 0; }
  int Reserved38() override { return 0; }

  bool EditStepAlongU(int index, float amount) override { return EditStep(Step::AlongU, index, amount); }
  bool EditStepAlongV(int index, float amount) override { return EditStep(Step::AlongV, index, amount); }
  bool EditStepAlongNormal(int index, float amount) override { return EditStep(Step::AlongNormal, index, amount); }
  bool EditStepTurnU(int index, float amount) override { return EditStep(Step::TurnU, index, amount); }
  bool EditStepTurnV(int index, float amount) override { return EditStep(Step::TurnV, index, amount); }
  bool EditStepTurnNormal(int index, float amount) override { return EditStep(Step::TurnNormal, index, amount); }
  bool EditStepExtentU(int index, float amount) override { return EditStep(Step::ExtentU, index, amount); }
  bool EditStepExtentV(int index, float amount) override { return EditStep(Step::ExtentV, index, amount); }
  bool EditStepExtentVEx(int index, float amount) override { return EditStep(Step::ExtentV, index, amount); }
  void Reserved48(int, int) override {}

private:
  enum class Step { AlongU, AlongV, AlongNormal, TurnU, TurnV, TurnNormal, ExtentU, ExtentV };

  template <class Kind>
  Kind* HeldAs(int index) const;
  // Get-or-create; with replaceOtherKind an object of another kind under
  // the index makes way for the new one, else the answer is null.
  template <class Kind, class Impl>
  Kind* GetOrCreate(int index, const wchar_t* nameFormat, bool replaceOtherKind, uint32_t kind);
  // The object enters the table under the index (and takes it as its own);
  // what the index held goes as DeleteObject does.
  int Store(int index, twAnalyticObject* object);
  // Leaves the table under its index: ObjectDeleted, the plane's active
  // mark cleared, destroyed.
  void Destroy(int index);

  bool EditStep(Step step, int index, float amount);
  // The modifier factor of an edit step: Shift 0.1, else Ctrl 10, else 1.
  float StepFactor();
  // Height / width of the first selected image while extent steps keep
  // the image's aspect (bool flag 0x19004); 0 when they do not.
  float ImageRatio();
  void WriteDiskTexts(int index);

  std::set<int> active_planes_;
  std::map<int, twBox3d> boxes_;
  std::set<int> enabled_boxes_;
  std::map<int, std::map<int, twBox3d>> saved_boxes_;
  std::map<int, std::set<int>> saved_enabled_boxes_;
};
