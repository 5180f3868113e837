#pragma once
// The one implementation of the indexed set.  Point sets and face sets
// derive from it and override CreateAttribute with their own id table.
//
// Invariants the operations keep: every attribute array holds at least
// `capacity` elements; count <= capacity; every index on the free list lies
// below count and has its used bit clear; the attribute, backup and state
// tables have one slot per id.  Backups are char arrays holding raw bytes of
// the first `count` elements at the time they were taken.

#include "twAttribute.h"
#include "twComplexObjectAdaptor.h"
#include "twIndexedSet.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class twIndexedSetImpl : public twComplexObjectAdaptor, public virtual twIndexedSet {
public:
  static constexpr uint32_t kInitialCapacity = 1024;
  // Element flag bits of attribute 0.
  static constexpr uint8_t kUsed = 0x01;
  static constexpr uint8_t kLocked = 0x02;
  static constexpr uint8_t kHidden = 0x04;
  static constexpr uint8_t kSelected = 0x08;

  // slot_count: length of the attribute table (596 in point sets, 42 in face
  // sets).  Attribute 0 exists from here on.
  twIndexedSetImpl(twApp* app, unsigned slot_count, uint32_t owner_type_code, uint32_t kind);
  ~twIndexedSetImpl() override;

  // Releases every attribute and backup and takes capacity, count, free list
  // and attribute data from `source` (a twIndexedSetImpl), for every id this
  // set's factory can make.  Backups, state words, parameters, selection and
  // the index map are not copied.
  virtual void CopyFrom(const twIndexedSet* source);
  virtual void SetAttributeElement(int id, int i, const void* value);
  virtual void* GetAttributeElement(int id, int i);
  virtual void* GetAttributeElement2(int id, int i);

  // Releases every attribute and backup and empties the set; the capacity
  // stays.  The complex-object part (selection, transforms) is left alone.
  void Clear() override;

  // Element lock, hide and selection live in the element flags; the
  // selection sets of the complex object follow the selected bit.
  void SetElementLocked(int i, bool on) override;
  bool IsElementLocked(int i) override;
  void SetElementHidden(int i, bool on) override;
  bool IsElementHidden(int i) override;
  bool IsElementSelected(int i) override;
  void SelectElement(int i, bool skip_hidden) override;
  void SelectElementList(const std::vector<int>& elements, bool skip_hidden) override;
  using twComplexObjectAdaptor::SelectElementSet;
  void SelectElementSet(const twElementSet& elements, bool skip_hidden) override;
  void DeselectElement(int i) override;
  void DeselectElementList(const std::vector<int>& elements) override;
  using twComplexObjectAdaptor::DeselectElementSet;
  void DeselectElementSet(const twElementSet& elements) override;
  void ClearElementSelection() override;
  void InvertElementSelection() override;
  // Selects every live element that is not hidden, as selecting the list
  // of them would: one pass over the flags builds the set alongside.
  void SelectEveryShownElement();
  void RestoreSelection() override;

  // twIndexedSet
  void RemoveAllElements() override;
  void SetCapacityScaled(uint32_t n, float factor) override;
  void Reserve(uint32_t n) override;
  void SetNumElements(uint32_t n) override;
  void ShrinkToFit() override;
  bool HasNoDeletedElements() override { return deleted_.empty(); }
  int GetNumAttributeSlots() override { return static_cast<int>(attributes_.size()); }

  bool CreateAttribute(int id) override;
  bool DeleteAttribute(int id) override;
  void FillAttribute(int id, int byte) override;
  bool HasAttribute(int id) override { return Attribute(id) != nullptr; }
  void* CopyAttribute(int source_id, int target_id) override;
  void SetAttributeStateFlag(int id, bool on) override;
  bool GetAttributeStateFlag(int id) override;

  int AddAttributeUChar() override;
  int AddAttributeChar() override;
  int AddAttributeUShort() override;
  int AddAttributeShort() override;
  int AddAttributeFloat() override;
  int AddAttributeLong() override;
  int AddAttributeULong() override;
  int AddAttributeVec2f() override;
  int AddAttributeVec3f() override;

  bool HasDeletedElements(int which) override { return which == 0 && !deleted_.empty(); }
  void CompactElements() override;
  void FreeIndexMap() override { index_map_.reset(); }
  int* GetIndexMap() override { return index_map_.get(); }

  void BackupAttribute(int id) override;
  void RestoreAttribute(int id) override;
  void DeleteAttributeBackup(int id) override;
  int GetAttributeBackupCount(int id) override;
  bool IsCoveredByBackup(int id, int i) override;

  void* GetAttributeData(int id) override;
  uint8_t* GetAttributeArrayUChar(int id) override { return static_cast<uint8_t*>(GetAttributeData(id)); }
  char* GetAttributeArrayChar(int id) override { return static_cast<char*>(GetAttributeData(id)); }
  uint16_t* GetAttributeArrayUShort(int id) override { return static_cast<uint16_t*>(GetAttributeData(id)); }
  int16_t* GetAttributeArrayShort(int id) override { return static_cast<int16_t*>(GetAttributeData(id)); }
  int32_t* GetAttributeArrayLong(int id) override { return static_cast<int32_t*>(GetAttributeData(id)); }
  uint32_t* GetAttributeArrayULong(int id) override { return static_cast<uint32_t*>(GetAttributeData(id)); }
  int64_t* GetAttributeArrayInt64(int id) override { return static_cast<int64_t*>(GetAttributeData(id)); }
  float* GetAttributeArrayFloat(int id) override { return static_cast<float*>(GetAttributeData(id)); }
  twVec2f* GetAttributeArrayVec2f(int id) override { return static_cast<twVec2f*>(GetAttributeData(id)); }
  twVec3f* GetAttributeArrayVec3f(int id) override { return static_cast<twVec3f*>(GetAttributeData(id)); }
  void* GetAttributeBackupData(int id) override;
  uint8_t* GetAttributeBackupArrayUChar(int id) override { return static_cast<uint8_t*>(GetAttributeBackupData(id)); }
  char* GetAttributeBackupArrayChar(int id) override { return static_cast<char*>(GetAttributeBackupData(id)); }
  uint16_t* GetAttributeBackupArrayUShort(int id) override { return static_cast<uint16_t*>(GetAttributeBackupData(id)); }
  int16_t* GetAttributeBackupArrayShort(int id) override { return static_cast<int16_t*>(GetAttributeBackupData(id)); }
  int32_t* GetAttributeBackupArrayLong(int id) override { return static_cast<int32_t*>(GetAttributeBackupData(id)); }
  uint32_t* GetAttributeBackupArrayULong(int id) override { return static_cast<uint32_t*>(GetAttributeBackupData(id)); }
  int64_t* GetAttributeBackupArrayInt64(int id) override { return static_cast<int64_t*>(GetAttributeBackupData(id)); }
  float* GetAttributeBackupArrayFloat(int id) override { return static_cast<float*>(GetAttributeBackupData(id)); }
  twVec2f* GetAttributeBackupArrayVec2f(int id) override { return static_cast<twVec2f*>(GetAttributeBackupData(id)); }
  twVec3f* GetAttributeBackupArrayVec3f(int id) override { return static_cast<twVec3f*>(GetAttributeBackupData(id)); }

  void SetValueUChar(int id, int i, uint8_t value) override { Set(id, i, value); }
  uint8_t GetValueUChar(int id, int i) override { return Get<uint8_t>(id, i); }
  void SetValueChar(int id, int i, char value) override { Set(id, i, value); }
  char GetValueChar(int id, int i) override { return Get<char>(id, i); }
  void SetValueUShort(int id, int i, uint16_t value) override { Set(id, i, value); }
  uint16_t GetValueUShort(int id, int i) override { return Get<uint16_t>(id, i); }
  void SetValueShort(int id, int i, int16_t value) override { Set(id, i, value); }
  int16_t GetValueShort(int id, int i) override { return Get<int16_t>(id, i); }
  void SetValueLong(int id, int i, int32_t value) override { Set(id, i, value); }
  int32_t GetValueLong(int id, int i) override { return Get<int32_t>(id, i); }
  void SetValueULong(int id, int i, uint32_t value) override { Set(id, i, value); }
  uint32_t GetValueULong(int id, int i) override { return Get<uint32_t>(id, i); }
  void SetValueInt64(int id, int i, int64_t value) override;
  int64_t GetValueInt64(int id, int i) override;
  void SetValueFloat(int id, int i, float value) override { Set(id, i, value); }
  float GetValueFloat(int id, int i) override { return Get<float>(id, i); }
  void SetValueVec2f(int id, int i, const twVec2f& value) override { Set(id, i, value); }
  twVec2f* GetValueVec2f(int id, int i) override { return At<twVec2f>(id, i); }
  void SetValueVec3f(int id, int i, const twVec3f& value) override { Set(id, i, value); }
  twVec3f* GetValueVec3f(int id, int i) override { return At<twVec3f>(id, i); }
  void SetValueLong3(int id, int i, const twLong3& value) override { Set(id, i, value); }
  twLong3* GetValueLong3(int id, int i) override { return At<twLong3>(id, i); }
  void SetValueTData32(int id, int i, const TData32& value) override { Set(id, i, value); }
  TData32* GetValueTData32(int id, int i) override { return At<TData32>(id, i); }

  int GetNumLiveElements() override { return static_cast<int>(count_ - deleted_.size()); }
  int GetFirstElement(int& i) override;
  int GetNextElement(int& i) override;
  int GetNumElements() override { return static_cast<int>(count_); }
  int AddElement() override;
  bool DeleteElement(int i) override;
  int AddElementFrom(const twIndexedSet* source, int i) override;
  int DuplicateElement(int i) override;
  bool IsElementUsed(int i) override { return InCount(i) && (Flags()[i] & kUsed); }

  void SetAttr12Value(int i, uint32_t value) override { Set(12, i, value); }
  uint32_t GetAttr12Value(int i) override { return Get<uint32_t>(12, i); }
  void SetAttr13Value(int i, uint32_t value) override { Set(13, i, value); }
  uint32_t GetAttr13Value(int i) override { return Get<uint32_t>(13, i); }
  void SetAttr14Value(int i, uint32_t value) override { Set(14, i, value); }
  uint32_t GetAttr14Value(int i) override { return Get<uint32_t>(14, i); }
  void SetAttr15Value(int i, float value) override { Set(15, i, value); }
  float GetAttr15Value(int i) override { return Get<float>(15, i); }
  void SetAttr16Value(int i, float value) override { Set(16, i, value); }
  float GetAttr16Value(int i) override { return Get<float>(16, i); }
  void SetAttr17Value(int i, float value) override { Set(17, i, value); }
  float GetAttr17Value(int i) override { return Get<float>(17, i); }
  void SetAttr18Value(int i, const twVec2f& value) override { Set(18, i, value); }
  twVec2f* GetAttr18Value(int i) override { return At<twVec2f>(18, i); }
  twVec2f* GetAttr18Value2(int i) override { return At<twVec2f>(18, i); }
  void SetAttr19Value(int i, const twVec2f& value) override { Set(19, i, value); }
  twVec2f* GetAttr19Value(int i) override { return At<twVec2f>(19, i); }
  twVec2f* GetAttr19Value2(int i) override { return At<twVec2f>(19, i); }
  void SetAttr20Value(int i, const twVec2f& value) override { Set(20, i, value); }
  twVec2f* GetAttr20Value(int i) override { return At<twVec2f>(20, i); }
  twVec2f* GetAttr20Value2(int i) override { return At<twVec2f>(20, i); }
  void SetAttr21Value(int i, const twVec3f& value) override { Set(21, i, value); }
  twVec3f* GetAttr21Value(int i) override { return At<twVec3f>(21, i); }
  twVec3f* GetAttr21Value2(int i) override { return At<twVec3f>(21, i); }
  void SetAttr22Value(int i, const twVec3f& value) override { Set(22, i, value); }
  twVec3f* GetAttr22Value(int i) override { return At<twVec3f>(22, i); }
  twVec3f* GetAttr22Value2(int i) override { return At<twVec3f>(22, i); }
  void SetAttr23Value(int i, const twVec3f& value) override { Set(23, i, value); }
  twVec3f* GetAttr23Value(int i) override { return At<twVec3f>(23, i); }
  twVec3f* GetAttr23Value2(int i) override { return At<twVec3f>(23, i); }
  void SetAttr24Value(int i, const twLong3& value) override { Set(24, i, value); }
  twLong3* GetAttr24Value(int i) override { return At<twLong3>(24, i); }
  void SetAttr25Value(int i, const twLong3& value) override { Set(25, i, value); }
  twLong3* GetAttr25Value(int i) override { return At<twLong3>(25, i); }
  void SetAttr26Value(int i, const twLong3& value) override { Set(26, i, value); }
  twLong3* GetAttr26Value(int i) override { return At<twLong3>(26, i); }

  void SetAttributeParam(int id, int selector, const void* value) override;
  void SetAttributeParamChar(int id, int selector, char value) override { SetParamPadded(id, selector, value); }
  void SetAttributeParamUChar(int id, int selector, uint8_t value) override { SetParamPadded(id, selector, value); }
  void SetAttributeParamShort(int id, int selector, int16_t value) override { SetParamPadded(id, selector, value); }
  void SetAttributeParamUShort(int id, int selector, uint16_t value) override { SetParamPadded(id, selector, value); }
  void SetAttributeParamFloat(int id, int selector, float value) override { SetParamPadded(id, selector, value); }
  void SetAttributeParamLong(int id, int selector, int32_t value) override { SetParamPadded(id, selector, value); }
  void SetAttributeParamULong(int id, int selector, uint32_t value) override { SetParamPadded(id, selector, value); }
  void SetAttributeParamInt64(int id, int selector, int64_t value) override { SetParamPadded(id, selector, value); }
  void SetAttributeParamVec2f(int id, int selector, const twVec2f& value) override { SetParamPadded(id, selector, value); }
  void SetAttributeParamVec3f(int id, int selector, const twVec3f& value) override { SetParamPadded(id, selector, value); }
  void* GetAttributeParam(int id, int selector) override;
  char GetAttributeParamChar(int id, int selector) override { return Read<char>(GetAttributeParam(id, selector)); }
  uint8_t GetAttributeParamUChar(int id, int selector) override { return Read<uint8_t>(GetAttributeParam(id, selector)); }
  int16_t GetAttributeParamShort(int id, int selector) override { return Read<int16_t>(GetAttributeParam(id, selector)); }
  uint16_t GetAttributeParamUShort(int id, int selector) override { return Read<uint16_t>(GetAttributeParam(id, selector)); }
  float GetAttributeParamFloat(int id, int selector) override { return Read<float>(GetAttributeParam(id, selector)); }
  int32_t GetAttributeParamLong(int id, int selector) override { return Read<int32_t>(GetAttributeParam(id, selector)); }
  uint32_t GetAttributeParamULong(int id, int selector) override { return Read<uint32_t>(GetAttributeParam(id, selector)); }
  int64_t GetAttributeParamInt64(int id, int selector) override { return Read<int64_t>(GetAttributeParam(id, selector)); }
  twVec2f GetAttributeParamVec2f(int id, int selector) override { return Read<twVec2f>(GetAttributeParam(id, selector)); }
  twVec3f GetAttributeParamVec3f(int id, int selector) override { return Read<twVec3f>(GetAttributeParam(id, selector)); }

  ParamBlock* AddParamBlock(int key) override;
  int FindParamBlock(int key) override;
  void SetBlockParam(int key, int selector, const void* value) override;
  void SetBlockParamChar(int key, int selector, char value) override { SetBlockPadded(key, selector, value); }
  void SetBlockParamUChar(int key, int selector, uint8_t value) override { SetBlockPadded(key, selector, value); }
  void SetBlockParamShort(int key, int selector, int16_t value) override { SetBlockPadded(key, selector, value); }
  void SetBlockParamUShort(int key, int selector, uint16_t value) override { SetBlockPadded(key, selector, value); }
  void SetBlockParamFloat(int key, int selector, float value) override { SetBlockPadded(key, selector, value); }
  void SetBlockParamLong(int key, int selector, int32_t value) override { SetBlockPadded(key, selector, value); }
  void SetBlockParamULong(int key, int selector, uint32_t value) override { SetBlockPadded(key, selector, value); }
  void SetBlockParamInt64(int key, int selector, int64_t value) override { SetBlockPadded(key, selector, value); }
  void SetBlockParamVec2f(int key, int selector, const twVec2f& value) override { SetBlockPadded(key, selector, value); }
  void SetBlockParamVec3f(int key, int selector, const twVec3f& value) override;
  void* GetBlockParam(int key, int selector) override;
  char GetBlockParamChar(int key, int selector) override { return Read<char>(GetBlockParam(key, selector)); }
  uint8_t GetBlockParamUChar(int key, int selector) override { return Read<uint8_t>(GetBlockParam(key, selector)); }
  int16_t GetBlockParamShort(int key, int selector) override { return Read<int16_t>(GetBlockParam(key, selector)); }
  uint16_t GetBlockParamUShort(int key, int selector) override { return Read<uint16_t>(GetBlockParam(key, selector)); }
  float GetBlockParamFloat(int key, int selector) override { return Read<float>(GetBlockParam(key, selector)); }
  int32_t GetBlockParamLong(int key, int selector) override { return Read<int32_t>(GetBlockParam(key, selector)); }
  uint32_t GetBlockParamULong(int key, int selector) override { return Read<uint32_t>(GetBlockParam(key, selector)); }
  int64_t GetBlockParamInt64(int key, int selector) override { return Read<int64_t>(GetBlockParam(key, selector)); }
  twVec2f GetBlockParamVec2f(int key, int selector) override { return Read<twVec2f>(GetBlockParam(key, selector)); }
  twVec3f GetBlockParamVec3f(int key, int selector) override;

  // User flags are marks that tasks keep for themselves; nothing is drawn
  // from them, so they leave the change serial alone (a pass that tags the
  // faces it drew must not make the next frame rebuild its arrays).
  void SetUserFlagBitAll(int bit, bool on) override;
  void SetUserFlagBit(int i, int bit) override;
  void ClearUserFlagBit(int i, int bit) override;
  bool TestUserFlagBit(int i, int bit) override;
  bool TestUserFlagMask(int i, int mask) override;
  void SetElementFlagBitAll(int bit, bool on) override;
  void SetElementFlagBit(int i, int bit) override
  {
    NoteChange();
    Flags()[i] |= uint8_t(1u << bit);
  }
  void ClearElementFlagBit(int i, int bit) override
  {
    NoteChange();
    Flags()[i] &= uint8_t(~(1u << bit));
  }
  bool TestElementFlagBit(int i, int bit) override { return InCount(i) && (Flags()[i] & (1u << bit)); }
  bool TestElementFlagMask(int i, int mask) override { return Flags()[i] & uint8_t(mask); }

  int GetAuxValue() override { return aux_value_; }

