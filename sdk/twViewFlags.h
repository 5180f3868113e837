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

// Decorations of the view.
constexpr int kGridShown = 0x1014B;        // bool: the floor grid (or the unit square)
constexpr int kCrystalBoxShown = 0x1014A;  // bool: the translucent box
constexpr int kCrystalBoxMin = 0x65000;    // vec3f: its two corners
constexpr int kCrystalBoxMax = 0x65001;
constexpr int kAxisLinePoint = 0x64003;    // vec3f: a point of the screen axis's line
constexpr int kAxisLineDirection = 0x64004;  // vec3f
constexpr int kTransformView = 0x20077;    // long: views named "transform" and "stationary" in display mode 1
constexpr int kStationaryView = 0x20078;

// Analytic primitives (the analytic shader).
constexpr int kAnalyticsShown = 0x10144;     // bool: the analytic primitives are drawn at all
constexpr int kAnalyticSolids = 0x10145;     // bool: cylinders and spheres as shaded solids
constexpr int kAnalyticWires = 0x10146;      // bool: cylinders and spheres as yellow wires
constexpr int kAnalyticLineWidth = 0x45002;  // float: line width of the disk outlines

// Home views.
constexpr int kHomeUpAnchored = 0x60015;  // vec3f: up of the eye-anchored home view
constexpr int kHomeEyeOffset = 0x60016;   // vec3f
constexpr int kHomeCenter = 0x60017;      // vec3f
constexpr int kHomeUp = 0x60018;          // vec3f

// Camera operations.
constexpr int kKeepAxisViews = 0x10008;    // bool: rotations refuse to leave a fixed axis view
constexpr int kExponentialDolly = 0x10B01; // bool: a perspective dolly moves the eye alone
constexpr int kDollySpeed = 0x47000;       // float

// Navigation tools.
constexpr int kCursorKind = 0x22002;          // long: the pointer shape the host shows (no change message)
constexpr int kWheelStep = 0x2A001;           // long: pixels of pointer motion one wheel notch stands for
constexpr int kRedrawAfterRotation = 0x10007; // bool: a release redraws with the full pass
constexpr int kHorizontalDollyChosen = 0x10B00;  // bool: the last dolly tool chosen was the horizontal one
constexpr int kPivotPick = 0x10B02;           // bool: entering a navigation scheme orbits about the surface mid-view
constexpr int kMotionVertices = 0x1011F;      // bool: meshes move as vertices while the view moves
constexpr int kBackFaces = 0x10110;           // bool: back faces are drawn

// Lights (drawn by the default-light pass) and what the light tools switch.
constexpr int kHeadLight = 0x10200;       // bool; + n (1-7): light n on, used while the head light is off
constexpr int kLightPosition = 0x70020;   // vec4f + n: the position set of light n (w = 0: a direction)
constexpr int kLightShininess = 0x10210;  // bool: the mesh shaders take the shininess from float 0x40028
constexpr int kMeshColourMode = 0x20071;  // long: colour mode of the mesh shaders (default 2)

// Filled faces of meshes: colours, textures and layers.
constexpr int kMeshColourSubMode = 0x20072;    // long: texture source of colour mode 2
constexpr int kMeshShininess = 0x40028;        // float: shininess while kLightShininess is on
constexpr int kMeshSelectionColour = 0x71002;  // vec4f: selected faces
constexpr int kMeshLockColour = 0x71003;       // vec4f: locked faces
constexpr int kBuiltInTextureShown = 0x10149;  // bool: the built-in texture instead of the object's
constexpr int kBuiltInTexture = 0x20075;       // long: its number
constexpr int kUVLayerA = 0x27002;             // long: current layer of the first UV family
constexpr int kUVLayerB = 0x27003;             // long: current layer of the second family and colour mode 43
constexpr int kDimOtherLayers = 0x1011C;       // bool: colour mode 43 dims faces outside the current layer
constexpr int kImageParameter = 0x4B00A;       // float + k (0-3): the bound image's four parameters

// Hole outlines of meshes.
constexpr int kHoleColour = 0x71004;                // vec4f: an outline
constexpr int kSelectedHoleColour = 0x71005;        // vec4f: the outline of a selected hole
constexpr int kHoleVertexColour = 0x71006;          // vec4f: the dots on its vertices
constexpr int kSelectedHoleVertexColour = 0x71007;  // vec4f
constexpr int kHoleLineWidth = 0x4400A;             // float
constexpr int kHoleVertexSize = 0x4400B;            // float: point size of the dots

// Geometry and plane displays of meshes.
constexpr int kMeshGeometrySource = 0x20081;  // long: 0 positions, 1 second positions, 5 and 6 UV layouts (= kMeshBoxKind)
constexpr int kSliceTolerance = 0x43104;      // float: vertices nearer the plane than this are dotted
constexpr int kSliceProjected = 0x11001;      // bool: the dots are moved onto the plane

