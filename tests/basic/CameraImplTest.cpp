// The camera of one view on its own: the home views ResetView builds from
// the application's view flags, what it derives from its parameters and
// stored matrices (viewing ray, view axes, cutting plane, clipped
// rectangles), the live GL matrices it reads, and the view sets it
// generates around the scene box.  The stand-in kernel keeps the view flags
// at their defaults; a case changes a flag where it needs another value.

#include "CameraExpect.h"
#include "CameraTaskKernel.h"
#include "OffscreenContext.h"

#include "twGLContext.h"
#include "twMat4.h"
#include "twQuat4.h"
#include "twViewFlags.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using camera_expect::ExpectNear;
using camera_expect::IsFinite;
using camera_expect::kDegree;
using camera_fakes::CameraKernel;

// Half way between the reset near (0.1) and far (1000) planes: where the
// axis views start.
constexpr double kAxisDistance = 500.05;

// Distance of the free home views from their centre for a field of view.
double HomeDistance(double fieldOfView) { return 12.990381 * std::cos(fieldOfView / 2 * kDegree); }

// Copies the three doubles out of a camera getter. The pointer refers to the camera's own storage,
// so the copy keeps its values when a later call changes the camera.
twVec3d At(const double* p) { return {p[0], p[1], p[2]}; }

// A camera of the stand-in application with home-view mode `mode` and the
// y axis up or not; the remaining view flags keep their defaults.
struct HomeSetup {
  // Declared before the camera, and so destroyed after it: the camera is given the address of
  // kernel.app and must not outlive it.
  CameraKernel kernel;
  twCameraImpl camera;

  // Mode and axis are fixed here, but a flag changed later through Flag still counts as long as it
  // is set before Reset, because ResetView reads the flags when it runs.
  HomeSetup(int mode, bool yUp)
  {
    kernel.app.longFlags[twViewFlag::kAnchorMode] = mode;
    kernel.app.boolFlags[twViewFlag::kYUp] = yUp;
    camera.SetApp(&kernel.app);
  }
  void Flag(int id, const twVec3f& value) { kernel.app.vecFlags[id] = value; }
  // SetViewType sets both the base type and the type being drawn. ResetView then builds the pose
  // of the base type, so the order of the two calls matters.
  void Reset(int viewType)
  {
    camera.SetViewType(viewType);
    camera.ResetView();
  }
};

// --- Home views --------------------------------------------------------------------------------

TEST(CameraImplReset, DefaultFlagsGiveTheHomePerspective)
{
  // The default field of view is 20 degrees, so its half is 10 and k is 12.990381 × 0.98481, about
  // 12.793.
  const double k = 12.990381 * std::cos(10 * kDegree);
  struct Case {
    const char* name;
    bool yUp;
    twVec3d eye, up;
  };
  // The distance k is added along z after the offset has turned. With z up the eye is therefore
  // (0, 10, 5 + 12.793), and k itself does not move to another axis.
  const Case cases[] = {
      {"y up", true, {10, 5, k}, {0, 1, 0}},
      // The eye offset (10, 5, 0) turns into (0, 10, 5).
      {"z up", false, {0, 10, 5 + k}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HomeSetup home(0, c.yUp);
    twCameraImpl& cam = home.camera;
    // Leftovers of a session that the reset must clear.
    cam.SetNear(3);
    cam.SetFar(7);
    cam.SetChanged(true);
    cam.SetViewportReset(false);
    // A new camera starts with a fit requested, so the request is dropped first. Otherwise the
    // check below could not tell a reset that raises it from one that leaves it alone.
    cam.SetFitRequest(false);
    cam.Rotation() = QuaternionFromAxisAngle({1, 2, 3}, 0.7);

    home.Reset(0);
    ExpectNear(At(cam.GetCenter()), {0, 0, 0});
    ExpectNear(At(cam.GetEye()), c.eye, 1e-6);
    ExpectNear(At(cam.GetUp()), c.up);
    EXPECT_FLOAT_EQ(cam.GetFieldOfView(), 20.0f);
    EXPECT_FLOAT_EQ(cam.GetNear(), 0.1f);
    EXPECT_FLOAT_EQ(cam.GetFar(), 1000.0f);
    // All zero stands for no rotation. It differs from the (0, 0, 1, 0) of a new camera, which is
    // a half turn about z.
    EXPECT_EQ(cam.Rotation(), twQuat4d(0, 0, 0, 0));
    EXPECT_FALSE(cam.IsChanged());
    EXPECT_TRUE(cam.IsViewportReset());
    EXPECT_FALSE(cam.IsFitRequested()) << "fitting after a reset is the caller's request";
  }
}

// Every flag apart, so that a swapped flag, a turned centre or a centre that
// ignores the anchor shows.  With z up A, C, D and E turn (x, y, z) -> (z, x, y);
// B does not.
void SetDistinctHomeFlags(HomeSetup& home)
{
  // The letters used above and in the case names are, in the order of the five vector flags set
  // here, A, C, D, B and E.
  home.Flag(twViewFlag::kEyeAnchor, {1, 2, 3});
  home.Flag(twViewFlag::kHomeUpAnchored, {0.6f, 0.8f, 0});
  home.Flag(twViewFlag::kHomeEyeOffset, {2, -3, 4});
  home.Flag(twViewFlag::kHomeCenter, {4, 5, 6});
  home.Flag(twViewFlag::kHomeUp, {0, 0.6f, 0.8f});
  // Twice the default of 20, so a reset that ignores the flag shows both in the field of view and
  // in the distance, which becomes 12.990381 × cos 20°, about 12.207.
  home.kernel.app.floatFlags[twViewFlag::kHomeFieldOfView] = 40.0f;
}

// Modes 0 and 2 place the eye relative to the home centre. Mode 1 fixes the eye at the anchor and
// derives the centre from it. In both, the distance k follows from the home field of view.
TEST(CameraImplReset, FreeViewsStandOffTheCentreOrLookFromTheAnchor)
{
  const double k = HomeDistance(40);
  struct Case {
    const char* name;
    int mode;
    bool yUp;
    twVec3d eye, center, up;
  };
  // With z up the offset (2, -3, 4) turns into (4, 2, -3). Added to the unturned centre (4, 5, 6)
  // it gives (8, 7, 3), and k then goes onto z. The up vector (0, 0.6, 0.8) turns into (0.8, 0,
  // 0.6).
  const Case cases[] = {
      {"mode 0, y up: B + D + (0, 0, k)", 0, true, {6, 2, 10 + k}, {4, 5, 6}, {0, 0.6, 0.8}},
      {"mode 0, z up: D and E turned", 0, false, {8, 7, 3 + k}, {4, 5, 6}, {0.8, 0, 0.6}},
      {"mode 2 as mode 0, y up", 2, true, {6, 2, 10 + k}, {4, 5, 6}, {0, 0.6, 0.8}},
      {"mode 2 as mode 0, z up", 2, false, {8, 7, 3 + k}, {4, 5, 6}, {0.8, 0, 0.6}},
      // The centre follows the anchor: A - (0, 0, k), not (0, 0, -k).
      {"mode 1, y up: from A towards -z", 1, true, {1, 2, 3}, {1, 2, 3 - k}, {0.6, 0.8, 0}},
      {"mode 1, z up: A and C turned", 1, false, {3, 1, 2}, {3, 1, 2 - k}, {0, 0.6, 0.8}},
  };
  for (const Case& c : cases) {
    // Types 0 and 1 are the two free views. They share one home pose, so each case runs for both
    // with the same expected numbers.
    for (int type : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type));
      HomeSetup home(c.mode, c.yUp);
      SetDistinctHomeFlags(home);
      home.Reset(type);
      ExpectNear(At(home.camera.GetEye()), c.eye, 1e-6);
      ExpectNear(At(home.camera.GetCenter()), c.center, 1e-6);
      // The flags are floats: 0.6f lies about 2.4e-8 from 0.6, which is more than the default
      // tolerance of 1e-9.
      ExpectNear(At(home.camera.GetUp()), c.up, 1e-6);
      EXPECT_FLOAT_EQ(home.camera.GetFieldOfView(), 40.0f);
    }
  }
}

