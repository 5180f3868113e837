#pragma once
// The ray search of SeedRayTracer on a plane that the caller fixes: the
// plane is never turned, and a front that leaves the mesh is finished
// while the other goes on.  The triangle-info pick builds one on the stack
// to find the face under a pick ray.

#include "SeedRayTracer.h"

class FixedPlaneSeedRayTracer : public SeedRayTracer {
public:
  int Hook4(bool starting) override;
};
