// A curve manager under 0x13000000 for the tests of the kernel's curve
// steps, which no module of the system offers, and a stand-in for the
// edge-curve clean-up (0x500A) that logs its runs.  Curves keep their
// chains as point indices of one point table of the manager; the end nodes
// are records of the manager shared by the curves on them.  The tests reach
// everything through the sdk interfaces, and the few switches no interface
// has through the exports at the end.

#include "twApp.h"
#include "twBasicObjectAdaptor.h"
#include "twCurve.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twNeutralCurveMgr.h"
#include "twObjectMgrAdaptor.h"
#include "twPluginMaps.h"
#include "twTaskAdaptor.h"
#include "twTaskDataCleanEdgeCurve.h"
#include "twVersion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The same code is the key of the manager map below and the type given to each curve, so both must
// change together.
constexpr int kCurveTypeCode = 0x13000000;

// One set of switches and counters for all curves of this module. Clearing the manager leaves it
// alone, so a switch set by one test stays set until it is set back.
struct Controls {
  std::set<int> excluded;
  bool cleanOffered = true;
  std::string cleanRuns;
  // Curves finished while it is on are turned round: they run the other
  // way, from the node they were built to end at.
  bool buildReversed = false;
  // Refresh calls of every curve, and lookups of a segment's faces.
  int refreshes = 0;
  int segmentLookups = 0;
};

Controls& Control()
{
  static Controls controls;
  return controls;
}

twVec3f PositionOf(const ConstrainedPointEx& p) { return {p.position[0], p.position[1], p.position[2]}; }

class CurveMgr;

// Holds point ids, not points: the records live in the owner's tables, so a curve can't be used
// after its manager is gone. End markers in the chain are resolved through the node ids kept for
// parameters 0.0 and 1.0.
class Curve : public twBasicObjectAdaptor, public twCurve {
public:
  Curve(twApp* app, CurveMgr& owner) : twBasicObjectAdaptor(app, kCurveTypeCode, kCurveTypeCode), owner_(owner) {}

  int NewPoint(const ConstrainedPointEx& record) override;
  int DuplicatePoint(int point) override;
  bool DeletePoint(int point) override;
  bool GetPointRecord(int point, ConstrainedPointEx* out) override;
  bool SetPointRecord(int point, const ConstrainedPointEx& record) override;

  int GetChainCount() override { return static_cast<int>(chain_.size()); }
  int GetChainPoint(int position) override { return InChain(position) ? chain_[size_t(position)] : -1; }
  bool GetChainRecord(int position, ConstrainedPointEx* out) override
  {
    return InChain(position) && GetPointRecord(chain_[size_t(position)], out);
  }
  // The id is not checked. An id without a record stays in the chain, but measuring and refreshing
  // skip it.
  void AppendChainPoint(int point) override { chain_.push_back(point); }
  bool InsertChainPoint(int position, int point) override
  {
    // A position equal to the count is accepted and appends.
    if (position < 0 || position > GetChainCount())
      return false;
    chain_.insert(chain_.begin() + position, point);
    return true;
  }
  bool RemoveChainPoint(int position) override
  {
    if (!InChain(position))
      return false;
    // Takes the id off the chain and leaves its record in the owner's table; DeletePoint removes
    // that.
    chain_.erase(chain_.begin() + position);
    return true;
  }

  // The key is matched exactly, so the ends are found under 0.0 and 1.0 and not under a value
  // close to them. The manager's start and end sets are not touched here.
  void SetParameterNode(double parameter, int node) override { nodes_[parameter] = node; }
  int GetParameterNode(double parameter) override
  {
    const auto found = nodes_.find(parameter);
    return found == nodes_.end() ? -1 : found->second;
  }
  ConstrainedPointEx* GetEndRecord(double parameter) override;

