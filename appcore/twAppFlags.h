#pragma once
// The typed flag stores of the application object.  Each type has its own
// map, so one id may hold a value in several stores.  The stores are shared
// by the host thread, the managers and worker threads (tasks poll and raise
// the abort flag), so every access takes the store's mutex; notifications to
// the tool and messages are the application object's business and happen
// outside that mutex.

#include "twVec3.h"
#include "twVec4.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class twAppFlags {
public:
  twAppFlags();

  // Stores every start-up default directly.
  void ResetDefaults();

  // Change-tested setters: true when the stored value changed.  Floats
  // compare as floats, so NaN always counts as a change.
  bool SetBool(int id, bool value);
  bool SetLong(int id, int32_t value);
  bool SetFloat(int id, float value);
  bool GetBool(int id) const;
  int32_t GetLong(int id) const;
  float GetFloat(int id) const;

  // An empty or null text removes the entry.  A text of the stored length
  // reuses the buffer, so a pointer handed out earlier shows the new text.
  void SetStringA(int id, const char* text);
  void SetString(int id, const wchar_t* text);
  const char* GetStringA(int id) const;
  const wchar_t* GetString(int id) const;

  void SetPointer(int id, uintptr_t value);
  uintptr_t GetPointer(int id) const;
  void SetVec3f(int id, const twVec3f& value);
  twVec3f GetVec3f(int id) const;
  void SetVec4f(int id, const twVec4f& value);
  twVec4f GetVec4f(int id) const;

  // A table is created as the identity (t[i] = i) on first use.  Indices
  // outside 0..255 are ignored (set) or read as 0 (get).
  void SetByteTableEntry(int id, int index, uint8_t value);
  uint8_t GetByteTableEntry(int id, int index);
  uint8_t* GetByteTable(int id);

private:
  template <class Char>
  struct Text {
    std::unique_ptr<Char[]> buffer;
    size_t length = 0;
  };
  using ByteTable = std::array<uint8_t, 256>;

  ByteTable& TableLocked(int id);
  template <class Char>
  static void StoreText(std::map<int, Text<Char>>& store, int id, const Char* text);

  mutable std::mutex mutex_;
  std::map<int, bool> bools_;
  std::map<int, int32_t> longs_;
  std::map<int, float> floats_;
  std::map<int, Text<char>> texts_;
  std::map<int, Text<wchar_t>> wide_texts_;
  std::map<int, uintptr_t> pointers_;
  std::map<int, twVec3f> vec3s_;
  std::map<int, twVec4f> vec4s_;
  std::map<int, std::unique_ptr<ByteTable>> tables_;
};