// An axis view takes the home centre or the anchor from the flags, but its distance, its direction
// and its up vector are its own. The home eye offset and both home up flags must not leak into it.
TEST(CameraImplReset, AxisViewsStandOffAlongTheirAxis)
{
  const double d = kAxisDistance;
  // Offset of the eye from the centre, and the up vector.
  struct Row {
    int type;
    twVec3d offsetYUp, upYUp, offsetZUp, upZUp;
  };
  // Top view with y up as an example: in modes 0 and 2 the centre is (4, 5, 6) and the eye (4,
  // 505.05, 6). In mode 1 the eye is the anchor (1, 2, 3) and the centre (1, -498.05, 3).
  const Row rows[] = {
      {2, {0, d, 0}, {0, 0, -1}, {0, 0, d}, {0, 1, 0}},   // top
      {3, {0, -d, 0}, {0, 0, 1}, {0, 0, -d}, {0, 1, 0}},  // bottom
      {4, {0, 0, d}, {0, 1, 0}, {0, -d, 0}, {0, 0, 1}},   // front
      {5, {0, 0, -d}, {0, 1, 0}, {0, d, 0}, {0, 0, 1}},   // back
      {6, {-d, 0, 0}, {0, 1, 0}, {-d, 0, 0}, {0, 0, 1}},  // left
      {7, {d, 0, 0}, {0, 1, 0}, {d, 0, 0}, {0, 0, 1}},    // right
  };
  // The home centre is used as given for both up axes, while the anchor below turns from (1, 2, 3)
  // into (3, 1, 2) with z up.
  const twVec3d center(4, 5, 6);
  for (const Row& row : rows) {
    for (int mode : {0, 1, 2}) {
      for (bool yUp : {true, false}) {
        SCOPED_TRACE("type " + std::to_string(row.type) + ", mode " + std::to_string(mode) +
                     (yUp ? ", y up" : ", z up"));
        HomeSetup home(mode, yUp);
        SetDistinctHomeFlags(home);
        twCameraImpl& cam = home.camera;
        // Differs from the home field of view of 40 set by the flags, so a reset that wrongly
        // takes the flag for an axis view is noticed.
        cam.SetFieldOfView(33);
        home.Reset(row.type);
        const twVec3d offset = yUp ? row.offsetYUp : row.offsetZUp;
        const twVec3d anchor = yUp ? twVec3d(1, 2, 3) : twVec3d(3, 1, 2);
        // Mode 1 swaps the roles: the eye is known and the centre is found by subtracting the
        // offset, so the viewing direction stays the same as in the other modes.
        if (mode == 1) {
          ExpectNear(At(cam.GetEye()), anchor, 1e-6);
          ExpectNear(At(cam.GetCenter()), anchor - offset, 1e-5);
        } else {
          ExpectNear(At(cam.GetCenter()), center, 1e-6);
          ExpectNear(At(cam.GetEye()), center + offset, 1e-5);
        }
        ExpectNear(At(cam.GetUp()), yUp ? row.upYUp : row.upZUp);
        EXPECT_EQ(cam.GetFieldOfView(), 33.0f) << "only the free views take the home field of view";
        EXPECT_EQ(cam.GetViewType(), row.type);
      }
    }
  }
}

// The eye stands on the side the label names and looks back across the centre, so the direction is
// opposite to the eye offset: the left view stands at -x and looks along +x. Changing from y up to
// z up turns the top, bottom, front and back views but leaves left and right as they are.
TEST(CameraImplReset, AxisViewsLookAlongTheirLabel)
{
  struct Case {
    const char* name;
    int type;
    bool yUp;
    twVec3d direction;
  };
  const Case cases[] = {
      {"top, y up", 2, true, {0, -1, 0}},    {"bottom, y up", 3, true, {0, 1, 0}},
      {"front, y up", 4, true, {0, 0, -1}},  {"back, y up", 5, true, {0, 0, 1}},
      {"left, y up", 6, true, {1, 0, 0}},    {"right, y up", 7, true, {-1, 0, 0}},
      {"top, z up", 2, false, {0, 0, -1}},   {"bottom, z up", 3, false, {0, 0, 1}},
      {"front, z up", 4, false, {0, 1, 0}},  {"back, z up", 5, false, {0, -1, 0}},
      {"left, z up", 6, false, {1, 0, 0}},   {"right, z up", 7, false, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      HomeSetup home(mode, c.yUp);
      SetDistinctHomeFlags(home);
      home.Reset(c.type);
      // The direction also passes through the camera's rotation. The reset has set that to zero,
      // so this is simply the unit vector from eye to centre.
      ExpectNear(home.camera.GetViewDirection(), c.direction, 1e-9);
    }
  }
}

// The camera keeps two view types: the base type, which a reset returns to, and the current one,
// which may be switched for a while. SetCurrentViewType changes just the second.
TEST(CameraImplReset, ResetReturnsToTheBaseViewType)
{
  HomeSetup home(0, true);
  twCameraImpl& cam = home.camera;
  cam.SetViewType(4);
  cam.SetCurrentViewType(1);
  EXPECT_EQ(cam.GetViewType(), 1);
  EXPECT_EQ(cam.GetBaseViewType(), 4);
  cam.ResetView();
  EXPECT_EQ(cam.GetViewType(), 4);
  ExpectNear(At(cam.GetEye()), {0, 0, kAxisDistance}, 1e-5);
}

