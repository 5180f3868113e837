/*
 * Routes one functor's emission either straight to GL or into a recording that the render cache
 * keeps between draws. Open builds the key and chooses the way, TakeFaces runs the faces when a
 * recording is needed, and Close settles the recording with the cache and draws it through the
 * current filters. The calls must come in that order for each mesh.
 */
#include "twCachedDraw.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twFaceFunc.h"
#include "twObjectArrayBuffers.h"
#include "twMeshTraversal.h"
#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"


void twCachedDraw::Open(twMeshFunctorFields& fields, const char* functor, twRenderKey key,
                        const twGLVertexArrays& arrays, bool cacheable)
{
  way_ = Way::Direct;
  sink_ = &direct_;
  direct_.SetArrays(arrays);
  recorder_.reset();
  kept_ = nullptr;
  recorded_ = false;
  functor_ = functor;
  walkMode_ = fields.walkMode;
  walkTypeCode_ = fields.walkTypeCode;
  mesh_ = dynamic_cast<twTriMeshImpl*>(fields.mesh);
  display_ = fields.app ? fields.app->GetDisplayMgr() : nullptr;

  twRenderCache& cache = twRenderCache::Instance();
  if (!cacheable || !mesh_ || walkMode_ < 0 || cache.GetMode() != twRenderCache::Mode::Cached)
    return;
  context_ = cache.ActiveContext(display_);
  if (context_.serial == 0)
    return;
  cache.Sweep(display_, context_);

  object_ = fields.mesh;
  key.AddText(functor).Add(walkMode_).Add(walkTypeCode_).Add(context_.view).Add(context_.serial).Add(object_);
  // The slot is taken before the change serials join the key: when the mesh's serial goes from 7
  // to 8, key_ differs but slot_ stays, so the new recording belongs to the same slot.
  slot_ = key.Bytes();
  key.Add(fields.mesh->GetChangeSerial())
      .Add(fields.vertexSet ? fields.vertexSet->GetChangeSerial() : uint64_t(0))
      .Add(fields.faceSet ? fields.faceSet->GetChangeSerial() : uint64_t(0));
  key_ = key.Bytes();
  verify_ = cache.IsVerifying();
  kept_ = cache.Find(key_);
  way_ = kept_ ? Way::Kept : Way::Recorded;
  // A kept drawing gets a recorder too, so what the functor emits around its faces does not reach
  // GL; Close drops it unless TakeFaces recorded.
  recorder_ = std::make_unique<twGLRecordSink>(verify_);
  recorder_->SetArrays(twObjectArrayBuffers::Named(arrays, context_.serial));
  sink_ = recorder_.get();
}

bool twCachedDraw::TakeFaces(twFaceFunc* functor)
{
  if (way_ == Way::Direct)
    return false;
  if (way_ == Way::Recorded || verify_) {
    mesh_->Traversal().ApplyFacesUnfiltered(functor, walkMode_);
    recorded_ = true;
  }
  return true;
}

void twCachedDraw::Close(const twRenderBatch::FaceFilter* own)
{
  if (way_ == Way::Direct)
    return;
  twRenderCache& cache = twRenderCache::Instance();
  twRenderBatch* batch = kept_;
  if (recorded_) {
    batch = cache.Settle(key_, slot_, context_, object_, kept_, recorder_->Finish(), functor_);
  }
  recorder_.reset();
  sink_ = &direct_;
  if (!batch)
    return;

  twRenderBatch::FaceFilter filter;
  if (twMeshTraversal::IsViewMode(walkMode_)) {
    const twMeshTraversal::ViewFilter view = mesh_->Traversal().FetchViewFilter(walkTypeCode_);
    if (view.bytes) {
      if (own)
        filter = [view, own](int face) { return view.Passes(face) && (*own)(face); };
      else
        filter = [view](int face) { return view.Passes(face); };
    }
  }
  // Outside the view modes, or without view marks, the functor's own choice of faces is the whole
  // filter.
  if (!filter && own)
    filter = *own;
  batch->Draw(filter ? &filter : nullptr);
  way_ = Way::Direct;
}
