#include "twDefaultLightShader.h"

#include "twApp.h"
#include "twVec4.h"

#include <GL/gl.h>

namespace {

constexpr int kHeadLightFlag = 0x10200;       // + n: light n on
constexpr int kSecondPositionFlag = 0x10208;  // + n: light n placed by 0x70020 + n
constexpr int kAmbientFlag = 0x70000;
constexpr int kDiffuseFlag = 0x70008;
constexpr int kSpecularFlag = 0x70010;
constexpr int kFirstPositionFlag = 0x70018;
constexpr int kSecondPositionSetFlag = 0x70020;

void SetLightVector(twApp* app, GLenum light, GLenum what, int flag)
{
  const twVec4f v = app->GetVec4fFlag(flag);
  const GLfloat values[4] = {v.x, v.y, v.z, v.w};
  glLightfv(light, what, values);
}

}  // namespace

void twDefaultLightShader::Draw(twShaderData*, int)
{
  if (!app_)
    return;
  glEnable(GL_LIGHTING);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  if (app_->GetBooleanFlag(kHeadLightFlag)) {
    // The head light keeps the position the context gave it, so it moves
    // with the eye; the other lights stay off whatever their flags say.
    glEnable(GL_LIGHT0);
    SetLightVector(app_, GL_LIGHT0, GL_AMBIENT, kAmbientFlag);
    SetLightVector(app_, GL_LIGHT0, GL_DIFFUSE, kDiffuseFlag);
    SetLightVector(app_, GL_LIGHT0, GL_SPECULAR, kSpecularFlag);
    for (int n = 1; n <= 7; ++n)
      glDisable(GL_LIGHT0 + n);
    glGetError();
    return;
  }
  glDisable(GL_LIGHT0);
  for (int n = 1; n <= 7; ++n) {
    const GLenum light = GL_LIGHT0 + n;
    if (app_->GetBooleanFlag(kHeadLightFlag + n)) {
      glEnable(light);
      SetLightVector(app_, light, GL_AMBIENT, kAmbientFlag + n);
      SetLightVector(app_, light, GL_DIFFUSE, kDiffuseFlag + n);
      SetLightVector(app_, light, GL_SPECULAR, kSpecularFlag + n);
      // Positions go through the model-view of the frame: scene-fixed lights.
      const int position = app_->GetBooleanFlag(kSecondPositionFlag + n) ? kSecondPositionSetFlag + n
                                                                          : kFirstPositionFlag + n;
      SetLightVector(app_, light, GL_POSITION, position);
    } else {
      glDisable(light);
    }
    glGetError();
  }
}
