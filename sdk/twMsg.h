#pragma once
// The message record that carries every report to the host: a class (0
// status, 1 notice, 2 error), a code whose meaning belongs to the sender, and
// 32 payload words.  A word is 64 bits wide so that it can still carry a
// pointer (names travel as pointers into the kernel's string pool); ints
// fill the word, floats use its low 32 bits.  Records are passed by value
// and never stored in files.

#include <cstdint>
#include <cstring>

// Packed to 4 bytes so the record keeps its 4-byte header followed directly
// by the words: 260 bytes.
#pragma pack(push, 4)
struct twMsg {
  static constexpr int kWords = 32;
  // Classes of a message.
  static constexpr uint16_t kStatus = 0;
  static constexpr uint16_t kNotice = 1;
  static constexpr uint16_t kError = 2;

  uint16_t msgClass = 0;
  uint16_t code = 0;
  uint64_t words[kWords] = {};

  twMsg() = default;
  twMsg(uint16_t cls, uint16_t msg_code) : msgClass(cls), code(msg_code) {}

  int32_t GetInt(int i) const { return static_cast<int32_t>(static_cast<uint32_t>(words[i])); }
  void SetInt(int i, int32_t v) { words[i] = static_cast<uint32_t>(v); }

  float GetFloat(int i) const
  {
    const auto bits = static_cast<uint32_t>(words[i]);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  void SetFloat(int i, float f)
  {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    words[i] = bits;
  }

  const void* GetPointer(int i) const { return reinterpret_cast<const void*>(static_cast<uintptr_t>(words[i])); }
  void SetPointer(int i, const void* p) { words[i] = reinterpret_cast<uintptr_t>(p); }

  // Builds {cls, code, a, b} with two int words, the common case.
  static twMsg Ints(uint16_t cls, uint16_t msg_code, int32_t a = 0, int32_t b = 0)
  {
    twMsg m(cls, msg_code);
    m.SetInt(0, a);
    m.SetInt(1, b);
    return m;
  }
};
#pragma pack(pop)
static_assert(sizeof(twMsg) == 260);
