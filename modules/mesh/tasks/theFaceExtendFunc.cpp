/*
 * Adds reversed copies to the same set that is being walked, remembering their indices so that
 * they are not copied in turn.
 */
#include "theFaceExtendFunc.h"

#include "twPointSet.h"
#include "twTriSet.h"

// Indices left from an earlier pass would make this one skip genuine faces.
void theFaceExtendFunc::Begin() { made_.clear(); }

void theFaceExtendFunc::Apply(int face)
{
  if (!faceSet || !vertexSet || made_.count(face))
    return;
  const int* corners = faceSet->GetFaceVertices(face);
  // Reversed, so that the copy faces away from the original.
  const int copy[3] = {static_cast<int>(vertexSet->GetAttr12Value(corners[0])),
                       static_cast<int>(vertexSet->GetAttr12Value(corners[2])),
                       static_cast<int>(vertexSet->GetAttr12Value(corners[1]))};
  const int added = faceSet->AddElement();
  faceSet->SetFaceVertices(added, copy);
  made_.insert(added);
}
