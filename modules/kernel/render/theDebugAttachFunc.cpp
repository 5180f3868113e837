/*
 * Draws one GL line per vertex, from its attached point to its own position. Begin looks up the
 * three arrays and opens the line batch, ProcessAll reports when one of them is missing, Apply
 * adds two line ends per vertex and End closes the batch. Apply checks no pointer itself, so it
 * relies on ProcessAll having been asked first.
 */
#include "theDebugAttachFunc.h"

#include "ConstrainedPointEx.h"
#include "twApp.h"
#include "twColorTable.h"
#include "twPointSet.h"

#include <GL/gl.h>

theDebugAttachFunc::theDebugAttachFunc(int valueAttributeId) : valueAttributeId_(valueAttributeId) {}

void theDebugAttachFunc::Begin()
{
  attached_ = nullptr;
  values_ = nullptr;
  positions_ = nullptr;
  if (vertexSet) {
    attached_ = static_cast<const ConstrainedPointEx*>(vertexSet->GetAttributeData(47));
    values_ = vertexSet->GetAttributeArrayFloat(valueAttributeId_);
    positions_ = static_cast<const float*>(vertexSet->GetAttributeData(27));
  }
  if (values_) {
    minimum_ = -20.0f;
    maximum_ = 20.0f;
    scale_ = float(twColorTable::kEntries - 1) / (maximum_ - minimum_);
  }
  table_ = app ? app->GetColorLUT(twColorTable::kRGBFalseColor) : nullptr;
  glDisable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glBegin(GL_LINES);
}

bool theDebugAttachFunc::ProcessAll(int /*value*/) { return !attached_ || !values_ || !positions_; }

bool theDebugAttachFunc::Apply(int vertex)
{
  // Before Index, -20 gives 0, 0 gives half of kEntries - 1, and 20 gives kEntries - 1.
  const int index = twColorTable::Index((values_[vertex] - minimum_) * scale_);
  glColor3fv(twColorTable::Entry(table_, index));
  glVertex3fv(attached_[vertex].position);
  glColor3f(0.0f, 0.0f, 0.0f);
  glVertex3fv(positions_ + 3 * vertex);
  return true;
}

void theDebugAttachFunc::End()
{
  glEnd();
  // Lighting stays off: the pass that follows sets its own.
  glDisable(GL_COLOR_MATERIAL);
}
