#pragma once
// One typed per-element array of an indexed set, seen without its type.
//
// A set keeps one array per attribute id and grows, copies, compacts, backs
// up and writes them all alike, so every operation here works on elements as
// bytes: element pointers are untyped and GetElementSize tells how far apart
// they are.  Nothing is checked against the element count: the owning set
// only passes indices below it, and element access must stay one
// multiplication and one addition.  A byte argument `b` uses its low 8 bits.
//
// The operations keep their historical order, including the three that exist
// twice (GetElement, GetElementSize, GetElementBytes); each second slot
// behaves exactly like the first.

#include <cstdint>

class twAttribute {
public:
  // Releases the element block.
  virtual ~twAttribute() = default;

  // Does nothing; no caller relies on it.
  virtual void Hook1() = 0;

  // When the array already holds n or more elements and force is false,
  // nothing happens.  Otherwise the block is replaced by one of exactly n
  // elements that starts with the first min(count, n) old elements; the rest
  // is not initialised.  force with a smaller n shrinks.
  virtual void Resize(uint32_t n, bool force) = 0;

  // Every byte of elements 0 .. n-1 becomes b.
  virtual void Fill(uint32_t n, int b) = 0;

  // Copies `bytes` raw bytes from src to the start of the block; returns bytes.
  virtual uint32_t SetRawData(uint32_t bytes, const void* src) = 0;

  // Every byte of element i becomes b.
  virtual void FillElement(uint32_t i, int b) = 0;

  // Element i = *v, where v points to one element of this array's type.
  virtual void SetElement(uint32_t i, const void* v) = 0;

  virtual void* GetElement(uint32_t i) = 0;
  virtual void* GetElement2(uint32_t i) = 0;

  // Bytes per element: the stride of the block and the size in model files.
  virtual uint32_t GetElementSize() const = 0;

  // Element dst = element src; dst == src is allowed.
  virtual void CopyElement(uint32_t dst, uint32_t src) = 0;

  virtual uint32_t GetElementSize2() const = 0;

  // Copies len bytes from src to byte `offset` of element i; the copy may run
  // on into the following elements, and src may lie inside this block.
  // Returns len.
  virtual uint32_t SetElementBytes(uint32_t i, uint32_t offset, uint32_t len, const void* src) = 0;

  // Address of byte `offset` of element i.
  virtual void* GetElementBytes(uint32_t i, uint32_t offset) = 0;
  virtual void* GetElementBytes2(uint32_t i, uint32_t offset) = 0;

  // Every byte of elements first .. first+n-1 becomes b.
  virtual void FillRange(uint32_t first, uint32_t n, int b) = 0;

  // Six per-attribute values of the element type, all bytes zero until set.
  // v points to one element of this array's type.
  virtual void SetParam0(const void* v) = 0;
  virtual void SetParam1(const void* v) = 0;
  virtual void SetParam2(const void* v) = 0;
  virtual void SetParam3(const void* v) = 0;
  virtual void SetParam4(const void* v) = 0;
  virtual void SetParam5(const void* v) = 0;
  virtual void* GetParam0() = 0;
  virtual void* GetParam1() = 0;
  virtual void* GetParam2() = 0;
  virtual void* GetParam3() = 0;
  virtual void* GetParam4() = 0;
  virtual void* GetParam5() = 0;

protected:
  twAttribute() = default;
  twAttribute(const twAttribute&) = delete;
  twAttribute& operator=(const twAttribute&) = delete;
};
