#include "twTriMeshDefaultShader.h"

#include "theDrawFaceNormalFunc.h"
#include "theDrawFacePartingColorFunc.h"
#include "theDrawHoleFaceCheckVisFunc.h"
#include "theDrawHoleFaceFunc.h"
#include "theDrawPointOnPlaneFunc.h"
#include "thePointNormalRenderFunc.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twFrontBuffer.h"
#include "twPlane3f.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twViewFlags.h"

#include <GL/gl.h>

namespace {

// Tolerance of the parting colours: faces within it of perpendicular to
// the plane's normal are the ones a mould would scrape.
constexpr float kPartingTolerance = 0.1f;

}  // namespace

void twTriMeshDefaultShader::Draw(twShaderData* /*data*/, int /*flags*/) {}

twSurfaceMgr* twTriMeshDefaultShader::SurfaceMgr()
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  // Hidden meshes are never drawn; selectable or not does not matter.
  if (meshes)
    meshes->SetTraversalFilter(true, true, false);
  return meshes;
}

twAnalyticSurfaceMgr* twTriMeshDefaultShader::AnalyticSurfaceMgr()
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  return database ? database->GetAnalyticSurfaceMgr() : nullptr;
}

bool twTriMeshDefaultShader::ReadPlane(twPlane3f& plane)
{
  // GetPlane would make the plane when it is missing; a drawing pass must
  // not add objects to the scene.
  twAnalyticSurfaceMgr* analytics = AnalyticSurfaceMgr();
  if (!analytics || !analytics->HasPlane(kPlaneId))
    return false;
  twAnalyticPlane* object = analytics->GetPlane(kPlaneId);
  if (!object)
    return false;
  object->GetPlane3f(plane);
  return true;
}

int twTriMeshDefaultShader::GeometrySource() { return app_ ? app_->GetLongFlag(twViewFlag::kMeshGeometrySource) : 0; }

void twTriMeshDefaultShader::PartingPass(const twShaderDataTriMeshVisible& /*record*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  twPlane3f plane;
  if (!meshes || !ReadPlane(plane))
    return;
  const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  const float direction[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
  theDrawFacePartingColorFunc parting(direction, kPartingTolerance);
  meshes->ApplyFaceFunc(&parting, 5, 0, targetTypeCode_, nullptr, 1);
  // The parting colours switch colour material on and leave it so: the
  // pass puts back what it found, either way.
  if (colorMaterial)
    glEnable(GL_COLOR_MATERIAL);
  else
    glDisable(GL_COLOR_MATERIAL);
}

void twTriMeshDefaultShader::PointsNearPlanePass(const twShaderDataTriMeshVisible& /*record*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  twPlane3f plane;
  if (!meshes || !ReadPlane(plane))
    return;
  const bool lighting = glIsEnabled(GL_LIGHTING);
  const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  theDrawPointOnPlaneFunc nearPlane(plane, app_->GetFloatFlag(twViewFlag::kSliceTolerance),
                                    app_->GetBooleanFlag(twViewFlag::kSliceProjected));
  meshes->ApplyMeshFunc(&nearPlane, 0, targetTypeCode_, nullptr, 1);
  if (!colorMaterial)
    glDisable(GL_COLOR_MATERIAL);
  if (lighting)
    glEnable(GL_LIGHTING);
}

void twTriMeshDefaultShader::Holes(bool markVertices, bool checkVisibility)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return;
  // Constrained meshes draw their wire as edges without depth test; their
  // holes follow it.
  BeginOverlay(!wireAsEdges_);
  const int geometrySource = GeometrySource();
  if (checkVisibility) {
    theDrawHoleFaceCheckVisFunc holes(markVertices, geometrySource);
    meshes->ApplyHoleFunc(&holes, 0, targetTypeCode_, nullptr, 1);
  }
  else {
    theDrawHoleFaceFunc holes(markVertices, geometrySource);
    meshes->ApplyHoleFunc(&holes, 0, targetTypeCode_, nullptr, 1);
  }
  EndOverlay();
}

void twTriMeshDefaultShader::FrontBufferHolePass(const twShaderDataTriMeshVisible& /*record*/, bool markVertices,
                                                 bool checkVisibility)
{
  // Onto the picture the view shows, whatever its surface; nothing when
  // there is no picture to draw on.
  if (!twFrontBuffer::Begin(GetDisplayMgr(), &savedDrawBuffer_))
    return;
  savedColorMaterial_ = glIsEnabled(GL_COLOR_MATERIAL);
  glEnable(GL_COLOR_MATERIAL);
  Holes(markVertices, checkVisibility);
  if (!savedColorMaterial_)
    glDisable(GL_COLOR_MATERIAL);
  twFrontBuffer::End(GetDisplayMgr(), static_cast<unsigned>(savedDrawBuffer_));
}

void twTriMeshDefaultShader::HolePass(const twShaderDataTriMeshVisible& /*record*/, bool markVertices,
                                      bool checkVisibility)
{
  Holes(markVertices, checkVisibility);
}

void twTriMeshDefaultShader::Normals(bool ofFaces)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return;
  // White unlit lines; the colour of whatever is drawn next is left as it
  // was found.
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glDisable(GL_LIGHTING);
  glColor4f(1, 1, 1, 1);
  if (ofFaces) {
    theDrawFaceNormalFunc normals(GeometrySource(), 1.0f);
    meshes->ApplyFaceFunc(&normals, 5, 0, targetTypeCode_, nullptr, 1);
  }
  else {
    thePointNormalRenderFunc normals(GeometrySource(), 1.0f);
    meshes->ApplyPointFunc(&normals, 0, 0, targetTypeCode_, nullptr, 1);
  }
  glColor4fv(colour);
  glEnable(GL_LIGHTING);
}

void twTriMeshDefaultShader::VertexNormalPass(const twShaderDataTriMeshVisible& /*record*/) { Normals(false); }

void twTriMeshDefaultShader::FaceNormalPass(const twShaderDataTriMeshVisible& /*record*/) { Normals(true); }
