#pragma once
// One functor's drawing of one mesh in one pass, kept or not: the functor
// opens it in Begin after its GL set-up, emits into Sink(), lets
// TakeFaces answer its ProcessAll(0), and closes it in End before undoing
// its set-up.
//
//  - Direct: the sink calls GL; the walk visits the faces as usual.
//  - Kept: a recording under the same key is drawn; no face is visited.
//  - Recorded: Apply runs now over the faces of the walk's mode, without
//    the view's visibility marks, into a recording that is kept and drawn.
// The marks of the view modes, and the functor's own per-draw choice of
// faces (wire culling), filter the recording at every draw.
//
// A drawing is direct when the cache is off, outside a face walk, in no
// view context, or for a mesh that is not this kernel's.

#include "twGLDirectSink.h"
#include "twGLRecordSink.h"
#include "twRenderBatch.h"
#include "twRenderCache.h"
#include "twRenderKey.h"

#include <memory>

class twFaceFunc;
class twDisplayMgr;
class twTriMeshImpl;
struct twMeshFunctorFields;

class twCachedDraw {
public:
  enum class Way { Direct, Kept, Recorded };

  // `key` holds the functor's own state; the walk, the context and the
  // serials of the mesh and its sets are added here.  `cacheable` false
  // draws directly (a camera-dependent emission, a texture).
  void Open(twMeshFunctorFields& fields, const char* functor, twRenderKey key, const twGLVertexArrays& arrays,
            bool cacheable = true);
  twGLSink& Sink() { return *sink_; }
  Way GetWay() const { return way_; }
  // For ProcessAll(0): whether this drawing took care of the faces.
  bool TakeFaces(twFaceFunc* functor);
  // Draws what was kept or recorded.  `own`, when given, passes the faces
  // the functor draws this time.
  void Close(const twRenderBatch::FaceFilter* own = nullptr);

private:
  twGLDirectSink direct_;
  std::unique_ptr<twGLRecordSink> recorder_;
  twGLSink* sink_ = &direct_;
  Way way_ = Way::Direct;
  bool verify_ = false;
  bool recorded_ = false;
  std::string key_;
  // The key without the change serials: one kept drawing per slot.
  std::string slot_;
  const char* functor_ = "";
  twRenderBatch* kept_ = nullptr;
  twRenderCache::Context context_;
  twTriMeshImpl* mesh_ = nullptr;
  twDisplayMgr* display_ = nullptr;
  const void* object_ = nullptr;
  int walkMode_ = -1;
  int walkTypeCode_ = 0;
};
