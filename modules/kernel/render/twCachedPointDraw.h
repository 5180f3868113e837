#pragma once
// One point functor's loops over one point set, kept or not: the point
// twin of twCachedDraw.  The functor opens the drawing after its GL set-up,
// runs its loops into Sink() when MustEmit() says so, and closes it.
//
//  - Direct: the sink calls GL and the loops apply every test themselves.
//  - Kept: a recording under the same key is drawn; the loops do not run.
//  - Recorded: the loops run now into a recording that is kept and drawn.
//
// The recording holds the set's own, untransformed points: the functor's
// matrix around it places them.  What changes from frame to frame without
// a change of the set (the view's pick marks, the view direction of the
// culling) is left out of the key: the loops tag each point with the
// per-frame tests that apply to it (Tag), and Close chooses the points
// that pass them at every draw.
//
// A drawing is direct when the cache is off, in no view context, or for a
// set too large for the tags.

#include "twGLDirectSink.h"
#include "twGLRecordSink.h"
#include "twRenderBatch.h"
#include "twRenderCache.h"
#include "twRenderKey.h"

#include <cstdint>
#include <memory>
#include <string>

class twApp;
class twPointSet;

class twCachedPointDraw {
public:
  // The per-frame tests a point is tagged with.
  static constexpr int kPickMasked = 1 << 29;
  static constexpr int kCulled = 1 << 30;
  static constexpr int kIndexMask = kPickMasked - 1;

  // `key` holds the functor's own state; the context, the set and its
  // change serial are added here: the whole serial when the drawing shows
  // the element selection, the content serial (blind to selection
  // changes) when it does not.
  void Open(twApp* app, const char* functor, twRenderKey key, twPointSet* set, const twGLVertexArrays& arrays,
            bool showsSelection);
  twGLSink& Sink() { return *sink_; }
  // Whether the loops are to run (directly or into the recording).
  bool MustEmit() const { return way_ != Way::Kept || verify_; }
  // Whether the loops record: they then leave the per-frame tests to the
  // tags instead of applying them.
  bool IsRecording() const { return way_ != Way::Direct; }
  // The face number that carries point i and its per-frame tests.
  static int Tag(int i, bool pickMasked, bool culled)
  {
    return i | (pickMasked ? kPickMasked : 0) | (culled ? kCulled : 0);
  }

  // What a tagged point needs to pass this frame: the pick marks (null:
  // none apply) and the view direction for the culled ones.
  struct FrameTests {
    const uint8_t* pickBytes = nullptr;
    int pickCount = 0;
    uint8_t pickBit = 0;
    bool culling = false;
    const float* positions = nullptr;
    double direction[3] = {0, 0, 0};
  };
  // Draws what was kept or recorded, filtered by this frame's tests.
  void Close(const FrameTests& tests);

private:
  enum class Way { Direct, Kept, Recorded };

  twGLDirectSink direct_;
  std::unique_ptr<twGLRecordSink> recorder_;
  twGLSink* sink_ = &direct_;
  Way way_ = Way::Direct;
  bool verify_ = false;
  std::string key_;
  std::string slot_;
  const char* functor_ = "";
  twRenderBatch* kept_ = nullptr;
  twRenderCache::Context context_;
  const void* object_ = nullptr;
};
