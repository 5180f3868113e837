// Indexed set: attribute arrays that grow together, a LIFO free list, byte
// backups and compaction.
//
// Growth: an append at full capacity doubles the capacity up to 524288 and
// then adds 500000 per step, so that clouds of tens of millions of points do
// not double their memory at the end; every array is resized at once.
//
// A new element, appended or reused, is zero in every attribute and not
// selected: a reused index must not bring back the data or the selection of
// the element deleted there, and the selection set of the complex object has
// to agree with the selected bit at all times.  The same agreement is why
// copies of an element (duplicate, copy from another set) drop the selected
// bit they carried over.
//
// Whole-attribute work (compaction, backups, copies) runs over each array as
// raw bytes, one array at a time.

#include "twIndexedSetImpl.h"

#include "twAttributeFactory.h"
#include "twAttributeImpl.h"

#include <algorithm>

static_assert(sizeof(twQuadric3d) <= 128, "parameter buffers must hold the widest element");

namespace {

constexpr uint32_t kNoBackupCount = UINT32_MAX;
constexpr uint32_t kStateFlag = 0x02;
constexpr uint32_t kNewStateWord = 0x02;

uint32_t GrownCapacity(uint32_t capacity)
{
  // A set sized to nothing (SetNumElements(0), shrinking an empty set)
  // starts over like a new one; doubling 0 would never make room.
  if (capacity == 0)
    return twIndexedSetImpl::kInitialCapacity;
  return capacity > 499999 ? capacity + 500000 : capacity * 2;
}

unsigned char* Bytes(twAttribute* a) { return static_cast<unsigned char*>(a->GetElement(0)); }

}  // namespace

twIndexedSetImpl::twIndexedSetImpl(twApp* app, unsigned slot_count, uint32_t owner_type_code, uint32_t kind)
    : twComplexObjectAdaptor(app, owner_type_code, kind),
      attributes_(slot_count),
      backups_(slot_count),
      state_words_(slot_count, kNewStateWord)
{
  // Id 0 has the same type in every kind of set; no need for the virtual
  // factory (which is not the derived one yet).
  attributes_[0].reset(twCreateBaseAttribute(0, capacity_));
}

twIndexedSetImpl::~twIndexedSetImpl() = default;

// --- Copy and element access by id -------------------------------------------

void twIndexedSetImpl::CopyFrom(const twIndexedSet* source)
{
  NoteChange();
  const auto* src = dynamic_cast<const twIndexedSetImpl*>(source);
  if (!src || src == this)
    return;
  for (auto& a : attributes_)
    a.reset();
  for (auto& b : backups_)
    b = Backup();
  capacity_ = src->capacity_;
  count_ = src->count_;
  deleted_ = src->deleted_;
  for (int id = 0; id < static_cast<int>(attributes_.size()); ++id) {
    twAttribute* from = src->Attribute(id);
    if (!from || !CreateAttribute(id))
      continue;
    twAttribute* to = attributes_[id].get();
    to->SetRawData(capacity_ * to->GetElementSize(), from->GetElement(0));
  }
}

void twIndexedSetImpl::SetAttributeElement(int id, int i, const void* value)
{
  NoteChange();
  attributes_[id]->SetElement(static_cast<uint32_t>(i), value);
}

void* twIndexedSetImpl::GetAttributeElement(int id, int i)
{
  return attributes_[id]->GetElement(static_cast<uint32_t>(i));
}

void* twIndexedSetImpl::GetAttributeElement2(int id, int i)
{
  return attributes_[id]->GetElement(static_cast<uint32_t>(i));
}

void twIndexedSetImpl::Clear()
{
  NoteChange();
  // The complex-object part (selection sets, transforms) belongs to the
  // owner and survives; so do the backup count, blocks and index map.
  for (auto& a : attributes_)
    a.reset();
  for (auto& b : backups_)
    b = Backup();
  for (uint32_t& word : state_words_)
    word |= kStateFlag;
  deleted_.clear();
  if (capacity_ == 0)
    capacity_ = kInitialCapacity;
  count_ = 0;
  attributes_[0].reset(twCreateBaseAttribute(0, capacity_));
  presentStale_ = true;
  ++slotStamp_;
}

// --- Element lock, hide and selection ----------------------------------------

