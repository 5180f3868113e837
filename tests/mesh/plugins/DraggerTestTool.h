#pragma once
// The constrained-mesh vertex dragger as a registered tool of the test
// module, with its render lists open to the tests, and a stand-in for the
// curve shader (0x40001, which no module of the program registers) that
// notes which of its records each view drew.  Together they show which of
// the tool's lists a refresh drew in which view.  The test program calls
// only inline members and the tool's virtual operations.

#include "twShaderAdaptor.h"
#include "twToolMeshPointDragger.h"

#include <mutex>
#include <utility>
#include <vector>

class twShaderData;

class DraggerTestTool : public twToolMeshPointDragger {
public:
  static constexpr int kToolId = 0x7F510;

  DraggerTestTool() : twToolMeshPointDragger(0x1A000000, true) {}

  using twToolMeshSelectionBase::lists;
};

class CurveDrawSpy : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x40001;

  // (view, record) of every draw, in order.
  std::vector<std::pair<int, const twShaderData*>> Draws()
  {
    std::lock_guard lock(mutex_);
    return draws_;
  }
  void Clear()
  {
    std::lock_guard lock(mutex_);
    draws_.clear();
  }

  void Draw(twShaderData* data, int flags) override;

private:
  std::mutex mutex_;
  std::vector<std::pair<int, const twShaderData*>> draws_;
};
