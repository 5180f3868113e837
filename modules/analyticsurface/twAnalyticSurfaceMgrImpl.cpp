/*
 * Owns the analytic primitives of a scene in one table keyed by index, and creates, replaces,
 * edits, selects, saves and destroys them. Objects enter through Store and leave through Destroy
 * or Clear, which keep the table, the selection lists and the active-plane marks in step. The
 * typed getters create on demand, so a mere lookup can change the scene; the Is tests do not.
 * EditStep copies a frame out, changes the copy and writes it back, while boxes are kept apart
 * from the objects and travel with the saved selection states.
 */
#include "twAnalyticSurfaceMgrImpl.h"

#include "tw2DImageMgr.h"
#include "twAnalyticCylinderImpl.h"
#include "twAnalyticDiskImpl.h"
#include "twAnalyticFrameEdit.h"
#include "twAnalyticPlaneImpl.h"
#include "twAnalyticRecords.h"
#include "twAnalyticSphereImpl.h"
#include "twAnalyticTrapezoidImpl.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twPlane3d.h"
#include "twSphere3d.h"
#include "twToolMgr.h"
#include "twVirtualKeys.h"

#include <cwchar>
#include <iterator>

namespace {

constexpr int kObjectDeleted = 0xA001;

// Drops the low 20 bits, so each range spans 0x100000 indices: 0x100005 gives 0x100000 and is a
// plane, 0x4000007 gives 0x4000000 and is a cylinder, while 0x400007 gives 0x400000 and matches no
// range.
constexpr uint32_t kKindMask = 0xFFF00000u;
constexpr uint32_t kPlaneRange = 0x100000u;
constexpr uint32_t kSphereRange = 0x300000u;
// Seven hex digits: the cylinders the widgets edit (0x400000 + n) are not
// stepped from here.
constexpr uint32_t kCylinderRange = 0x4000000u;

constexpr int kFlagSelectionBox = 0x19007;
constexpr int kFlagKeepImageAspect = 0x19004;
constexpr int kFlagDiskInfo = 0x10159;
// Base of a run of string flags: the name goes here, and WriteDiskTexts puts the radius, centre
// and normal at offsets 1 to 7, up to 0x51007.
constexpr int kFlagDiskName = 0x51000;

}  // namespace

// The table owns its objects, so they end with it. No deletion is posted here, unlike in Clear.
twAnalyticSurfaceMgrImpl::~twAnalyticSurfaceMgrImpl()
{
  for (const auto& [index, object] : objects_)
    delete object;
}

// --- Table ---------------------------------------------------------------------------------

template <class Kind>
Kind* twAnalyticSurfaceMgrImpl::HeldAs(int index) const
{
  // Null both for an empty index and for an object of another kind; callers that must tell the two
  // apart ask Find first, as GetOrCreate does.
  return dynamic_cast<Kind*>(Find(index));
}

// These tests never create anything, so they are the way to ask for a kind before calling a getter
// that might.
bool twAnalyticSurfaceMgrImpl::IsPlane(int index) { return HeldAs<twAnalyticPlane>(index) != nullptr; }
bool twAnalyticSurfaceMgrImpl::IsDisk(int index) { return HeldAs<twAnalyticDisk>(index) != nullptr; }
bool twAnalyticSurfaceMgrImpl::IsTrapezoid(int index) { return HeldAs<twAnalyticTrapezoid>(index) != nullptr; }
bool twAnalyticSurfaceMgrImpl::IsSphere(int index) { return HeldAs<twAnalyticSphere>(index) != nullptr; }
bool twAnalyticSurfaceMgrImpl::IsCylinder(int index) { return HeldAs<twAnalyticCylinder>(index) != nullptr; }

// Does nothing for an empty index. The selection lists are not touched here: callers remove the
// index from them first.
void twAnalyticSurfaceMgrImpl::Destroy(int index)
{
  const auto it = objects_.find(index);
  if (it == objects_.end())
    return;
  twBasicObject* object = it->second;
  // Posted while the object is still alive and in the table, before any of its state is taken
  // down.
  PostLifeCycle(kObjectDeleted, kTypeCode, index);
  // The kind has to be asked before the delete, as dynamic_cast needs a living object.
  if (dynamic_cast<twAnalyticPlane*>(object))
    active_planes_.erase(index);
  objects_.erase(it);
  delete object;
}

