#include "twFillHoleByEarClippingAndBridgeFunc.h"

#include "twApp.h"
#include "twHole.h"
#include "twKernelTaskCodes.h"
#include "twPointSet.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec3.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Each side of a bridge keeps at least this many sides, so that both holes
// it leaves are worth clipping.
constexpr int kMinSidesEachSide = 5;
// Partners closer than this along the list are not considered at all.
constexpr int kMinPartnerGap = 4;
// Long holes get their pair moved to the nearest vertices within this many
// positions of each end.
constexpr int kRefineSides = 50;
constexpr int kRefineGap = 20;
constexpr int kRefineReach = 10;

double DistanceSq(const twVec3f& a, const twVec3f& b)
{
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  const double dz = static_cast<double>(a.z) - b.z;
  return dx * dx + dy * dy + dz * dz;
}

bool LeavesEnoughSides(int a, int b, int n)
{
  const int gap = std::abs(b - a);
  return gap >= kMinSidesEachSide && n - gap >= kMinSidesEachSide;
}

// The position within reach of `centre` nearest to the target, accepted
// only when strictly nearer than best; best and found follow it.
void SearchNearest(const std::vector<twVec3f>& p, const twVec3f& target, int centre, int n, double& best, int& found)
{
  for (int k = std::max(0, centre - kRefineReach); k <= std::min(n - 1, centre + kRefineReach); ++k) {
    const double d = DistanceSq(p[k], target);
    if (d < best) {
      best = d;
      found = k;
    }
  }
}

}  // namespace

twFillHoleByEarClippingAndBridgeFunc::twFillHoleByEarClippingAndBridgeFunc(float sharpAngle, float fillAngle,
                                                                           bool useNormals, bool retryStalled,
                                                                           bool retryNoCorner)
    : twFillHoleByEarClippingFunc(sharpAngle, fillAngle, useNormals, retryStalled, retryNoCorner)
{
}

twFillHoleByEarClippingAndBridgeFunc::~twFillHoleByEarClippingAndBridgeFunc() = default;

void twFillHoleByEarClippingAndBridgeFunc::Begin()
{
  if (!bridgeRecord_ && app)
    bridgeRecord_ = twHeldTaskData(app->GetTaskMgr(), twTaskDataMeshHoleBridge::kTaskId);
  twFillHoleByEarClippingFunc::Begin();
}

void twFillHoleByEarClippingAndBridgeFunc::Apply(int hole)
{
  if (!mesh || !faceSet || !vertexSet)
    return;
  const twHole* record = faceSet->GetHole(hole);
  if (!record)
    return;
  if (static_cast<int>(record->vertices.size()) < kBridgeSides) {
    twFillHoleByEarClippingFunc::Apply(hole);
    return;
  }
  if (!CanCloseSoundly(*record, *vertexSet)) {
    twFillHoleByEarClippingFunc::Apply(hole);  // counts the refusal, changes nothing
    return;
  }
  BridgePair pair;
  if (!FindBridge(*record, *vertexSet, pair))
    return;
  if (usedBefore_.find(mesh) == usedBefore_.end()) {
    std::vector<uint8_t>& used = usedBefore_[mesh];
    used.resize(static_cast<size_t>(vertexSet->GetNumElements()));
    for (size_t v = 0; v < used.size(); ++v)
      used[v] = vertexSet->IsElementUsed(static_cast<int>(v)) ? 1 : 0;
  }
  bridgedThisWalk_ = true;
  if (RunBridge(app, bridgeRecord_.get(), mesh->GetIndex(), hole, pair))
    ++bridges_;
}

void twFillHoleByEarClippingAndBridgeFunc::End()
{
  if (bridgedThisWalk_ && mesh && vertexSet) {
    bridgedThisWalk_ = false;
    std::vector<uint8_t>& used = usedBefore_[mesh];
    const int count = vertexSet->GetNumElements();
    used.resize(static_cast<size_t>(count), 0);
    std::set<int>& added = AddedVerticesOf(mesh);
    for (int v = 0; v < count; ++v)
      if (!used[static_cast<size_t>(v)] && vertexSet->IsElementUsed(v)) {
        used[static_cast<size_t>(v)] = 1;
        added.insert(v);
      }
  }
  twFillHoleByEarClippingFunc::End();
}

