/*
 * Draws the inherited hole loops inside the shader's overlay, which opens after the matrix push
 * and closes before the pop.
 */
#include "theDrawMotionHoleFaceFunc.h"

#include "twShaderAdaptor.h"

theDrawMotionHoleFaceFunc::theDrawMotionHoleFaceFunc(int geometrySource, twShaderAdaptor* shader)
    : theDrawHoleFaceFunc(false, geometrySource), shader_(shader)
{
}

void theDrawMotionHoleFaceFunc::Begin()
{
  SetUpHoleDrawing();
  if (shader_)
    shader_->BeginOverlay(true);
}

void theDrawMotionHoleFaceFunc::End()
{
  if (shader_)
    shader_->EndOverlay();
  RestoreMatrix();
}
