#include "theClearFaceSelectionFunc.h"

#include "twPointSet.h"
#include "twTriSet.h"

namespace {
constexpr int kWeightField = 31;
}

void theClearFaceSelectionFunc::Apply(int)
{
  if (vertexSet && vertexSet->HasAttribute(kWeightField)) {
    // All-zero bytes are 0.0f; the drawing caches key on the change mark.
    vertexSet->FillAttribute(kWeightField, 0);
    vertexSet->MarkChanged();
  }
  if (faceSet)
    faceSet->ClearElementSelection();
}