void twIndexedSetImpl::SetElementLocked(int i, bool on)
{
  NoteChange();
  on ? SetElementFlagBit(i, 1) : ClearElementFlagBit(i, 1);
}

bool twIndexedSetImpl::IsElementLocked(int i) { return InCount(i) && (Flags()[i] & kLocked); }

void twIndexedSetImpl::SetElementHidden(int i, bool on)
{
  NoteChange();
  on ? SetElementFlagBit(i, 2) : ClearElementFlagBit(i, 2);
}

bool twIndexedSetImpl::IsElementHidden(int i) { return InCount(i) && (Flags()[i] & kHidden); }

bool twIndexedSetImpl::IsElementSelected(int i) { return InCount(i) && (Flags()[i] & kSelected); }

void twIndexedSetImpl::SelectElement(int i, bool skip_hidden)
{
  NoteSelectionChange();
  // Tested here rather than in the base so that a skipped element leaves
  // no trace in the selection sets either.
  if (skip_hidden && IsElementHidden(i))
    return;
  twComplexObjectAdaptor::SelectElement(i, false);
  Flags()[i] |= kSelected;
}

void twIndexedSetImpl::DeselectElement(int i)
{
  NoteSelectionChange();
  Flags()[i] &= uint8_t(~kSelected);
  twComplexObjectAdaptor::DeselectElement(i);
}

void twIndexedSetImpl::SelectElementList(const std::vector<int>& elements, bool skip_hidden)
{
  NoteSelectionChange();
  uint8_t* flags = Flags();
  // The flags in one pass and the set in one bulk insert: a rectangle over
  // a scan hands over a million faces at once.
  std::vector<int> hidden;
  for (int i : elements) {
    if (i < 0)
      continue;
    if (skip_hidden && InCount(i) && (flags[i] & kHidden)) {
      hidden.push_back(i);
      continue;
    }
    if (static_cast<uint32_t>(i) < capacity_)
      flags[i] |= kSelected;
  }
  twElementSet accepted;
  accepted.InsertList(elements);
  accepted.EraseList(hidden);
  RecordSelections(accepted);
}

void twIndexedSetImpl::SelectElementSet(const twElementSet& elements, bool skip_hidden)
{
  NoteSelectionChange();
  uint8_t* flags = Flags();
  // A copy only when a hidden element has to stay out.
  std::vector<int> hidden;
  elements.ForEach([&](int i) {
    if (skip_hidden && InCount(i) && (flags[i] & kHidden))
      hidden.push_back(i);
    else if (static_cast<uint32_t>(i) < capacity_)
      flags[i] |= kSelected;
  });
  if (hidden.empty()) {
    RecordSelections(elements);
    return;
  }
  twElementSet accepted = elements;
  accepted.EraseList(hidden);
  RecordSelections(accepted);
}

void twIndexedSetImpl::DeselectElementList(const std::vector<int>& elements)
{
  twElementSet listed;
  listed.InsertList(elements);
  twIndexedSetImpl::DeselectElementSet(listed);
}

void twIndexedSetImpl::DeselectElementSet(const twElementSet& elements)
{
  NoteSelectionChange();
  uint8_t* flags = Flags();
  elements.ForEach([&](int i) {
    if (static_cast<uint32_t>(i) < capacity_)
      flags[i] &= uint8_t(~kSelected);
  });
  twComplexObjectAdaptor::DeselectElementSet(elements);
}

void twIndexedSetImpl::ClearElementSelection()
{
  // Clearing nothing is no change (see the base).
  if (GetNumSelectedElements() == 0 && !RecentlySelected() && !RecentlyDeselected())
    return;
  NoteSelectionChange();
  if (const int selected = GetNumSelectedElements(); selected > 0) {
    uint8_t* flags = Flags();
    if (static_cast<uint64_t>(selected) * 8 >= capacity_) {
      // A large selection: one straight pass over the flags beats a walk
      // of the set (only members carry the bit).
      for (uint32_t i = 0; i < capacity_; ++i)
        flags[i] &= uint8_t(~kSelected);
    } else {
      // The set may still list indices of a larger set (SetNumElements
      // does not touch the selection); those have no flag byte any more.
      GetSelectedElements()->ForEach([&](int i) {
        if (static_cast<uint32_t>(i) < capacity_)
          flags[i] &= uint8_t(~kSelected);
      });
    }
  }
  twComplexObjectAdaptor::ClearElementSelection();
}

