#pragma once
// The alignment data of point sets and meshes, as plain values.  Owners
// call Reset when their object is cleared or reloaded.  The transform here
// is the object's placement for the alignment tools; it is independent of
// any keyed transform of the complex object.

#include "twAlignmentField.h"
#include "twXformf.h"

class twAlignmentFieldAdaptor : public virtual twAlignmentField {
public:
  twAlignmentFieldAdaptor();

  // Tag -1, no indices or ids, tolerance -1, identity transform and exactly
  // one landmark (0, 0, -1).
  virtual void Reset();

  void SetTag(int tag) override { tag_ = tag; }
  int GetTag() override { return tag_; }

  void AddIndex(int value) override { indices_.push_back(value); }
  void ClearIndices() override { indices_.clear(); }
  std::vector<int>* GetIndices() override { return &indices_; }

  void AddId(int id) override { ids_.insert(id); }
  int RemoveId(int id) override { return static_cast<int>(ids_.erase(id)); }
  std::set<int>* GetIds() override { return &ids_; }
  void ClearIds() override { ids_.clear(); }

  int GetNumLandmarks() override { return static_cast<int>(landmarks_.size()); }
  int AddLandmark(double x, double y, double z, bool throughInverse) override;
  twVec3f* SetLandmark(int i, double x, double y, double z, bool throughInverse) override;
  double* GetLandmark(double out[3], int i) override;
  void RemoveLandmark(int i) override;
  void ClearLandmarks() override { landmarks_.clear(); }

  void SetTolerance(float tolerance) override
  {
    tolerance_ = tolerance;
    tolerance_squared_ = tolerance * tolerance;
  }
  void Hook16(int) override {}
  void Hook17(int) override {}
  float GetTolerance() override { return tolerance_; }
  double GetZero() override { return 0.0; }

  void SetTransform(const float m[16]) override;
  float* GetTransform(float out[16]) override;

  // -1 until a tolerance is set.
  float GetToleranceSquared() const { return tolerance_squared_; }

private:
  // The landmark entry for (x, y, z); false when the transform is singular.
  bool MakeLandmark(double x, double y, double z, bool throughInverse, twVec3f& entry) const;

  int tag_ = -1;
  std::vector<int> indices_;
  std::set<int> ids_;
  float tolerance_ = -1.0f;
  float tolerance_squared_ = -1.0f;
  twXformf transform_;
  std::vector<twVec3f> landmarks_;
};
