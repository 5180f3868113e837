#pragma once
// The walk from a start element to an end element (vertex, edge, face) or
// towards a free end position.  value is the squared distance of the last
// crossing from the end position, so the default ChooseFront advances the
// front nearer to it.  The end faces (the faces touching the end element,
// hidden ones left out when hidden faces are skipped) decide when the end
// is met; the end point is then pushed into current.  Towards a free end
// the walk fails as soon as value rises before the end point lies in a
// face passed.

#include "twDoubleSwitchConstrainedPoint2.h"

class StartEndSwitch2 : public twDoubleSwitchConstrainedPoint2 {
public:
  int CheckStartEnd(int startKindOfCell, int endKindOfCell) override;
  int StopTest(int endKindOfTest, bool starting) override;

  // Called by the stop tests when the end was not met, by end kind: free,
  // vertex, edge, face.
  virtual int Hook1();
  virtual int Hook2();
  virtual int Hook3();
  virtual int Hook4();

protected:
  // endFaces from the end element, leaving out negative and hidden faces.
  void FillEndFaces();
  // The first face of the list (skipping outside ones) into which the end
  // position projects: its face point pushed, 1; else 0; 2 when a
  // triangle cannot be read.
  int FreeEndIn(const std::vector<int>& candidates);
};