protected:
  // The array of an id; null when the id is outside the table or empty.
  twAttribute* Attribute(int id) const
  {
    return static_cast<uint32_t>(id) < attributes_.size() ? attributes_[id].get() : nullptr;
  }
  uint32_t Capacity() const { return capacity_; }
  // Changes whenever an attribute slot is filled or emptied, so that a
  // derived set can keep plans over the slots that exist.
  uint64_t SlotLayoutStamp() const { return slotStamp_; }
  // For factories of derived sets: stores a freshly made array (of capacity
  // elements) in the empty slot of id; false when `made` is null.
  bool InstallAttribute(int id, twAttribute* made);

private:
  // A backup and the bytes its char array holds (arrays do not tell).
  struct Backup {
    std::unique_ptr<twAttribute> data;
    uint32_t bytes = 0;
    // What the attribute held when the backup was taken.
    uint32_t elements = 0;
    uint32_t elementSize = 0;
    // The backup_epoch_ it was taken in.
    uint32_t epoch = 0;
  };

  bool InCount(int i) const { return static_cast<uint32_t>(i) < count_; }
  uint8_t* Flags() const { return static_cast<uint8_t*>(attributes_[0]->GetElement(0)); }
  uint8_t* UserFlags();
  void ResizeAll(uint32_t n, bool force, bool with_backups);
  int AppendAttribute(twAttribute* made);
  void ReleaseBackup(int id);
  // Makes the element at index i fresh: zero in every attribute, and not in
  // the current selection set (a reused index may still be listed there).
  void ZeroElement(int i);
  // A copied element must not carry the selected bit of its source: the
  // selection set does not list it.
  void DropCopiedSelection(int i);

  template <class T>
  void Set(int id, int i, const T& value)
  {
    NoteChange();
    attributes_[id]->SetElement(static_cast<uint32_t>(i), &value);
  }
  template <class T>
  T* At(int id, int i)
  {
    return static_cast<T*>(attributes_[id]->GetElement(static_cast<uint32_t>(i)));
  }
  template <class T>
  T Get(int id, int i)
  {
    return *At<T>(id, i);
  }
  template <class T>
  static T Read(const void* p)
  {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
  }
  // Setters copy a whole element (or 8 block bytes) from the address they
  // are given; a narrower value travels in a zeroed buffer so that nothing
  // is read beyond it.
  template <class T>
  void SetParamPadded(int id, int selector, const T& value)
  {
    alignas(16) unsigned char buffer[kWidestElement] = {};
    std::memcpy(buffer, &value, sizeof value);
    SetAttributeParam(id, selector, buffer);
  }
  template <class T>
  void SetBlockPadded(int key, int selector, const T& value)
  {
    static_assert(sizeof(T) <= sizeof(ParamBlock::value[0]));
    unsigned char buffer[sizeof(ParamBlock::value[0])] = {};
    std::memcpy(buffer, &value, sizeof value);
    SetBlockParam(key, selector, buffer);
  }

  // The widest element type of any attribute array (an error quadric).
  static constexpr size_t kWidestElement = 128;

  uint32_t count_ = 0;
  uint32_t capacity_ = kInitialCapacity;
  std::vector<int> deleted_;
  int aux_value_ = 0;
  uint32_t backup_count_ = UINT32_MAX;
  std::vector<int> backup_deleted_;
  std::vector<std::unique_ptr<twAttribute>> attributes_;
  // The arrays of attributes_ that exist, rebuilt after every change of the
  // slots.
  std::vector<twAttribute*> present_;
  bool presentStale_ = true;
  uint64_t slotStamp_ = 0;
  std::vector<Backup> backups_;
  // Counts the backups taken; a deleted index handed out again is stamped
  // with the count of the moment, so a backup taken at or before that
  // stamp no longer holds the element now under the index.
  uint32_t backup_epoch_ = 0;
  std::unordered_map<int, uint32_t> reused_at_epoch_;
  std::vector<uint32_t> state_words_;
  std::unique_ptr<int[]> index_map_;
  std::map<uint16_t, ParamBlock> blocks_;
};