void twIndexedSetImpl::InvertElementSelection()
{
  NoteSelectionChange();
  // Works the same with or without a current selection set: with nothing
  // selected, every live element that is not hidden becomes selected.  One
  // pass over the flags sets the new bits and builds the new set alongside.
  uint8_t* flags = Flags();
  // Indices past the live range that the old set still lists (a set shrunk
  // by SetNumElements) lose their bits as a clear would take them.
  if (const twElementSet* old = GetSelectedElements()) {
    for (auto it = old->lower_bound(static_cast<int>(count_)); it != old->end(); ++it)
      if (static_cast<uint32_t>(*it) < capacity_)
        flags[*it] &= uint8_t(~kSelected);
  }
  twElementSet inverted;
  inverted.InsertWhere(static_cast<int>(count_), [flags](int i) {
    const bool take = (flags[i] & (kUsed | kSelected | kHidden)) == kUsed;
    flags[i] = take ? uint8_t(flags[i] | kSelected) : uint8_t(flags[i] & ~kSelected);
    return take;
  });
  twComplexObjectAdaptor::ClearElementSelection();
  RecordSelections(inverted);
}

void twIndexedSetImpl::SelectEveryShownElement()
{
  NoteSelectionChange();
  uint8_t* flags = Flags();
  twElementSet shown;
  shown.InsertWhere(static_cast<int>(count_), [flags](int i) {
    if ((flags[i] & (kUsed | kHidden)) != kUsed)
      return false;
    flags[i] |= kSelected;
    return true;
  });
  RecordSelections(shown);
}

void twIndexedSetImpl::RestoreSelection()
{
  NoteSelectionChange();
  const twElementSet* saved = SavedSelection();
  if (!saved) {
    twComplexObjectAdaptor::RestoreSelection();
    return;
  }
  // Rebuilt through the selection operations so that the selected bits and
  // the set agree afterwards; elements deleted since the save stay out.
  twElementSet restored = *saved;
  std::vector<int> gone;
  for (int i : *saved)
    if (!IsElementUsed(i))
      gone.push_back(i);
  restored.EraseList(gone);
  ClearElementSelection();
  SelectElementSet(restored, false);
  // A restore is not a change the owner handles incrementally.
  ClearSelectionChanges();
}

// --- Element number and capacity ---------------------------------------------

void twIndexedSetImpl::ResizeAll(uint32_t n, bool force, bool with_backups)
{
  for (auto& a : attributes_)
    if (a)
      a->Resize(n, force);
  if (!with_backups)
    return;
  // Backups are char arrays: n here counts bytes.
  for (Backup& b : backups_) {
    if (!b.data)
      continue;
    b.data->Resize(n, force);
    b.bytes = force ? n : std::max(b.bytes, n);
  }
}

void twIndexedSetImpl::RemoveAllElements()
{
  NoteChange();
  count_ = 0;
  deleted_.clear();
  attributes_[0]->Fill(capacity_, 0);
}

void twIndexedSetImpl::SetCapacityScaled(uint32_t n, float factor)
{
  NoteChange();
  const auto scaled = static_cast<uint32_t>(static_cast<float>(n) * factor);
  // Never below the elements already handed out: an append would otherwise
  // take an index beyond the arrays.
  capacity_ = std::max(scaled, count_);
  ResizeAll(capacity_, false, true);
  attributes_[0]->Fill(capacity_, 0);
  if (twAttribute* user = Attribute(1))
    user->Fill(capacity_, 0);
}

void twIndexedSetImpl::Reserve(uint32_t n)
{
  NoteChange();
  if (capacity_ >= n)
    return;
  capacity_ = n;
  ResizeAll(n, false, false);
}

void twIndexedSetImpl::SetNumElements(uint32_t n)
{
  NoteChange();
  capacity_ = n;
  ResizeAll(n, true, true);
  deleted_.clear();
  count_ = n;
  attributes_[0]->Fill(n, kUsed);
  if (twAttribute* user = Attribute(1))
    user->Fill(n, 0);
}

