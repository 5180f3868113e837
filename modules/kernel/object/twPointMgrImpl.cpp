// Point-set manager.  Life cycle: CreatePointSet puts a new set under the
// caller's index; DeleteObject either destroys it or parks it in the trash
// under the same index, from where RestoreDeletedObjects brings it back.
// The host learns about point clouds (type code 0x11000000) only, through
// ObjectCreated / ObjectDeleted pairs; vertex sets of meshes, which carry
// their mesh's kind, live here silently.
//
// Walks collect their sets first (ascending index, type code, traversal
// filter, mode) so that a functor that creates or deletes objects cannot
// disturb the iteration, then run the passes over that list.

#include "twPointMgrImpl.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twIndexedSetRecords.h"
#include "twObjectRecords.h"
#include "twPointSetFunc.h"
#include "twPointSetImpl.h"
#include "twPointSetPointFunc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>

namespace {

constexpr uint16_t kObjectCreated = 0xA000;
constexpr uint16_t kObjectDeleted = 0xA001;
constexpr uint8_t kElementUsed = 0x01;

}  // namespace

void twPointMgrImpl::InvalidatePictures()
{
  // A cloud that comes or goes makes every view's index pictures stale:
  // the next pick renumbers the channel and draws it anew.
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  if (tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr)
    images->InvalidateMeshTextures(8);
}

void twPointMgrImpl::PostLifeCycle(twBasicObject* object, int code)
{
  InvalidatePictures();
  twObjectMgrAdaptor::PostLifeCycle(code, static_cast<uint32_t>(kTypeCode), object->GetIndex());
}

void twPointMgrImpl::PostCreated(twBasicObject* object)
{
  InvalidatePictures();
  PostCreatedObject(static_cast<uint32_t>(kTypeCode), object);
}

// --- Model file ---------------------------------------------------------------------

bool twPointMgrImpl::Load(const wchar_t* modelPath, twChunkReader* in, int, int*, uint32_t, bool, int, int)
{
  if (!in)
    return false;
  twIndexedSetRecords::PointSetRecordHead head;
  switch (twIndexedSetRecords::ReadPointSetRecordHead(*in, head)) {
    case twObjectRecords::Result::NotMine: return true;
    case twObjectRecords::Result::Failed: return false;
    case twObjectRecords::Result::Handled: break;
  }
  int index = static_cast<int>(head.index);
  if (HasObject(index))
    index = GetNewObjectIndex();

  // The body is read before the set joins the scene: a damaged body then
  // costs nothing but the set itself, and no message announces it.
  auto set = std::make_unique<twPointSetImpl>(app_, kTypeCode, static_cast<uint32_t>(kTypeCode));
  set->SetApp(app_);
  set->SetIndex(index);
  set->SetKind(static_cast<uint32_t>(kTypeCode));
  twModelReadContext context;
  context.modelFolder = twObjectRecords::ModelFolder(modelPath);
  if (head.count > 0)
    Report(50);
  if (!twIndexedSetRecords::ReadPointSetBody(*in, *set, head, context))
    return false;

  const int objectId = static_cast<int>(static_cast<uint32_t>(kTypeCode) | static_cast<uint32_t>(index));
  twPointSetImpl* live = set.get();
  objects_[index] = set.release();
  if (head.count > 0)
    PostLifeCycle(live, kObjectCreated);
  // User-chunk readers may look the object up by its id, so it is
  // registered before they run.
  const bool chunksOk = ReadUserChunks(*in, objectId);
  if (!chunksOk || head.count == 0) {
    if (!chunksOk && head.count > 0)
      PostLifeCycle(live, kObjectDeleted);
    objects_.erase(index);
    delete live;
    return chunksOk;
  }
  // Through the manager, so that the host hears the names read.
  SetObjectName(index, std::wstring(live->GetName()).c_str());
  if (const wchar_t* annotation = live->GetAnnotation(); annotation && *annotation)
    SetObjectAnnotation(index, std::wstring(annotation).c_str());
  live->SetFlag0(true, true);
  live->ResetBoundingBox();
  return true;
}

bool twPointMgrImpl::Save(const wchar_t*, twChunkWriter* out, int, int, int*, int*, int*, int, int,
                          bool selectedOnly)
{
  if (!out)
    return false;
  for (const auto& [index, object] : objects_) {
    auto* set = dynamic_cast<twPointSet*>(object);
    if (!set || (selectedOnly && !object->IsSelected()) || object->GetTypeCode() != static_cast<uint32_t>(kTypeCode))
      continue;
    // A set without live points writes nothing and is not an error.
    if (set->GetNumLiveElements() <= 0)
      continue;
    const int objectId = static_cast<int>(static_cast<uint32_t>(kTypeCode) | static_cast<uint32_t>(index));
    if (!twIndexedSetRecords::WritePointSetRecord(*out, *set, index) || !WriteUserChunks(*out, objectId))
      return false;
  }
  return out->Ok();
}

