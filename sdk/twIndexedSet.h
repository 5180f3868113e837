#pragma once
// The element container under every point cloud and every vertex and face
// set of a mesh.  An element is an integer index; its data lies in typed
// attribute arrays, one per attribute id, all as long as the set's capacity.
// Deleted indices go to a free list and are handed out again last-in
// first-out; compaction squeezes them out and leaves an old-to-new map.
//
// Element flags live in attribute 0, one byte per element:
//   0x01 used (live)   0x02 locked   0x04 hidden   0x08 selected
//   0x10, 0x20 free for callers   0x40 texture-seam vertex   0x80 temporary mark
// Attribute 1 holds eight user flag bits per element, made on first use.
//
// Element-level operations (values, typed accessors, flag setters) test
// neither the index nor the presence of the attribute: callers pass live
// indices and create the attributes they use.  The test operations answer
// false for an index at or beyond the element count.
//
// Every module calls sets through this table, so the order of operations is
// part of the contract between modules and must not change.

#include "twAttributeTypes.h"
#include "twComplexObject.h"
#include "twVec2.h"
#include "twVec3.h"

#include <cstdint>

class twIndexedSet : public virtual twComplexObject {
public:
  // A keyed record of six 8-byte values owned by the set.  A value narrower
  // than 8 bytes occupies the first bytes of its slot; the values are 8-byte
  // aligned so that a double or a 64-bit integer can be read in place.
  struct ParamBlock {
    uint32_t key;
    uint32_t reserved;
    alignas(8) unsigned char value[6][8];
  };

  // --- Element number and capacity ---------------------------------------
  // count = 0 and every element flag cleared; other attributes keep bytes.
  virtual void RemoveAllElements() = 0;
  // Capacity = trunc(n × factor) in float, but never below the element
  // count; arrays grow to it, never shrink.  Element and user flags are
  // cleared over the new capacity.
  virtual void SetCapacityScaled(uint32_t n, float factor) = 0;
  virtual void Reserve(uint32_t n) = 0;
  // count = capacity = n, every element used, no deleted element.
  virtual void SetNumElements(uint32_t n) = 0;
  // Only when nothing is deleted: capacity = count.
  virtual void ShrinkToFit() = 0;
  virtual bool HasNoDeletedElements() = 0;
  virtual int GetNumAttributeSlots() = 0;

  // --- Attributes by id ----------------------------------------------------
  // True when the id already has an attribute or the set's factory made it.
  virtual bool CreateAttribute(int id) = 0;
  // Releases the attribute and its backup.
  virtual bool DeleteAttribute(int id) = 0;
  // Every byte of elements 0 .. capacity-1 becomes the low byte of `byte`.
  virtual void FillAttribute(int id, int byte) = 0;
  virtual bool HasAttribute(int id) = 0;
  // Copies the whole array (capacity elements) between two attributes of one
  // element size; answers the target's data, null when either is absent.
  virtual void* CopyAttribute(int source_id, int target_id) = 0;
  // Bit 0x02 of the id's state word; its meaning belongs to the callers.
  virtual void SetAttributeStateFlag(int id, bool on) = 0;
  virtual bool GetAttributeStateFlag(int id) = 0;

  // --- Attributes of a given element type ----------------------------------
  // Each appends one slot to the table and answers its id (the previous
  // table length); the factory of the set cannot make these ids.
  virtual int AddAttributeUChar() = 0;
  virtual int AddAttributeChar() = 0;
  virtual int AddAttributeUShort() = 0;
  virtual int AddAttributeShort() = 0;
  virtual int AddAttributeFloat() = 0;
  virtual int AddAttributeLong() = 0;
  virtual int AddAttributeULong() = 0;
  virtual int AddAttributeVec2f() = 0;
  virtual int AddAttributeVec3f() = 0;

  // --- Deleted elements and compaction -------------------------------------
  // which 0: whether the free list holds anything; other values: false.
  virtual bool HasDeletedElements(int which) = 0;
  // Moves the live elements down in index order and keeps an old-to-new map
  // (-1 for deleted elements) as long as the old count.  Backups stay.
  virtual void CompactElements() = 0;
  virtual void FreeIndexMap() = 0;
  virtual int* GetIndexMap() = 0;

