#pragma once
// twMarkerSearch: the one search for the marker under the cursor, shared by
// the selection base and the marker editors so that a marker one tool finds
// is the marker every tool finds.  Markers are walked in index order and
// projected with the active view's camera; the first ordinary marker (kind
// 0x16000000) whose window position lies in the square of half-side
// `radius` around the cursor, edges included, is the one.  Without a marker
// manager or a camera nothing is found.

#include "twVec3.h"

#include <vector>

class twApp;

class twMarkerSearch {
public:
  enum class Standing {
    Anywhere,
    // Only markers that stand on a mesh vertex (surface point kind 1): the
    // anchors of the morph anchor editor.
    OnVertex,
  };

  // The marker's index, -1 for none; `position`, when given, receives the
  // scene position of the marker found.
  static int FindNear(twApp* app, float x, float y, float radius, twVec3f* position = nullptr,
                      Standing standing = Standing::Anywhere);
  // The same test over the given markers only, in their order (a tool's
  // own markers); indices without a marker are passed over.
  static int FindNearAmong(twApp* app, const std::vector<int>& candidates, float x, float y, float radius,
                           twVec3f* position = nullptr);

private:
  // Walks `next` (true while it gives an index) until a marker passes.
  template <typename Next>
  static int Search(twApp* app, float x, float y, float radius, twVec3f* position, Standing standing, Next next);
};