// --- Life cycle -----------------------------------------------------------------------

twPointSet* twPointMgrImpl::CreatePointSet(const twPointSetRequest& request)
{
  if (HasObject(request.index))
    return GetPointSet(request.index);

  auto* set = new twPointSetImpl(app_, kTypeCode, static_cast<uint32_t>(request.kind));
  set->SetApp(app_);
  set->SetIndex(request.index);
  set->SetKind(static_cast<uint32_t>(request.kind));
  if (request.name) {
    set->SetName(request.name);
  } else {
    wchar_t name[128];
    std::swprintf(name, 128, L"point_%d", request.index);
    set->SetName(name);
  }
  if (request.description)
    set->SetDescription(request.description);
  if (set->GetTypeCode() == static_cast<uint32_t>(kTypeCode))
    PostCreated(set);
  objects_[request.index] = set;
  return set;
}

twPointSet* twPointMgrImpl::GetPointSet(int index) { return dynamic_cast<twPointSet*>(Find(index)); }

bool twPointMgrImpl::DeleteObject(int index, bool keepInTrash)
{
  RemoveFromSelectionLists(index);
  const auto it = objects_.find(index);
  if (it == objects_.end())
    return false;
  twBasicObject* object = it->second;
  if (object->GetTypeCode() == static_cast<uint32_t>(kTypeCode))
    PostLifeCycle(object, kObjectDeleted);
  objects_.erase(it);
  ParkOrDestroy(index, object, keepInTrash);
  return true;
}

bool twPointMgrImpl::RestoreDeletedObjects()
{
  for (const auto& [index, object] : trash_) {
    // A live set that took the index since keeps it: others may hold it
    // by index, while the parked one is referenced by nobody.
    if (objects_.count(index)) {
      delete object;
      continue;
    }
    // Mirror of DeleteObject: only point clouds were announced as gone.
    if (object->GetTypeCode() == static_cast<uint32_t>(kTypeCode))
      PostCreated(object);
    objects_[index] = object;
  }
  trash_.clear();
  return true;
}

twPointMgrImpl::~twPointMgrImpl() { DeleteAll(); }

void twPointMgrImpl::Clear()
{
  for (const auto& [index, object] : objects_)
    if (object->GetTypeCode() == static_cast<uint32_t>(kTypeCode))
      PostLifeCycle(object, kObjectDeleted);
  DeleteAll();
  ResetContainers();
}

void twPointMgrImpl::DeleteAll()
{
  // A set being deleted tells its partners through this manager; taken out
  // of the maps first, a partner already deleted can no longer be found.
  std::map<int, twBasicObject*> trash;
  std::map<int, twBasicObject*> objects;
  trash.swap(trash_);
  objects.swap(objects_);
  for (const auto& [index, object] : trash)
    delete object;
  for (const auto& [index, object] : objects)
    delete object;
}

void twPointMgrImpl::SetObjectKind(int index, int kind)
{
  twBasicObject* object = Find(index);
  if (!object || !dynamic_cast<twPointSet*>(object))
    return;
  if (object->GetTypeCode() == static_cast<uint32_t>(kTypeCode))
    PostLifeCycle(object, kObjectDeleted);
  object->SetKind(static_cast<uint32_t>(kind));
}

twBox3f twPointMgrImpl::GetBoundingBox(int mode, int boxKind)
{
  twBox3f total;
  auto add = [&](twBasicObject* object) {
    if (!object || object->GetKind() != static_cast<uint32_t>(kTypeCode) || !object->IsVisible())
      return;
    auto* complex = dynamic_cast<twComplexObject*>(object);
    if (!complex)
      return;
    twBox3f box;
    complex->GetBoundingBox(box, boxKind);
    total.AddBox(box);
  };
  if (mode == 0) {
    for (const auto& [index, object] : objects_)
      add(object);
  } else if (mode == 1) {
    for (int index : selection_)
      add(Find(index));
  } else if (mode == 2) {
    for (const auto& [index, object] : objects_)
      if (auto* complex = dynamic_cast<twComplexObject*>(object); complex && complex->GetNumSelectedElements() > 0)
        add(object);
  }
  return total;
}

// --- Walks -------------------------------------------------------------------------------

template <class Admit>
twPointMgrImpl::Collected twPointMgrImpl::Collect(int typeCode, Admit admit)
{
  Collected sets;
  for (const auto& [index, object] : objects_) {
    if (!PassesTraversalFilter(object, typeCode))
      continue;
    auto* set = dynamic_cast<twPointSet*>(object);
    if (set && admit(set))
      sets.emplace_back(index, set);
  }
  return sets;
}

