#pragma once
// Moves every attached vertex of the walked mesh onto its tentacle end and,
// with the colour switch on, gives it the target's colour there; End brings
// the walked mesh's normals up to date.  Unattached vertices stay put.

#include "theUpdateBaseFunc.h"

class theUpdateMeshFromTentacleFunc : public theUpdateBaseFunc {
public:
  explicit theUpdateMeshFromTentacleFunc(bool colours);
  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

private:
  static constexpr int kColours = 33;

  bool colours_;
  bool hasColours_ = false;
  bool moved_ = false;
};