  // Gives the parameter of the nearest chain point, not of the nearest place on a segment. With
  // points at x = 0, 4 and 10, a position at x = 6 is nearest to the second point and yields 4 /
  // 10 = 0.4. On a tie the earlier point wins.
  double GetParameterAt(const twVec3f& position) override
  {
    const std::vector<twVec3f> points = Positions();
    const float length = Length(points);
    // A single point or a chain of coinciding points has no length to divide by, so it answers 0.
    if (points.empty() || length <= 0.0f)
      return 0.0;
    float along = 0.0f, best = std::numeric_limits<float>::max(), at = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
      if (i > 0)
        along += (points[i] - points[i - 1]).Length();
      const float d = (points[i] - position).Length();
      if (d < best) {
        best = d;
        at = along;
      }
    }
    return at / length;
  }
  // Snaps down to the last chain point at or before the asked length, without interpolating. With
  // points at x = 0, 4 and 10, parameter 0.5 aims at 5 and gives the point at 4. The index found
  // among the positions is used as a chain position, which relies on every chain id having a
  // record.
  bool GetPointAtParameter(double parameter, ConstrainedPointEx* out) override
  {
    const std::vector<twVec3f> points = Positions();
    if (points.empty())
      return false;
    const float target = static_cast<float>(parameter) * Length(points);
    float along = 0.0f;
    size_t i = 0;
    // The <= moves on to a point that is hit exactly, which is how parameter 1.0 can reach the
    // last point.
    while (i + 1 < points.size() && along + (points[i + 1] - points[i]).Length() <= target) {
      along += (points[i + 1] - points[i]).Length();
      ++i;
    }
    if (!GetChainRecord(static_cast<int>(i), out))
      return false;
    // An end of the chain stands for its node: the node's own record.
    if (out->point.kind == kEndNodeKind)
      if (const ConstrainedPointEx* end = GetEndRecord(i == 0 ? 0.0 : 1.0))
        *out = *end;
    return true;
  }
  // Turns the chain alone. The nodes at 0.0 and 1.0 must be swapped by the caller, as UpdateCurve
  // does, or the end markers resolve to the wrong ends.
  void Reverse() override { std::reverse(chain_.begin(), chain_.end()); }
  float GetLength() override { return Length(Positions()); }
  // Places n points at equal distances along the chain, as flat x, y, z triples. With points at x
  // = 0, 4 and 10 and n = 3 the targets are 0, 5 and 10; the middle one lies 1/6 into the second
  // segment, at x = 5. The returned pointer holds until the next call.
  const float* Resample(int n) override
  {
    // Cleared before the checks, so after a refused call GetResampledPoints gives null instead of
    // older samples.
    resampled_.clear();
    const std::vector<twVec3f> points = Positions();
    // Fewer than two samples would divide by n - 1 = 0 below.
    if (n < 2 || points.empty())
      return nullptr;
    const float length = Length(points);
    size_t i = 0;
    float along = 0.0f;
    for (int k = 0; k < n; ++k) {
      const float target = length * static_cast<float>(k) / static_cast<float>(n - 1);
      // Targets grow with k, so the walk goes on from the last segment instead of starting over.
      // The strict < keeps a target at a segment's end on that segment, with a fraction of 1.
      while (i + 1 < points.size() && along + (points[i + 1] - points[i]).Length() < target) {
        along += (points[i + 1] - points[i]).Length();
        ++i;
      }
      twVec3f p = points[i];
      if (i + 1 < points.size()) {
        const float step = (points[i + 1] - points[i]).Length();
        // Coinciding points give a step of 0, which must not be divided by; the clamp keeps
        // rounding from pushing a sample past the segment.
        const float f = step > 0.0f ? std::clamp((target - along) / step, 0.0f, 1.0f) : 0.0f;
        p = points[i] + (points[i + 1] - points[i]) * f;
      }
      resampled_.insert(resampled_.end(), {p.x, p.y, p.z});
    }
    return resampled_.data();
  }
  const float* GetResampledPoints() override { return resampled_.empty() ? nullptr : resampled_.data(); }
  bool IsExcluded() override { return Control().excluded.count(GetIndex()) != 0; }

  // The faces under the chain: a face point names its face, an edge point
  // the faces on that edge, a vertex point every face around it.  The test
  // curves are one segment long.
  void Refresh() override
  {
    ++Control().refreshes;
    faces_.clear();
    twDataBaseMgr* database = GetApp() ? GetApp()->GetDataBaseMgr() : nullptr;
    // Without a surface manager face points still add their face, while edge and vertex points add
    // nothing.
    auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(0x12000000)) : nullptr;
    // Filled on demand, so a mesh is scanned once however many points lie on it. It lasts for this
    // call only, so the next refresh sees a changed mesh.
    std::map<int, std::map<int, std::set<int>>> around;  // mesh -> vertex -> faces
    const auto facesOf = [&](int meshId) -> std::map<int, std::set<int>>* {
      const auto found = around.find(meshId);
      if (found != around.end())
        return &found->second;
      twTriMesh* mesh = meshes ? meshes->GetMesh(meshId) : nullptr;
      twTriSet* tris = mesh ? mesh->GetTriSet() : nullptr;
      // Returns before the table entry is made, so a missing mesh is not mistaken for a scanned
      // one without faces.
      if (!tris)
        return nullptr;
      auto& table = around[meshId];
      for (int f = 0; f < tris->GetNumElements(); ++f)
        if (tris->IsElementUsed(f))
          for (int k = 0; k < 3; ++k)
            table[tris->GetFaceVertices(f)[k]].insert(f);
      return &table;
    };
    ConstrainedPointEx p;
    for (int i = 0; i < GetChainCount(); ++i) {
      if (!GetChainRecord(i, &p))
        continue;
      if (p.point.kind == kEndNodeKind) {
        // The first chain position stands for the node at 0.0, any other marker for the node at
        // 1.0. The node's record then goes through the same cases as an ordinary point.
        const ConstrainedPointEx* end = GetEndRecord(i == 0 ? 0.0 : 1.0);
        if (!end)
          continue;
        p = *end;
      }
      if (p.point.kind == 3) {
        faces_.insert(p.point.element);
        continue;
      }
      auto* table = p.point.kind == 1 || p.point.kind == 2 ? facesOf(p.point.meshId) : nullptr;
      if (!table)
        continue;
      // A vertex without used faces gets an empty set here. The reference stays valid when the
      // lookup of the second vertex adds another entry, as std::map does not move its elements.
      const std::set<int>& a = (*table)[p.point.element];
      if (p.point.kind == 1) {
        faces_.insert(a.begin(), a.end());
        continue;
      }
      // The faces on an edge are those around both its vertices: with {0, 1, 2} around one and {1,
      // 2, 5} around the other, faces 1 and 2 are added.
      const std::set<int>& b = (*table)[p.point.edge.vertex];
      for (const int f : a)
        if (b.count(f))
          faces_.insert(f);
    }
  }
  // Answers from the last Refresh and computes nothing itself. The pointer leads to the curve's
  // own set, so a later Refresh changes what it shows. Lookups of other segments are counted too,
  // but get null.
  const std::set<int>* GetSegmentFaces(int segment, double) override
  {
    ++Control().segmentLookups;
    return segment == 0 ? &faces_ : nullptr;
  }

  const std::vector<int>& Chain() const { return chain_; }

