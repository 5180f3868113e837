/*
 * Keeps objects in a table keyed by index and carries selection, change messages, saved states,
 * progress and trash on top of it. Nearly every operation looks its index up through Find and
 * quietly does nothing, or returns a neutral value, when no object is there. Selection lives in
 * two places that are updated together: the flag inside each object and the ordered index list
 * whose last entry is the active object. Messages pass through small senders that combine type
 * code and index into one id and drop out when there is no app. Derived managers fill and empty
 * the table, so they have to clean the selection lists before an object leaves it.
 */
#include "twObjectMgrAdaptor.h"

#include "twApp.h"
#include "twComplexObject.h"
#include "twObjectRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

twBasicObject* twObjectMgrAdaptor::Find(int index) const
{
  // Uses find rather than operator[], which would insert a null entry for an unknown index and
  // break the walks that dereference every stored pointer.
  const auto it = objects_.find(index);
  return it == objects_.end() ? nullptr : it->second;
}

// Mode 1 also asks for visibility, so a selected but hidden object adds nothing, while mode 2 goes
// by Flag1 alone and counts hidden objects. Any other mode leaves the box empty.
twBox3f twObjectMgrAdaptor::GetBoundingBox(int mode, int box_kind)
{
  stored_box_ = twBox3f();
  twBox3f total;
  auto add = [&](twBasicObject* object) {
    // Only twComplexObject has a box to offer; other kinds of object are passed over.
    auto* complex = dynamic_cast<twComplexObject*>(object);
    if (!complex)
      return;
    twBox3f box;
    complex->GetBoundingBox(box, box_kind);
    // A box with min.x > max.x is empty. Adding its corners would stretch the total to points that
    // belong to no object.
    if (!(box.min.x > box.max.x)) {  // NaN boxes count, as the accumulator takes them
      total.AddPoint(box.min);
      total.AddPoint(box.max);
    }
  };
  if (mode == 0) {
    for (const auto& [index, object] : objects_)
      if (object->IsVisible())
        add(object);
  } else if (mode == 1) {
    for (int index : selection_)
      if (twBasicObject* object = Find(index); object && object->IsVisible())
        add(object);
  } else if (mode == 2) {
    for (const auto& [index, object] : objects_)
      if (object->GetFlag1())
        add(object);
  }
  return total;
}

twVec3f twObjectMgrAdaptor::GetActiveVector(int key)
{
  twVec3f out;
  // With nothing selected the active index is -1, Find gives null and dynamic_cast of null stays
  // null, so the default-constructed value is returned. The same happens when the active object is
  // not a twComplexObject.
  if (auto* complex = dynamic_cast<twComplexObject*>(Find(GetActiveObjectIndex())))
    complex->GetVector(out, key);
  return out;
}

twMat4f twObjectMgrAdaptor::GetActiveMatrix(int key)
{
  twMat4f out;
  if (auto* complex = dynamic_cast<twComplexObject*>(Find(GetActiveObjectIndex())))
    complex->GetMatrix(out.m, key);
  return out;
}

twXformf twObjectMgrAdaptor::GetActiveTransform(int key)
{
  twXformf out;
  if (auto* complex = dynamic_cast<twComplexObject*>(Find(GetActiveObjectIndex())))
    complex->GetTransform(out.m, key);
  return out;
}

bool twObjectMgrAdaptor::PurgeDeletedObjects()
{
  for (auto& [index, object] : trash_) {
    try {
      delete object;
    } catch (...) {
      std::printf("Delete none existing object!\n");
      break;
    }
  }
  trash_.clear();
  return true;
}

int twObjectMgrAdaptor::GetNewObjectIndex()
{
  // Above the trash too: restoring a deleted object must never land on the
  // index of a live one.
  int top = 0;
  // The maps are sorted by index, so the last key is the largest. With live objects 1 and 3 and a
  // trashed 5 the result is 6; the gaps at 2 and 4 are not filled.
  if (!objects_.empty())
    top = std::max(top, objects_.rbegin()->first);
  if (!trash_.empty())
    top = std::max(top, trash_.rbegin()->first);
  return top + 1;
}

bool twObjectMgrAdaptor::GetFirstObjectIndex(int* index)
{
  if (objects_.empty()) {
    *index = -1;
    return false;
  }
  *index = objects_.begin()->first;
  return true;
}

bool twObjectMgrAdaptor::GetNextObjectIndex(int* index)
{
  // The walk resumes from the index passed in, which must still be in the table. If that object
  // was removed meanwhile, the walk ends with -1, so a loop that deletes has to fetch the next
  // index first.
  auto it = objects_.find(*index);
  if (it == objects_.end() || ++it == objects_.end()) {
    *index = -1;
    return false;
  }
  *index = it->first;
  return true;
}

