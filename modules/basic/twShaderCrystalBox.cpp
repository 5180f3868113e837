#include "twShaderCrystalBox.h"

#include "twApp.h"
#include "twViewFlags.h"

#include <GL/gl.h>

namespace {

void Face(float nx, float ny, float nz, const twVec3f (&corners)[4])
{
  glNormal3f(nx, ny, nz);
  for (const twVec3f& c : corners)
    glVertex3f(c.x, c.y, c.z);
}

}  // namespace

void twShaderCrystalBox::Draw(twShaderData*, int)
{
  if (!app_ || !app_->GetBooleanFlag(twViewFlag::kCrystalBoxShown))
    return;
  const twVec3f a = app_->GetVec3fFlag(twViewFlag::kCrystalBoxMin);
  const twVec3f b = app_->GetVec3fFlag(twViewFlag::kCrystalBoxMax);

  // Shade model, lighting, light 0, the material, colour material, blending,
  // depth writes, polygon mode and the current colour: the passes after
  // this one find them as they were.
  glPushAttrib(GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT |
               GL_ENABLE_BIT);
  glDepthMask(GL_FALSE);
  glEnable(GL_LIGHTING);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  const GLfloat lightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  const GLfloat lightDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_FLAT);
  // The glass's alpha comes from its diffuse colour.  Colour material
  // tracks the diffuse only, fed from the current colour; a tracked
  // ambient would take the current colour too, whatever the pass before
  // left in it, and set through glMaterial it would be ignored.
  const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 0.2f};
  const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 0.2f};
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glColor4fv(diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64.0f);
  glPolygonMode(GL_FRONT, GL_FILL);

  glBegin(GL_QUADS);
  Face(0, 0, -1, {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}});
  Face(0, 0, 1, {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}});
  Face(0, 1, 0, {{a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}});
  Face(0, -1, 0, {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}});
  Face(1, 0, 0, {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}});
  Face(-1, 0, 0, {{a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}});
  glEnd();
  glPopAttrib();
}
