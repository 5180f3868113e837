#pragma once
// The bytes that name one recorded drawing in twRenderCache: a functor
// adds every value that decides what it emits (flags by value, pointers of
// the arrays it reads, colours), the drawing adds the context, the walk
// and the serials of the objects.

#include <cstring>
#include <string>
#include <type_traits>

class twRenderKey {
public:
  template <class T>
  twRenderKey& Add(const T& value)
  {
    static_assert(std::is_trivially_copyable_v<T>, "a key holds plain values");
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof(T));
    return *this;
  }
  twRenderKey& AddBytes(const void* data, size_t size)
  {
    bytes_.append(static_cast<const char*>(data), size);
    return *this;
  }
  twRenderKey& AddText(const char* text)
  {
    bytes_.append(text ? text : "");
    bytes_.push_back('\0');
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

private:
  std::string bytes_;
};
