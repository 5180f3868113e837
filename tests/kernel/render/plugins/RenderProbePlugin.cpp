// The render test module: a stand-in image manager and one shader (RenderProbeRecord::kShaderId) that
// builds the drawing functor a record names and hands it to one walk of the
// mesh manager, inside whatever pass the test made of the real frame
// records.  The functors are compiled in here from the kernel's drawing
// library, as they are into twKernel, so this module has a drawing cache of
// its own: GetRenderCache answers it, for the tests to switch it between
// direct and cached drawing, verify it and read its counters.

#include "RenderProbeFunctors.h"
#include "RenderProbeImageMgr.h"
#include "RenderProbeRecord.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPluginMaps.h"
#include "twRenderCache.h"
#include "twShaderAdaptor.h"
#include "twSurfaceMgr.h"
#include "twVersion.h"

#include <GL/gl.h>

#include <string>

namespace {

std::string& LastError()
{
  static std::string error;
  return error;
}

class RenderProbeShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int) override
  {
    if (!data || data->shaderId != RenderProbeRecord::kShaderId || !app_)
      return;
    const auto& record = *static_cast<RenderProbeRecord*>(data);
    twDataBaseMgr* database = app_->GetDataBaseMgr();
    twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
    if (!meshes) {
      LastError() = "no mesh manager";
      return;
    }
    RenderProbeWalker walker = MakeRenderProbeWalker(record, this);
    if (!walker.face && !walker.edge && !walker.point && !walker.mesh) {
      LastError() = std::string("no functor named ") + record.functor;
      return;
    }

    // The light's own ambient and specular are off (the host's flags); the
    // scene's ambient is GL's own state, which no pass sets.
    const float black[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    record.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    if (record.lighting) {
      glEnable(GL_LIGHTING);
      glEnable(GL_COLOR_MATERIAL);
      glColorMaterial(record.polygonFace, GL_AMBIENT_AND_DIFFUSE);
    } else {
      glDisable(GL_LIGHTING);
    }
    glPolygonMode(GL_FRONT_AND_BACK, record.polygonMode);

    meshes->SetTraversalFilter(true, true, false);
    switch (record.walk) {
      case RenderProbeWalk::Faces:
        if (walker.face)
          meshes->ApplyFaceFunc(walker.face.get(), record.walkMode, 0, record.typeCode, nullptr, 1);
        break;
      case RenderProbeWalk::Holes:
        if (walker.face)
          meshes->ApplyHoleFunc(walker.face.get(), record.walkMode, record.typeCode, nullptr, 1);
        break;
      case RenderProbeWalk::Edges:
        if (walker.edge)
          meshes->ApplyEdgeFunc(walker.edge.get(), record.walkMode, 0, record.typeCode, nullptr, 1);
        break;
      case RenderProbeWalk::Points:
        if (walker.point)
          meshes->ApplyPointFunc(walker.point.get(), record.walkMode, 0, record.typeCode, nullptr, 1);
        break;
      case RenderProbeWalk::Meshes:
        if (walker.mesh)
          meshes->ApplyMeshFunc(walker.mesh.get(), record.walkMode, record.typeCode, nullptr, 1);
        break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
};

}  // namespace

// No image module exists yet: the stand-in serves the textured drawing.
TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers[RenderProbeImageMgr::kTypeCode] = new RenderProbeImageMgr;
  return &managers;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap shaders;
  shaders[RenderProbeRecord::kShaderId] = new RenderProbeShader;
  return &shaders;
}

// This module's own drawing cache (twKernel answers the same name for its).
TW_EXPORT twRenderCache* GetRenderCache() { return &twRenderCache::Instance(); }

// What the last draw could not do ("" when nothing went wrong); reading
// empties it.
TW_EXPORT const char* RenderProbeError()
{
  static std::string copy;
  copy = LastError();
  LastError().clear();
  return copy.c_str();
}
