#pragma once
// The bytes of a record, and the edits a command is expected to make on
// them.  Comparing whole images shows a field the command set wrongly and
// any field it should not have touched, padding and header included.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

template <class Record>
class RecordImage {
public:
  RecordImage() = default;
  explicit RecordImage(const Record& live) : live_(&live), bytes_(sizeof(Record))
  {
    std::memcpy(bytes_.data(), static_cast<const void*>(&live), sizeof(Record));
  }

  // The member as it is expected to be; its place is taken from the live
  // record the image was made from.
  template <class Owner, class T>
  RecordImage& Set(T Owner::*member, T value)
  {
    const Owner& owner = *live_;
    const auto offset = reinterpret_cast<const unsigned char*>(&(owner.*member)) -
                        reinterpret_cast<const unsigned char*>(live_);
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));
    return *this;
  }

  // One element of an array member.
  template <class Owner, class T, size_t N>
  RecordImage& SetElement(T (Owner::*member)[N], size_t index, T value)
  {
    const Owner& owner = *live_;
    const auto offset = reinterpret_cast<const unsigned char*>(&(owner.*member)[index]) -
                        reinterpret_cast<const unsigned char*>(live_);
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));
    return *this;
  }

  // A text as a command leaves it in a fixed array member: its units and
  // the terminating zero; every unit after the terminator as it was.  A
  // text that does not fit changes nothing (a command refuses it).
  template <class Owner, class Unit, size_t N>
  RecordImage& SetText(Unit (Owner::*member)[N], const std::basic_string<Unit>& units)
  {
    const Owner& owner = *live_;
    const auto offset = reinterpret_cast<const unsigned char*>(&(owner.*member)) -
                        reinterpret_cast<const unsigned char*>(live_);
    if (units.size() < N)
      std::memcpy(bytes_.data() + offset, units.c_str(), (units.size() + 1) * sizeof(Unit));
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
  const Record* live_ = nullptr;
  std::vector<uint8_t> bytes_;
};

// Equal images, or the offsets at which they differ.
inline ::testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
{
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
  std::ostringstream differ;
  int count = 0;
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != expected[i] && count++ < 16)
      differ << " @" << i << ":" << int(actual[i]) << "!=" << int(expected[i]);
  if (count == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " bytes differ:" << differ.str();
}