// Takes ownership of the object and answers its index, or -1 for null. If an object held under 5
// is stored under 9, entry 5 goes without a delete, whatever 9 held is destroyed, and the object
// then reports index 9.
int twAnalyticSurfaceMgrImpl::Store(int index, twAnalyticObject* object)
{
  if (!object)
    return -1;
  // Storing an object where it already is must change nothing. Without this exit the loop below
  // would take it out and put it back, losing its selection and its active mark.
  if (Find(index) == object)
    return index;
  // An object handed in again under a new index moves there: held under
  // both it would be destroyed twice.
  for (auto it = objects_.begin(); it != objects_.end(); ++it) {
    if (it->second != object)
      continue;
    RemoveFromSelectionLists(it->first);
    if (dynamic_cast<twAnalyticPlane*>(object))
      active_planes_.erase(it->first);
    // Only the entry goes, not the object, which is about to be stored again. The erase
    // invalidates the iterator, so the loop has to end here; one match is enough because an object
    // is never held twice.
    objects_.erase(it);
    break;
  }
  // Callers count on the kind under an index, so the old object makes way;
  // it is announced and destroyed rather than dropped.
  if (Find(index)) {
    RemoveFromSelectionLists(index);
    Destroy(index);
  }
  // The object carries its own index, and Clear posts that one, so it has to agree with the
  // table's key.
  object->SetIndex(index);
  objects_[index] = object;
  return index;
}

// The overloads differ in the pointer type they accept and nothing else; the kind is not checked
// against the index range.
int twAnalyticSurfaceMgrImpl::SetObject(int index, twAnalyticObject* object) { return Store(index, object); }
int twAnalyticSurfaceMgrImpl::SetObject(int index, twAnalyticDisk* disk) { return Store(index, disk); }
int twAnalyticSurfaceMgrImpl::SetObject(int index, twAnalyticTrapezoid* trapezoid) { return Store(index, trapezoid); }
int twAnalyticSurfaceMgrImpl::SetObject(int index, twAnalyticSphere* sphere) { return Store(index, sphere); }
int twAnalyticSurfaceMgrImpl::SetObject(int index, twAnalyticCylinder* cylinder) { return Store(index, cylinder); }

// Answers the held object if it is of the wanted kind and otherwise creates one. An index taken by
// another kind is decided by replaceOtherKind: GetPlane on a disk's index destroys the disk and
// makes a plane, GetSphere on it answers null and leaves the disk alone.
template <class Kind, class Impl>
Kind* twAnalyticSurfaceMgrImpl::GetOrCreate(int index, const wchar_t* nameFormat, bool replaceOtherKind,
                                            uint32_t kind)
{
  if (Find(index)) {
    if (Kind* held = HeldAs<Kind>(index))
      return held;
    if (!replaceOtherKind)
      return nullptr;
  }
  auto* object = new Impl(app_, kTypeCode, kind);
  wchar_t name[twBasicObjectAdaptor::kNameUnits + 1];
  std::swprintf(name, std::size(name), nameFormat, index);
  object->SetName(name);
  // The name is set before and the creation posted after, so whoever receives the post finds a
  // named object under its index. From here on the table owns it.
  Store(index, object);
  PostCreatedObject(kTypeCode, object);
  return object;
}

twAnalyticPlane* twAnalyticSurfaceMgrImpl::GetPlane(int index)
{
  return GetOrCreate<twAnalyticPlane, twAnalyticPlaneImpl>(index, L"Plane_%d", true, kTypeCode);
}

twAnalyticDisk* twAnalyticSurfaceMgrImpl::GetDisk(int index)
{
  return GetOrCreate<twAnalyticDisk, twAnalyticDiskImpl>(index, L"Disk_%d", true, kTypeCode);
}

twAnalyticTrapezoid* twAnalyticSurfaceMgrImpl::GetTrapezoid(int index)
{
  // Trapezoids share the disks' name.
  return GetOrCreate<twAnalyticTrapezoid, twAnalyticTrapezoidImpl>(index, L"Disk_%d", true, kTypeCode);
}

// The index is merged into the kind passed to the constructor, so spheres with different indices
// can differ in kind; the other getters pass the plain type code.
twAnalyticSphere* twAnalyticSurfaceMgrImpl::GetSphere(int index)
{
  const uint32_t kind = static_cast<uint32_t>(kTypeCode) | static_cast<uint32_t>(index);
  return GetOrCreate<twAnalyticSphere, twAnalyticSphereImpl>(index, L"Sphere_%d", false, kind);
}

