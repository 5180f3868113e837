/*
 * Begin fetches the layer's array; ProcessAll guards against a null one, so Apply writes without a
 * check.
 */
#include "thePaintFaceUShortFunc.h"

#include "twTriSet.h"

void thePaintFaceUShortFunc::Begin()
{
  values_ = nullptr;
  if (!faceSet)
    return;
  if (!faceSet->HasAttribute(kFaceValues)) {
    if (!faceSet->CreateAttribute(kFaceValues))
      return;
    // Only a newly created layer is filled; existing values stay.
    faceSet->FillAttribute(kFaceValues, 0);
  }
  values_ = faceSet->GetAttributeArrayUShort(kFaceValues);
}

void thePaintFaceUShortFunc::Apply(int face)
{
  values_[face] = value_;
  NotePainted();
}
