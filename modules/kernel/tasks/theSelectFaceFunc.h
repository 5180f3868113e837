#pragma once
// Selects every face the walk hands it; hidden faces stay unselected.  The
// faces of a pass go to their set in one call at the end of the pass, so a
// mesh of millions of faces is not selected one virtual call at a time.

#include "twFaceFunc.h"

#include <vector>

class twTriSet;

class theSelectFaceFunc : public twFaceFunc {
public:
  void Begin() override { Flush(); }
  // The walk over every shown face (mode 0) is done here at once, from the
  // face set's flags: select-all on a scan of millions of faces.
  bool ProcessAll(int value) override;
  void Apply(int face) override;
  void End() override { Flush(); }
  ~theSelectFaceFunc() override { Flush(); }

private:
  void Flush();

  twTriSet* target_ = nullptr;
  std::vector<int> faces_;
};
