/*
 * Begin fetches the colour array, and a null result makes ProcessAll report the pass as done, so
 * Apply can index it unchecked.
 */
#include "thePaintFaceColorFunc.h"

#include "twTriSet.h"

void thePaintFaceColorFunc::Begin()
{
  // Reset first, so that an early return leaves no earlier set's array behind.
  colours_ = nullptr;
  if (!faceSet)
    return;
  if (!faceSet->HasAttribute(kFaceColours)) {
    if (!faceSet->CreateAttribute(kFaceColours))
      return;
    faceSet->FillAttribute(kFaceColours, 0xFF);
  }
  colours_ = static_cast<TData32*>(faceSet->GetAttributeData(kFaceColours));
}

void thePaintFaceColorFunc::Apply(int face)
{
  TData32& c = colours_[face];
  c.rgba.r = colour_.rgba.r;
  c.rgba.g = colour_.rgba.g;
  c.rgba.b = colour_.rgba.b;
  NotePainted();
}