void twIndexedSetImpl::ShrinkToFit()
{
  NoteChange();
  // With deleted elements the set cannot shrink without renumbering.
  if (!deleted_.empty() || count_ >= capacity_)
    return;
  ResizeAll(count_, true, true);
  capacity_ = count_;
}

// --- Attributes by id ---------------------------------------------------------

bool twIndexedSetImpl::InstallAttribute(int id, twAttribute* made)
{
  NoteChange();
  std::unique_ptr<twAttribute> owned(made);
  if (!owned || static_cast<uint32_t>(id) >= attributes_.size())
    return false;
  // Elements that exist already get defined values: left as the allocator
  // found them they would be drawn, compared and written to files.
  owned->Fill(capacity_, 0);
  attributes_[id] = std::move(owned);
  presentStale_ = true;
  ++slotStamp_;
  return true;
}

bool twIndexedSetImpl::CreateAttribute(int id)
{
  NoteChange();
  if (static_cast<uint32_t>(id) >= attributes_.size())
    return false;
  if (attributes_[id])
    return true;
  return InstallAttribute(id, twCreateBaseAttribute(id, capacity_));
}

bool twIndexedSetImpl::DeleteAttribute(int id)
{
  NoteChange();
  if (!Attribute(id))
    return false;
  attributes_[id].reset();
  presentStale_ = true;
  ++slotStamp_;
  backups_[id] = Backup();
  return true;
}

void twIndexedSetImpl::FillAttribute(int id, int byte)
{
  NoteChange();
  if (twAttribute* a = Attribute(id))
    a->FillRange(0, capacity_, byte);
}

void* twIndexedSetImpl::CopyAttribute(int source_id, int target_id)
{
  NoteChange();
  twAttribute* from = Attribute(source_id);
  twAttribute* to = Attribute(target_id);
  if (!from || !to)
    return nullptr;
  to->SetRawData(capacity_ * to->GetElementSize(), from->GetElement(0));
  return to->GetElement(0);
}

void twIndexedSetImpl::SetAttributeStateFlag(int id, bool on)
{
  if (id < 0)
    return;
  if (static_cast<size_t>(id) >= state_words_.size())
    state_words_.resize(static_cast<size_t>(id) + 1, kNewStateWord);
  state_words_[id] = on ? (state_words_[id] | kStateFlag) : (state_words_[id] & ~kStateFlag);
}

bool twIndexedSetImpl::GetAttributeStateFlag(int id)
{
  if (id < 0)
    return false;
  if (static_cast<size_t>(id) >= state_words_.size())
    state_words_.resize(static_cast<size_t>(id) + 1, kNewStateWord);
  return state_words_[id] & kStateFlag;
}

int twIndexedSetImpl::AppendAttribute(twAttribute* made)
{
  NoteChange();
  const int id = static_cast<int>(attributes_.size());
  made->Fill(capacity_, 0);  // defined values for the elements that exist already
  attributes_.emplace_back(made);
  presentStale_ = true;
  ++slotStamp_;
  backups_.emplace_back();
  if (state_words_.size() < attributes_.size())
    state_words_.resize(attributes_.size(), kNewStateWord);
  return id;
}

int twIndexedSetImpl::AddAttributeUChar() { return AppendAttribute(new twAttributeImpl<unsigned char>(capacity_)); }
int twIndexedSetImpl::AddAttributeChar() { return AppendAttribute(new twAttributeImpl<char>(capacity_)); }
int twIndexedSetImpl::AddAttributeUShort() { return AppendAttribute(new twAttributeImpl<unsigned short>(capacity_)); }
int twIndexedSetImpl::AddAttributeShort() { return AppendAttribute(new twAttributeImpl<short>(capacity_)); }
int twIndexedSetImpl::AddAttributeFloat() { return AppendAttribute(new twAttributeImpl<float>(capacity_)); }
int twIndexedSetImpl::AddAttributeLong() { return AppendAttribute(new twAttributeImpl<int32_t>(capacity_)); }
int twIndexedSetImpl::AddAttributeULong() { return AppendAttribute(new twAttributeImpl<uint32_t>(capacity_)); }
int twIndexedSetImpl::AddAttributeVec2f() { return AppendAttribute(new twAttributeImpl<twVec2f>(capacity_)); }
int twIndexedSetImpl::AddAttributeVec3f() { return AppendAttribute(new twAttributeImpl<twVec3f>(capacity_)); }

