#pragma once
// Base of the paint task's face painters: as thePointPainter, the face set
// is marked changed at the end of a pass that painted through raw pointers.

#include "twFaceFunc.h"

class theFacePainter : public twFaceFunc {
public:
  void End() override;

protected:
  void NotePainted() { painted_ = true; }

private:
  bool painted_ = false;
};
