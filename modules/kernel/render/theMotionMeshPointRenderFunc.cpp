/*
 * Draws a mesh's vertices as points, thinned in runs to keep the count down. Apply sets up
 * colours, lighting and transform, walks the vertices through Emit, and then undoes the set-up in
 * reverse order of need: state first, matrix last.
 */
#include "theMotionMeshPointRenderFunc.h"

#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriMesh.h"

#include <algorithm>

theMotionMeshPointRenderFunc::theMotionMeshPointRenderFunc(int geometrySource, GLenum polygonFace, int skipCount,
                                                           int drawCount, bool useAlignmentColours,
                                                           bool applyTransform)
    : theTriMeshShaderBaseMeshFunc(geometrySource, polygonFace, useAlignmentColours, applyTransform),
      skipCount_(skipCount), drawCount_(drawCount)
{
}

void theMotionMeshPointRenderFunc::Emit(int vertex) const
{
  if (vertexColoursOn_)
    glColor4ubv(vertexColours_ + 4 * static_cast<size_t>(vertex));
  if (hasNormals_) {
    const twVec3f n = vertexSet->GetNormal(vertex, normalKind_);
    glNormal3f(n.x, n.y, n.z);
  }
  glVertex3fv(positions_ + 3 * static_cast<size_t>(vertex));
}

void theMotionMeshPointRenderFunc::Apply(int)
{
  if (!mesh || !vertexSet)
    return;
  SetupColors();
  if (hasNormals_)
    glEnable(GL_LIGHTING);
  if (applyTransform_) {
    glMatrixMode(GL_MODELVIEW);
    twMeshDrawArrays::PushTransform(mesh, geometrySource_);
  }

  // Without 3-D positions (the UV layouts, or missing second positions)
  // there is nothing to place a point at.
  if (positions_) {
    const int n = vertexSet->GetNumElements();
    // Null flags mean that no vertex is deleted, which saves the test for each one.
    const uint8_t* flags =
        vertexSet->HasNoDeletedElements() ? nullptr : static_cast<const uint8_t*>(vertexSet->GetAttributeData(0));
    const int draw = std::max(drawCount_, 0);
    // With a draw count of 2 and a skip count of 3 the period is 5: vertices 0 and 1 are drawn, 2
    // to 4 passed over, 5 and 6 drawn. A draw count of 0 or less with a positive skip count draws
    // nothing.
    const int period = skipCount_ > 0 ? draw + skipCount_ : 0;
    int counted = 0;
    glBegin(GL_POINTS);
    for (int i = 0; i < n; ++i) {
      if (flags && !(flags[i] & 0x01))
        continue;
      if (period == 0 || counted % period < draw)
        Emit(i);
      // Counts used vertices whether drawn or not, so deleted ones do not shift the pattern.
      ++counted;
    }
    glEnd();
  }

  RestoreState();
  if (applyTransform_) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
}