// --- Compaction ------------------------------------------------------------------

void twIndexedSetImpl::CompactElements()
{
  NoteChange();
  const uint32_t old_count = count_;
  index_map_ = std::make_unique<int[]>(old_count);
  int* map = index_map_.get();
  // The map is decided from the flags before any array moves (attribute 0
  // moves with the others).
  const uint8_t* flags = Flags();
  int live = 0;
  for (uint32_t j = 0; j < old_count; ++j)
    map[j] = (flags[j] & kUsed) ? live++ : -1;

  for (auto& a : attributes_) {
    if (!a)
      continue;
    const size_t size = a->GetElementSize();
    unsigned char* data = Bytes(a.get());
    // Targets lie strictly below their sources, so no element is read after
    // it was overwritten.
    for (uint32_t j = 0; j < old_count; ++j)
      if (map[j] >= 0 && static_cast<uint32_t>(map[j]) != j)
        std::memcpy(data + size_t(map[j]) * size, data + size_t(j) * size, size);
  }
  count_ = static_cast<uint32_t>(live);
  deleted_.clear();
}

// --- Backups ------------------------------------------------------------------------

void twIndexedSetImpl::ReleaseBackup(int id)
{
  if (static_cast<uint32_t>(id) < backups_.size())
    backups_[id] = Backup();
}

void twIndexedSetImpl::BackupAttribute(int id)
{
  if (id == -1) {
    backup_count_ = count_;
    backup_deleted_ = deleted_;
    return;
  }
  if (static_cast<uint32_t>(id) >= attributes_.size())
    return;
  twAttribute* a = attributes_[id].get();
  if (!a) {
    ReleaseBackup(id);
    return;
  }
  const uint32_t bytes = count_ * a->GetElementSize();
  const uint32_t room = std::max<uint32_t>(bytes, 1);
  Backup& b = backups_[id];
  if (!b.data || b.bytes < room) {
    b.data = std::make_unique<twAttributeImpl<char>>(room);
    b.bytes = room;
  }
  if (bytes != 0)
    b.data->SetRawData(bytes, a->GetElement(0));
  b.elements = count_;
  b.elementSize = a->GetElementSize();
  b.epoch = ++backup_epoch_;
}

void twIndexedSetImpl::RestoreAttribute(int id)
{
  NoteChange();
  if (id == -1) {
    // A count beyond the capacity (no backup at all, or the set was made
    // smaller since) would hand out indices past the arrays.
    if (backup_count_ <= capacity_) {
      count_ = backup_count_;
      deleted_ = backup_deleted_;
    }
    return;
  }
  if (static_cast<uint32_t>(id) >= attributes_.size())
    return;
  if (backup_count_ > capacity_) {
    ReleaseBackup(id);
    return;
  }
  Backup& b = backups_[id];
  if (!b.data)
    return;
  twAttribute* a = attributes_[id].get();
  if (!a) {
    ReleaseBackup(id);
    return;
  }
  // A backup taken at a smaller count, or cut by SetNumElements, holds
  // fewer bytes than the backup count asks for; never read past it.
  const uint32_t bytes = std::min(backup_count_ * a->GetElementSize(), b.bytes);
  if (bytes != 0)
    a->SetRawData(bytes, b.data->GetElement(0));
}

void twIndexedSetImpl::DeleteAttributeBackup(int id)
{
  if (id == -1) {
    backup_count_ = kNoBackupCount;
    backup_deleted_.clear();
    return;
  }
  ReleaseBackup(id);
}

int twIndexedSetImpl::GetAttributeBackupCount(int id)
{
  if (static_cast<uint32_t>(id) >= backups_.size() || !backups_[id].data || backups_[id].elementSize == 0)
    return 0;
  const Backup& b = backups_[id];
  return static_cast<int>(std::min(b.elements, b.bytes / b.elementSize));
}

bool twIndexedSetImpl::IsCoveredByBackup(int id, int i)
{
  if (i < 0 || i >= GetAttributeBackupCount(id))
    return false;
  const auto reused = reused_at_epoch_.find(i);
  return reused == reused_at_epoch_.end() || reused->second < backups_[id].epoch;
}

// --- Data pointers --------------------------------------------------------------------

