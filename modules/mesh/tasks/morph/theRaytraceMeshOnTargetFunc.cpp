/*
 * Moves tentacle ends to where a ray along the vertex normal meets the target, using the
 * plane-walk task. Apply shoots from the vertex's own tentacle and queues failures; End retries
 * those from the tentacles of attached ring neighbours, for at most sweeps_ rounds. One task
 * record, held from Begin to End, serves all shots.
 */
#include "theRaytraceMeshOnTargetFunc.h"

#include "twApp.h"
#include "twLine3.h"
#include "twPointSet.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"

namespace {

constexpr int kRayRequest = 7;

}  // namespace

theRaytraceMeshOnTargetFunc::theRaytraceMeshOnTargetFunc(int target, int sweeps)
    : theRelaxhMeshOnTargetBaseFunc(target), sweeps_(sweeps)
{
}

void theRaytraceMeshOnTargetFunc::Begin()
{
  theRelaxhMeshOnTargetBaseFunc::Begin();
  tasks_ = app ? app->GetTaskMgr() : nullptr;
  pending_.clear();
  record_ = twHeldTaskData(tasks_, kPlaneWalkTask);
  ray_ = record_.As<twTaskDataPlaneMeshIntersection>();
}

bool theRaytraceMeshOnTargetFunc::Shoot(int v, const ConstrainedPointEx& start)
{
  if (!ray_ || !tasks_)
    return false;
  const twVec3f p = Position(v);
  const twVec3f n = vertexSet->GetNormal(v, 0);
  // A zero normal gives the ray no direction.
  if (n.LengthSquared() == 0.0f)
    return false;
  ray_->opCode = kRayRequest;
  ray_->skipHiddenFaces = false;
  // start may be the very tentacle overwritten below, so it is copied into the record first.
  ray_->start = start;
  ray_->ray = twLine3d::FromPointAndDirection(twVec3d(p.x, p.y, p.z), twVec3d(n.x, n.y, n.z));
  if (!tasks_->RunTaskDirect(kPlaneWalkTask, ray_))
    return false;
  ConstrainedPointEx& t = tentacles_[v];
  t = ray_->end;
  twVec3f at;
  // If evaluation fails, the position delivered with the task's end point stays.
  if (Evaluate(t.point, at)) {
    t.position[0] = at.x;
    t.position[1] = at.y;
    t.position[2] = at.z;
  }
  return true;
}

bool theRaytraceMeshOnTargetFunc::Apply(int i)
{
  if (!Attached(i) || !Shoot(i, tentacles_[i]))
    pending_.push_back(i);
  return true;
}

void theRaytraceMeshOnTargetFunc::End()
{
  if (ray_ && targetMesh_ && tentacles_ && database_ && mesh) {
    for (int sweep = 0; sweep < sweeps_ && !pending_.empty(); ++sweep) {
      next_.clear();
      for (const int v : pending_) {
        // The ring is copied: the shots below may ask the mesh for more.
        seeds_.clear();
        for (const int k : Ring(v))
          if (Attached(k))
            seeds_.push_back(tentacles_[k]);
        bool hit = false;
        // The first neighbour whose shot succeeds decides the result.
        for (const ConstrainedPointEx& start : seeds_)
          if ((hit = Shoot(v, start)))
            break;
        if (!hit)
          next_.push_back(v);
      }
      pending_.swap(next_);
    }
  }
  // ray_ points into the held record, so it is dropped along with it.
  ray_ = nullptr;
  record_ = twHeldTaskData();
}
