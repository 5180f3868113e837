#pragma once
// twToolVertexCloneColorBrush: copies vertex colours from a source region
// onto the region under the brush, both following the mouse.  Shift-click
// picks the source; a stroke then copies the colours found at source +
// (position - stroke start), read from the colours as they were when the
// tool was entered (a backup of vertex attribute 33), so a stroke never
// copies what it has just painted.  At the end of a stroke the source
// moves by the stroke's displacement: the next stroke, started where this
// one ended, continues the same copy.
//
// Until a source has been picked a stroke copies nothing: there is no
// place to copy from.  The clone steps run the paint task (0x2011) with
// paint mode 10 (long flag 0x24000) for each request.

#include "twToolFaceInteractiveBrushBase.h"
#include "twVec2.h"

class twToolVertexCloneColorBrush : public twToolFaceInteractiveBrushBase {
public:
  twToolVertexCloneColorBrush(int objectKind, int brushKind, int cloneOption);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;

  // Stroke begin, continue and end.  The end clears the selection but
  // keeps the last footprint's weights: it does not run the base's stroke
  // end.
  void OnStrokeApplied(float x, float y) override;
  void OnDragStrokeApplied(float x, float y) override;
  void OnStrokeFinished(float x, float y) override;
  // The middle-button clear ends the clone and hides the source circle.
  void InvalidateTextures() override;

  bool IsCloning() const { return cloning_; }
  bool HasSource() const { return sourceSet_; }
  twVec2f GetSource() const { return source_; }

private:
  void PickSource(float x, float y);
  void StartClone(float x, float y);
  void CloneStep(float x, float y);
  void RequestClone(float x, float y);
  // Float flag 0x44003, made 20 when it is 0.
  float CloneRadius();
  twVec2f SourceFor(float x, float y) const;

  int cloneOption_;
  bool cloning_ = false;
  bool sourceSet_ = false;
  twVec2f source_{0.0f, 0.0f};
  twVec2f strokeStart_{0.0f, 0.0f};
};
