/*
 * Keeps the state that concrete widgets share and the steps that start and end a drag. Active part
 * and sub-part live in the data record, while positions, matrix and disabled sets live in the
 * widget; without a record the getters answer the "none" codes. StartPickedDrag and SetActivePart
 * both copy the position into the drag position before they raise the dragging flag, and EndDrag
 * lowers it.
 */
#include "twWidgetAdaptor.h"

#include "twApp.h"
#include "twDisplayMgr.h"

#include <cstring>

twWidgetAdaptor::~twWidgetAdaptor()
{
  delete data_;
  slots_.clear();
  disabledParts_.clear();
  disabledSubParts_.clear();
}

twCamera* twWidgetAdaptor::ActiveCamera()
{
  twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
  return display ? display->GetActiveCamera() : nullptr;
}

// Passing the current record again keeps it; a different pointer, null included, deletes the old
// one first, so earlier pointers to it become invalid.
void twWidgetAdaptor::SetData(twWidgetData* data)
{
  if (data_ != data)
    delete data_;
  data_ = data;
}

void twWidgetAdaptor::SetDragging(bool on)
{
  dragging_ = on;
  if (data_)
    data_->dragging = on;
}

bool twWidgetAdaptor::StartPickedDrag(bool picked, int part, bool used)
{
  if (!picked || part == kNoPart) {
    if (data_)
      data_->activePart = kNoPart;
    SetDragging(false);
    return false;
  }
  if (data_ && used)
    data_->activePart = part;
  // Read through the virtual getter, so a widget that overrides GetPosition starts the drag from
  // its own value.
  twVec3d position;
  GetPosition(&position);
  SetStartPosition(position.x, position.y, position.z);
  SetDragging(true);
  return true;
}

void twWidgetAdaptor::SetPosition(double x, double y, double z) { position_ = twVec3d(x, y, z); }

twVec3d* twWidgetAdaptor::GetPosition(twVec3d* out)
{
  *out = position_;
  return out;
}

void twWidgetAdaptor::SetDragPosition(double x, double y, double z) { dragPosition_ = twVec3d(x, y, z); }

twVec3d* twWidgetAdaptor::GetDragPosition(twVec3d* out)
{
  *out = dragPosition_;
  return out;
}

float* twWidgetAdaptor::GetMatrix(float out[16])
{
  // The size comes from the member array: out is only a pointer here, and its sizeof would not
  // cover 16 floats.
  std::memcpy(out, matrix_.m, sizeof(matrix_.m));
  return out;
}

void twWidgetAdaptor::SetMatrix(const float m[16]) { std::memcpy(matrix_.m, m, sizeof(matrix_.m)); }

void twWidgetAdaptor::ResetMatrix() { matrix_ = twXformf(); }

int twWidgetAdaptor::GetActivePart() { return data_ ? data_->activePart : kNoPart; }

// Unlike StartPickedDrag, this records the part in every case, 12 included, and 12 also stops a
// running drag. The answer tells whether a drag began.
bool twWidgetAdaptor::SetActivePart(int part)
{
  if (data_)
    data_->activePart = part;
  if (part == kNoPart) {
    SetDragging(false);
    return false;
  }
  twVec3d position;
  GetPosition(&position);
  SetDragPosition(position.x, position.y, position.z);
  SetDragging(true);
  return true;
}

int twWidgetAdaptor::StepActivePart(bool) { return GetActivePart(); }

// Answers 1 when the part had been disabled, 0 when it was enabled already.
int twWidgetAdaptor::EnablePart(int part) { return static_cast<int>(disabledParts_.erase(part)); }

void twWidgetAdaptor::DisablePart(int part)
{
  // Part 12 means no part and is kept out of the set, so IsPartEnabled(12) stays true.
  if (part != kNoPart)
    disabledParts_.insert(part);
}

bool twWidgetAdaptor::IsPartEnabled(int part) { return !disabledParts_.contains(part); }

int twWidgetAdaptor::GetSubPart() { return data_ ? data_->activeSubPart : kNoSubPart; }

// Choosing a sub-part neither starts nor stops a drag, unlike SetActivePart.
bool twWidgetAdaptor::SetSubPart(int subPart)
{
  if (data_)
    data_->activeSubPart = subPart;
  return true;
}

int twWidgetAdaptor::QuerySubPart(int) { return GetSubPart(); }

int twWidgetAdaptor::EnableSubPart(int subPart) { return static_cast<int>(disabledSubParts_.erase(subPart)); }

void twWidgetAdaptor::DisableSubPart(int subPart)
{
  if (subPart != kNoSubPart)
    disabledSubParts_.insert(subPart);
}

bool twWidgetAdaptor::IsSubPartEnabled(int subPart) { return !disabledSubParts_.contains(subPart); }

bool twWidgetAdaptor::EndDrag()
{
  // Only the dragging flags change; the active part and drag position keep their last values.
  SetDragging(false);
  return false;
}

twVec3f* twWidgetAdaptor::GetDragOffset(twVec3f* out, float)
{
  *out = twVec3f(0.0f, 0.0f, 0.0f);
  return out;
}

bool twWidgetAdaptor::StepOrientation(bool) { return false; }

// Finds the lowest free key: with 0, 1 and 3 taken it answers 2. The stored 0 merely marks the key
// as taken.
int twWidgetAdaptor::AllocateSlot()
{
  int key = 0;
  while (slots_.contains(key))
    ++key;
  slots_[key] = 0;
  return key;
}

twVec3f twWidgetAdaptor::TransformPoint(const twVec3f& p) const { return matrix_.TransformPoint(p); }