  // --- Backups ---------------------------------------------------------------
  // Id -1 stands for the element count and the free list.  The usual order:
  // back up -1 and each attribute an operation changes, then restore them
  // all (or delete the backups).
  virtual void BackupAttribute(int id) = 0;
  virtual void RestoreAttribute(int id) = 0;
  virtual void DeleteAttributeBackup(int id) = 0;
  // The elements an attribute's backup holds: the count when it was taken,
  // fewer when the set was cut since; 0 without a backup.  Elements added
  // after the backup have no slot in it.
  virtual int GetAttributeBackupCount(int id) = 0;
  // Whether the attribute's backup holds element i as it was when the
  // backup was taken: i within the backup count and its index not handed
  // out again (a reused deleted index) since.
  virtual bool IsCoveredByBackup(int id, int i) = 0;

  // --- Data pointers (element 0; null when absent) --------------------------
  virtual void* GetAttributeData(int id) = 0;
  virtual uint8_t* GetAttributeArrayUChar(int id) = 0;
  virtual char* GetAttributeArrayChar(int id) = 0;
  virtual uint16_t* GetAttributeArrayUShort(int id) = 0;
  virtual int16_t* GetAttributeArrayShort(int id) = 0;
  virtual int32_t* GetAttributeArrayLong(int id) = 0;
  virtual uint32_t* GetAttributeArrayULong(int id) = 0;
  virtual int64_t* GetAttributeArrayInt64(int id) = 0;
  virtual float* GetAttributeArrayFloat(int id) = 0;
  virtual twVec2f* GetAttributeArrayVec2f(int id) = 0;
  virtual twVec3f* GetAttributeArrayVec3f(int id) = 0;
  virtual void* GetAttributeBackupData(int id) = 0;
  virtual uint8_t* GetAttributeBackupArrayUChar(int id) = 0;
  virtual char* GetAttributeBackupArrayChar(int id) = 0;
  virtual uint16_t* GetAttributeBackupArrayUShort(int id) = 0;
  virtual int16_t* GetAttributeBackupArrayShort(int id) = 0;
  virtual int32_t* GetAttributeBackupArrayLong(int id) = 0;
  virtual uint32_t* GetAttributeBackupArrayULong(int id) = 0;
  virtual int64_t* GetAttributeBackupArrayInt64(int id) = 0;
  virtual float* GetAttributeBackupArrayFloat(int id) = 0;
  virtual twVec2f* GetAttributeBackupArrayVec2f(int id) = 0;
  virtual twVec3f* GetAttributeBackupArrayVec3f(int id) = 0;

  // --- Element values by attribute id ----------------------------------------
  // Only the 64-bit pair tests the attribute: absent, the setter does nothing
  // and the getter answers 0.  Vector getters answer the element's address.
  virtual void SetValueUChar(int id, int i, uint8_t value) = 0;
  virtual uint8_t GetValueUChar(int id, int i) = 0;
  virtual void SetValueChar(int id, int i, char value) = 0;
  virtual char GetValueChar(int id, int i) = 0;
  virtual void SetValueUShort(int id, int i, uint16_t value) = 0;
  virtual uint16_t GetValueUShort(int id, int i) = 0;
  virtual void SetValueShort(int id, int i, int16_t value) = 0;
  virtual int16_t GetValueShort(int id, int i) = 0;
  virtual void SetValueLong(int id, int i, int32_t value) = 0;
  virtual int32_t GetValueLong(int id, int i) = 0;
  virtual void SetValueULong(int id, int i, uint32_t value) = 0;
  virtual uint32_t GetValueULong(int id, int i) = 0;
  virtual void SetValueInt64(int id, int i, int64_t value) = 0;
  virtual int64_t GetValueInt64(int id, int i) = 0;
  virtual void SetValueFloat(int id, int i, float value) = 0;
  virtual float GetValueFloat(int id, int i) = 0;
  virtual void SetValueVec2f(int id, int i, const twVec2f& value) = 0;
  virtual twVec2f* GetValueVec2f(int id, int i) = 0;
  virtual void SetValueVec3f(int id, int i, const twVec3f& value) = 0;
  virtual twVec3f* GetValueVec3f(int id, int i) = 0;
  virtual void SetValueLong3(int id, int i, const twLong3& value) = 0;
  virtual twLong3* GetValueLong3(int id, int i) = 0;
  virtual void SetValueTData32(int id, int i, const TData32& value) = 0;
  virtual TData32* GetValueTData32(int id, int i) = 0;

