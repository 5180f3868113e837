/*
 * Colours each face by how its normal lies to a given direction: the sign of their dot product
 * picks the side, and the tolerance marks a band around zero.
 */
#include "theDrawFacePartingColorFunc.h"

#include "twMeshDrawArrays.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>

#include <cmath>

theDrawFacePartingColorFunc::theDrawFacePartingColorFunc(const float direction[3], float tolerance)
    : direction_{direction[0], direction[1], direction[2]}, tolerance_(tolerance)
{
}

void theDrawFacePartingColorFunc::Begin()
{
  glEnable(GL_COLOR_MATERIAL);
  OpenDrawing(twMeshDrawArrays::Of(vertexSet));
  gl().Begin(GL_TRIANGLES);
}

void theDrawFacePartingColorFunc::Apply(int face)
{
  gl().Face(face);
  const twVec3f n = mesh->GetFaceNormal(face);
  // Nothing here normalises the direction, so its length scales this value, and the tolerance must
  // be meant on the same scale.
  const float x = n.x * direction_[0] + n.y * direction_[1] + n.z * direction_[2];
  // With tolerance 0.1, 0.05 is yellow, -0.05 cyan, 0.5 red and -0.5 blue; exactly 0 counts with
  // the negative side.
  if (std::fabs(x) < tolerance_)
    x > 0.0f ? gl().Color3f(1.0f, 1.0f, 0.0f) : gl().Color3f(0.0f, 1.0f, 1.0f);
  else
    x > 0.0f ? gl().Color3f(1.0f, 0.0f, 0.0f) : gl().Color3f(0.0f, 0.0f, 1.0f);
  LitCorners(faceSet->GetFaceVertices(face));
}

void theDrawFacePartingColorFunc::End()
{
  gl().End();
  CloseDrawing();
}

void theDrawFacePartingColorFunc::AddKey(twRenderKey& key)
{
  key.AddBytes(direction_, sizeof direction_).Add(tolerance_);
}
