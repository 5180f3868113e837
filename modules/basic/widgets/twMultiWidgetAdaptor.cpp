/*
 * Keeps a row of member widgets and passes each manipulation to the current one. A subclass
 * installs the record and the members first; SetApp() then hands out the application and selects
 * member 0. Calls that can start, continue or end a drag are followed by MirrorDragging(), which
 * copies the member's dragging state into the group's own record. Without a current member, the
 * forwarded calls do nothing or return a neutral value.
 */
#include "twMultiWidgetAdaptor.h"

#include <algorithm>

// count_ is declared before members_ and so is initialised first, which lets the clamped value
// size the vector. A count of -3 gives an empty row.
twMultiWidgetAdaptor::twMultiWidgetAdaptor(int count) : count_(std::max(count, 0)), members_(count_, nullptr) {}

// Members and record are owned here; slots never filled are null, and deleting null does nothing.
twMultiWidgetAdaptor::~twMultiWidgetAdaptor()
{
  for (twWidget* member : members_)
    delete member;
  delete data_;
}

// The old record is deleted unless the same pointer is passed again, which would otherwise leave
// data_ pointing at freed memory.
void twMultiWidgetAdaptor::SetData(twMultiPlaneWidgetData* data)
{
  if (data_ != data)
    delete data_;
  data_ = data;
}

void twMultiWidgetAdaptor::SetMember(int index, twWidget* widget)
{
  // A widget given with a bad index is not stored, so its ownership stays with the caller.
  if (index < 0 || index >= count_)
    return;
  if (members_[index] != widget)
    delete members_[index];
  members_[index] = widget;
}

// The one bounds check behind all access by index. Callers must handle null, which also stands for
// a slot inside the row that was never filled.
twWidget* twMultiWidgetAdaptor::Member(int index) const
{
  return index >= 0 && index < count_ ? members_[index] : nullptr;
}

// Called after SetActivePart(), SetSubPart(), BeginDrag(), Drag() and EndDrag(), even when they
// fail, since a failed call may still have changed the member. A missing member or member record
// counts as not dragging.
void twMultiWidgetAdaptor::MirrorDragging()
{
  if (!data_)
    return;
  const twWidget* current = GetCurrentWidget();
  const twWidgetData* record = current ? current->GetWidgetData() : nullptr;
  data_->dragging = record && record->dragging;
}

void twMultiWidgetAdaptor::SetApp(twApp* app)
{
  app_ = app;
  for (twWidget* member : members_) {
    if (!member)
      continue;
    member->SetApp(app);
    // Every member is dimmed before SetCurrent(0) lights the first, so no highlight survives on
    // another member.
    member->SetHighlight(false);
  }
  SetCurrent(0);
}

// Moves the highlight along with the selection. A rejected index returns before anything changes,
// so the old member stays current and lit.
void twMultiWidgetAdaptor::SetCurrent(int index)
{
  if (!Member(index))
    return;
  // Dimming comes before lighting, so choosing the current index again leaves that member
  // highlighted.
  if (twWidget* old = Member(current_))
    old->SetHighlight(false);
  current_ = index;
  Member(current_)->SetHighlight(true);
}

// --- Forwarded to the current member -------------------------------------------------------

void twMultiWidgetAdaptor::SetPosition(double x, double y, double z)
{
  if (twWidget* w = GetCurrentWidget())
    w->SetPosition(x, y, z);
}

twVec3d* twMultiWidgetAdaptor::GetPosition(twVec3d* out)
{
  twWidget* w = GetCurrentWidget();
  if (!w) {
    *out = twVec3d(0, 0, 0);
    return out;
  }
  return w->GetPosition(out);
}

void twMultiWidgetAdaptor::SetDragPosition(double x, double y, double z)
{
  if (twWidget* w = GetCurrentWidget())
    w->SetDragPosition(x, y, z);
}

twVec3d* twMultiWidgetAdaptor::GetDragPosition(twVec3d* out)
{
  twWidget* w = GetCurrentWidget();
  if (!w) {
    *out = twVec3d(0, 0, 0);
    return out;
  }
  return w->GetDragPosition(out);
}

float* twMultiWidgetAdaptor::GetMatrix(float out[16])
{
  twWidget* w = GetCurrentWidget();
  // With no member the caller's array is returned as it came, not filled with an identity matrix.
  return w ? w->GetMatrix(out) : out;
}

void twMultiWidgetAdaptor::SetMatrix(const float m[16])
{
  if (twWidget* w = GetCurrentWidget())
    w->SetMatrix(m);
}