  // --- Elements ----------------------------------------------------------------
  // count minus the deleted elements.
  virtual int GetNumLiveElements() = 0;
  // Iteration over live elements: for (GetFirstElement(i); i < count;
  // GetNextElement(i)).  Both answer i, count at the end.
  virtual int GetFirstElement(int& i) = 0;
  virtual int GetNextElement(int& i) = 0;
  // Indices handed out, deleted ones included.
  virtual int GetNumElements() = 0;
  // Reuses the last deleted index or appends one; the element comes back
  // zeroed in every attribute, used and not selected.
  virtual int AddElement() = 0;
  // False when i is not live.  The other flag bits of i stay.
  virtual bool DeleteElement(int i) = 0;
  // A new element with element i of `source` in every attribute the two
  // sets share, flags included (but not selected here).
  virtual int AddElementFrom(const twIndexedSet* source, int i) = 0;
  // A new element copied from i in every attribute, flags included (but not
  // selected).
  virtual int DuplicateElement(int i) = 0;
  virtual bool IsElementUsed(int i) = 0;

  // --- Generic attributes 12-26 --------------------------------------------------
  // 12-14 unsigned 32-bit, 15-17 float, 18-20 twVec2f, 21-23 twVec3f,
  // 24-26 three 32-bit ints.  Vector getters answer the element's address;
  // the second getter of a vector attribute behaves like the first.
  virtual void SetAttr12Value(int i, uint32_t value) = 0;
  virtual uint32_t GetAttr12Value(int i) = 0;
  virtual void SetAttr13Value(int i, uint32_t value) = 0;
  virtual uint32_t GetAttr13Value(int i) = 0;
  virtual void SetAttr14Value(int i, uint32_t value) = 0;
  virtual uint32_t GetAttr14Value(int i) = 0;
  virtual void SetAttr15Value(int i, float value) = 0;
  virtual float GetAttr15Value(int i) = 0;
  virtual void SetAttr16Value(int i, float value) = 0;
  virtual float GetAttr16Value(int i) = 0;
  virtual void SetAttr17Value(int i, float value) = 0;
  virtual float GetAttr17Value(int i) = 0;
  virtual void SetAttr18Value(int i, const twVec2f& value) = 0;
  virtual twVec2f* GetAttr18Value(int i) = 0;
  virtual twVec2f* GetAttr18Value2(int i) = 0;
  virtual void SetAttr19Value(int i, const twVec2f& value) = 0;
  virtual twVec2f* GetAttr19Value(int i) = 0;
  virtual twVec2f* GetAttr19Value2(int i) = 0;
  virtual void SetAttr20Value(int i, const twVec2f& value) = 0;
  virtual twVec2f* GetAttr20Value(int i) = 0;
  virtual twVec2f* GetAttr20Value2(int i) = 0;
  virtual void SetAttr21Value(int i, const twVec3f& value) = 0;
  virtual twVec3f* GetAttr21Value(int i) = 0;
  virtual twVec3f* GetAttr21Value2(int i) = 0;
  virtual void SetAttr22Value(int i, const twVec3f& value) = 0;
  virtual twVec3f* GetAttr22Value(int i) = 0;
  virtual twVec3f* GetAttr22Value2(int i) = 0;
  virtual void SetAttr23Value(int i, const twVec3f& value) = 0;
  virtual twVec3f* GetAttr23Value(int i) = 0;
  virtual twVec3f* GetAttr23Value2(int i) = 0;
  virtual void SetAttr24Value(int i, const twLong3& value) = 0;
  virtual twLong3* GetAttr24Value(int i) = 0;
  virtual void SetAttr25Value(int i, const twLong3& value) = 0;
  virtual twLong3* GetAttr25Value(int i) = 0;
  virtual void SetAttr26Value(int i, const twLong3& value) = 0;
  virtual twLong3* GetAttr26Value(int i) = 0;

