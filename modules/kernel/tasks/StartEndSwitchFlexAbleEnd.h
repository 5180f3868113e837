#pragma once
// The start-end walk of StartEndSwitch2 for end elements that may lie on
// the mesh boundary: the end is met by the face entries that the mesh
// gives around the end element, hole ids included, without end faces or a
// hidden test.  A front whose value rises is finished instead of failing
// the run.

#include "twDoubleSwitchConstrainedPoint2.h"

class StartEndSwitchFlexAbleEnd : public twDoubleSwitchConstrainedPoint2 {
public:
  int CheckStartEnd(int startKindOfCell, int endKindOfCell) override;
  int StopTest(int endKindOfTest, bool starting) override;

  virtual int Hook1();
  virtual int Hook2();
  virtual int Hook3();
  virtual int Hook4();

protected:
  // The face entries around the end element (negative ones included).
  std::vector<int> EndEntries();
};