// Labels end at 7. A reset with a larger type still clears the clip planes, the rotation and the
// flags, but has no pose to build and leaves eye, centre, up and field of view alone.
TEST(CameraImplReset, TypeBeyondTheLabelsKeepsThePose)
{
  HomeSetup home(0, true);
  twCameraImpl& cam = home.camera;
  cam.SetViewType(9);
  // The current type is a valid free view here. If the reset went by it instead of the base type
  // 9, the pose set below would be replaced.
  cam.SetCurrentViewType(0);
  cam.SetEye(1, 2, 3);
  cam.SetCenter(4, 5, 6);
  cam.SetUp(0, 0, 1);
  cam.SetFieldOfView(55);
  cam.SetNear(3);
  cam.SetFar(7);
  cam.SetChanged(true);
  cam.SetViewportReset(false);
  cam.Rotation() = QuaternionFromAxisAngle({0, 1, 0}, 0.5);

  cam.ResetView();
  EXPECT_EQ(cam.GetViewType(), 9);
  EXPECT_EQ(cam.GetBaseViewType(), 9);
  EXPECT_FLOAT_EQ(cam.GetNear(), 0.1f);
  EXPECT_FLOAT_EQ(cam.GetFar(), 1000.0f);
  EXPECT_EQ(cam.Rotation(), twQuat4d(0, 0, 0, 0));
  EXPECT_FALSE(cam.IsChanged());
  EXPECT_TRUE(cam.IsViewportReset());
  // Exact comparison is right here, because the values must be the ones set above and not the
  // result of any calculation.
  EXPECT_EQ(At(cam.GetEye()), twVec3d(1, 2, 3));
  EXPECT_EQ(At(cam.GetCenter()), twVec3d(4, 5, 6));
  EXPECT_EQ(At(cam.GetUp()), twVec3d(0, 0, 1));
  EXPECT_EQ(cam.GetFieldOfView(), 55.0f);
}

// For a free view the field of view is taken even when the home mode, here 3, selects no pose. The
// two steps are independent, so the 55 set below becomes 20 while eye, centre and up stay.
TEST(CameraImplReset, UnknownHomeModeKeepsThePoseButTakesTheFieldOfView)
{
  HomeSetup home(3, true);
  twCameraImpl& cam = home.camera;
  cam.SetEye(1, 2, 3);
  cam.SetCenter(4, 5, 6);
  cam.SetUp(0, 0, 1);
  cam.SetFieldOfView(55);
  home.Reset(0);
  EXPECT_EQ(At(cam.GetEye()), twVec3d(1, 2, 3));
  EXPECT_EQ(At(cam.GetCenter()), twVec3d(4, 5, 6));
  EXPECT_EQ(At(cam.GetUp()), twVec3d(0, 0, 1));
  EXPECT_FLOAT_EQ(cam.GetFieldOfView(), 20.0f);
  EXPECT_FLOAT_EQ(cam.GetNear(), 0.1f);
}

