#pragma once
// Keeps the vertex colours of every walked mesh aside while a projection
// tool paints its preview into them, and puts them back afterwards.
// Backup copies the colours (vertex attribute 33) into attribute 34,
// creating it; restore copies 34 back into 33.  A mesh without colours is
// left alone either way, and restore without a copy changes nothing.

#include "twMeshFunc.h"

class theBackupOriginalColorFunc : public twMeshFunc {
public:
  explicit theBackupOriginalColorFunc(bool backup) : backup_(backup) {}
  void Apply(int objectIndex) override;

private:
  bool backup_;
};
