#include "twPickIndex.h"

#include "twImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A mark byte has a bit for views 0-7; other views have none.
unsigned ViewBit(int view) { return view >= 0 && view < 8 ? 1u << view : 0u; }

}  // namespace

void twPickIndex::Begin()
{
  ranges_.clear();
  bases_.clear();
  total_ = 0;
}

void twPickIndex::Add(int objectIndex, int elements)
{
  if (total_ == 0)
    ranges_[0] = {objectIndex, 0};
  bases_[objectIndex] = total_;
  if (elements > 0) {
    ranges_[total_ + elements] = {objectIndex, total_};
    total_ += elements;
  }
}

int twPickIndex::Finish(bool keepOtherViews, int view)
{
  if (size_ < total_) {
    marks_ = std::make_unique<unsigned char[]>(static_cast<size_t>(total_));
    size_ = total_;
  } else if (total_ > 0) {
    if (keepOtherViews) {
      // The other views' bits stay: each view rebuilds only its own.
      const auto keep = static_cast<unsigned char>(~ViewBit(view));
      for (int i = 0; i < total_; ++i)
        marks_[i] &= keep;
    } else {
      std::memset(marks_.get(), 0, static_cast<size_t>(total_));
    }
  }
  return total_;
}

unsigned char* twPickIndex::Base(int objectIndex)
{
  const auto it = bases_.find(objectIndex);
  return it == bases_.end() || !marks_ ? nullptr : marks_.get() + it->second;
}

int twPickIndex::Length(int objectIndex) const
{
  const auto base = bases_.find(objectIndex);
  if (base == bases_.end() || !marks_)
    return 0;
  // The object's range ends at the first key past its base; an object
  // without elements has no range, and that key belongs to the next one.
  const auto end = ranges_.upper_bound(base->second);
  if (end == ranges_.end() || end->second.objectIndex != objectIndex)
    return 0;
  return std::min(end->first, size_) - base->second;
}

bool twPickIndex::FindNumber(int number, int& objectIndex, int& element) const
{
  int first = 0, end = 0;
  if (!FindRange(number, objectIndex, first, end))
    return false;
  element = number - first;
  return true;
}

bool twPickIndex::FindRange(int number, int& objectIndex, int& first, int& end) const
{
  if (number < 0 || number >= total_)
    return false;
  // Each range is keyed by the number just past its last element, so the
  // first key above the number closes the range that holds it.
  const auto range = ranges_.upper_bound(number);
  if (range == ranges_.end())
    return false;
  objectIndex = range->second.objectIndex;
  first = range->second.base;
  end = range->first;
  return true;
}

void twPickIndex::MarkFromImage(twImage* image, int view)
{
  const unsigned bit = ViewBit(view);
  if (!bit || !marks_)
    return;
  const unsigned char* pixels = image ? image->GetPixels() : nullptr;
  const int width = pixels ? image->GetWidth() : 0;
  const int height = pixels ? image->GetHeight() : 0;
  if (width <= 0 || height <= 0) {
    // No picture was kept (no image manager that keeps one, a failed
    // capture): nothing tells what the view hides, so every element counts
    // as seen rather than the view walks leaving them all out.
    for (size_t k = 0; k < static_cast<size_t>(size_); ++k)
      marks_[k] |= static_cast<unsigned char>(bit);
    return;
  }
  const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  const auto mask = static_cast<uint32_t>(image->GetPickMask());
  const auto size = static_cast<uint32_t>(size_);
  for (size_t k = 0; k < pixelCount; ++k) {
    int32_t value;
    std::memcpy(&value, pixels + 4 * k, sizeof value);
    if (value == -1)
      continue;
    // Unsigned: a masked value with its top bit set is no pick number and
    // must not index before the array.
    const uint32_t number = static_cast<uint32_t>(value) & mask;
    if (number < size)
      marks_[number] |= static_cast<unsigned char>(bit);
  }
}