twAnalyticCylinder* twAnalyticSurfaceMgrImpl::GetCylinder(int index)
{
  return GetOrCreate<twAnalyticCylinder, twAnalyticCylinderImpl>(index, L"Cylinder_%d", false, kTypeCode);
}

// False means there was nothing under the index. The selection lists are cleaned either way, so a
// stale entry goes too.
bool twAnalyticSurfaceMgrImpl::DeleteObject(int index, bool)
{
  RemoveFromSelectionLists(index);
  if (!Find(index))
    return false;
  Destroy(index);
  return true;
}

// Drops all objects, marks, boxes and saved box states. Each deletion is posted with the object's
// own type code and index just before the object is destroyed.
void twAnalyticSurfaceMgrImpl::Clear()
{
  active_planes_.clear();
  boxes_.clear();
  enabled_boxes_.clear();
  saved_boxes_.clear();
  saved_enabled_boxes_.clear();
  for (const auto& [index, object] : objects_) {
    PostLifeCycle(kObjectDeleted, object->GetTypeCode(), object->GetIndex());
    delete object;
  }
  // After the loop the table still holds pointers to destroyed objects, so nothing may read it
  // before this call.
  ResetContainers();
}

// --- Boxes and marks -------------------------------------------------------------------------

void twAnalyticSurfaceMgrImpl::SetBoxEnabled(int index, bool on)
{
  // The mark is kept by index alone: setting it twice is the same as once, and neither a box nor
  // an object has to exist.
  if (on)
    enabled_boxes_.insert(index);
  else
    enabled_boxes_.erase(index);
}

// Replaces an earlier box of the index without asking whether an object is held there.
int twAnalyticSurfaceMgrImpl::SetBox(int index, twBox3d box)
{
  boxes_[index] = box;
  return index;
}

// Looks up with find, so asking for an unknown index adds no entry.
twBox3d twAnalyticSurfaceMgrImpl::GetBox(int index)
{
  const auto it = boxes_.find(index);
  // The empty box of the float scene boxes, widened: callers compare it
  // with boxes they built in float.
  return it == boxes_.end() ? twBox3d(twBox3f()) : it->second;
}

// The index is not checked for being a plane. Destroy and Store take the mark away when a plane
// leaves its index.
void twAnalyticSurfaceMgrImpl::SetPlaneActive(int index, bool on)
{
  if (on)
    active_planes_.insert(index);
  else
    active_planes_.erase(index);
}

// Copies the boxes and their marks under the state's id, overwriting an earlier save of that id;
// the base class does its own part. Active-plane marks are not included.
void twAnalyticSurfaceMgrImpl::SaveSelectionState(int stateId)
{
  saved_boxes_[stateId] = boxes_;
  saved_enabled_boxes_[stateId] = enabled_boxes_;
  twObjectMgrAdaptor::SaveSelectionState(stateId);
}

// An id without a save leaves the current boxes and marks as they are. The saved copy stays, so a
// state can be restored repeatedly until DeleteSelectionState removes it.
void twAnalyticSurfaceMgrImpl::RestoreSelectionState(int stateId)
{
  if (const auto it = saved_boxes_.find(stateId); it != saved_boxes_.end())
    boxes_ = it->second;
  if (const auto it = saved_enabled_boxes_.find(stateId); it != saved_enabled_boxes_.end())
    enabled_boxes_ = it->second;
  twObjectMgrAdaptor::RestoreSelectionState(stateId);
}

void twAnalyticSurfaceMgrImpl::DeleteSelectionState(int stateId)
{
  saved_boxes_.erase(stateId);
  saved_enabled_boxes_.erase(stateId);
  twObjectMgrAdaptor::DeleteSelectionState(stateId);
}

// --- Scene box and selection ---------------------------------------------------------------------

