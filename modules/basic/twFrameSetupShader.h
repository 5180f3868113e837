#pragma once
// The frame set-up pass (shader 1): turns the active camera into the frame's
// model-view, projection and viewport, fitting the camera to the scene
// first when it asks for a fit, and stores the transforms and their
// inverses in the camera for the picking, unprojection and widget code that
// runs between frames.
//
// Display mode (long flag 0x20070) 0 fits to the scene, 1 to the objects of
// one alignment view (the two alignment views themselves fit to the scene),
// 8 to everything the scene holds; any other mode leaves the last frame's
// transforms.  A camera of another module is not driven.

#include "twBox.h"
#include "twShaderAdaptor.h"
#include "twVec3.h"

class twCameraImpl;
class twDataBaseMgr;
class twShaderDataFrameSetup;

class twFrameSetupShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;

private:
  struct Frame;

  void SetupSceneView(Frame& f);
  void SetupPlainView(Frame& f);
  void SetupFullSceneView(Frame& f);
  void SetupProjection(Frame& f);
  void SetupViewport(Frame& f, const twShaderDataFrameSetup* record);
  void UpdateCompositeMatrix(Frame& f);

  // The scene box by selection modes 2, 1, 0; `everything` takes every kind
  // with argument 0, otherwise meshes and point sets follow their shown
  // flags and object arguments.
  twBox3f CollectSceneBox(Frame& f, bool everything);
  // Eye and centre framing the box from the current viewing direction.
  void FitCameraToBox(Frame& f, twBox3f box);
  // The look-at of the camera with the drag rotation on top.
  void LookAtCamera(Frame& f);
  // The box's outline seen along the view fills 0.8 of the view's height
  // with the eye at `distance` before `middle` along the view.
  struct Framing {
    twVec3d eye, middle, direction;
    double distance = 0.0;
    // `center`, or a point just in front of the eye when the box is too
    // small to stand back from.
    twVec3d CenterOr(const twVec3d& center) const;
  };
  Framing FrameBox(Frame& f, const twBox3f& box);
};
