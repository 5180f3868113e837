#pragma once
// twRecordingMarkerMgr: a working marker manager (type code 0x16000000) for
// the test modules.  No module of the product registers a marker manager:
// twDataBaseMgr::GetMarkerMgr answers null in the program, and every marker
// step of the tasks and tools is skipped there.  The mesh task tests
// (tests/meshtasks/plugins) and the mesh tool tests (tests/mesh/plugins)
// register this double in their test modules to see those steps run.
//
// What it keeps per marker: the surface point, a position and a normal
// (read from the surface through the database manager when the marker is
// created or moved onto a surface, taken as given for free points), the
// kind, and the object that answers for selection, visibility, lock and
// annotation.  It also keeps the probe list, the mode last set and the
// marker size (1.0 unless a test sets it).  Deleted markers are gone for
// good (there is no trash to restore from).
//
// The writes tests look at are noted in a journal string owned by the test
// module, each entry followed by a space:
//   "point:<marker>:<kind>" (":<x>,<y>,<z>" for a free point)
//   "command:<value>"  "action:<marker>"  "endprobing"
//   "step:-1" / "step:1" (stepping to the previous / next marker)
// A curve point (SetMarkerPointEx) is noted as a surface point is.
//
// The test program reaches the double through its module's export and
// calls only its virtual operations: the code lives in the module.

#include "ConstrainedPoint.h"
#include "twNeutralMarkerMgr.h"
#include "twObjectMgrAdaptor.h"

#include <map>
#include <string>
#include <vector>

class twRecordingMarkerMgr : public twObjectMgrAdaptor, public twNeutralMarkerMgr {
public:
  static constexpr int kTypeCode = 0x16000000;

  // `journal` may be null: nothing is noted then.
  explicit twRecordingMarkerMgr(std::string* journal);
  // The manager owns its markers' objects.
  ~twRecordingMarkerMgr() override;

  // --- Test side ------------------------------------------------------------------------------
  // A marker at a surface point with its position and normal as given.
  virtual int Add(const ConstrainedPoint& point, const float position[3], const float normal[3], bool locked,
                  int kind);
  // False for an index without a marker.
  virtual bool Record(int marker, ConstrainedPoint* point, float position[3]);
  // No marker, empty selection and probe list, size 1, mode 0.
  virtual void Reset();
  virtual void SetSize(float size);
  virtual int GetMode();
  virtual int GetNumMarkers();

  // --- twObjectMgr ----------------------------------------------------------------------------
  const wchar_t* GetTypeName() override { return L"Marker"; }
  void Clear() override { Reset(); }
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return true; }
  bool DeleteObject(int index, bool keepInTrash) override;

  // --- twMarkerMgr ----------------------------------------------------------------------------
  int CreateMarker(const ConstrainedPoint& point, int kind) override;
  ConstrainedPoint GetMarkerPoint(int marker) override;
  void SetMarkerPoint(int marker, const ConstrainedPoint& point) override;
  // The surface point and the position the curve point carries.
  void SetMarkerPointEx(int marker, const ConstrainedPointEx& point) override;
  void SetMarkerPosition(int marker, const twVec3f& position) override;
  bool GetMarkerPosition(float out[3], int marker, int flag) override;
  bool GetMarkerNormal(float out[3], int marker, int rings, int flag) override;
  int GetMarkerKind(int marker) override;
  float GetMarkerSize() override { return size_; }
  void SetMode(int mode) override { mode_ = mode; }
  void StepPrevious(int) override { Note("step:-1"); }
  void StepNext(int) override { Note("step:1"); }
  void MarkerAction(int marker) override;
  void Command(int value) override;
  std::vector<int> GetProbeList() override { return probes_; }
  void AppendProbe(int marker) override;
  void RemoveLastProbe() override;
  void ClearProbeList() override { probes_.clear(); }
  void EndProbing() override;

private:
  struct Marker {
    ConstrainedPoint point;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    int kind = kTypeCode;
  };

  void Note(const std::string& entry);
  Marker* FindMarker(int marker);
  // The position and normal of a surface point, when the database manager
  // can evaluate it.
  bool Evaluate(const ConstrainedPoint& point, Marker& marker);

  std::string* journal_;
  std::map<int, Marker> markers_;
  std::vector<int> probes_;
  float size_ = 1.0f;
  int mode_ = 0;
};
