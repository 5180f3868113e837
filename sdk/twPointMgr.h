#pragma once
// The point-set manager: the object manager of type code 0x11000000 that
// owns the point clouds of the document (and the vertex sets of meshes,
// which carry their mesh's kind).  Modules reach it through
// twDataBaseMgr::GetPointMgr; the operation order is shared by all of them.
//
// Work on point sets is written as functors: the manager collects the sets
// of one type code that pass its traversal filter
// (twObjectMgr::SetTraversalFilter) and the mode, fills the functor's
// application, manager and current-set fields, and calls it.

#include "twObjectMgr.h"

class twPointSet;
class twPointSetFunc;
class twPointSetPointFunc;

// What CreatePointSet makes.  A null name gives "point_<index>"; a null
// description leaves the set's description empty.
struct twPointSetRequest {
  int index;
  int kind;
  const wchar_t* name;
  const wchar_t* description;
};

class twPointMgr : public virtual twObjectMgr {
public:
  // A new point set under request.index; when the index holds an object
  // already, that object is returned unchanged (whatever its kind and name)
  // and nothing is posted.  Only sets of type code 0x11000000 are announced
  // (ObjectCreated, then ObjectChanged 1003 with the name).
  virtual twPointSet* CreatePointSet(const twPointSetRequest& request) = 0;
  // Null when the index holds no point set.
  virtual twPointSet* GetPointSet(int index) = 0;
  virtual twPointSet* GetConstPointSet(int index) = 0;
  // Calls f once per pass for every set of typeCode that passes the filter
  // and the mode (0 all, 1 visible, 2 selected), in ascending index order.
  // Stops when *abort (may be null) becomes true.  False when no set was
  // collected.
  virtual bool ApplyPointSetFunc(twPointSetFunc* f, int mode, int typeCode, bool* abort, int passes) = 0;
  // As above with the modes 0 all, 1 selected, 2 sets with element
  // selection; f visits the live points (modes 0, 1) or the selected points
  // (mode 2) of each set in ascending order.
  virtual bool ApplyPointSetPointFunc(twPointSetPointFunc* f, int mode, int typeCode, bool* abort,
                                      int passes) = 0;
  // Running numbers 0, 1, ... over the live points of each set, in element
  // attribute 12, so that model-file records can name points by number.
  virtual void NumberAllPoints() = 0;
  virtual void ClearPointNumbers() = 0;
};