void twObjectMgrAdaptor::SwapObjects(int a, int b)
{
  twBasicObject* first = Find(a);
  twBasicObject* second = Find(b);
  if (!first || !second)
    return;
  // Both entries are known to exist here, so operator[] only replaces pointers. Each object is
  // then told its new index, because messages take the index from the object itself.
  objects_[a] = second;
  objects_[b] = first;
  second->SetIndex(a);
  first->SetIndex(b);
}

int twObjectMgrAdaptor::GetObjectKind(int index)
{
  twBasicObject* object = Find(index);
  return object ? static_cast<int>(object->GetKind()) : 0;
}

void twObjectMgrAdaptor::SetObjectKind(int index, int kind)
{
  if (twBasicObject* object = Find(index))
    object->SetKind(static_cast<uint32_t>(kind));
}

void twObjectMgrAdaptor::PostTextChange(twBasicObject* object, int sub_code, const wchar_t* text)
{
  // An object may carry a type code other than the one this manager is registered under; its text
  // changes are then stored without a message.
  if (static_cast<int>(object->GetTypeCode()) != type_code_)
    return;
  PostChanged(object->GetTypeCode(), object->GetIndex(), sub_code, text);
}

void twObjectMgrAdaptor::PostChanged(uint32_t type_code, int index, int sub_code, const wchar_t* text)
{
  if (app_)
    SendChanged(app_, GetTypeName(), type_code, index, sub_code, text);
}

void twObjectMgrAdaptor::SendChanged(twApp* app, const wchar_t* type_name, uint32_t type_code, int index,
                                     int sub_code, const wchar_t* text)
{
  // A message holds only 64-bit words, so texts travel as pointers to the app's pooled strings
  // instead of the caller's buffers. The id ORs type code and index: 0x03000000 with index 5 gives
  // 0x03000005.
  twMsg msg(1, 0xA002);
  msg.SetPointer(0, app->PoolString(type_name));
  msg.SetInt(1, static_cast<int32_t>(type_code | static_cast<uint32_t>(index)));
  msg.SetInt(2, sub_code);
  msg.SetPointer(3, app->PoolString(text));
  app->SendMsg(&msg);
}

void twObjectMgrAdaptor::PostName(uint32_t type_code, twBasicObject* object)
{
  PostChanged(type_code, object->GetIndex(), 1003, object->GetName());
}

void twObjectMgrAdaptor::PostLifeCycle(int code, uint32_t type_code, int index)
{
  if (app_)
    SendLifeCycle(app_, GetTypeName(), code, type_code, index);
}

void twObjectMgrAdaptor::SendLifeCycle(twApp* app, const wchar_t* type_name, int code, uint32_t type_code,
                                       int index)
{
  twMsg msg(1, static_cast<uint16_t>(code));
  msg.SetPointer(0, app->PoolString(type_name));
  msg.SetInt(1, static_cast<int32_t>(type_code | static_cast<uint32_t>(index)));
  app->SendMsg(&msg);
}

void twObjectMgrAdaptor::PostCreated(twApp* app, const wchar_t* type_name, uint32_t type_code, int index,
                                     const wchar_t* name)
{
  if (!app)
    return;
  // Creation is announced before the name, so a receiver knows the id by the time the name change
  // for it arrives.
  SendLifeCycle(app, type_name, 0xA000, type_code, index);
  SendChanged(app, type_name, type_code, index, 1003, name);
}

void twObjectMgrAdaptor::PostCreatedObject(uint32_t type_code, twBasicObject* object)
{
  PostCreated(app_, GetTypeName(), type_code, object->GetIndex(), object->GetName());
}

void twObjectMgrAdaptor::Report(int position)
{
  if (app_)
    app_->SetProgress(position);
}

void twObjectMgrAdaptor::ParkOrDestroy(int index, twBasicObject* object, bool keep_in_trash)
{
  if (keep_in_trash) {
    // A new slot starts as null, and deleting null does nothing, so a first parking and a
    // replacement share this path. The live table is not touched here; the caller has to take the
    // index out of it.
    auto& slot = trash_[index];
    delete slot;
    slot = object;
  } else {
    delete object;
  }
}

bool twObjectMgrAdaptor::PassesTraversalFilter(twBasicObject* object, int type_code) const
{
  // The type code must match exactly; unlike Passes, there is no value here that stands for any
  // type.
  if (object->GetTypeCode() != static_cast<uint32_t>(type_code))
    return false;
  return !((filter_flag0_ && !object->GetFlag0()) || (filter_visible_ && !object->IsVisible()) ||
           (filter_selectable_ && !object->IsSelectable()));
}

