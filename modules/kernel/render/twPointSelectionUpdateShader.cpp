/*
 * Repaints just the points whose selection changed, over the picture already on show. Draw opens
 * that picture with twFrontBuffer::Begin, walks the point sets, hands each set's released and
 * newly selected elements to Paint, clears the changes and closes with End. Paint changes the
 * lighting switch freely; Draw saves it before the walk and puts it back afterwards.
 */
#include "twPointSelectionUpdateShader.h"

#include "twApp.h"
#include "twComplexObjectAdaptor.h"
#include "twFrontBuffer.h"
#include "twPointCloudDefaultShader.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twRenderCodes.h"
#include "twViewFlags.h"

#include <GL/gl.h>

#include <cstdint>

namespace {

// Two shorts per point, with kGridOfPoints preferred when the set has both attributes; null makes
// Paint fall back to drawing in space.
const int16_t* GridCoordinatesOf(twPointSet* set)
{
  for (const int id : {twRenderCode::kGridOfPoints, twRenderCode::kGrid})
    if (set->HasAttribute(id))
      return static_cast<const int16_t*>(set->GetAttributeData(id));
  return nullptr;
}

}  // namespace

void twPointSelectionUpdateShader::Draw(twShaderData*, int)
{
  twPointMgr* points = twPointCloudDefaultShader::PointMgrOf(app_);
  if (!points)
    return;
  const bool colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  int savedDrawBuffer = 0;
  // Onto the picture the view shows; nothing, and the changes kept for a
  // later paint or frame, when there is none.
  if (!twFrontBuffer::Begin(GetDisplayMgr(), &savedDrawBuffer))
    return;
  glEnable(GL_COLOR_MATERIAL);
  glFinish();
  const bool lighting = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  glPointSize(app_->GetFloatFlag(twViewFlag::kPointSize));
  const int key = app_->GetLongFlag(twViewFlag::kPointTransformKey);

  int index = 0;
  for (bool more = points->GetFirstObjectIndex(&index); more; more = points->GetNextObjectIndex(&index)) {
    twPointSet* set = points->GetPointSet(index);
    // A null set casts to null as well. Sets skipped here keep their changes.
    auto* changes = dynamic_cast<twComplexObjectAdaptor*>(set);
    if (!set || !changes || set->GetNumElements() == 0)
      continue;
    const twElementSet* deselected = changes->RecentlyDeselected();
    const twElementSet* selected = changes->RecentlySelected();
    if (deselected)
      Paint(set, *deselected, 0.4f, key);
    if (selected)
      Paint(set, *selected, -1.0f, key);
    // Forgotten after deselections alone too: kept, they would be painted
    // grey again by every later update.
    if (deselected || selected)
      set->ClearSelectionChanges();
  }

  if (lighting)
    glEnable(GL_LIGHTING);
  if (!colourMaterial)
    glDisable(GL_COLOR_MATERIAL);
  glFinish();
  twFrontBuffer::End(GetDisplayMgr(), static_cast<unsigned>(savedDrawBuffer));
}

// A negative grey asks for red. Colour material must already be on, as Draw leaves it, or
// glColor3f would not reach the lit points.
void twPointSelectionUpdateShader::Paint(twPointSet* set, const twElementSet& elements, float grey,
                                         int transformKey)
{
  if (elements.empty())
    return;
  if (grey >= 0.0f)
    glColor3f(grey, grey, grey);
  else
    glColor3f(1.0f, 0.0f, 0.0f);
  const int count = set->GetNumElements();
  // The scan-grid view draws clouds flat on their grid, unlit.
  const int16_t* grid = transformKey == 2 ? GridCoordinatesOf(set) : nullptr;
  const bool lit = !grid && set->HasNormals(0);
  if (lit)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
  // Grid coordinates are used as they are, so the set's transform is pushed, and later popped, for
  // points in space only.
  if (!grid) {
    float m[16];
    set->GetTransform(m, transformKey);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(m);
  }
  glBegin(GL_POINTS);
  for (const int i : elements) {
    // Keeps the reads below within the set: with 100 elements, index 100 is skipped, as is an
    // unused one.
    if (i < 0 || i >= count || !set->IsElementUsed(i))
      continue;
    if (grid) {
      // Point 7 starts at short 14.
      glVertex2sv(grid + 2 * static_cast<size_t>(i));
      continue;
    }
    if (lit) {
      const twVec3f n = set->GetNormal(i, 0);
      glNormal3f(n.x, n.y, n.z);
    }
    const twVec3f* p = set->GetPoint(i);
    if (p)
      glVertex3f(p->x, p->y, p->z);
  }
  glEnd();
  if (!grid) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
  glDisable(GL_LIGHTING);
}