twBox3f twAnalyticSurfaceMgrImpl::GetBoundingBox(int mode, int)
{
  // Mode 0 takes the visible planes, mode 1 those that are also selected, and only while its flag
  // is on. In every other case the box comes back as constructed, and kinds other than planes add
  // nothing.
  twBox3f box;
  if (mode != 0 && mode != 1)
    return box;
  if (mode == 1 && !(app_ && app_->GetBooleanFlag(kFlagSelectionBox)))
    return box;
  for (const auto& [index, object] : objects_) {
    if (!object->IsVisible() || (mode == 1 && !object->IsSelected()))
      continue;
    auto* plane = dynamic_cast<twAnalyticPlane*>(object);
    if (!plane)
      continue;
    twPlane3d frame;
    plane->GetPlane3d(frame);
    // The extents are rounded to float and widened again before the corners are evaluated in
    // double, so 0.1 enters as about 0.1000000015.
    const double umax = static_cast<float>(frame.GetHandleValue(twPlane3d::kHandleUMax));
    const double umin = static_cast<float>(frame.GetHandleValue(twPlane3d::kHandleUMin));
    const double vmax = static_cast<float>(frame.GetHandleValue(twPlane3d::kHandleVMax));
    const double vmin = static_cast<float>(frame.GetHandleValue(twPlane3d::kHandleVMin));
    // All four corners are needed, since on a turned plane any of them can be the outermost in
    // some direction.
    for (const twVec3d& corner : {frame.Evaluate(umax, vmax), frame.Evaluate(umax, vmin), frame.Evaluate(umin, vmax),
                                  frame.Evaluate(umin, vmin)})
      box.AddPoint(twVec3f(corner));
  }
  return box;
}

// The base class selects first; the texts are then written from the disk as it stands, if the
// index holds one.
void twAnalyticSurfaceMgrImpl::SelectObject(int index, bool notify)
{
  twObjectMgrAdaptor::SelectObject(index, notify);
  WriteDiskTexts(index);
}

// Publishes a visible disk's data as text flags. For any other index it returns early, so texts
// written for an earlier disk stay in place.
void twAnalyticSurfaceMgrImpl::WriteDiskTexts(int index)
{
  auto* disk = HeldAs<twAnalyticDisk>(index);
  if (!app_ || !disk || !disk->IsVisible())
    return;
  twPlane3d frame;
  disk->GetPlane3d(frame);
  app_->SetBooleanFlag(kFlagDiskInfo, true, true);
  wchar_t text[1024];
  // Formats one number and stores it at its offset: a radius of 2.5 becomes "Radius: 2.500000"
  // with a line break in flag 0x51001.
  auto put = [&](int offset, const wchar_t* format, double value) {
    std::swprintf(text, std::size(text), format, value);
    app_->SetStringFlag(kFlagDiskName + offset, text, true);
  };
  std::swprintf(text, std::size(text), L"%ls\n", disk->GetName());
  app_->SetStringFlag(kFlagDiskName, text, true);
  put(1, L"Radius: %f\n", frame.umax);
  put(2, L"CX: %f\n", frame.origin.x);
  put(3, L"CY: %f\n", frame.origin.y);
  put(4, L"CZ: %f\n", frame.origin.z);
  put(5, L"NX: %f\n", frame.normal.x);
  put(6, L"NY: %f\n", frame.normal.y);
  put(7, L"NZ: %f\n", frame.normal.z);
}

// --- Edit steps --------------------------------------------------------------------------------

float twAnalyticSurfaceMgrImpl::StepFactor()
{
  // Shift is asked first, so with both keys held the fine factor 0.1 wins over 10. Without an
  // application or tool manager steps keep their plain size.
  twToolMgr* tools = app_ ? app_->GetToolMgr() : nullptr;
  if (!tools)
    return 1.0f;
  if (tools->GetModifierKeyState(twModifierKey::Shift) == twModifierKey::Held)
    return 0.1f;
  if (tools->GetModifierKeyState(twModifierKey::Ctrl) == twModifierKey::Held)
    return 10.0f;
  return 1.0f;
}

// Height over width of the first selected image, 0.75 for 800 by 600. Zero means that no aspect is
// to be kept, which is how StepExtent reads it.
float twAnalyticSurfaceMgrImpl::ImageRatio()
{
  if (!app_ || !app_->GetBooleanFlag(kFlagKeepImageAspect))
    return 0.0f;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr;
  if (!images || images->GetSelectionList()->empty())
    return 0.0f;
  twImage* image = images->GetImage(images->GetSelectionList()->front());
  // An image without pixels has no aspect to keep (and would divide by 0).
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
    return 0.0f;
  // Divided as floats, because 600 / 800 in integers would be 0 and switch the aspect off.
  return static_cast<float>(image->GetHeight()) / static_cast<float>(image->GetWidth());
}