namespace {

int Trunc(double value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

twObjectMgrAdaptor::ProgressSteps::ProgressSteps(twObjectMgrAdaptor& owner, bool on, size_t objects, int passes)
    : owner_(owner), on_(on), position_(owner.progress_from_)
{
  // The step stays fractional and truncation happens only when a position is reported, so rounding
  // losses do not add up. For a range of 0 to 100, 4 objects and 2 passes the step is 12.5, and
  // Advance reports 12, 25, 37 and so on.
  if (on_)
    step_ = static_cast<double>(owner.progress_to_ - owner.progress_from_) / static_cast<double>(objects) / passes;
}

int twObjectMgrAdaptor::ProgressSteps::Here() const { return Trunc(position_); }

int twObjectMgrAdaptor::ProgressSteps::Next() const { return Trunc(position_ + step_); }

void twObjectMgrAdaptor::ProgressSteps::Advance()
{
  if (!on_)
    return;
  position_ += step_;
  owner_.Report(Here());
}

void twObjectMgrAdaptor::ProgressSteps::Finish()
{
  // Reports the exact end of the range, whatever the accumulated steps came to.
  if (on_)
    owner_.Report(owner_.progress_to_);
}

void twObjectMgrAdaptor::SetObjectName(int index, const wchar_t* name)
{
  if (twBasicObject* object = Find(index)) {
    object->SetName(name);
    PostTextChange(object, 1003, name);
  }
}

const wchar_t* twObjectMgrAdaptor::GetObjectName(int index)
{
  twBasicObject* object = Find(index);
  return object ? object->GetName() : nullptr;
}

void twObjectMgrAdaptor::SetObjectDescription(int index, const wchar_t* text)
{
  if (twBasicObject* object = Find(index))
    object->SetDescription(text);
}

const wchar_t* twObjectMgrAdaptor::GetObjectDescription(int index)
{
  twBasicObject* object = Find(index);
  return object ? object->GetDescription() : nullptr;
}

void twObjectMgrAdaptor::SetObjectAnnotation(int index, const wchar_t* text)
{
  if (twBasicObject* object = Find(index)) {
    object->SetAnnotation(text);
    // Posts the text read back from the object, whereas a rename posts the text it was given.
    PostTextChange(object, 1004, object->GetAnnotation());
  }
}

const wchar_t* twObjectMgrAdaptor::GetObjectAnnotation(int index)
{
  twBasicObject* object = Find(index);
  return object ? object->GetAnnotation() : nullptr;
}

void twObjectMgrAdaptor::SelectObjectList(const std::list<int>& indices, bool notify)
{
  for (int index : indices)
    SelectObject(index, notify);
}

void twObjectMgrAdaptor::SelectObjectSet(const std::set<int>& indices, bool notify)
{
  for (int index : indices)
    SelectObject(index, notify);
}

void twObjectMgrAdaptor::SelectObject(int index, bool notify)
{
  twBasicObject* object = Find(index);
  // An index already in the list keeps its place, so selecting it again does not make it the
  // active object. Selectability is not tested here; that is left to Passes in the bulk
  // operations.
  if (!object || std::find(selection_.begin(), selection_.end(), index) != selection_.end())
    return;
  object->SetSelected(true, notify);
  if (app_) {
    twMsg msg(1, 12);
    msg.SetPointer(0, app_->PoolString(object->GetName()));
    msg.SetPointer(1, app_->PoolString(object->GetDescription()));
    app_->SendMsg(&msg);
  }
  // The index joins the list only after the message has been sent, so while SendMsg runs the
  // active index is still the previous one.
  selection_.push_back(index);
  selected_list_.push_back(index);
}

void twObjectMgrAdaptor::UnselectObject(int index, bool notify)
{
  twBasicObject* object = Find(index);
  if (!object)
    return;
  const auto it = std::find(selection_.begin(), selection_.end(), index);
  if (it == selection_.end())
    return;
  object->SetSelected(false, notify);
  selection_.erase(it);
  // The index is recorded once, however often the object is unselected before the list is drained.
  // The selected list has no such test and can hold repeats.
  if (std::find(unselected_list_.begin(), unselected_list_.end(), index) == unselected_list_.end())
    unselected_list_.push_back(index);
}

bool twObjectMgrAdaptor::IsObjectSelected(int index)
{
  // Answers from the object's own flag, not from the selection list.
  twBasicObject* object = Find(index);
  return object && object->IsSelected();
}

bool twObjectMgrAdaptor::Passes(twBasicObject* object, int type_filter, bool visible_only)
{
  const bool type_ok = static_cast<uint32_t>(type_filter) == 0xFF000000u ||
                       object->GetTypeCode() == static_cast<uint32_t>(type_filter);
  return object->IsSelectable() && type_ok && (!visible_only || object->IsVisible());
}

void twObjectMgrAdaptor::SelectAllObjects(int type_filter, bool visible_only)
{
  // Adds to the present selection in ascending index order, so the last object newly added becomes
  // the active one.
  for (const auto& [index, object] : objects_)
    if (Passes(object, type_filter, visible_only))
      SelectObject(index, true);
}

void twObjectMgrAdaptor::InvertSelection(int type_filter, bool visible_only)
{
  // A copy is needed because UnselectObject erases from selection_ during the loop, and because
  // the second loop must know what was selected before. Everything selected is released, even
  // objects the filter would reject; the filter only limits what is newly selected.
  const std::set<int> was(selection_.begin(), selection_.end());
  for (int index : was)
    UnselectObject(index, true);
  for (const auto& [index, object] : objects_)
    if (!was.count(index) && Passes(object, type_filter, visible_only))
      SelectObject(index, true);
}

void twObjectMgrAdaptor::ClearSelection()
{
  // Unselects in place instead of calling UnselectObject, which would erase entries from the list
  // being walked.
  for (int index : selection_) {
    if (twBasicObject* object = Find(index)) {
      object->SetSelected(false, true);
      if (std::find(unselected_list_.begin(), unselected_list_.end(), index) == unselected_list_.end())
        unselected_list_.push_back(index);
    }
  }
  selection_.clear();
}

void twObjectMgrAdaptor::SetTraversalFilter(bool need_flag0, bool need_visible, bool need_selectable)
{
  filter_flag0_ = need_flag0;
  filter_visible_ = need_visible;
  filter_selectable_ = need_selectable;
}

void twObjectMgrAdaptor::SetProgressRange(bool on, int from, int to)
{
  progress_on_ = on;
  progress_from_ = from;
  progress_to_ = to;
}

void twObjectMgrAdaptor::SaveSelectionState(int state_id)
{
  // Bit 0 is selected and bit 1 visible, so a selected visible object stores 3 and an unselected
  // visible one 2. Saving again under the same id overwrites the earlier value.
  for (const auto& [index, object] : objects_)
    saved_states_[index][state_id] = (object->IsSelected() ? 1 : 0) + (object->IsVisible() ? 2 : 0);
}

void twObjectMgrAdaptor::RestoreSelectionState(int state_id)
{
  // Goes by the saved entries, so objects without one for this id keep their present state.
  // Selection order is not part of the state: objects that have to be selected again are appended
  // by ascending index.
  for (const auto& [index, states] : saved_states_) {
    const auto it = states.find(state_id);
    twBasicObject* object = Find(index);
    if (it == states.end() || !object)
      continue;
    if (it->second & 1)
      SelectObject(index, true);
    else
      UnselectObject(index, true);
    object->SetVisible((it->second & 2) != 0, true);
  }
}

void twObjectMgrAdaptor::DeleteSelectionState(int state_id)
{
  // Only the inner entries go; an object's outer entry stays even when empty and still counts in
  // GetNumSavedStateObjects.
  for (auto& [index, states] : saved_states_)
    states.erase(state_id);
}

void twObjectMgrAdaptor::SetUserChunkCallbacks(twUserChunkReader reader, twUserChunkWriter writer)
{
  read_chunk_ = reader;
  write_chunk_ = writer;
}

bool twObjectMgrAdaptor::WriteUserChunks(twChunkWriter& out, int objectId)
{
  // The low 24 bits of an id are the index and the high byte the type code. An unknown object
  // writes nothing and returns the writer's current state, so it does not stop a save that is
  // going well.
  twBasicObject* object = Find(objectId & 0x00FFFFFF);
  if (!object)
    return out.Ok();
  return twObjectRecords::WriteUserChunks(out, *object, objectId, app_, write_chunk_);
}

bool twObjectMgrAdaptor::ReadUserChunks(twChunkReader& in, int objectId)
{
  return twObjectRecords::ReadUserChunks(in, objectId, app_, read_chunk_);
}

void twObjectMgrAdaptor::RemoveFromSelectionLists(int index)
{
  for (auto it = selection_.begin(); it != selection_.end();) {
    if (*it != index) {
      ++it;
      continue;
    }
    // The flags can only be cleared while the object is still in the table, so this has to run
    // before the index is removed from it. An object that is not in the selection keeps its flags.
    if (twBasicObject* object = Find(index)) {
      object->SetSelected(false, false);
      object->SetFlag1(false, false);
      object->SetLocked(false, false);
    }
    it = selection_.erase(it);
  }
  unselected_list_.remove(index);
  selected_list_.remove(index);
}

void twObjectMgrAdaptor::ResetContainers()
{
  // Pointers are dropped without deleting what they point to, so live and trashed objects must be
  // destroyed beforehand. App, type code, filters, progress range and callbacks are kept.
  stored_box_ = twBox3f();
  objects_.clear();
  selection_.clear();
  saved_states_.clear();
  trash_.clear();
  selected_list_.clear();
  unselected_list_.clear();
}
