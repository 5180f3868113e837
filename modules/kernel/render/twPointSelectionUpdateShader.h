#pragma once
// The points whose selection changed, painted onto the picture the view
// shows without a frame (shader id 0x20005; tools call it after a
// selection, with a null record): the newly selected red, the released
// grey, each where the frame drew it (under the set's transform, or on the
// scan grid), then the changes forgotten.  Every point set is painted,
// the vertex sets of meshes too: neither kind nor visibility is tested.

#include "twElementSet.h"
#include "twShaderAdaptor.h"

#include <set>

class twPointSet;

class twPointSelectionUpdateShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x20005;

  void Draw(twShaderData* data, int flags) override;

private:
  void Paint(twPointSet* set, const twElementSet& elements, float grey, int transformKey);
};