void* twIndexedSetImpl::GetAttributeData(int id)
{
  twAttribute* a = Attribute(id);
  return a ? a->GetElement(0) : nullptr;
}

void* twIndexedSetImpl::GetAttributeBackupData(int id)
{
  if (static_cast<uint32_t>(id) >= backups_.size() || !backups_[id].data)
    return nullptr;
  return backups_[id].data->GetElement(0);
}

// --- Values -----------------------------------------------------------------------------

void twIndexedSetImpl::SetValueInt64(int id, int i, int64_t value)
{
  NoteChange();
  if (HasAttribute(id))
    Set(id, i, value);
}

int64_t twIndexedSetImpl::GetValueInt64(int id, int i) { return HasAttribute(id) ? Get<int64_t>(id, i) : 0; }

// --- Elements -----------------------------------------------------------------------------

int twIndexedSetImpl::GetFirstElement(int& i)
{
  const uint8_t* flags = Flags();
  uint32_t k = 0;
  while (k < count_ && !(flags[k] & kUsed))
    ++k;
  i = static_cast<int>(k);
  return i;
}

int twIndexedSetImpl::GetNextElement(int& i)
{
  if (static_cast<uint32_t>(i) >= count_)
    return static_cast<int>(count_);
  const uint8_t* flags = Flags();
  uint32_t k = static_cast<uint32_t>(i) + 1;
  while (k < count_ && !(flags[k] & kUsed))
    ++k;
  i = static_cast<int>(k);
  return i;
}

void twIndexedSetImpl::ZeroElement(int i)
{
  // Sets have hundreds of slots and a handful of arrays: adding millions of
  // elements must not scan the empty slots each time.
  if (presentStale_) {
    present_.clear();
    for (auto& a : attributes_)
      if (a)
        present_.push_back(a.get());
    presentStale_ = false;
  }
  for (twAttribute* a : present_)
    a->FillElement(static_cast<uint32_t>(i), 0);
  // Erased directly, not recorded as a deselection: the element listed
  // there was deleted, the new one was never selected.
  if (twComplexObjectAdaptor::IsElementSelected(i)) {
    GetSelectedElements()->erase(i);
    DropEmptySelectionSets();
  }
}

void twIndexedSetImpl::DropCopiedSelection(int i) { Flags()[i] &= uint8_t(~kSelected); }

int twIndexedSetImpl::AddElement()
{
  NoteChange();
  int i;
  if (!deleted_.empty()) {
    i = deleted_.back();
    deleted_.pop_back();
    if (backup_epoch_ != 0)
      reused_at_epoch_[i] = backup_epoch_;
  } else {
    if (count_ >= capacity_) {
      capacity_ = GrownCapacity(capacity_);
      ResizeAll(capacity_, false, false);
    }
    i = static_cast<int>(count_++);
  }
  ZeroElement(i);
  Flags()[i] |= kUsed;
  return i;
}

bool twIndexedSetImpl::DeleteElement(int i)
{
  NoteChange();
  if (!IsElementUsed(i))
    return false;
  Flags()[i] &= uint8_t(~kUsed);
  deleted_.push_back(i);
  return true;
}

int twIndexedSetImpl::AddElementFrom(const twIndexedSet* source, int i)
{
  NoteChange();
  const int added = AddElement();
  // Read through the interface: the source may be any set.  Its element
  // sizes are taken to match ours, which holds for sets of one kind.
  auto* src = const_cast<twIndexedSet*>(source);
  const int shared = std::min(GetNumAttributeSlots(), src->GetNumAttributeSlots());
  for (int id = 0; id < shared; ++id) {
    twAttribute* a = attributes_[id].get();
    if (!a)
      continue;
    const auto* from = static_cast<const unsigned char*>(src->GetAttributeData(id));
    if (!from)
      continue;
    a->SetElement(static_cast<uint32_t>(added), from + size_t(i) * a->GetElementSize());
  }
  DropCopiedSelection(added);
  return added;
}

int twIndexedSetImpl::DuplicateElement(int i)
{
  NoteChange();
  const int added = AddElement();
  for (auto& a : attributes_)
    if (a)
      a->CopyElement(static_cast<uint32_t>(added), static_cast<uint32_t>(i));
  DropCopiedSelection(added);
  return added;
}

// --- Parameter values and blocks --------------------------------------------------------