// Which meshes the mesh shaders draw, and how they draw them while the view moves.
constexpr int kMeshesHidden = 0x12200;            // bool: display mode 0 leaves the plain meshes out
constexpr int kSmoothMeshes = 0x10107;            // bool: smooth shading of the filled faces
constexpr int kMeshHolesShown = 0x1010D;          // bool: hole outlines of meshes
constexpr int kConstrainedShown = 0x1012C;        // bool: constrained meshes are drawn
constexpr int kConstrainedFilled = 0x1012D;       // bool: constrained meshes show their surface
constexpr int kConstrainedWire = 0x1012F;         // bool: constrained meshes show their wire-frame
constexpr int kConstrainedWireColour = 0x71101;   // vec4f
constexpr int kConstrainedSelectionColour = 0x71102;  // vec4f: selected faces of constrained meshes
constexpr int kSecondPositionsView = 0x2008B;     // long: the view of display mode 8 that shows second positions
constexpr int kMotionPointSize = 0x44009;         // float: point size of meshes moving as vertices
constexpr int kMotionVertexShare = 0x20084;       // long: per cent of the vertices drawn while moving (0-100)

// How the default mesh shader draws each kind, and its plane and overlay displays.
constexpr int kMeshSurface = 0x10106;             // bool: meshes show their surface
constexpr int kMeshWire = 0x10108;                // bool: meshes show their wire-frame
constexpr int kMeshLockMarks = 0x10117;           // bool: dots on the vertices of meshes
constexpr int kMeshWireColour = 0x71001;          // vec4f: wire-frame of meshes and of kind 3
constexpr int kMeshHoleVertices = 0x1010E;        // bool: dots on the hole vertices of meshes
constexpr int kConstrainedSmooth = 0x1012E;       // bool
constexpr int kConstrainedWireAsEdges = 0x10130;  // bool: the wire-only drawing walks edges
constexpr int kLockMarks = 0x10141;               // bool: dots on constrained meshes; none on any kind when off
constexpr int kConstrainedHoles = 0x10133;        // bool: hole outlines of constrained meshes
constexpr int kConstrainedHoleVertices = 0x10134; // bool
constexpr int kKind3Shown = 0x1012B;              // bool: with kKind3Surface, kind 0x18000000 is drawn
constexpr int kKind3Surface = 0x12100;            // bool
constexpr int kKind3Smooth = 0x12101;             // bool
constexpr int kKind3Wire = 0x12102;               // bool
constexpr int kFrontFaces = 0x1010F;              // bool: front faces are drawn (with kBackFaces)
constexpr int kPolygonOffset = 0x10C01;           // bool: filled faces pushed behind their lines
constexpr int kPolygonOffsetFactor = 0x44005;     // float
constexpr int kPolygonOffsetUnits = 0x44006;      // float
constexpr int kColourPlane = 0x10111;             // bool: meshes coloured by the plane
constexpr int kClippingPlane = 0x10112;           // bool: meshes cut at the plane (wins over kColourPlane)
constexpr int kColourPlaneMode = 0x20082;         // long: 0-8, how the plane colours
constexpr int kVertexNormals = 0x1010A;           // bool: normal lines on the vertices
constexpr int kFaceNormals = 0x1010B;             // bool: normal lines on the faces
constexpr int kAttachLines = 0x10119;             // bool: attach lines in colour mode 33

// Point clouds.  Their colour mode is kMeshColourMode's flag.
constexpr int kViewHalfCulling = 0x10103;         // bool: only points whose position faces along the view direction
constexpr int kClipBoxesLookedUp = 0x19003;       // bool: clip boxes of the analytic-surface manager apply
constexpr int kPointClipMode = 0x2007F;           // long: 0 none, 1 clip box, 4 threshold
constexpr int kPointThreshold = 0x20080;          // long: values at or below it are hidden in clip mode 4
constexpr int kSharedClipBox = 0x27008;           // long: box id for point sets without a box of their own
constexpr int kGlobalClipBoxMin = 0x65004;        // vec3f: corners of the global clipping box
constexpr int kGlobalClipBoxMax = 0x65005;
constexpr int kInputClipBoxMin = 0x65006;         // vec3f: corners of the box the point-cloud importer clips to
constexpr int kInputClipBoxMax = 0x65007;
constexpr int kPointColour = 0x64000;             // vec3f: colour of the plain colour modes
constexpr int kPointSize = 0x43106;               // float: point size of the point-cloud shaders
constexpr int kPointTransformKey = 0x2007D;       // long: 0, 1 the 3-D view, 2 the scan grid (= kPointSetBoxKind)
constexpr int kMotionPointShare = 0x2007E;        // long: per cent of the points drawn while the view moves
constexpr int kSliceView = 0x11000;               // bool: only the points near the slice plane are drawn
constexpr int kSlicePlane = 0x130000;             // analytic plane id of the slice plane
constexpr int kResultView = 0x2007A;              // long: result view of the point alignment layout (= kAlignViewB)

// Brushes, painting, smoothing and sculpting.
constexpr int kWeightScale = 0x41000;   // float: scales the weighted brushes, the paint and the smoothing step
constexpr int kBrushStrength = 0x44000; // float: strength of the brushes, a factor on the smoothing step

}  // namespace twViewFlag
