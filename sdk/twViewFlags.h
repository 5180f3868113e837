#pragma once
// Ids of the application flags that the cameras, the frame passes, the
// camera task and the navigation tools read and write (twApp flags; the
// kernel sets their defaults).  Bits 16-19 of an id give the flag's type.

namespace twViewFlag {

// Views and fitting.
constexpr int kYUp = 0x1014F;             // bool: y is the vertical axis (else z)
constexpr int kDisplayMode = 0x20070;     // long: 0 normal, 1 alignment views, 8 whole scene
constexpr int kAlignViewA = 0x20079;      // long: the two alignment views of display mode 1
constexpr int kAlignViewB = 0x2007A;
constexpr int kAnchorMode = 0x2A000;      // long: 0 scene, 1 eye anchored, 2 centre anchored
constexpr int kEyeAnchor = 0x60013;       // vec3f
constexpr int kCenterAnchor = 0x60014;    // vec3f
constexpr int kMeshesShown = 0x10105;     // bool: meshes count in the scene box
constexpr int kPointSetsShown = 0x10100;  // bool: point sets count in the scene box
constexpr int kMeshBoxKind = 0x20081;     // long: object argument of the mesh box queries
constexpr int kPointSetBoxKind = 0x2007D; // long: object argument of the point-set box queries
constexpr int kFitResetsFieldOfView = 0x10B04;  // bool: a fit first takes the home field of view
constexpr int kHomeFieldOfView = 0x40029; // float: degrees

// Home views.
constexpr int kHomeUpAnchored = 0x60015;  // vec3f: up of the eye-anchored home view
constexpr int kHomeEyeOffset = 0x60016;   // vec3f
constexpr int kHomeCenter = 0x60017;      // vec3f
constexpr int kHomeUp = 0x60018;          // vec3f

// Camera operations.
constexpr int kKeepAxisViews = 0x10008;    // bool: rotations refuse to leave a fixed axis view
constexpr int kExponentialDolly = 0x10B01; // bool: a perspective dolly moves the eye alone
constexpr int kDollySpeed = 0x47000;       // float

}  // namespace twViewFlag
