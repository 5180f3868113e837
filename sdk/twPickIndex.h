#pragma once
// One pick channel of an object manager: the elements of the pickable
// objects numbered one after another (an object's elements from its base),
// and a mark byte per number with a bit per view (views 0-7) that says
// which views showed the element in their last pick image.  The point-set
// and mesh managers keep seven channels each.

#include <map>
#include <memory>

class twImage;

class twPickIndex {
public:
  // Starts a new numbering.
  void Begin();
  // Numbers the next object's elements from the current total.
  void Add(int objectIndex, int elements);
  // Ends the numbering: the marks grow to the total (all zero), or, when
  // they are large enough, lose the bit of `view` (every bit when
  // keepOtherViews is false: only one view is shown).  Returns the total.
  int Finish(bool keepOtherViews, int view);

  // The mark bytes of an object's elements; null for an object not
  // numbered.
  unsigned char* Base(int objectIndex);
  // The number of an object's mark bytes; 0 for an object not numbered or
  // without elements.
  int Length(int objectIndex) const;
  // Sets the bit of `view` on every number found in the pick image (words
  // of 32 bits, -1 for none, masked by the image's pick mask).  The image's
  // own size counts, not the view's: an image made before the view grew is
  // smaller, and nothing beyond it may be read.
  void MarkFromImage(twImage* image, int view);

  // Object index -> first pick number, in ascending object index, of the
  // last numbering; and its total.
  const std::map<int, int>& FirstNumbers() const { return bases_; }
  // The object a pick number belongs to and the element it numbers (the
  // number less the object's first); false for a number outside
  // 0..Total()-1.
  bool FindNumber(int number, int& objectIndex, int& element) const;
  // The whole range of the object that holds the number: its numbers are
  // [first, end).  False when no object holds it.
  bool FindRange(int number, int& objectIndex, int& first, int& end) const;
  int Total() const { return total_; }

private:
  struct Range {
    int objectIndex;
    int base;
  };
  // Keyed by the number past each object's last element.
  std::map<int, Range> ranges_;
  std::map<int, int> bases_;
  int total_ = 0;
  int size_ = 0;
  std::unique_ptr<unsigned char[]> marks_;
};
