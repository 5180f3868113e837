#pragma once
// The NURBS representation of the patch tools' test surfaces: a flat
// bilinear patch P(u, v) = origin + u * edgeU + v * edgeV over the unit
// square with a 4 x 5 control net, which notes every call in the journal.
// A point move shifts the whole patch by the way the point has to go, so a
// test sees the move in the evaluated points as well.

#include "PatchJournal.h"
#include "twNURBSSurface.h"

#include <cstdio>
#include <string>

class PlaneNURBS : public twNURBSSurface {
public:
  PlaneNURBS(PatchJournal* journal, const twVec3f& origin, const twVec3f& edgeU, const twVec3f& edgeV)
      : journal_(journal), origin_(origin), edgeU_(edgeU), edgeV_(edgeV)
  {
  }
  ~PlaneNURBS() override = default;

  twVec3f EvaluatePoint(float u, float v) override { return origin_ + edgeU_ * u + edgeV_ * v; }
  bool MovePoint(float u, float v, const float target[3]) override
  {
    char line[160];
    std::snprintf(line, sizeof line, "Move %.9g %.9g %.9g %.9g %.9g", u, v, target[0], target[1], target[2]);
    journal_->Note(line);
    origin_ = origin_ + (twVec3f(target[0], target[1], target[2]) - EvaluatePoint(u, v));
    return true;
  }
  void RefreshRect(float u0, float v0, float u1, float v1) override
  {
    char line[120];
    std::snprintf(line, sizeof line, "RefreshRect %g %g %g %g", u0, v0, u1, v1);
    journal_->Note(line);
  }
  void RefreshTessellation(int which) override { journal_->Note("RefreshTessellation " + std::to_string(which)); }
  void RefreshControlNet(int which) override { journal_->Note("RefreshControlNet " + std::to_string(which)); }

  int GetNumControlPointsU() override { return kNu; }
  int GetNumControlPointsV() override { return kNv; }
  twVec3f GetControlPoint(int i, int j) override
  {
    return EvaluatePoint(static_cast<float>(i) / (kNu - 1), static_cast<float>(j) / (kNv - 1));
  }
  int GetDegreeU() override { return 1; }
  int GetDegreeV() override { return 2; }
  int GetNumKnotsU() override { return kNu + 2; }
  int GetNumKnotsV() override { return kNv + 3; }

  static constexpr int kNu = 4, kNv = 5;

private:
  PatchJournal* journal_;
  twVec3f origin_, edgeU_, edgeV_;
};