bool twFillHoleByEarClippingAndBridgeFunc::FindBridge(const twHole& hole, twPointSet& vertices, BridgePair& out)
{
  const int n = static_cast<int>(hole.vertices.size());
  if (n < kBridgeSides || static_cast<int>(hole.faces.size()) != n)
    return false;
  const int count = vertices.GetNumElements();
  std::vector<twVec3f> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int v = hole.vertices[static_cast<size_t>(i)];
    if (v < 0 || v >= count || !vertices.IsElementUsed(v))
      return false;
    p[i] = *vertices.GetPoint(v);
  }

  // Arc length along the list, without the closing side, scaled to [0, 1].
  std::vector<double> t(static_cast<size_t>(n), 0.0);
  for (int i = 1; i < n; ++i)
    t[i] = t[i - 1] + std::sqrt(DistanceSq(p[i], p[i - 1]));
  const double length = t[n - 1];
  if (!(length > 0.0) || !std::isfinite(length))
    return false;
  for (double& s : t)
    s /= length;

  double best = twKernelTaskCode::kNoDistance;
  int a = -1, b = -1;
  for (int i = 0; i < n && t[i] <= 0.5; ++i) {
    if (i + 1 >= n)
      break;
    // t ascends, so the partner is found by bisection: the first position
    // at or past the target, or the one before it when that is as close;
    // among equal parameters the lowest position.
    const double target = t[i] + 0.5;
    int j = static_cast<int>(std::lower_bound(t.begin() + i + 1, t.end(), target) - t.begin());
    if (j == n || (j > i + 1 && target - t[j - 1] <= t[j] - target))
      --j;
    while (j > i + 1 && t[j - 1] == t[j])
      --j;
    if (j - i < kMinPartnerGap)
      continue;
    const double d = DistanceSq(p[i], p[j]);
    if (d < best) {
      best = d;
      a = i;
      b = j;
    }
  }
  if (a < 0 || !LeavesEnoughSides(a, b, n))
    return false;

  if (n > kRefineSides && b - a > kRefineGap) {
    // Each end in turn is held and the other moved to its nearest vertex
    // close by; the nearer result wins if it still splits the hole well.
    double nearA = best;
    int movedB = b;
    SearchNearest(p, p[a], b, n, nearA, movedB);
    double nearB = best;
    int movedA = a;
    SearchNearest(p, p[b], a, n, nearB, movedA);
    if (nearA <= nearB) {
      if (LeavesEnoughSides(a, movedB, n))
        b = movedB;
    } else if (LeavesEnoughSides(movedA, b, n)) {
      a = movedA;
    }
  }
  out.positionA = a;
  out.positionB = b;
  out.vertexA = hole.vertices[static_cast<size_t>(a)];
  out.vertexB = hole.vertices[static_cast<size_t>(b)];
  return true;
}

bool twFillHoleByEarClippingAndBridgeFunc::RunBridge(twApp* app, twTaskData* bridgeRecord, int meshIndex, int hole,
                                                     const BridgePair& pair)
{
  auto* record = dynamic_cast<twTaskDataMeshHoleBridge*>(bridgeRecord);
  twTaskMgr* tasks = app ? app->GetTaskMgr() : nullptr;
  if (!record || !tasks)
    return false;
  record->opCode = 1;
  record->meshIndex = meshIndex;
  record->holeA = hole;
  record->vertexA = pair.vertexA;
  record->vertexB = pair.vertexB;
  record->selectNewHoles = true;
  record->fillAfterBridge = true;
  return tasks->RunTaskDirect(twTaskDataMeshHoleBridge::kTaskId, record);
}
