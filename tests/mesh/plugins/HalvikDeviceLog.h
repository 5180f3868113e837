#pragma once
// What the test module's simulated Halvik digitizer (HalvikDeviceStandIn)
// was asked to do, and how it answers: one log in the test module, read by
// the test program through the module's export MeshToolTestHalvik.  The
// members lock against the worker thread, on which background runs end.

#include <mutex>
#include <thread>
#include <vector>

class twTaskData;

class HalvikDeviceLog {
public:
  // One Execute.
  struct Call {
    int taskId;
    int opCode;
    std::thread::id thread;
    const twTaskData* record;
    int deviceType = 0;
    bool autoFocus = false;
    // The mesh a scan built, -1 for other operations.
    int scanMesh = -1;
  };

  void Clear()
  {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }
  std::vector<Call> Calls()
  {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<Call> CallsWith(int opCode)
  {
    std::lock_guard lock(mutex_);
    std::vector<Call> out;
    for (const Call& c : calls_)
      if (c.opCode == opCode)
        out.push_back(c);
    return out;
  }
  // Whether the runs succeed (true unless set).
  void SetResult(bool result)
  {
    std::lock_guard lock(mutex_);
    result_ = result;
  }
  // The scan lists the vertices of its +x face before those of its +z
  // face, so the markers placed on it come in the other order.
  void SetSideFirst(bool sideFirst)
  {
    std::lock_guard lock(mutex_);
    sideFirst_ = sideFirst;
  }

  // --- Device side ----------------------------------------------------------------------------
  bool Note(const Call& call)
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    return result_;
  }
  bool SideFirst()
  {
    std::lock_guard lock(mutex_);
    return sideFirst_;
  }

private:
  std::mutex mutex_;
  std::vector<Call> calls_;
  bool result_ = true;
  bool sideFirst_ = false;
};
