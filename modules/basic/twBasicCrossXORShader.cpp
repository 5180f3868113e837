/*
 * Draws a cross in XOR mode, where drawing the same lines twice restores the pixels beneath. Draw
 * runs over the old cross to remove it, draws the new one, and leaves the record ready for the
 * next move.
 */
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
  // Shape 1 joins the tips: x = y = 10, s = 5 gives a first edge from (5, 10) to (10, 15).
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
  if (!BeginXOR(true))
    return;
  twOverlay2D::Begin2DOverlay(GetDisplayMgr());
  glLineWidth(record->lineWidth);
  if (DrawsOld(record->state))
    DrawCross(record->shape, record->oldX, record->oldY, record->halfSize);
  if (DrawsNew(record->state)) {
    DrawCross(record->shape, record->newX, record->newY, record->halfSize);
    record->state = kMoved;
    record->oldX = record->newX;
    record->oldY = record->newY;
  }
  twOverlay2D::End2DOverlay();
  EndXOR();
}