  // --- Attribute parameter values ----------------------------------------------
  // Six values of the attribute's own element type, selector 0-5.  Setting
  // an absent attribute or another selector does nothing; the raw getter
  // answers null then.  The typed getters read without a test: call them
  // for attributes that exist.
  virtual void SetAttributeParam(int id, int selector, const void* value) = 0;
  virtual void SetAttributeParamChar(int id, int selector, char value) = 0;
  virtual void SetAttributeParamUChar(int id, int selector, uint8_t value) = 0;
  virtual void SetAttributeParamShort(int id, int selector, int16_t value) = 0;
  virtual void SetAttributeParamUShort(int id, int selector, uint16_t value) = 0;
  virtual void SetAttributeParamFloat(int id, int selector, float value) = 0;
  virtual void SetAttributeParamLong(int id, int selector, int32_t value) = 0;
  virtual void SetAttributeParamULong(int id, int selector, uint32_t value) = 0;
  virtual void SetAttributeParamInt64(int id, int selector, int64_t value) = 0;
  virtual void SetAttributeParamVec2f(int id, int selector, const twVec2f& value) = 0;
  virtual void SetAttributeParamVec3f(int id, int selector, const twVec3f& value) = 0;
  virtual void* GetAttributeParam(int id, int selector) = 0;
  virtual char GetAttributeParamChar(int id, int selector) = 0;
  virtual uint8_t GetAttributeParamUChar(int id, int selector) = 0;
  virtual int16_t GetAttributeParamShort(int id, int selector) = 0;
  virtual uint16_t GetAttributeParamUShort(int id, int selector) = 0;
  virtual float GetAttributeParamFloat(int id, int selector) = 0;
  virtual int32_t GetAttributeParamLong(int id, int selector) = 0;
  virtual uint32_t GetAttributeParamULong(int id, int selector) = 0;
  virtual int64_t GetAttributeParamInt64(int id, int selector) = 0;
  virtual twVec2f GetAttributeParamVec2f(int id, int selector) = 0;
  virtual twVec3f GetAttributeParamVec3f(int id, int selector) = 0;

  // --- Parameter blocks ------------------------------------------------------------
  // Keys are taken modulo 65536.  A block made by a setter has key word 0
  // until AddParamBlock names it.  A twVec3f does not fit an 8-byte value:
  // its block forms keep x and y, and the getter answers z = 0.
  virtual ParamBlock* AddParamBlock(int key) = 0;
  // The block's key word; -1 when no block has the key.
  virtual int FindParamBlock(int key) = 0;
  virtual void SetBlockParam(int key, int selector, const void* value) = 0;
  virtual void SetBlockParamChar(int key, int selector, char value) = 0;
  virtual void SetBlockParamUChar(int key, int selector, uint8_t value) = 0;
  virtual void SetBlockParamShort(int key, int selector, int16_t value) = 0;
  virtual void SetBlockParamUShort(int key, int selector, uint16_t value) = 0;
  virtual void SetBlockParamFloat(int key, int selector, float value) = 0;
  virtual void SetBlockParamLong(int key, int selector, int32_t value) = 0;
  virtual void SetBlockParamULong(int key, int selector, uint32_t value) = 0;
  virtual void SetBlockParamInt64(int key, int selector, int64_t value) = 0;
  virtual void SetBlockParamVec2f(int key, int selector, const twVec2f& value) = 0;
  virtual void SetBlockParamVec3f(int key, int selector, const twVec3f& value) = 0;
  // Null when no block has the key or the selector is outside 0-5; the typed
  // getters read without a test.
  virtual void* GetBlockParam(int key, int selector) = 0;
  virtual char GetBlockParamChar(int key, int selector) = 0;
  virtual uint8_t GetBlockParamUChar(int key, int selector) = 0;
  virtual int16_t GetBlockParamShort(int key, int selector) = 0;
  virtual uint16_t GetBlockParamUShort(int key, int selector) = 0;
  virtual float GetBlockParamFloat(int key, int selector) = 0;
  virtual int32_t GetBlockParamLong(int key, int selector) = 0;
  virtual uint32_t GetBlockParamULong(int key, int selector) = 0;
  virtual int64_t GetBlockParamInt64(int key, int selector) = 0;
  virtual twVec2f GetBlockParamVec2f(int key, int selector) = 0;
  virtual twVec3f GetBlockParamVec3f(int key, int selector) = 0;

  // --- Flag bits (bit numbers 0-7, masks are bytes) --------------------------------
  // User flags: setters make attribute 1 (zeroed) when it is missing; the
  // tests answer false without it and never make it.
  virtual void SetUserFlagBitAll(int bit, bool on) = 0;
  virtual void SetUserFlagBit(int i, int bit) = 0;
  virtual void ClearUserFlagBit(int i, int bit) = 0;
  virtual bool TestUserFlagBit(int i, int bit) = 0;
  virtual bool TestUserFlagMask(int i, int mask) = 0;
  // Element flags (attribute 0).  The -All forms touch elements 0 .. count-1.
  virtual void SetElementFlagBitAll(int bit, bool on) = 0;
  virtual void SetElementFlagBit(int i, int bit) = 0;
  virtual void ClearElementFlagBit(int i, int bit) = 0;
  virtual bool TestElementFlagBit(int i, int bit) = 0;
  virtual bool TestElementFlagMask(int i, int mask) = 0;

  // A value that sets derived from this one may keep; 0 in the base.
  virtual int GetAuxValue() = 0;
};

static_assert(sizeof(twIndexedSet::ParamBlock) == 56);
