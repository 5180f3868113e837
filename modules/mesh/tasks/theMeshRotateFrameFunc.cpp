#include "theMeshRotateFrameFunc.h"

#include "twMat4.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theMeshRotateFrameFunc::RotateFrame(twComplexObject& object, int key, const twQuat4f& rotation)
{
  twXformf frame;
  object.GetMatrix(frame.m, key);
  // The rotation acts after the frame: its axes turn in world coordinates
  // as the geometry did.  The frame carries no pivot, so an origin it holds
  // turns about the world origin.
  const twXformf turned = ToXformf(QuaternionToMatrix(rotation) * ToMat4f(frame));
  object.SetMatrix(key, turned.m);
}

void theMeshRotateFrameFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (walked)
    RotateFrame(*walked, key_, rotation_);
}
