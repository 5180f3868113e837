#pragma once
// Reverses each walked hole's loop to match faces whose orientation was
// reversed: the vertex list runs the other way round, and the face list
// with it, shifted by one so that face entry i again lies on the edge from
// vertex i to vertex i + 1.  Applied to hole ids.

#include "twFaceFunc.h"

class RevertHoleLoop : public twFaceFunc {
public:
  void Begin() override;
  void Apply(int hole) override;
  void End() override;

private:
  bool changed_ = false;
};
