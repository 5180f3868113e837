#pragma once
// Reads what a view's pick picture shows at a screen position for the
// tasks that work from one (triangle and edge info, selection, painting):
// the picture of one pick layer of the active view, its values masked by
// the picture's pick mask and turned into an object index and element
// through the numbering of the manager that drew the layer.
//
// Every read stays inside the picture: a pixel outside it reads as empty,
// as does a value that is no pick number of the layer or whose object has
// gone since the picture was drawn.  Callers never move a position to make
// it fit.

#include <cstdint>

class tw2DImageMgr;
class twDataBaseMgr;
class twImage;
class twObjectMgr;
class twPickIndex;

class twPickReader {
public:
  struct Pick {
    int objectIndex = -1;
    int element = -1;
  };

  // The pick layer a task reads for the kind of object it targets:
  // constrained meshes 2, the composite-surface kinds 3, anything else 1.
  static int LayerOf(uint32_t targetKind);
  // The layers of the point sets and of the composite-surface kinds.
  static constexpr int kPointLayer = 0;
  static constexpr int kCompositeLayer = 3;

  // A reader over the active view's picture of `layer`, numbered by
  // `numbering` for the objects of `owner`.  Without a valid picture (no
  // image manager, HasMeshImage false) every read is empty.
  twPickReader(tw2DImageMgr* images, twObjectMgr* owner, const twPickIndex* numbering, int layer);
  // The mesh manager's layer for the target kind.
  static twPickReader ForMeshes(twDataBaseMgr* database, uint32_t targetKind);
  // The point-set manager's `layer`.
  static twPickReader ForPoints(twDataBaseMgr* database, int layer);

  bool HasImage() const { return pixels_ != nullptr; }
  int GetLayer() const { return layer_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

  // The pick at a pixel; false (pick left as it was) when it is empty.
  // A reader belongs to one thread: it keeps the last object's range.
  bool Read(int x, int y, Pick& pick) const;
  // The pick at a screen position, its pixel the truncated coordinates;
  // positions below zero are outside, not truncated onto column or row 0.
  bool ReadAt(float x, float y, Pick& pick) const;

private:
  twObjectMgr* owner_ = nullptr;
  const twPickIndex* numbering_ = nullptr;
  const unsigned char* pixels_ = nullptr;
  int layer_ = 1;
  int width_ = 0;
  // The numbers [lastFirst_, lastEnd_) of the object last read.
  mutable int lastObject_ = -1;
  mutable int lastFirst_ = 0;
  mutable int lastEnd_ = 0;
  int height_ = 0;
  uint32_t mask_ = 0xFFFFFFFFu;
};
