/*
 * Marks a mesh with a red wire box. Apply puts the mesh's transform on the stack around the static
 * DrawSelectionBox, which pushes none itself, so other callers must have set the matrix that suits
 * their key.
 */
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
  DrawSelectionBox(mesh, geometrySource_, shader_);
  // Selected again because glPopMatrix works on the stack of whichever mode is current.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void theDrawObjectSelectionFunc::DrawSelectionBox(twComplexObject* object, int key, twShaderAdaptor* shader)
{
  glColor3f(1.0f, 0.0f, 0.0f);
  if (shader)
    shader->BeginOverlay(true);
  twBox3f box;
  object->GetBoundingBox(box, key);
  const float corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
  twShaderAdaptor::DrawWireBoxF(corners);
  if (shader)
    shader->EndOverlay();
}