private:
  bool InChain(int position) const { return position >= 0 && position < static_cast<int>(chain_.size()); }
  // Positions in chain order, with end markers replaced by their node's position. A marker without
  // a node keeps the position of its own record.
  std::vector<twVec3f> Positions()
  {
    std::vector<twVec3f> points;
    ConstrainedPointEx p;
    for (int i = 0; i < GetChainCount(); ++i)
      if (GetChainRecord(i, &p)) {
        if (p.point.kind == kEndNodeKind)
          if (const ConstrainedPointEx* end = GetEndRecord(i == 0 ? 0.0 : 1.0))
            p = *end;
        points.push_back(PositionOf(p));
      }
    return points;
  }
  static float Length(const std::vector<twVec3f>& points)
  {
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
      length += (points[i] - points[i - 1]).Length();
    return length;
  }

  CurveMgr& owner_;
  std::vector<int> chain_;
  std::map<double, int> nodes_;
  std::vector<float> resampled_;
  std::set<int> faces_;
};

// Owns the curves, the point table and the nodes. Point and node ids count up and are not reset by
// Clear, so an old id never comes to mean a newer record.
class CurveMgr : public twObjectMgrAdaptor, public twNeutralCurveMgr {
public:
  ~CurveMgr() override { Clear(); }

  const wchar_t* GetTypeName() override { return L"Curve"; }
  void Clear() override
  {
    // Curves in the trash are owned as well. Both loops must run before the containers that hold
    // the pointers are reset.
    for (auto& [index, object] : objects_)
      delete object;
    for (auto& [index, object] : trash_)
      delete object;
    ResetContainers();
    points_.clear();
    nodes_.clear();
    starts_.clear();
    ends_.clear();
  }
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return true; }
  // A curve takes its chain's points with it.
  bool DeleteObject(int index, bool keepInTrash) override
  {
    auto* curve = dynamic_cast<Curve*>(Find(index));
    if (!curve)
      return false;
    objects_.erase(index);
    RemoveFromSelectionLists(index);
    // A curve kept in the trash still refers to its points by id, so they stay in the table with
    // it.
    if (!keepInTrash)
      for (const int point : curve->Chain())
        points_.erase(point);
    // Comes after the loop above, which still reads the curve's chain.
    ParkOrDestroy(index, curve, keepInTrash);
    return true;
  }

  int NewCurveIndex() override { return GetNewObjectIndex(); }
  twCurve* CreateCurve(int index, int visible) override
  {
    // Indices start at 1, and a taken index is refused so that the curve already there is not
    // overwritten and lost.
    if (index < 1 || HasObject(index))
      return nullptr;
    auto* curve = new Curve(app_, *this);
    curve->SetIndex(index);
    curve->SetVisible(visible != 0, false);
    objects_[index] = curve;
    return curve;
  }
  twCurve* GetCurve(int index) override { return dynamic_cast<Curve*>(Find(index)); }
  bool DeleteCurve(int index) override { return DeleteObject(index, false); }
  // Does nothing unless the reversing switch is on. Then a curve from node 2 to node 5 becomes one
  // from 5 to 2, in the node sets, the parameters and the chain alike. A second call turns it
  // back.
  void UpdateCurve(int index, bool) override
  {
    twCurve* curve = GetCurve(index);
    if (!Control().buildReversed || !curve)
      return;
    const int first = curve->GetParameterNode(0.0), last = curve->GetParameterNode(1.0);
    // Both removals come before the additions: on a closed curve first and last are the same node,
    // and removing afterwards would drop the entries just added.
    RemoveStartCurve(first, index);
    RemoveEndCurve(last, index);
    AddStartCurve(last, index);
    AddEndCurve(first, index);
    curve->SetParameterNode(0.0, last);
    curve->SetParameterNode(1.0, first);
    // End markers are resolved by their place in the chain, so the chain must turn together with
    // the two parameter nodes.
    curve->Reverse();
  }
  // The node's record carries its position where the surface gives it.
  int CreateNode(const ConstrainedPoint& at) override
  {
    ConstrainedPointEx node;
    node.point = at;
    if (twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr)
      database->GetPickPosition(&at, node.position, 0, true);
    nodes_[nextNode_] = node;
    // Ids start at 0, which leaves -1 free as the answer for no node.
    return nextNode_++;
  }
  // The curves that start and end at each node.
  void AddStartCurve(int node, int curve) override { starts_[node].insert(curve); }
  void RemoveStartCurve(int node, int curve) override { starts_[node].erase(curve); }
  void AddEndCurve(int node, int curve) override { ends_[node].insert(curve); }
  void RemoveEndCurve(int node, int curve) override { ends_[node].erase(curve); }
  // Asking for a node without curves adds an empty set for it and returns that.
  const std::set<int>& StartCurves(int node) { return starts_[node]; }
  const std::set<int>& EndCurves(int node) { return ends_[node]; }

  int AddPoint(const ConstrainedPointEx& record)
  {
    points_[nextPoint_] = record;
    return nextPoint_++;
  }
  std::map<int, ConstrainedPointEx>& Points() { return points_; }
  // The pointer stays valid while other nodes are added, and ends with Clear. Writing through it
  // changes the node for all curves on it.
  ConstrainedPointEx* Node(int node)
  {
    const auto found = nodes_.find(node);
    return found == nodes_.end() ? nullptr : &found->second;
  }

