#pragma once
// Reads the geometry of an analytic primitive for a projection.  An id
// that holds nothing gets a new default primitive of the kind (as the
// manager's getters make one); an id that holds another kind is left as
// it is and reads as nothing, so a projection never replaces the user's
// primitive.

class twApp;
class twPlane3d;
class twPointSet;
class twSphere3d;
class twCylinder3d;

class twTexCoordPrimitive {
public:
  static bool ReadPlane(twApp* app, int id, twPlane3d& out);
  static bool ReadSphere(twApp* app, int id, twSphere3d& out);
  static bool ReadCylinder(twApp* app, int id, twCylinder3d& out);

  // Kinds of the primitive that set B's clip plane 0 records.
  enum Kind { kPlane = 0, kCylinder = 1, kSphere = 2 };
  // Records in set B the primitive its per-face coordinates now come from,
  // as clip plane 0: the re-projection of moved vertices reads it back and
  // must never follow a primitive of an earlier projection.
  static void Record(twPointSet* setB, Kind kind, const twPlane3d& geometry);
};
