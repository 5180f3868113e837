#pragma once
// The traversal walks of a mesh: functors applied to faces, edges, vertices
// and holes by traversal mode, with abort and progress.
// The mesh forwards the operations of its interface here.
//
// Every walk fills the functor's fields, then runs `passes` passes of Begin,
// ProcessAll, Apply per chosen element, End; the walk's answer is its own
// (false for a mode outside its table), never End's.  Each walk picks, at
// entry, one loop form for its combination of abort polling and progress
// reporting, so an element costs a flag test, the functor call, one look
// whether the call moved the arrays, and nothing for a feature that is off.
//
// Progress: pass p of n owns the share [from + p (to - from) / n, from +
// (p + 1) (to - from) / n] of the mesh's range; the position grows with the
// elements of the pass's loop, is reported each time its integer part
// grows, never leaves the share, and ends the pass at the share's end, so
// the last pass ends at `to`.

#include "twTriMesh.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

class twTriMeshImpl;

// One mesh's bytes of a pick channel's mask: one byte per face slot, bit b
// set when the face was seen in view b by the last picking render.
struct twPickMaskSlice {
  // Null when the mesh is not in the channel.
  const uint8_t* bytes = nullptr;
  // Faces at or beyond it were not drawn by that render.
  size_t count = 0;
};

// Answers the slice of the mesh with the given object index in a pick
// channel (1 plain meshes, 2 constrained meshes, 3 composite-surface kinds).
using twPickMaskSource = std::function<twPickMaskSlice(int channel, int meshIndex)>;

class twMeshTraversal {
public:
  explicit twMeshTraversal(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshTraversal(const twMeshTraversal&) = delete;
  twMeshTraversal& operator=(const twMeshTraversal&) = delete;

  bool ForEachPoint(twPointFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes);
  bool ForEachFace(twFaceFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes);
  bool ForEachEdge(twEdgeFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes);
  bool ForEachHole(twFaceFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes);

  // Where the view modes read the pick mask; an empty source goes back to
  // the mesh manager's channels.
  void SetPickMaskSource(twPickMaskSource source) { pickMaskSource_ = std::move(source); }

  // The pick channel of a manager kind: 3 for the composite-surface kinds,
  // 2 for constrained meshes, 1 for everything else.
  static int PickChannel(int typeCode);

  // Whether the caller's abort flag, if any, asks the walk to stop.
  static bool Aborted(const twAbortFlag* abort) { return abort && abort->load(std::memory_order_relaxed); }

  // The faces that the view modes see in a pass.
  struct ViewFilter {
    // Null: every face passes.
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    uint8_t bit = 0;

    bool Passes(int face) const
    {
      return !bytes || (static_cast<size_t>(face) < count && (bytes[face] & bit) != 0);
    }
  };

  // The mesh's mask in the channel of typeCode, seen through the active
  // view's bit; passes everything when there is no mask or no view bit.
  ViewFilter FetchViewFilter(int typeCode);
  // Whether face mode `mode` filters its faces by the view (false too for
  // a mode that is no face mode).
  static bool IsViewMode(int mode);
  // Applies f to the faces of face mode `mode` in the walk's order, without
  // the view filter, Begin, End, progress or abort: what a drawing cache
  // records once and filters per draw.  False for a mode outside the table.
  bool ApplyFacesUnfiltered(twFaceFunc* f, int mode);

private:
  twPickMaskSlice ManagerPickMask(int channel, int meshIndex);

  twTriMeshImpl& mesh_;
  twPickMaskSource pickMaskSource_;
};