private:
  std::map<int, ConstrainedPointEx> points_;
  std::map<int, ConstrainedPointEx> nodes_;
  std::map<int, std::set<int>> starts_, ends_;
  int nextPoint_ = 0;
  int nextNode_ = 0;
};

int Curve::NewPoint(const ConstrainedPointEx& record) { return owner_.AddPoint(record); }

// The copy gets its own id and is in no chain until the caller puts it there. An unknown id gives
// -1.
int Curve::DuplicatePoint(int point)
{
  ConstrainedPointEx record;
  return GetPointRecord(point, &record) ? owner_.AddPoint(record) : -1;
}

// Chains are not searched for the id; the caller takes it out with RemoveChainPoint.
bool Curve::DeletePoint(int point) { return owner_.Points().erase(point) != 0; }

bool Curve::GetPointRecord(int point, ConstrainedPointEx* out)
{
  const auto found = owner_.Points().find(point);
  if (found == owner_.Points().end() || !out)
    return false;
  *out = found->second;
  return true;
}

// Overwrites an existing record and never creates one, so new ids come from the manager alone.
bool Curve::SetPointRecord(int point, const ConstrainedPointEx& record)
{
  const auto found = owner_.Points().find(point);
  if (found == owner_.Points().end())
    return false;
  found->second = record;
  return true;
}

