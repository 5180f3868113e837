/*
 * One walk marks the faces the plane crosses, and the tracer then turns the marked set into curves
 * until it is empty.
 */
#include "theSectionMeshByPlaneFunc.h"

#include "theMarkFaceOnPlaneFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSectionCurveTracer.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"

#include <set>

namespace {

using twTypeCode::kMeshes;

}  // namespace

void theSectionMeshByPlaneFunc::Apply(int objectIndex)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twCurveMgr* curveMgr = database ? database->GetCurveMgr() : nullptr;
  // A mesh set on the functor wins over the index; the manager is asked only without one.
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (!curveMgr || !walked || !plane)
    return;

  std::set<int> marked;
  theMarkFaceOnPlaneFunc mark;
  mark.marked = &marked;
  mark.plane = plane;
  mark.limitToRectangle = limitToRectangle;
  walked->ForEachFace(&mark, faceWalkMode, 0, kMeshes, nullptr, 1);

  twSectionCurveTracer tracer(app, curveMgr, walked, objectIndex);
  while (!marked.empty()) {
    // The seed is copied out because the tracer is handed the set itself, and the erase below
    // needs the number afterwards.
    const int seed = *marked.begin();
    tracer.Trace(seed, *plane, true, marked, curves);
    // A seed without a curve must not hold the loop.
    marked.erase(seed);
  }
}
