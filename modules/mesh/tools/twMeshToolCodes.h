#pragma once
// Codes that several mesh tools hand to the kernel, the display and the
// host: redraw requests, message classes, display flags, the words of the
// XOR overlay records and the operation codes of the tasks the tools fill
// in.  The tools must agree on them, so each is kept here once; a tool
// names the ones it uses with using-declarations.

#include "twViewFlags.h"

#include <cstdint>

namespace twMeshToolCode {

// Object kinds of the composite meshes; the tools treat both like meshes.
inline constexpr int kCompositeA = 0x18000000;
inline constexpr int kCompositeB = 0x19000000;

// The notice that switches the view layout, with its single-view layout.
inline constexpr uint16_t kMsgViewLayout = 72;
inline constexpr int kLayoutSingle = 1;

// Display flags the tools switch on entry.  0x1012B shows the composite
// kind 0x18000000; the tools turn 0x1012A on for the kind 0x19000000.
inline constexpr int kFlagMeshesShown = twViewFlag::kMeshesShown;
inline constexpr int kFlagSwitch12A = 0x1012A;
inline constexpr int kFlagSwitch12B = twViewFlag::kKind3Shown;

// twViewFlag::kCursorKind value of the plain pointer.
inline constexpr int kCursorPlain = 27;

// targetKind of the mesh index and visible-mesh records: the meshes and
// the constrained meshes.
inline constexpr int kTargetMeshes = 0;
inline constexpr int kTargetConstrained = 1;

// clearMode of twShaderDataClearColor: colour and depth.
inline constexpr int kClearBackground = 3;

// twShaderDataBasicXOR::kind: the rectangle and the line figures.
inline constexpr int32_t kFigureRectangle = 0;
inline constexpr int32_t kFigureLine = 3;

// The state word of the XOR overlay and cross records: what their next
// draw does.
inline constexpr int32_t kErase = 0;
inline constexpr int32_t kShow = 1;
inline constexpr int32_t kMove = 2;

// twTaskDataMeshSelection: opCode that clears the face selection, and the
// rectangle shape.
inline constexpr int kClearFaceSelection = 22;
inline constexpr int kShapeRectangle = 0;

// twTaskDataDeleteMesh: opCode that deletes the selected faces.
inline constexpr int kDeleteSelectedFaces = 2;

}  // namespace twMeshToolCode
