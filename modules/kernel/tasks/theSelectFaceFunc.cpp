#include "theSelectFaceFunc.h"

#include "twElementSet.h"
#include "twIndexedSetImpl.h"
#include "twTriSet.h"

bool theSelectFaceFunc::ProcessAll(int)
{
  constexpr int kEveryShownFace = 0;
  if (walkMode != kEveryShownFace || !faceSet)
    return false;
  const uint8_t* flags = faceSet->GetAttributeArrayUChar(0);
  if (!flags)
    return false;
  Flush();
  // What the walk would hand over: live faces that are not hidden.
  constexpr uint8_t kUsed = twIndexedSetImpl::kUsed, kHidden = twIndexedSetImpl::kHidden;
  twElementSet shown;
  shown.InsertWhere(faceSet->GetNumElements(), [flags](int f) { return (flags[f] & (kUsed | kHidden)) == kUsed; });
  if (!shown.empty())
    faceSet->SelectElementSet(shown, false);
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
