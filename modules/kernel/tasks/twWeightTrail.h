#pragma once
// Where the selection brushes have written the weight field (vertex
// attribute 31) of a vertex set since it was last all zero, so that the
// clearing step every weighted brush stroke step starts with zeroes those
// vertices instead of the whole field.  A trail holds only while nothing
// but the brushes has changed the set: it is kept against the set's change
// serial, and any other change of the set (an edit, a fill, an undo, a
// walk through raw pointers that marks the set changed) makes the next
// clear zero the whole field again.

#include <vector>

class twPointSet;

class twWeightTrail {
public:
  // Zeroes the weight field of a set that has one: the trail's vertices
  // when the trail still holds, else every element.  The set is marked
  // changed either way, and the trail starts anew, empty.
  static void Clear(twPointSet& vertices);

  // Drops the set's trail: a walk had the mesh repair its topology, which
  // may move or copy weights, so the next clear zeroes the whole field.
  static void Forget(const twPointSet& vertices);

  // A brush walk writing weights.  The vertices it lists are added to the
  // trail when the walk ends, if the trail held when it began.
  class Writer {
  public:
    explicit Writer(twPointSet& vertices);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Wrote(int vertex)
    {
      if (holds_)
        written_.push_back(vertex);
    }

  private:
    twPointSet& vertices_;
    bool holds_ = false;
    int count_ = 0;
    std::vector<int> written_;
  };
};
