#pragma once
// The functors the probe shader can build, by the name a record gives:
// the tests' own probe functor and the kernel's drawing functors, each
// from the record's arguments.

#include "twEdgeFunc.h"
#include "twFaceFunc.h"
#include "twMeshFunc.h"
#include "twPlane3f.h"
#include "twPointFunc.h"

#include <memory>

class RenderProbeRecord;
class twShaderAdaptor;

// One of the four functors is set; none when the name is unknown.  The
// planes a functor keeps a pointer to live here as long as it does.
struct RenderProbeWalker {
  std::unique_ptr<twPlane3f> plane, plane2;
  std::unique_ptr<twFaceFunc> face;
  std::unique_ptr<twEdgeFunc> edge;
  std::unique_ptr<twPointFunc> point;
  std::unique_ptr<twMeshFunc> mesh;
};

// `shader`: the calling shader, for the functors that draw overlays.
RenderProbeWalker MakeRenderProbeWalker(const RenderProbeRecord& record, twShaderAdaptor* shader);
