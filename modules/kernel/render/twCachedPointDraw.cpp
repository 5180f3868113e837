/*
 * Keeps the drawing of a point set as a recording and replays it while its key stays the same.
 * Open picks direct or cached drawing, the caller emits into the sink, and Close settles a new
 * recording and draws the batch. Pick marks and direction culling are tested at draw time, so
 * changing them needs no new recording.
 */
#include "twCachedPointDraw.h"

#include "twApp.h"
#include "twComplexObjectAdaptor.h"
#include "twDisplayMgr.h"
#include "twObjectArrayBuffers.h"
#include "twPointSet.h"

void twCachedPointDraw::Open(twApp* app, const char* functor, twRenderKey key, twPointSet* set,
                             const twGLVertexArrays& arrays, bool showsSelection)
{
  way_ = Way::Direct;
  sink_ = &direct_;
  direct_.SetArrays(arrays);
  recorder_.reset();
  kept_ = nullptr;
  verify_ = false;
  functor_ = functor;

  twRenderCache& cache = twRenderCache::Instance();
  // The filter in Close reads a point's index from the bits of kIndexMask, so a set with more
  // points than the mask is drawn directly.
  if (!set || !app || set->GetNumElements() > kIndexMask || cache.GetMode() != twRenderCache::Mode::Cached)
    return;
  twDisplayMgr* display = app->GetDisplayMgr();
  context_ = cache.ActiveContext(display);
  if (context_.serial == 0)
    return;
  cache.Sweep(display, context_);

  object_ = set;
  key.AddText(functor).Add(context_.view).Add(context_.serial).Add(object_);
  slot_ = key.Bytes();
  auto* own = dynamic_cast<twComplexObjectAdaptor*>(set);
  // When selection is not shown, an adaptor set is keyed by its content serial, so a change that
  // moves only the change serial keeps the recording usable.
  key.Add(showsSelection || !own ? set->GetChangeSerial() : own->GetContentSerial()).Add(showsSelection);
  key_ = key.Bytes();
  verify_ = cache.IsVerifying();
  kept_ = cache.Find(key_);
  way_ = kept_ ? Way::Kept : Way::Recorded;
  if (MustEmit()) {
    recorder_ = std::make_unique<twGLRecordSink>(verify_);
    recorder_->SetArrays(twObjectArrayBuffers::Named(arrays, context_.serial));
    sink_ = recorder_.get();
  }
}

void twCachedPointDraw::Close(const FrameTests& tests)
{
  if (way_ == Way::Direct)
    return;
  twRenderBatch* batch = kept_;
  if (recorder_)
    batch = twRenderCache::Instance().Settle(key_, slot_, context_, object_, kept_, recorder_->Finish(), functor_);
  recorder_.reset();
  sink_ = &direct_;
  way_ = Way::Direct;
  if (!batch)
    return;

  const bool masks = tests.pickBytes != nullptr;
  if (!masks && !tests.culling) {
    batch->Draw(nullptr);
    return;
  }
  const twRenderBatch::FaceFilter filter = [tests, masks](int face) {
    const int i = face & kIndexMask;
    // Points added since the last pick have no mark yet: they are drawn.
    if (masks && (face & kPickMasked) && i < tests.pickCount && !(tests.pickBytes[i] & tests.pickBit))
      return false;
    if (tests.culling && (face & kCulled) && tests.positions) {
      const float* p = tests.positions + 3 * static_cast<size_t>(i);
      // Points on the side that direction faces pass: with direction (0, 0, 1), z = 2 gives 2 and
      // is drawn, z = 0 gives 0 and is dropped.
      if (!(p[0] * tests.direction[0] + double(p[1]) * tests.direction[1] + double(p[2]) * tests.direction[2] > 0.0))
        return false;
    }
    return true;
  };
  batch->Draw(&filter);
}