// No SetApp call is made in this case, so ResetView has to work without flags. With a field of
// view of 30 the free views stand at 12.990381 × cos 15°, about 12.548.
TEST(CameraImplReset, WithoutApplicationUsesBuiltInValues)
{
  // Field of view 30, no eye offset, centre at the origin, y up.
  struct Case {
    int type;
    twVec3d eye, up;
  };
  const Case cases[] = {
      {0, {0, 0, HomeDistance(30)}, {0, 1, 0}},
      {1, {0, 0, HomeDistance(30)}, {0, 1, 0}},
      {2, {0, kAxisDistance, 0}, {0, 0, -1}},
      {6, {-kAxisDistance, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    twCameraImpl cam;
    // 12 is neither the built-in 30 nor the flag default of 20. The free types must replace it and
    // the axis types must keep it.
    cam.SetFieldOfView(12);
    cam.SetViewType(c.type);
    cam.ResetView();
    ExpectNear(At(cam.GetEye()), c.eye, 1e-5);
    ExpectNear(At(cam.GetCenter()), {0, 0, 0});
    ExpectNear(At(cam.GetUp()), c.up);
    EXPECT_FLOAT_EQ(cam.GetFieldOfView(), c.type <= 1 ? 30.0f : 12.0f);
    EXPECT_TRUE(IsFinite(cam.GetViewDirection()));
  }
}

// --- Plain state -------------------------------------------------------------------------------

TEST(CameraImplState, NewCameraAsksForAFitAndHasNoBox)
{
  twCameraImpl cam;
  EXPECT_TRUE(cam.IsFitRequested());
  EXPECT_TRUE(cam.IsViewportReset());
  EXPECT_FALSE(cam.IsChanged());
  EXPECT_FALSE(cam.GetBoxFlag());
  EXPECT_EQ(cam.GetViewType(), 0);
  EXPECT_EQ(cam.GetBaseViewType(), 0);
  // The starting rotation is a half turn about z, not the identity. Code that needs an unturned
  // camera has to reset it or set the rotation first.
  EXPECT_EQ(cam.Rotation(), twQuat4d(0, 0, 1, 0));
  // A default twMat4d is the identity, so all transforms and inverses can be used before anything
  // has been stored. The ray test with a flattened projection relies on this.
  for (int i = 0; i < twCameraImpl::kTransformCount; ++i)
    EXPECT_EQ(cam.Stored(static_cast<twCameraImpl::Transform>(i)), twMat4d()) << "transform " << i;
  EXPECT_EQ(cam.GetModelViewMatrix(), twMat4d());

  EXPECT_FALSE(cam.HasBoundingBox()) << "min 1e20 lies above max -1e20";
  // The bounds are narrowed to float because 1e20 has no exact float value. The check then holds
  // whether the double came from 1e20 or from 1e20f.
  EXPECT_FLOAT_EQ(static_cast<float>(cam.GetBoundingBox().min.x), 1e20f);
  EXPECT_FLOAT_EQ(static_cast<float>(cam.GetBoundingBox().max.x), -1e20f);

  // Minimum and maximum are equal here, which still counts as a box. Just a minimum above the
  // maximum marks the box as absent.
  const twBox3d point({1.5, -2, 3}, {1.5, -2, 3});
  cam.SetBoundingBox(point);
  EXPECT_TRUE(cam.HasBoundingBox()) << "a single point is a box";
  EXPECT_EQ(cam.GetBoundingBox(), point);
}

TEST(CameraImplState, StateRoundTripsAndSetsBothViewTypes)
{
  twCameraImpl cam;
  // Taken before SetState and read after it, so the test also proves that the state is written
  // into the same storage and a pointer held by a caller stays current.
  const double* eye = cam.GetEye();
  twCameraState state;
  state.viewType = 5;
  state.fieldOfView = 42.5f;
  state.nearClip = 2.0f;
  state.farClip = 300.0f;
  state.eye = {1, -2, 3};
  state.center = {4, 5, -6};
  state.up = {0, 0, 2};
  // Makes the current type differ from both the old base type 0 and the new type 5, so SetState
  // must overwrite the pair.
  cam.SetCurrentViewType(3);
  cam.SetState(state);

  EXPECT_EQ(cam.GetViewType(), 5);
  EXPECT_EQ(cam.GetBaseViewType(), 5);
  // The numbers have exact float and double values, so plain equality will do. The up vector of
  // length 2 must come back as it went in, not normalised.
  const twCameraState back = cam.GetState();
  EXPECT_EQ(back.viewType, 5);
  EXPECT_EQ(back.fieldOfView, 42.5f);
  EXPECT_EQ(back.nearClip, 2.0f);
  EXPECT_EQ(back.farClip, 300.0f);
  EXPECT_EQ(back.eye, state.eye);
  EXPECT_EQ(back.center, state.center);
  EXPECT_EQ(back.up, state.up);
  EXPECT_EQ(cam.GetFieldOfView(), 42.5f);
  EXPECT_EQ(At(cam.GetCenter()), state.center);
  // The getters hand out the camera's own storage.
  EXPECT_EQ(At(eye), state.eye);

  // The record reports the view type being drawn.
  cam.SetCurrentViewType(1);
  EXPECT_EQ(cam.GetState().viewType, 1);
}

// A resize asks for the viewport to be set again but does not ask for a new fit: the request
// cleared below must still be clear afterwards.
TEST(CameraImplState, ResizeAsksForAViewportResetAndClearsTheChange)
{
  twCameraImpl cam;
  cam.SetChanged(true);
  cam.SetViewportReset(false);
  cam.SetFitRequest(false);
  cam.OnResize(320, 200);
  EXPECT_TRUE(cam.IsViewportReset());
  EXPECT_FALSE(cam.IsChanged());
  EXPECT_FALSE(cam.IsFitRequested());
}

// Each matrix goes into its own slot and its inverse into a partner slot. Four different matrices
// are used so that an inverse stored under the wrong partner fails the product check.
TEST(CameraImplState, StoreWithInversePairsEachTransformWithItsInverse)
{
  twCameraImpl cam;
  const twCameraImpl::Transform slots[] = {twCameraImpl::kViewport, twCameraImpl::kProjection,
                                           twCameraImpl::kModelView, twCameraImpl::kFull};
  for (int i = 0; i < 4; ++i) {
    // s runs from 2 to 5 and keeps the matrix invertible. Its determinant is (s + 1)(s(s + 2) -
    // 1), which is 3 × 7 = 21 for the first slot.
    const double s = i + 2;
    const twMat4d matrix(s, 0, 1, 3,  //
                         0, s + 1, 0, -i,  //
                         1, 0, s + 2, 5,  //
                         0, 0, 0, 1);
    cam.StoreWithInverse(slots[i], matrix);
    EXPECT_EQ(cam.Stored(slots[i]), matrix);
    // This arithmetic relies on the enumeration listing the inverses in the same order as the
    // transforms, with kViewport at zero. Reordering either group breaks the pairing.
    const auto inverse = static_cast<twCameraImpl::Transform>(slots[i] + twCameraImpl::kInverseViewport);
    ExpectNear(cam.Stored(inverse) * matrix, twMat4d(), 1e-12);
  }
}

// A matrix without a usable inverse must not disturb the stored one, because Unproject works from
// the inverses and a ray of NaNs would spread into whatever uses it.
TEST(CameraImplState, SingularTransformKeepsTheLastGoodInverse)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    twMat4d matrix;
  };
  // The first three have determinant zero. The last two need a check for finite values: in the
  // infinite one the upper left block is the identity, yet the inverse would carry an infinite
  // translation.
  const Case cases[] = {
      {"all zero", twMat4d(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
      {"zero row", twMat4d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)},
      {"two equal rows", twMat4d(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1)},
      {"not a number", twMat4d(nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
      {"infinite", twMat4d(1, 0, 0, inf, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
  };
  // A scale by two, whose inverse differs from the identity a new camera holds. Falling back to
  // the identity would therefore be noticed as well as overwriting.
  const twMat4d good(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twCameraImpl cam;
    cam.StoreWithInverse(twCameraImpl::kProjection, good);
    const twMat4d inverse = cam.Stored(twCameraImpl::kInverseProjection);
    cam.StoreWithInverse(twCameraImpl::kProjection, c.matrix);
    EXPECT_EQ(cam.Stored(twCameraImpl::kInverseProjection), inverse);
    const twLine3d ray = cam.Unproject(10, 20);
    EXPECT_TRUE(IsFinite(ray.origin) && IsFinite(ray.direction));
  }
}

// --- Rays, axes and planes ---------------------------------------------------------------------

// A perspective or orthographic frame as the frame set-up pass stores it:
// viewport, projection (glFrustum or glOrtho written out), model-view
// (gluLookAt written out), their product and the inverses.
struct Frame {
  // Eye and centre differ in x, y and z, so the view axis is parallel to no scene axis and a
  // swapped or negated component changes the results.
  twVec3d eye{3, -2, 8};
  twVec3d center{0.5, 1, -1};
  twVec3d up{0, 1, 0};
  int width = 640, height = 480;
  // An off-centre volume, so that a ray through the middle of the window is
  // not the view axis.
  double left = -0.3, right = 0.5, bottom = -0.2, top = 0.25, zNear = 0.5, zFar = 200;

  // Rows are written for column vectors. With these bounds the first row is (1.25, 0, 0.25, 0): 2
  // × 0.5 / 0.8, and (0.5 - 0.3) / 0.8 for the shift of the off-centre volume.
  twMat4d Frustum() const
  {
    const double w = right - left, h = top - bottom, depth = zFar - zNear;
    return {2 * zNear / w, 0, (right + left) / w, 0,  //
            0, 2 * zNear / h, (top + bottom) / h, 0,  //
            0, 0, -(zFar + zNear) / depth, -2 * zFar * zNear / depth,  //
            0, 0, -1, 0};
  }
  // A box sixteen times the frustum's near face.
  twMat4d Ortho() const
  {
    // The bounds become -4.8 to 8 across and -3.2 to 4 up. They keep the off-centre shape of the
    // frustum's near face.
    const double l = 16 * left, r = 16 * right, b = 16 * bottom, t = 16 * top;
    return {2 / (r - l), 0, 0, -(r + l) / (r - l),  //
            0, 2 / (t - b), 0, -(t + b) / (t - b),  //
            0, 0, -2 / (zFar - zNear), -(zFar + zNear) / (zFar - zNear),  //
            0, 0, 0, 1};
  }
  // Builds an orthonormal frame: f points forward, s to the right, and u is the up vector made
  // perpendicular to both. The last column moves the eye to the origin. The up vector must not be
  // parallel to the viewing direction, or s would have no length.
  twMat4d LookAt() const
  {
    const twVec3d f = (center - eye).Normalized();
    const twVec3d s = f.Cross(up).Normalized();
    const twVec3d u = s.Cross(f);
    return {s.x, s.y, s.z, -s.Dot(eye),  //
            u.x, u.y, u.z, -u.Dot(eye),  //
            -f.x, -f.y, -f.z, f.Dot(eye),  //
            0, 0, 0, 1};
  }
  // Stores all four transforms together, as Unproject reads inverses while the tests project with
  // kFull. Storing just some of them would leave the two directions out of step.
  void StoreInto(twCameraImpl& cam, const twMat4d& projection) const
  {
    const twMat4d viewport = MakeViewportMat4d(0, 0, width, height);
    const twMat4d modelView = LookAt();
    cam.StoreWithInverse(twCameraImpl::kViewport, viewport);
    cam.StoreWithInverse(twCameraImpl::kProjection, projection);
    cam.StoreWithInverse(twCameraImpl::kModelView, modelView);
    // The model-view matrix acts first and the viewport last, so kFull takes a scene point
    // straight to window pixels after the division by w.
    cam.StoreWithInverse(twCameraImpl::kFull, viewport * projection * modelView);
  }
};

// Points spread through the viewing volume, near and far, off the axis.
const twVec3d kScenePoints[] = {{0.5, 1, -1}, {1, 0, 2}, {-1.5, 2, -4}, {2.5, -1, 5}, {0, 0, -30}};

// A round trip: each point is projected to a pixel with kFull, then Unproject must give a ray
// through that point from the pixel's x and y alone. The depth is not passed on, so the whole line
// is checked and not a single position.
TEST(CameraImplRay, PerspectiveRayRunsFromTheEyeThroughTheProjectedPoint)
{
  const Frame frame;
  twCameraImpl cam;
  frame.StoreInto(cam, frame.Frustum());
  const twMat4d full = cam.Stored(twCameraImpl::kFull);
  for (const twVec3d& point : kScenePoints) {
    SCOPED_TRACE(testing::Message() << "point " << point.x << ", " << point.y << ", " << point.z);
    const twVec3d pixel = TransformPointMat4d(full, point);
    const twLine3d ray = cam.Unproject(static_cast<float>(pixel.x), static_cast<float>(pixel.y));
    const double range = (point - frame.eye).Length();
    // Pixels are passed as floats, so the allowed miss grows with distance. Below 1024 a float is
    // off by at most 3e-5 pixel, and a pixel spans about 0.0025 of the range, which gives some
    // 8e-8 of the range.
    EXPECT_LE(PointLineDistance3d(ray, point), 1e-6 * range);
    EXPECT_NEAR(ray.direction.Length(), 1.0, 1e-12);
    EXPECT_GT(ray.direction.Dot(point - ray.origin), 0.0) << "the ray runs into the scene";
    // Every perspective ray starts on the near plane, on its way from the eye.
    EXPECT_LE(PointLineDistance3d(ray, frame.eye), 1e-6 * range);
    // Measures the depth along the view axis. The distance from the eye to an off-axis origin is
    // longer than zNear, so comparing lengths would be wrong.
    EXPECT_NEAR((ray.origin - frame.eye).Dot((frame.center - frame.eye).Normalized()), frame.zNear, 1e-6);
  }
}

// In an orthographic view the pixel shifts the ray but does not turn it. The near and far points
// move alike, so the direction can be held to 1e-12 although the pixel is rounded to float.
TEST(CameraImplRay, OrthographicRaysRunParallelThroughTheProjectedPoint)
{
  const Frame frame;
  twCameraImpl cam;
  frame.StoreInto(cam, frame.Ortho());
  const twMat4d full = cam.Stored(twCameraImpl::kFull);
  const twVec3d axis = (frame.center - frame.eye).Normalized();
  for (const twVec3d& point : kScenePoints) {
    SCOPED_TRACE(testing::Message() << "point " << point.x << ", " << point.y << ", " << point.z);
    const twVec3d pixel = TransformPointMat4d(full, point);
    const twLine3d ray = cam.Unproject(static_cast<float>(pixel.x), static_cast<float>(pixel.y));
    EXPECT_LE(PointLineDistance3d(ray, point), 1e-6 * (point - frame.eye).Length());
    ExpectNear(ray.direction, axis, 1e-12);
  }
}

TEST(CameraImplRay, DegenerateRayPointsAlongZ)
{
  // An inverse projection that drops depth sends the near and far points
  // to one place.
  twCameraImpl cam;
  // The other stored inverses are still the identity. Pixel (3, 4) therefore gives (3, 4, 0) for
  // both the near and the far point, their difference has no length to normalise, and the fixed
  // direction +z takes its place.
  cam.Store(twCameraImpl::kInverseProjection, twMat4d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1));
  const twLine3d ray = cam.Unproject(3, 4);
  EXPECT_EQ(ray.direction, twVec3d(0, 0, 1));
  ExpectNear(ray.origin, {3, 4, 0});
}

// The axes come from eye, centre and up and are then turned by the inverse of the camera's
// rotation. GetViewDirection and GetViewAxes must agree on the direction, so both are checked
// against one value.
TEST(CameraImplRay, ViewAxesTurnBackThroughTheRotation)
{
  const double half = std::sqrt(0.5);
  struct Case {
    const char* name;
    twQuat4d rotation;
    twVec3d right, up, direction;
  };
  // Eye on +z looking at the origin, up (0, 2, 0): the up vector keeps its
  // length, the other two are unit vectors.
  const Case cases[] = {
      {"none (all zero)", {0, 0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, -1}},
      {"identity", {0, 0, 0, 1}, {1, 0, 0}, {0, 2, 0}, {0, 0, -1}},
      {"a new camera's half turn about z", {0, 0, 1, 0}, {-1, 0, 0}, {0, -2, 0}, {0, 0, -1}},
      // The inverse rotation applies: a quarter turn about +y brings -z to +x.
      {"quarter turn about y", {0, half, 0, half}, {0, 0, 1}, {0, 2, 0}, {1, 0, 0}},
      {"quarter turn about x", {half, 0, 0, half}, {1, 0, 0}, {0, 0, -2}, {0, -1, 0}},
      {"unnormalised quarter turn about x", {3, 0, 0, 3}, {1, 0, 0}, {0, 0, -2}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twCameraImpl cam;
    cam.SetEye(0, 0, 10);
    cam.SetCenter(0, 0, 0);
    cam.SetUp(0, 2, 0);
    cam.Rotation() = c.rotation;
    ExpectNear(cam.GetViewDirection(), c.direction);
    twVec3d right, up, direction;
    cam.GetViewAxes(right, up, direction);
    ExpectNear(right, c.right);
    ExpectNear(up, c.up);
    ExpectNear(direction, c.direction);
  }
}

// With eye and centre in one place there is no viewing direction, and +z stands in. The up vector
// below is parallel to that, so the right vector has no natural value either; it just has to be
// finite.
TEST(CameraImplRay, ViewAxesOfACameraOnItsCentreStayFinite)
{
  twCameraImpl cam;
  cam.SetEye(1, 1, 1);
  cam.SetCenter(1, 1, 1);
  cam.SetUp(0, 0, 1);
  EXPECT_EQ(cam.GetViewDirection(), twVec3d(0, 0, 1));
  twVec3d right, up, direction;
  cam.GetViewAxes(right, up, direction);
  EXPECT_TRUE(IsFinite(right) && IsFinite(up) && IsFinite(direction));
}

// The plane contains the drawn line in every view; the view type decides its second direction.
// Free views use the line to the eye, axis views the viewing direction.
TEST(CameraImplRay, ViewPlaneOfAScreenLine)
{
  // Eye on +z looking at the origin; the line drawn runs along x at y = 1.
  const twVec3d eye(0, 0, 10), p0(-1, 1, 0), p1(1, 1, 0);
  struct Case {
    const char* name;
    int viewType;
    bool throughEye;
  };
  // Through the eye the plane is 10y + z = 10, which the eye (0, 0, 10) and both ends of the line
  // satisfy. Along the viewing direction -z it is y = 1, one unit from the eye.
  const Case cases[] = {
      // Perspective cuts fan out from the eye.
      {"perspective", 0, true},
      {"orthographic", 1, true},
      // Axis views cut along the view direction.
      {"top", 2, false},
      {"right", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twCameraImpl cam;
    cam.SetEye(eye.x, eye.y, eye.z);
    cam.SetCenter(0, 0, 0);
    cam.SetUp(0, 1, 0);
    // Just the type changes between cases. The pose stays the same even for the right view, so any
    // difference in the plane comes from the type.
    cam.SetCurrentViewType(c.viewType);
    const twPlane3d plane = cam.GetViewPlane(p0, p1);
    EXPECT_NEAR(plane.SignedDistance(p0), 0.0, 1e-12);
    EXPECT_NEAR(plane.SignedDistance(p1), 0.0, 1e-12);
    EXPECT_NEAR(plane.normal.Length(), 1.0, 1e-12);
    if (c.throughEye) {
      EXPECT_NEAR(plane.SignedDistance(eye), 0.0, 1e-9);
    } else {
      // The sign of the normal is part of the result: a line drawn from left to right gives a
      // plane facing up. Callers that keep one side of the cut depend on it.
      ExpectNear(plane.normal, {0, 1, 0}, 1e-12);
      EXPECT_NEAR(plane.AbsDistance(eye), 1.0, 1e-12);
    }
  }
}

// --- Viewport rectangles -----------------------------------------------------------------------

TEST(CameraImplViewport, RectanglesAreCutToTheActiveView)
{
  CameraKernel kernel(1, 800, 600);
  twCameraImpl& cam = kernel.Active();
  // The rectangle is inclusive: its maximum is the last pixel, so an 800 by 600 view ends at (799,
  // 599).
  const twBox2d view = cam.GetViewportRect();
  EXPECT_EQ(view.min, twVec2d(0, 0));
  EXPECT_EQ(view.max, twVec2d(799, 599));

  struct Case {
    const char* name;
    twVec2d p0, p1, min, max;
  };
  // The corners are put in order as well as cut. (300, 100) and (100, 400) become (100, 100) to
  // (300, 400), and in the top edge case -10 rises to 0 and 1000 drops to 599.
  const Case cases[] = {
      {"both points outside", {-50, -20}, {900, 700}, {0, 0}, {799, 599}},
      {"both outside, given the other way", {900, 700}, {-50, -20}, {0, 0}, {799, 599}},
      {"inside, corners swapped", {300, 100}, {100, 400}, {100, 100}, {300, 400}},
      {"across the top edge", {-10, 100}, {200, 1000}, {0, 100}, {200, 599}},
      {"on the last pixel", {799, 599}, {0, 0}, {0, 0}, {799, 599}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const twBox2d rect = cam.ClipRectToViewport(c.p0, c.p1);
    EXPECT_EQ(rect.min, c.min);
    EXPECT_EQ(rect.max, c.max);
  }

  // The size is asked each time: a resized view cuts to its new size.
  kernel.display.width = 320;
  kernel.display.height = 200;
  const twBox2d rect = cam.ClipRectToViewport({-5, -5}, {1000, 1000});
  EXPECT_EQ(rect.max, twVec2d(319, 199));
}

// --- Live GL matrices --------------------------------------------------------------------------

// GL keeps its matrices column by column.
void LoadGLMatrix(GLenum mode, const twMat4d& rowMajor)
{
  glMatrixMode(mode);
  // Our matrices are stored row by row, hence the transpose. The temporary lives until the call
  // returns, and GL has copied the sixteen values by then.
  glLoadMatrixd(rowMajor.Transposed().m);
}

// The matrices are read from the current GL context, not from the camera's stored transforms,
// which are left at the identity here. Without a current context the reads would have no state to
// return.
TEST(CameraImplGL, WindowMatricesAreTheLiveGLStateRowMajor)
{
  ContextPtr context = MakeCurrentOffscreen();
  ASSERT_TRUE(context);
  CameraKernel kernel(1, 640, 480);
  twCameraImpl& cam = kernel.Active();
  const Frame frame;
  const twMat4d projection = frame.Frustum();
  const twMat4d modelView = frame.LookAt();
  LoadGLMatrix(GL_PROJECTION, projection);
  LoadGLMatrix(GL_MODELVIEW, modelView);
  // A failed load would leave older matrices in place, and the comparisons below would then blame
  // the camera.
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  twMat4d viewport, gotProjection, gotModelView;
  const twMat4d full = cam.GetWindowMatrices(&viewport, &gotProjection, &gotModelView);
  // GL may keep its matrices in single precision.
  const double tolerance = 1e-5;
  EXPECT_EQ(viewport, MakeViewportMat4d(0, 0, 640, 480));
  ExpectNear(gotProjection, projection, tolerance);
  ExpectNear(gotModelView, modelView, tolerance);
  const twMat4d expected = viewport * projection * modelView;
  // The viewport scales the result to pixels and enlarges the rounding of the single-precision
  // matrices, so the product gets a wider tolerance than its factors.
  ExpectNear(full, expected, 1e-3);
  ExpectNear(cam.GetWindowTransform(), expected, 1e-3);
  // Null out arguments are skipped.
  ExpectNear(cam.GetWindowMatrices(nullptr, nullptr, nullptr), expected, 1e-3);
}

// The measure is the length in pixels of the camera's up vector after its rotation. The scale
// differs across and up, so the result depends on where the vector ends up pointing.
TEST(CameraImplGL, PixelsPerUnitMeasureTheTurnedUpVector)
{
  ContextPtr context = MakeCurrentOffscreen();
  ASSERT_TRUE(context);
  CameraKernel kernel(1, 800, 600);
  twCameraImpl& cam = kernel.Active();
  // 8 by 12 units on 800 by 600 pixels: 100 pixels a unit across, 50 up.
  const twMat4d ortho(0.25, 0, 0, 0,  //
                      0, 1.0 / 6, 0, 0,  //
                      0, 0, -0.01, 0,  //
                      0, 0, 0, 1);
  LoadGLMatrix(GL_PROJECTION, ortho);
  LoadGLMatrix(GL_MODELVIEW, twMat4d());
  // The up vector is two units long and is not normalised for the measurement, so the results are
  // twice the pixels of one unit.
  cam.SetUp(0, 2, 0);

  struct Case {
    const char* name;
    twQuat4d rotation;
    double pixels;
  };
  // Unturned, up covers 2 × 50 = 100 pixels. Laid along x it covers 2 × 100 = 200. The sense of
  // the turn does not matter, since +x and -x have the same scale.
  const Case cases[] = {
      {"no rotation: two units up", {0, 0, 0, 0}, 100},
      {"a quarter turn about z lays up along x", QuaternionFromAxisAngle({0, 0, 1}, 90 * kDegree), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam.Rotation() = c.rotation;
    EXPECT_NEAR(cam.GetPixelsPerUnit({1, -2, 3}), c.pixels, 1e-3);
  }
}

// --- View sets ---------------------------------------------------------------------------------

using Generator = std::function<std::vector<twCameraState>(twCamera&)>;

// Gives the generators, whose parameters differ, one signature so a test can run the same check
// over the whole list.
struct NamedGenerator {
  const char* name;
  Generator make;
};

const NamedGenerator kGenerators[] = {
    {"box views", [](twCamera& c) { return c.GetBoxViews(0); }},
    {"orbit z", [](twCamera& c) { return c.GetOrbitZ(0, 360, 36); }},
    {"orbit x", [](twCamera& c) { return c.GetOrbitX(0, 360, 36); }},
    {"orbit y", [](twCamera& c) { return c.GetOrbitY(0, 360, 36); }},
    {"view sphere", [](twCamera& c) { return c.GetViewSphere(0, 30, 30); }},
};

// The scene box of the view-set tests: centre (2, 4, 5), diagonal (2, 4, 4)
// of full length 6.
struct SceneSetup {
  // The box is entered under the key {0, 0}, the whole scene. The view sets take their centre and
  // their distance from it.
  CameraKernel kernel;
  const twVec3d center{2, 4, 5};
  // The full diagonal is used as the distance, not half of it. The corners lie 3 from the centre,
  // so an eye at 6 stands well outside the box.
  const double radius = 6;

  SceneSetup() { kernel.database.boxes[{0, 0}] = twBox3f({1, 2, 3}, {3, 6, 7}); }
  twCameraImpl& Camera() { return kernel.Active(); }
};

// An empty result is the answer for a scene without a box. Placing cameras around the inverted
// empty box would give meaningless positions.
TEST(CameraImplViewSets, EmptySceneOrNoApplicationGivesNoViews)
{
  for (const NamedGenerator& g : kGenerators) {
    SCOPED_TRACE(g.name);
    CameraKernel kernel;
    EXPECT_TRUE(g.make(kernel.Active()).empty()) << "empty scene";
    // Only the whole scene's box (mode 0, argument 0) counts.
    kernel.database.boxes[{1, 0}] = twBox3f({0, 0, 0}, {1, 1, 1});
    kernel.database.boxes[{0, 1}] = twBox3f({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(g.make(kernel.Active()).empty()) << "other boxes only";
    twCameraImpl alone;
    EXPECT_TRUE(g.make(alone).empty()) << "no application";
  }
}

// Six views stand off along the axes by the full diagonal, then eight stand on the corners
// themselves, 3 units from the centre. The order is part of the result.
TEST(CameraImplViewSets, BoxViewsCircleTheBoxThenVisitItsCorners)
{
  SceneSetup scene;
  const std::vector<twCameraState> views = scene.Camera().GetBoxViews(3);
  ASSERT_EQ(views.size(), 14u);
  const twVec3d c = scene.center;
  const double r = scene.radius;
  const twVec3d sideEyes[6] = {c + twVec3d(0, 0, r), c - twVec3d(0, 0, r), c + twVec3d(r, 0, 0),
                               c - twVec3d(r, 0, 0), c + twVec3d(0, r, 0), c - twVec3d(0, r, 0)};
  // The views along y take z as their up vector, since y would be parallel to their viewing
  // direction.
  const twVec3d sideUps[6] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}};
  // x changes fastest, then y, then z, so the bits of the index choose minimum or maximum. Index 5
  // is binary 101: maximum x, minimum y, maximum z, which is (3, 2, 7).
  const twVec3f corners[8] = {{1, 2, 3}, {3, 2, 3}, {1, 6, 3}, {3, 6, 3},
                              {1, 2, 7}, {3, 2, 7}, {1, 6, 7}, {3, 6, 7}};
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE("view " + std::to_string(i));
    const twCameraState& view = views[i];
    EXPECT_EQ(view.viewType, 3);
    EXPECT_EQ(view.fieldOfView, 15.0f);
    ExpectNear(view.center, c);
    if (i < 6) {
      ExpectNear(view.eye, sideEyes[i]);
      ExpectNear(view.up, sideUps[i]);
    } else {
      const twVec3f corner = corners[i - 6];
      ExpectNear(view.eye, twVec3d(corner));
      ExpectNear(view.up, twVec3d(corner.Perpendicular()), 1e-7);
      EXPECT_NEAR(view.up.Length(), 1.0, 1e-6);
      EXPECT_NEAR(view.up.Dot(twVec3d(corner)), 0.0, 1e-5);
    }
  }
}

// The step is 360 / 36 = 10 degrees and the end of the sweep is left out, because a view at 360
// would repeat the first. View 9 stands at 90 degrees, with the arm (6, 0, 0).
TEST(CameraImplViewSets, FullOrbitAboutZInThirtySixSteps)
{
  SceneSetup scene;
  const std::vector<twCameraState> views = scene.Camera().GetOrbitZ(1, 360, 36);
  ASSERT_EQ(views.size(), 36u);
  ExpectNear(views[0].eye, scene.center + twVec3d(0, scene.radius, 0));
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE("view " + std::to_string(i));
    EXPECT_EQ(views[i].viewType, 1);
    ExpectNear(views[i].center, scene.center);
    ExpectNear(views[i].up, {0, 0, 1});
    const twVec3d arm = views[i].eye - scene.center;
    EXPECT_NEAR(arm.Length(), scene.radius, 1e-9);
    EXPECT_NEAR(arm.z, 0.0, 1e-12);
    // Clockwise seen from above: from +y towards +x.
    const double a = i * 10 * kDegree;
    ExpectNear(arm, {scene.radius * std::sin(a), scene.radius * std::cos(a), 0});
    if (i > 0) {
      const twVec3d before = views[i - 1].eye - scene.center;
      // Measures the angle between neighbouring arms. Both have length 6, so the dot product
      // divided by 36 is its cosine.
      EXPECT_NEAR(std::acos(before.Dot(arm) / (scene.radius * scene.radius)), 10 * kDegree, 1e-7);
    }
  }
}

// The orbits start on different axes: about z at +y, about x at +z and about y at +x. Seen from
// the tip of its own axis, each one turns clockwise.
TEST(CameraImplViewSets, OrbitsTurnAboutTheirOwnAxis)
{
  struct Case {
    const char* name;
    // The three arguments are the view type, the sweep in degrees and the number of steps. A
    // member pointer lets one loop drive the three orbits.
    std::vector<twCameraState> (twCamera::*orbit)(int, float, int);
    twVec3d up;
    // The eye offset at angle a from the centre, on the unit circle.
    twVec3d (*arm)(double a);
  };
  const Case cases[] = {
      {"z", &twCamera::GetOrbitZ, {0, 0, 1}, [](double a) { return twVec3d(std::sin(a), std::cos(a), 0); }},
      {"x", &twCamera::GetOrbitX, {1, 0, 0}, [](double a) { return twVec3d(0, std::sin(a), std::cos(a)); }},
      {"y", &twCamera::GetOrbitY, {0, 1, 0}, [](double a) { return twVec3d(std::cos(a), 0, std::sin(a)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneSetup scene;
    twCamera& cam = scene.Camera();
    // A quarter sweep in three steps: 0, 30 and 60 degrees.
    const std::vector<twCameraState> views = (cam.*c.orbit)(6, 90, 3);
    ASSERT_EQ(views.size(), 3u);
    for (size_t i = 0; i < views.size(); ++i) {
      SCOPED_TRACE("view " + std::to_string(i));
      EXPECT_EQ(views[i].viewType, 6);
      ExpectNear(views[i].center, scene.center);
      ExpectNear(views[i].up, c.up);
      ExpectNear(views[i].eye, scene.center + c.arm(i * 30 * kDegree) * scene.radius);
    }
  }
}

// A sweep that is not positive and finite gives no views, while a step count below one is raised
// to one. The number of views otherwise equals the number of steps, whatever the rounding of the
// step angle.
TEST(CameraImplViewSets, OrbitViewCounts)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float sweep;
    int steps;
    size_t count;
  };
  // The last case must be turned down before any memory is set aside for its two thousand million
  // views.
  const Case cases[] = {
      {"full turn, 36 steps", 360, 36, 36},
      {"half turn, 4 steps", 180, 4, 4},
      {"no steps count as one", 360, 0, 1},
      {"negative steps count as one", 90, -3, 1},
      {"no sweep", 0, 10, 0},
      {"negative sweep", -90, 3, 0},
      {"sweep not a number", nan, 4, 0},
      {"infinite sweep", inf, 4, 0},
      // 360 / 39 × 39 and 1 / 49 × 49 round just below the sweep; a last
      // view there would repeat the first of a full turn.
      {"full turn, 39 steps", 360, 39, 39},
      {"full turn, 161 steps", 360, 161, 161},
      {"one degree, 49 steps", 1, 49, 49},
      {"more views than any use", 360, 2000000000, 0},
  };
  for (const Case& c : cases) {
    SceneSetup scene;
    twCamera& cam = scene.Camera();
    EXPECT_EQ(cam.GetOrbitZ(0, c.sweep, c.steps).size(), c.count) << c.name << ", about z";
    EXPECT_EQ(cam.GetOrbitX(0, c.sweep, c.steps).size(), c.count) << c.name << ", about x";
    EXPECT_EQ(cam.GetOrbitY(0, c.sweep, c.steps).size(), c.count) << c.name << ", about y";
  }
}

TEST(CameraImplViewSets, OrbitAnglesStayEvenOverManySteps)
{
  // The last of many steps is still at (steps - 1) × step, not short of it
  // by a running sum's rounding.
  SceneSetup scene;
  const int steps = 1000;
  const std::vector<twCameraState> views = scene.Camera().GetOrbitZ(0, 360, steps);
  ASSERT_EQ(views.size(), static_cast<size_t>(steps));
  const double last = (steps - 1) * (360.0 / steps) * kDegree;
  ExpectNear(views.back().eye,
             scene.center + twVec3d(std::sin(last), std::cos(last), 0) * scene.radius, 1e-12);
}

// Latitude is counted from the +z pole, so 0 is the pole, 90 the equator, and 180 is left out.
// Longitudes run inside latitudes: views 0 to 3 share the pole and views 4 to 7 go round the
// equator.
TEST(CameraImplViewSets, ViewSphereLooksInFromPolesAndEquator)
{
  SceneSetup scene;
  const twVec3d c = scene.center;
  const double r = scene.radius;
  // Latitudes 0 and 90, longitudes 0, 90, 180 and 270.
  const std::vector<twCameraState> views = scene.Camera().GetViewSphere(2, 90, 90);
  ASSERT_EQ(views.size(), 8u);
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE("view " + std::to_string(i));
    EXPECT_EQ(views[i].viewType, 2);
    ExpectNear(views[i].center, c);
  }
  // At the pole the scene's z axis has no direction across the view: the
  // facing plane's own u axis stands in.
  for (size_t i = 0; i < 4; ++i) {
    ExpectNear(views[i].eye, c + twVec3d(0, 0, r));
    ExpectNear(views[i].up, {1, 0, 0});
  }
  const twVec3d equator[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  for (size_t i = 0; i < 4; ++i) {
    ExpectNear(views[4 + i].eye, c + equator[i] * r);
    ExpectNear(views[4 + i].up, {0, 0, 1});
  }
}

// The up vector is the scene's z axis with its part along the view direction removed. The first
// three views stand at the pole, where nothing would remain, so the loop starts at 3.
TEST(CameraImplViewSets, ViewSphereUpIsTheSceneZAcrossTheView)
{
  SceneSetup scene;
  // Latitudes 0, 60 and 120, longitudes 0, 120 and 240.
  const std::vector<twCameraState> views = scene.Camera().GetViewSphere(0, 60, 120);
  ASSERT_EQ(views.size(), 9u);
  for (size_t i = 3; i < views.size(); ++i) {
    SCOPED_TRACE("view " + std::to_string(i));
    const double p = (i / 3) * 60 * kDegree, t = (i % 3) * 120 * kDegree;
    const twVec3d n(std::sin(p) * std::cos(t), std::sin(p) * std::sin(t), std::cos(p));
    ExpectNear(views[i].eye, scene.center + n * scene.radius);
    // The projection of z, not made unit: its length is sin p.
    const twVec3d z(0, 0, 1);
    // View 4 has latitude 60 and longitude 120, so n is about (-0.433, 0.75, 0.5). Up is then
    // (0.217, -0.375, 0.75), whose length is 0.866, the sine of 60 degrees.
    ExpectNear(views[i].up, z - n * n.z, 1e-12);
  }
}

// Latitudes cover 0 up to but not including 180, longitudes 0 up to but not including 360. One
// unusable step empties the whole set, even if the other is good.
TEST(CameraImplViewSets, ViewSphereCountsAndUnusableSteps)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float latitudeStep, longitudeStep;
    size_t count;
  };
  // A step of 45 gives latitudes 0, 45, 90 and 135, and 30 gives twelve longitudes, so 48 views.
  // The tiny step is positive and finite but would ask for about 1.8e32 latitudes, so testing the
  // sign alone is not enough.
  const Case cases[] = {
      {"45 by 30", 45, 30, 4 * 12},
      {"latitudes 0 and 179", 179, 90, 2 * 4},
      {"latitude 180", 180, 30, 0},
      {"latitude above 180", 200, 30, 0},
      {"latitude zero", 0, 30, 0},
      {"latitude -5", -5, 30, 0},
      {"latitude not a number", nan, 30, 0},
      {"latitude infinite", inf, 30, 0},
      {"longitude zero", 30, 0, 0},
      {"longitude negative", 30, -5, 0},
      {"longitude not a number", 30, nan, 0},
      {"longitude infinite", 30, inf, 0},
      {"a stray tiny step", 1e-30f, 30, 0},
  };
  for (const Case& c : cases) {
    SceneSetup scene;
    EXPECT_EQ(scene.Camera().GetViewSphere(0, c.latitudeStep, c.longitudeStep).size(), c.count) << c.name;
  }
}

}  // namespace