void twMultiWidgetAdaptor::ResetMatrix()
{
  if (twWidget* w = GetCurrentWidget())
    w->ResetMatrix();
}

void twMultiWidgetAdaptor::SetMode(int mode)
{
  if (twWidget* w = GetCurrentWidget())
    w->SetMode(mode);
}

int twMultiWidgetAdaptor::GetMode()
{
  twWidget* w = GetCurrentWidget();
  return w ? w->GetMode() : 0;
}

int twMultiWidgetAdaptor::GetActivePart()
{
  twWidget* w = GetCurrentWidget();
  // 12 is the answer for no active part when there is no member, as in StepActivePart().
  return w ? w->GetActivePart() : 12;
}

bool twMultiWidgetAdaptor::SetActivePart(int part)
{
  twWidget* w = GetCurrentWidget();
  // The && skips the call when there is no member, and the result is kept so that the mirroring
  // can run before the return.
  const bool result = w && w->SetActivePart(part);
  MirrorDragging();
  return result;
}

int twMultiWidgetAdaptor::StepActivePart(bool forward)
{
  twWidget* w = GetCurrentWidget();
  return w ? w->StepActivePart(forward) : 12;
}

int twMultiWidgetAdaptor::EnablePart(int part)
{
  twWidget* w = GetCurrentWidget();
  return w ? w->EnablePart(part) : 0;
}

void twMultiWidgetAdaptor::DisablePart(int part)
{
  if (twWidget* w = GetCurrentWidget())
    w->DisablePart(part);
}

bool twMultiWidgetAdaptor::IsPartEnabled(int part)
{
  twWidget* w = GetCurrentWidget();
  return w && w->IsPartEnabled(part);
}

int twMultiWidgetAdaptor::GetSubPart()
{
  twWidget* w = GetCurrentWidget();
  return w ? w->GetSubPart() : 7;
}

bool twMultiWidgetAdaptor::SetSubPart(int subPart)
{
  twWidget* w = GetCurrentWidget();
  const bool result = w && w->SetSubPart(subPart);
  MirrorDragging();
  return result;
}

// Reads the group's own record, unlike GetSubPart(), which asks the current member. Both answer 7
// when they have nothing to read.
int twMultiWidgetAdaptor::QuerySubPart(int) { return data_ ? data_->activeSubPart : 7; }

int twMultiWidgetAdaptor::EnableSubPart(int subPart)
{
  twWidget* w = GetCurrentWidget();
  return w ? w->EnableSubPart(subPart) : 0;
}

void twMultiWidgetAdaptor::DisableSubPart(int subPart)
{
  if (twWidget* w = GetCurrentWidget())
    w->DisableSubPart(subPart);
}

bool twMultiWidgetAdaptor::IsSubPartEnabled(int subPart)
{
  twWidget* w = GetCurrentWidget();
  return w && w->IsSubPartEnabled(subPart);
}

bool twMultiWidgetAdaptor::Pick(float x, float y, int* part)
{
  twWidget* w = GetCurrentWidget();
  // Picking does not refresh the dragging flag; BeginDrag() does that.
  return w && w->Pick(x, y, part);
}

bool twMultiWidgetAdaptor::BeginDrag(float x, float y)
{
  twWidget* w = GetCurrentWidget();
  const bool result = w && w->BeginDrag(x, y);
  MirrorDragging();
  return result;
}

bool twMultiWidgetAdaptor::Drag(float x, float y)
{
  twWidget* w = GetCurrentWidget();
  const bool result = w && w->Drag(x, y);
  MirrorDragging();
  return result;
}

bool twMultiWidgetAdaptor::EndDrag()
{
  twWidget* w = GetCurrentWidget();
  const bool result = w && w->EndDrag();
  MirrorDragging();
  return result;
}

twVec3f* twMultiWidgetAdaptor::GetDragOffset(twVec3f* out, float scale)
{
  twWidget* w = GetCurrentWidget();
  if (!w) {
    *out = twVec3f(0, 0, 0);
    return out;
  }
  return w->GetDragOffset(out, scale);
}

bool twMultiWidgetAdaptor::IsDragging()
{
  twWidget* w = GetCurrentWidget();
  return w && w->IsDragging();
}

bool twMultiWidgetAdaptor::StepOrientation(bool forward)
{
  twWidget* w = GetCurrentWidget();
  return w && w->StepOrientation(forward);
}