// Applies one step to the primitive under the index. False means an index outside the three
// ranges, a sphere or cylinder index held by another kind, or a refused extent; a turn asked of a
// sphere changes nothing and still answers true.
bool twAnalyticSurfaceMgrImpl::EditStep(Step step, int index, float amount)
{
  // Taken as unsigned, a negative index such as -1 masks to 0xFFF00000 and is turned away below.
  const uint32_t range = static_cast<uint32_t>(index) & kKindMask;
  if (range != kPlaneRange && range != kSphereRange && range != kCylinderRange)
    return false;
  const float factor = StepFactor();
  // Moves and turns step in double, the extent steps in float.
  const double move = static_cast<double>(amount) * static_cast<double>(factor);

  // The getters may create the primitive; a sphere or cylinder index that
  // holds another kind answers null and nothing changes.
  twAnalyticPlane* plane = range == kPlaneRange ? GetPlane(index) : nullptr;
  // The range picks one getter, so at most one of the three pointers is set and the branches below
  // can test them in turn.
  twAnalyticSphere* sphere = range == kSphereRange ? GetSphere(index) : nullptr;
  twAnalyticCylinder* cylinder = range == kCylinderRange ? GetCylinder(index) : nullptr;
  twPlane3d frame;
  if (plane) {
    plane->GetPlane3d(frame);
  } else if (sphere) {
    twSphere3d shape;
    // Keeps the plane part of the shape, which is all that the steps work on.
    frame = sphere->GetSphere3d(shape);
  } else if (cylinder) {
    twCylinder3d shape;
    frame = cylinder->GetCylinder3d(shape);
  } else {
    return false;
  }

  switch (step) {
    // An amount of 0.5 with Ctrl held moves the origin by 5 times the stored axis.
    case Step::AlongU: twAnalyticFrameEdit::Move(frame, twAnalyticFrameEdit::Axis::U, move); break;
    case Step::AlongV: twAnalyticFrameEdit::Move(frame, twAnalyticFrameEdit::Axis::V, move); break;
    case Step::AlongNormal: twAnalyticFrameEdit::Move(frame, twAnalyticFrameEdit::Axis::Normal, move); break;
    // Turns and extents belong to planes; the other kinds are written back
    // as they were.
    case Step::TurnU:
      // The scaled amount counts as degrees here: 5 with Shift held turns by about half a degree.
      if (plane)
        twAnalyticFrameEdit::Turn(frame, twAnalyticFrameEdit::Axis::U, move);
      break;
    case Step::TurnV:
      if (plane)
        twAnalyticFrameEdit::Turn(frame, twAnalyticFrameEdit::Axis::V, move);
      break;
    case Step::TurnNormal:
      if (plane)
        twAnalyticFrameEdit::Turn(frame, twAnalyticFrameEdit::Axis::Normal, move);
      break;
    case Step::ExtentU:
    case Step::ExtentV:
      // Returning before the write-back leaves the stored plane as it was, because only the local
      // copy was worked on. The image ratio is looked up for plane extents alone.
      if (plane && !twAnalyticFrameEdit::StepExtent(frame, step == Step::ExtentU, amount * factor, ImageRatio()))
        return false;
      break;
  }

  // The getters gave a copy, so the step takes effect only through this write.
  if (plane)
    plane->SetPlane3d(frame);
  else if (sphere)
    sphere->SetSphere3d(twSphere3d(frame));
  else
    cylinder->SetCylinder3d(twCylinder3d(frame));
  return true;
}

// --- Model file ------------------------------------------------------------------------------------

bool twAnalyticSurfaceMgrImpl::Load(const wchar_t*, twChunkReader* in, int, int*, uint32_t, bool, int, int)
{
  // A missing reader fails the load. The table is not cleared first: loaded records replace what
  // their indices held, and other objects stay.
  return in && twAnalyticRecords::ReadSection(*in, app_, *this);
}

bool twAnalyticSurfaceMgrImpl::Save(const wchar_t*, twChunkWriter* out, int, int, int*, int*, int*, int, int, bool)
{
  // A missing writer fails the save, while a manager without objects succeeds and writes nothing.
  return out && twAnalyticRecords::WriteSection(*out, *this);
}
