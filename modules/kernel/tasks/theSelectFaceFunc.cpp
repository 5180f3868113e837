#include "theSelectFaceFunc.h"

#include "twIndexedSetImpl.h"
#include "twTriSet.h"

bool theSelectFaceFunc::ProcessAll(int)
{
  constexpr int kEveryShownFace = 0;
  auto* set = dynamic_cast<twIndexedSetImpl*>(faceSet);
  if (walkMode != kEveryShownFace || !set)
    return false;
  // What the walk would hand over: live faces that are not hidden.
  Flush();
  set->SelectEveryShownElement();
  return true;
}

void theSelectFaceFunc::Apply(int face)
{
  if (!faceSet)
    return;
  // A walk that moved on to another set without an End still selects
  // what it handed over for the one before.
  if (faceSet != target_) {
    Flush();
    target_ = faceSet;
  }
  faces_.push_back(face);
}

void theSelectFaceFunc::Flush()
{
  if (target_ && !faces_.empty())
    target_->SelectElementList(faces_, true);
  faces_.clear();
  target_ = nullptr;
}
