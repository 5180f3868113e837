/*
 * Holds the state the primitives share, with one double-precision frame at its centre. Float
 * frames are converted on their way through the copy functions, so the stored form stays double.
 */
#include "twAnalyticObjectAdaptor.h"

#include "twPlane3f.h"

twAnalyticObjectAdaptor::twAnalyticObjectAdaptor(twApp* app, uint32_t owner_type_code, uint32_t kind)
    : twBasicObjectAdaptor(app, owner_type_code, kind), appearance_(app)
{
}

const twVec3d& twAnalyticObjectAdaptor::SetOrigin(const twVec3d& origin)
{
  // The caller's own vector is answered, not the stored one; GetOrigin is the way to the frame's
  // member.
  frame_.origin = origin;
  return origin;
}

void twAnalyticObjectAdaptor::SetResolution(int u, int v)
{
  resolution_u_ = u;
  resolution_v_ = v;
}

void twAnalyticObjectAdaptor::GetResolution(int* u, int* v)
{
  if (u)
    *u = resolution_u_;
  if (v)
    *v = resolution_v_;
}

int* twAnalyticObjectAdaptor::GetDefaultValue()
{
  // Shared by every primitive of the module and writable by callers: it is
  // 255 only until someone changes it.
  static int value = 255;
  return &value;
}

twPlane3d& twAnalyticObjectAdaptor::CopyFrameTo(twPlane3d& out) const
{
  out = frame_;
  return out;
}

twPlane3f& twAnalyticObjectAdaptor::CopyFrameTo(twPlane3f& out) const
{
  // A stored 0.1 leaves as the nearest float, about 0.1000000015, so a trip out and back through
  // the float form loses digits.
  out = frame_.ToPlane3f();
  return out;
}

void twAnalyticObjectAdaptor::CopyFrameFrom(const twPlane3d& in) { frame_ = in; }

void twAnalyticObjectAdaptor::CopyFrameFrom(const twPlane3f& in) { frame_ = in; }
