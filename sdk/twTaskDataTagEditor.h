#pragma once
// The record of the tag editor task (12): sets, clears and inverts element
// flags (locked, hidden, texture seam), locks whole objects, marks the
// morphing source and target and edits layer bits.  The operation code in
// the header chooses where (which walk), the tag kind what is done.  New
// records are copies of the task's default record.
//
// Operation codes (the walk; kind of the objects walked):
//    0  every live vertex                 1  vertices of the selected meshes
//    2  vertices of the selected faces    4  vertices inside the face selection
//    5  visible faces (all live faces for tag kinds 13, 16, 17)
//    6  selected faces   7  visible unselected faces   8  visible faces of the selected meshes
//    9  the faces of the mesh at meshIndex (visible ones, or all for 13, 16, 17)
//   10 / 12 / 15  as 0 / 2 / 9 on constrained meshes (0x1A000000)
//   19  faces of the constrained mesh at meshIndex, mode 15
//   20 / 21 / 22  every / selected / visible mesh of targetKind, as a whole
//   23 / 24 / 25  point sets, walk modes 0 / 2 / 1 of the point-set manager
// Any other code walks nothing.  Tag kinds 22 and the layer kinds (33-35,
// 42-44) do not look at the operation code.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataTagEditor : public twTaskData {
public:
  static constexpr int kTaskId = 0xC;

  // What the task does to each element or object it walks.
  enum TagKind : int32_t {
    kLockVertices = 0,
    kUnlockVertices = 1,
    kLockFaces = 3,
    kUnlockFaces = 4,
    kLockFacesAndVertices = 6,
    kUnlockFacesAndVertices = 7,
    kInvertLockOfFacesAndVertices = 8,
    kHideVertices = 9,
    kShowVertices = 10,
    kHideFaces = 12,
    kShowFaces = 13,
    kHideFacesAndVertices = 15,
    kShowFacesAndVertices = 16,
    kInvertHidingOfFacesAndVertices = 17,
    kTagSeamFaces = 18,         // parameter: the UV attribute
    kClearSeamFaceTags = 19,
    kMorphingSource = 20,
    kMorphingTarget = 21,
    kResetMorphing = 22,        // at once, whatever the operation code
    kLockMeshes = 23,
    kUnlockMeshes = 24,
    kLockPointSets = 25,
    kUnlockPointSets = 26,
    // Layer bits of attribute 8 (parameter: the bit, -1 the active layer):
    kSetVertexLayerBit = 33,    // vertices of the selected faces
    kClearVertexLayerBit = 34,  // vertices of the selected faces
    kClearVertexLayerBitAll = 35,
    kSetFaceLayerBit = 42,      // the selected faces
    kClearFaceLayerBit = 43,    // the selected faces
    kClearFaceLayerBitAll = 44,
    kSetTextureSeamEdges = 45,  // the mesh's selected edges become its seams
    kClearTextureSeamEdges = 46,
  };

  // The kind of the meshes of operations 20 to 22 is always given by the
  // requester.
  twTaskDataTagEditor() { targetKind = -1; }

  int32_t tagKind = 0;
  // The one mesh that operations 9, 15 and 19 walk.
  int32_t meshIndex = 0;
  // Layer bit number (-1 the active layer) or UV attribute id, by tag kind.
  // A layer request with -1 gets the active layer written back here.
  int32_t parameter = 0;
};
