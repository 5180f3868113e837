#pragma once
// The alignment data that point clouds and triangle meshes carry besides
// their geometry: a placement transform, landmark entries that may be given
// in world space and kept in the object's own space, a caller's tag, the
// ordered indices and the unique ids that the alignment tools attach, and a
// tolerance.  Point sets and meshes of every module expose it through this
// table, so the operation order is shared by all modules.
// twAlignmentFieldAdaptor implements it and is inherited virtually.

#include "twVec3.h"

#include <set>
#include <vector>

class twAlignmentField {
public:
  // -1 means no tag.
  virtual void SetTag(int tag) = 0;
  virtual int GetTag() = 0;

  virtual void AddIndex(int value) = 0;
  virtual void ClearIndices() = 0;
  virtual std::vector<int>* GetIndices() = 0;

  virtual void AddId(int id) = 0;
  // How many were erased: 0 or 1.
  virtual int RemoveId(int id) = 0;
  virtual std::set<int>* GetIds() = 0;
  virtual void ClearIds() = 0;

  // Landmarks are kept as float triples.  With throughInverse the point is
  // taken into object space through the linear part of the inverse of the
  // transform (translation not applied).  When the transform cannot be
  // inverted nothing is stored: AddLandmark answers -1, SetLandmark null.
  virtual int GetNumLandmarks() = 0;
  // The new entry's index.
  virtual int AddLandmark(double x, double y, double z, bool throughInverse) = 0;
  // Appends copies of the value until entry i exists, then sets entry i;
  // the entry's address, valid until the list changes size.
  virtual twVec3f* SetLandmark(int i, double x, double y, double z, bool throughInverse) = 0;
  // Entry i (a valid index) widened to doubles; returns out.
  virtual double* GetLandmark(double out[3], int i) = 0;
  // An index outside the list changes nothing.
  virtual void RemoveLandmark(int i) = 0;
  // Leaves the list empty, without the default entry.
  virtual void ClearLandmarks() = 0;

  // -1 means not set.  The square is kept beside it.
  virtual void SetTolerance(float tolerance) = 0;
  // Reserved slots; they ignore their argument.
  virtual void Hook16(int unused) = 0;
  virtual void Hook17(int unused) = 0;
  virtual float GetTolerance() = 0;
  // Reserved slot; always 0.
  virtual double GetZero() = 0;

  // Column-major, as twXformf.
  virtual void SetTransform(const float m[16]) = 0;
  virtual float* GetTransform(float out[16]) = 0;

  virtual ~twAlignmentField() = default;
};