// Hands out the manager's shared record, not a copy, so moving an end through it moves the end of
// the other curves at that node too.
ConstrainedPointEx* Curve::GetEndRecord(double parameter)
{
  const int node = GetParameterNode(parameter);
  return node < 0 ? nullptr : owner_.Node(node);
}

class CleanEdgeCurveTask : public twTaskAdaptor {
public:
  // Without the switch on, no record: the requester's skip path.
  twTaskData* CreateTaskData() override
  {
    return Control().cleanOffered ? new twTaskDataCleanEdgeCurve : nullptr;
  }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData*, twTaskData*) override {}
  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<twTaskDataCleanEdgeCurve*>(data);
    if (!record)
      return false;
    // Runs are appended in order, each closed by a space: operation 3 in mode 1 adds "3/1 ".
    Control().cleanRuns += std::to_string(record->opCode) + "/" + std::to_string(record->mode) + " ";
    return true;
  }

private:
  twTaskDataCleanEdgeCurve defaults_;
};

}  // namespace

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap map;
  // Each call makes a new manager and replaces the entry in the same static map.
  map = {{kCurveTypeCode, new CurveMgr}};
  return &map;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map;
  map = {{twTaskDataCleanEdgeCurve::kTaskId, new CleanEdgeCurveTask}};
  return &map;
}

// The switches and counts of the tests.
TW_EXPORT void SetTestCurveExcluded(int index, bool excluded)
{
  if (excluded)
    Control().excluded.insert(index);
  else
    Control().excluded.erase(index);
}

TW_EXPORT void SetTestCleanOffered(bool offered) { Control().cleanOffered = offered; }

TW_EXPORT void SetTestCurvesBuiltReversed(bool reversed) { Control().buildReversed = reversed; }

// Hands out the live string, so a test can empty it between steps as well as read it.
TW_EXPORT std::string* TestCleanRuns() { return &Control().cleanRuns; }

// A running total with no export to reset it, so a test compares the values before and after a
// step.
TW_EXPORT int TestCurveRefreshes() { return Control().refreshes; }

TW_EXPORT int TestCurveSegmentLookups() { return Control().segmentLookups; }

// The surface point of a node that CreateNode made; false for an id
// without a node.
TW_EXPORT bool TestCurveNode(twCurveMgr* manager, int node, ConstrainedPoint* out)
{
  // A null manager or one of another class ends up as null here and leads to the false return.
  auto* curves = dynamic_cast<CurveMgr*>(manager);
  const ConstrainedPointEx* found = curves ? curves->Node(node) : nullptr;
  if (!found || !out)
    return false;
  *out = found->point;
  return true;
}

// The curves that start (`start` true) or end at a node.
TW_EXPORT std::set<int> TestCurveNodeCurves(twCurveMgr* manager, int node, bool start)
{
  auto* curves = dynamic_cast<CurveMgr*>(manager);
  if (!curves)
    return {};
  // Returned by value, so the test's set does not change with later edits of the curves.
  return start ? curves->StartCurves(node) : curves->EndCurves(node);
}
