#include "twBasicCrossXORShader.h"

#include "twOverlay2D.h"
#include "twShaderDataCrossXOR.h"

#include <GL/gl.h>

namespace {

void DrawCross(int shape, float x, float y, float s)
{
  const float left[2] = {x - s, y}, right[2] = {x + s, y}, top[2] = {x, y + s}, bottom[2] = {x, y - s};
  glBegin(GL_LINES);
  glVertex2fv(left), glVertex2fv(right);
  glVertex2fv(top), glVertex2fv(bottom);
  if (shape == 1) {
    glVertex2fv(left), glVertex2fv(top);
    glVertex2fv(left), glVertex2fv(bottom);
    glVertex2fv(top), glVertex2fv(right);
    glVertex2fv(bottom), glVertex2fv(right);
  }
  glEnd();
}

}  // namespace

void twBasicCrossXORShader::Draw(twShaderData* data, int)
{
  auto* record = dynamic_cast<twShaderDataCrossXOR*>(data);
  if (!record)
    return;
  BeginXOR(true);
  twOverlay2D::Begin2DOverlay(GetDisplayMgr());
  glLineWidth(record->lineWidth);
  // 0 takes the cross away, 1 shows it, 2 moves it.
  if (record->state != 1)
    DrawCross(record->shape, record->oldX, record->oldY, record->halfSize);
  if (record->state != 0) {
    DrawCross(record->shape, record->newX, record->newY, record->halfSize);
    record->state = 2;
    record->oldX = record->newX;
    record->oldY = record->newY;
  }
  twOverlay2D::End2DOverlay();
  EndXOR();
}