void twIndexedSetImpl::SetAttributeParam(int id, int selector, const void* value)
{
  NoteChange();
  twAttribute* a = Attribute(id);
  if (!a)
    return;
  switch (selector) {
  case 0: a->SetParam0(value); break;
  case 1: a->SetParam1(value); break;
  case 2: a->SetParam2(value); break;
  case 3: a->SetParam3(value); break;
  case 4: a->SetParam4(value); break;
  case 5: a->SetParam5(value); break;
  default: break;
  }
}

void* twIndexedSetImpl::GetAttributeParam(int id, int selector)
{
  twAttribute* a = Attribute(id);
  if (!a)
    return nullptr;
  switch (selector) {
  case 0: return a->GetParam0();
  case 1: return a->GetParam1();
  case 2: return a->GetParam2();
  case 3: return a->GetParam3();
  case 4: return a->GetParam4();
  case 5: return a->GetParam5();
  default: return nullptr;
  }
}

twIndexedSet::ParamBlock* twIndexedSetImpl::AddParamBlock(int key)
{
  ParamBlock& block = blocks_[static_cast<uint16_t>(key)];
  block.key = static_cast<uint16_t>(key);
  return &block;
}

int twIndexedSetImpl::FindParamBlock(int key)
{
  const auto it = blocks_.find(static_cast<uint16_t>(key));
  return it == blocks_.end() ? -1 : static_cast<int>(it->second.key);
}

void twIndexedSetImpl::SetBlockParam(int key, int selector, const void* value)
{
  NoteChange();
  // The block exists afterwards even for a selector that stores nothing.
  ParamBlock& block = blocks_[static_cast<uint16_t>(key)];
  if (selector >= 0 && selector < 6)
    std::memcpy(block.value[selector], value, sizeof block.value[selector]);
}

void twIndexedSetImpl::SetBlockParamVec3f(int key, int selector, const twVec3f& value)
{
  NoteChange();
  // Only x and y fit an 8-byte value.
  SetBlockParam(key, selector, &value);
}

void* twIndexedSetImpl::GetBlockParam(int key, int selector)
{
  const auto it = blocks_.find(static_cast<uint16_t>(key));
  if (it == blocks_.end() || selector < 0 || selector >= 6)
    return nullptr;
  return it->second.value[selector];
}

twVec3f twIndexedSetImpl::GetBlockParamVec3f(int key, int selector)
{
  const auto xy = Read<twVec2f>(GetBlockParam(key, selector));
  return twVec3f(xy.x, xy.y, 0.0f);
}

// --- Flag bits ------------------------------------------------------------------------------

uint8_t* twIndexedSetImpl::UserFlags()
{
  if (!Attribute(1)) {
    CreateAttribute(1);
    attributes_[1]->Fill(capacity_, 0);
  }
  return static_cast<uint8_t*>(attributes_[1]->GetElement(0));
}

void twIndexedSetImpl::SetUserFlagBitAll(int bit, bool on)
{
  uint8_t* flags = UserFlags();
  const auto mask = uint8_t(1u << bit);
  for (uint32_t i = 0; i < count_; ++i)
    flags[i] = on ? (flags[i] | mask) : (flags[i] & ~mask);
}

void twIndexedSetImpl::SetUserFlagBit(int i, int bit) { UserFlags()[i] |= uint8_t(1u << bit); }

void twIndexedSetImpl::ClearUserFlagBit(int i, int bit) { UserFlags()[i] &= uint8_t(~(1u << bit)); }

bool twIndexedSetImpl::TestUserFlagBit(int i, int bit)
{
  twAttribute* user = Attribute(1);
  return user && InCount(i) && (static_cast<uint8_t*>(user->GetElement(0))[i] & (1u << bit));
}

bool twIndexedSetImpl::TestUserFlagMask(int i, int mask)
{
  twAttribute* user = Attribute(1);
  return user && (static_cast<uint8_t*>(user->GetElement(0))[i] & uint8_t(mask));
}

void twIndexedSetImpl::SetElementFlagBitAll(int bit, bool on)
{
  NoteChange();
  uint8_t* flags = Flags();
  const auto mask = uint8_t(1u << bit);
  for (uint32_t i = 0; i < count_; ++i)
    flags[i] = on ? (flags[i] | mask) : (flags[i] & ~mask);
}
