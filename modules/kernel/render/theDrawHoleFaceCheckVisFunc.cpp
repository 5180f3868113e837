/*
 * Draws the part of each hole outline whose vertex normals face the camera. Begin takes one
 * viewing direction for the whole mesh, Apply marks the boundary vertices of a hole and then draws
 * from those marks, and End frees them.
 */
#include "theDrawHoleFaceCheckVisFunc.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twHole.h"
#include "twPointSet.h"

#include <GL/gl.h>

namespace {

constexpr size_t kStartCapacity = 10000;

}  // namespace

theDrawHoleFaceCheckVisFunc::theDrawHoleFaceCheckVisFunc(bool markVertices, int geometrySource)
    : theDrawHoleFaceFunc(markVertices, geometrySource)
{
}

void theDrawHoleFaceCheckVisFunc::Begin()
{
  theDrawHoleFaceFunc::Begin();
  // Without a camera the direction stays zero, each dot product is 0 and fails the test below 0,
  // so nothing is marked visible.
  viewDirection_[0] = viewDirection_[1] = viewDirection_[2] = 0.0;
  twDisplayMgr* display = app ? app->GetDisplayMgr() : nullptr;
  if (twCamera* camera = display ? display->GetActiveCamera() : nullptr) {
    const twVec3d d = camera->GetViewDirection();
    viewDirection_[0] = d.x;
    viewDirection_[1] = d.y;
    viewDirection_[2] = d.z;
  }
  visible_.assign(kStartCapacity, 0);
}

void theDrawHoleFaceCheckVisFunc::Apply(int element)
{
  const twHole* hole = HoleRecord(element);
  if (!hole || !vertexSet)
    return;
  const int n = BoundaryCount(*hole);
  // The old marks need not be copied, as the loop below rewrites the first n. A hole of 12000
  // vertices gives 24000 bytes.
  if (static_cast<size_t>(n) > visible_.size())
    visible_.assign(2 * static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    const twVec3f normal = vertexSet->GetNormal(hole->vertices[i], 0);
    visible_[i] = normal.x * viewDirection_[0] + normal.y * viewDirection_[1] + normal.z * viewDirection_[2] < 0.0;
  }

  SetOutlineColour(*hole);
  glBegin(GL_LINES);
  for (int i = 1; i < n; ++i) {
    if (visible_[i - 1] && visible_[i]) {
      Vertex(hole->vertices[i - 1]);
      Vertex(hole->vertices[i]);
    }
  }
  // The closing segment, which GL_LINES does not add by itself.
  if (n > 1 && visible_[0] && visible_[n - 1]) {
    Vertex(hole->vertices[0]);
    Vertex(hole->vertices[n - 1]);
  }
  glEnd();
  MarkVertices(*hole, n, visible_.data());
}

void theDrawHoleFaceCheckVisFunc::End()
{
  theDrawHoleFaceFunc::End();
  std::vector<uint8_t>().swap(visible_);
}
