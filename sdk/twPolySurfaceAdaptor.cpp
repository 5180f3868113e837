/*
 * Keeps the manager indices of a surface's point sets and turns them into objects on demand,
 * through the application's database and its point-set manager. Because only indices are held,
 * each access looks the set up again, and a lookup that fails at any step gives null. The surface
 * owns what its tables name: replacing a main slot deletes the old set, and the destructor deletes
 * whatever the slots still hold.
 */
#include "twPolySurfaceAdaptor.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMat4.h"
#include "twObjectMgr.h"
#include "twPointSet.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

twObjectMgr* PointManager(twApp* app)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->GetObjectMgr(twTypeCode::kPointSets) : nullptr;
}

}  // namespace

twPolySurfaceAdaptor::twPolySurfaceAdaptor(twApp* app, uint32_t owner_type_code, uint32_t kind)
    : twComplexObjectAdaptor(app, owner_type_code, kind)
{
  std::fill(std::begin(main_), std::end(main_), -1);
  std::fill(std::begin(aux_), std::end(aux_), -1);
}

twPolySurfaceAdaptor::~twPolySurfaceAdaptor()
{
  // Each slot is set to -1 before its set is deleted, so the tables never name a set that is being
  // deleted.
  for (int& index : main_)
    DeletePointSet(std::exchange(index, -1));
  for (int& index : aux_)
    DeletePointSet(std::exchange(index, -1));
  DeletePointSet(std::exchange(extra_a_, -1));
  DeletePointSet(std::exchange(extra_b_, -1));
}

twPointSet* twPolySurfaceAdaptor::PointSet(int index)
{
  if (index < 0)
    return nullptr;
  twObjectMgr* points = PointManager(GetApp());
  // The cast also gives null when the object at this index is not a point set.
  return points ? dynamic_cast<twPointSet*>(points->GetObject(index)) : nullptr;
}

void twPolySurfaceAdaptor::DeletePointSet(int index)
{
  if (index < 0)
    return;
  if (twObjectMgr* points = PointManager(GetApp()))
    points->DeleteObject(index, false);
}

void twPolySurfaceAdaptor::SetPointSetSlot(int slot, int index)
{
  NoteChange();
  // Storing the index a slot already holds must not delete the set, or the slot would name a
  // deleted one.
  if (main_[slot] != index)
    DeletePointSet(main_[slot]);
  main_[slot] = index;
}

void twPolySurfaceAdaptor::GetTransform(float out[16], int)
{
  // Every key gets the identity, in keeping with the transform setters that do nothing at this
  // level.
  const twMat4f identity;
  std::memcpy(out, identity.m, sizeof identity.m);
}
