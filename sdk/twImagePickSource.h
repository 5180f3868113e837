#pragma once
// What the image map builders read per pixel: the surface point picked
// there, resolved through the database manager's pick queries.  Whoever
// builds a map (the map baking) supplies one for the picture it picked.

struct ConstrainedPoint;

class twImagePickSource {
public:
  // The point picked at pixel (x, y); false where nothing was picked.
  virtual bool GetPickRecord(int x, int y, ConstrainedPoint* out) = 0;

  virtual ~twImagePickSource() = default;
};