bool twPointMgrImpl::ApplyPointSetFunc(twPointSetFunc* f, int mode, int typeCode, bool* abort, int passes)
{
  const Collected sets = Collect(typeCode, [mode](twPointSet* set) {
    switch (mode) {
    case 0: return true;
    case 1: return set->IsVisible();
    case 2: return set->IsSelected();
    default: return false;
    }
  });
  if (sets.empty())
    return false;
  f->app = app_;
  f->manager = this;

  ProgressSteps steps(*this, progress_on_ && passes > 0, sets.size(), passes);
  if (steps.On())
    Report(steps.Here());
  auto aborted = [abort] { return abort && *abort; };
  for (int pass = 0; pass < passes && !aborted(); ++pass) {
    for (const auto& [index, set] : sets) {
      if (aborted())
        break;
      f->pointSet = set;
      if (steps.On()) {
        f->Apply(index, steps.Here(), steps.Next());
        steps.Advance();
      } else {
        f->Apply(index, 0, 0);
      }
    }
  }
  steps.Finish();
  return true;
}

bool twPointMgrImpl::ApplyPointSetPointFunc(twPointSetPointFunc* f, int mode, int typeCode, bool* abort, int passes)
{
  const Collected sets = Collect(typeCode, [mode](twPointSet* set) {
    switch (mode) {
    case 0: return true;
    case 1: return set->IsSelected();
    case 2: return set->GetNumSelectedElements() > 0;
    default: return false;
    }
  });
  if (sets.empty())
    return false;
  f->app = app_;
  f->manager = this;

  const bool progress = progress_on_ && passes > 0;
  const int steps = progress ? std::max(1, (progress_to_ - progress_from_) / passes) : 1;
  int position = progress_from_;
  auto aborted = [abort] { return abort && *abort; };
  std::vector<int> chosen;
  for (int pass = 0; pass < passes && !aborted(); ++pass) {
    for (const auto& [index, set] : sets) {
      if (aborted())
        break;
      chosen.clear();
      const int count = set->GetNumElements();
      if (mode == 2) {
        // A snapshot: the functor may change the selection it is walking.
        const twElementSet* selected = set->GetSelectedElements();
        chosen.assign(selected->begin(), selected->end());
      } else {
        for (int i = 0; i < count; ++i)
          if (set->TestElementFlagMask(i, kElementUsed))
            chosen.push_back(i);
      }
      // One progress step per share of the set's elements; a set smaller
      // than the number of steps advances once per element rather than
      // dividing by a zero share.
      const int share = std::max(1, count / steps);
      int visited = 0;
      f->pointSet = set;
      f->Begin();
      for (int i : chosen) {
        if (aborted())
          break;
        f->Apply(i);
        if (progress && ++visited % share == 0)
          Report(++position);
      }
      f->End();
    }
  }
  return true;
}

void twPointMgrImpl::NumberAllPoints()
{
  for (const auto& [index, object] : objects_) {
    auto* set = dynamic_cast<twPointSet*>(object);
    if (!set || set->GetNumLiveElements() == 0)
      continue;
    set->CreateAttribute(12);
    uint32_t number = 0;
    const int count = set->GetNumElements();
    int i = 0;
    for (set->GetFirstElement(i); i < count; set->GetNextElement(i))
      set->SetAttr12Value(i, number++);
  }
}

void twPointMgrImpl::ClearPointNumbers()
{
  for (const auto& [index, object] : objects_)
    if (auto* set = dynamic_cast<twPointSet*>(object))
      set->DeleteAttribute(12);
}

// --- Pick channels ------------------------------------------------------------------------

int twPointMgrImpl::BuildPickIndex(int channel, int bit)
{
  twPickIndex& pick = picks_[channel];
  pick.Begin();
  for (const auto& [index, object] : objects_) {
    auto* set = dynamic_cast<twPointSet*>(object);
    if (!set || !object->GetFlag0() || !object->IsVisible() || !object->IsSelectable() ||
        object->GetTypeCode() != static_cast<uint32_t>(kTypeCode))
      continue;
    pick.Add(index, set->GetNumElements());
  }
  twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
  return pick.Finish(display && display->GetNumVisibleViews() > 1, bit);
}

void twPointMgrImpl::MarkPickedPoints(int channel)
{
  if (!app_)
    return;
  twDisplayMgr* display = app_->GetDisplayMgr();
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr;
  if (!display || !images)
    return;
  picks_[channel].MarkFromImage(images->GetMeshImage(-1, channel), display->GetActiveView());
}

unsigned char* twPointMgrImpl::GetPickMarks(int channel, int objectIndex) { return picks_[channel].Base(objectIndex); }
