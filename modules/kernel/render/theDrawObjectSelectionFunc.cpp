#include "theDrawObjectSelectionFunc.h"

#include "twBox.h"
#include "twMeshDrawArrays.h"
#include "twShaderAdaptor.h"
#include "twTriMesh.h"

#include <GL/gl.h>

theDrawObjectSelectionFunc::theDrawObjectSelectionFunc(int geometrySource, twShaderAdaptor* shader)
    : geometrySource_(geometrySource), shader_(shader)
{
}

void theDrawObjectSelectionFunc::Apply(int)
{
  if (!mesh)
    return;
  glMatrixMode(GL_MODELVIEW);
  twMeshDrawArrays::PushTransform(mesh, geometrySource_);
  glColor3f(1.0f, 0.0f, 0.0f);
  if (shader_)
    shader_->BeginOverlay(true);
  twBox3f box;
  mesh->GetBoundingBox(box, geometrySource_);
  const float corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
  twShaderAdaptor::DrawWireBoxF(corners);
  if (shader_)
    shader_->EndOverlay();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}
