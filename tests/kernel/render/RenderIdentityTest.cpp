// Every drawing functor of the mesh shaders, drawn in a real frame once
// directly (immediate mode, the reference) and then through its module's
// drawing cache with verification on: the pictures must be the same bytes,
// the kept drawing must never differ from a fresh recording, and after
// every change a user can make the next kept frame must equal a fresh
// direct one.

#include "RenderHost.h"
#include "RenderScenes.h"
#include "ConstrainedPoint.h"
#include "twAlignmentField.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twCamera.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec2.h"
#include "twVec4.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

using Record = RenderProbeRecord;

// A functor with its arguments, and the scene and flags it is drawn with.
struct Row {
  // The test uses this text as the trace label and as the picture's file name. It also compares it
  // with one literal to exempt a row from the check that something was drawn, so renaming that row
  // means changing the literal too.
  std::string name;
  // Fills a fresh record: which functor to run and the arguments it reads from the int, float and
  // flag slots.
  std::function<void(Record&)> functor;
  // Runs after Start has emptied the scene and restored the flags, so it has to build its own mesh
  // and set each flag whose start-up value does not suit it.
  std::function<void(RenderHost&)> scene;
  // Whether the drawing is kept (false: the functor draws directly, or
  // chooses not to keep what follows the eye).
  bool kept = true;
};

// The filled-face functor as the shaded pass builds it: the geometry
// source, front faces, the object transform, smooth, selection shown.
std::function<void(Record&)> Filled(const char* functor = "theDrawFilledFaceFunc", int source = 0, bool smooth = true,
                                    bool showSelection = true)
{
  // The lambda copies its captures, but for the functor name that copies the pointer and not the
  // text. Pass a string literal or something else that outlives the row.
  return [=](Record& r) {
    r.SetFunctor(functor);
    // The rows pass 0 by default, 1 together with the second positions that SecondPositions
    // creates, and 5 for the UV layout.
    r.ints[0] = source;
    r.ints[1] = GL_FRONT;
    r.flags[0] = true;
    r.flags[1] = smooth;
    r.flags[2] = showSelection;
  };
}

std::function<void(Record&)> Named(const char* functor, std::function<void(Record&)> arguments = nullptr)
{
  return [=](Record& r) {
    r.SetFunctor(functor);
    // Calling an empty std::function throws, so a functor without arguments is recognised here and
    // left with just its name set.
    if (arguments)
      arguments(r);
  };
}

std::function<void(RenderHost&)> ColourMode(int mode, std::function<void(RenderHost&)> more = nullptr)
{
  // The flag is set first, then the grid is built, then the extra scene step runs. The step can
  // therefore find mesh 0 in place and may override flags, as LayerMasks does with the current
  // layer.
  return [=](RenderHost& host) {
    host.app().SetLongFlag(twViewFlag::kMeshColourMode, mode, false);
    RenderScenes::Grid(host);
    if (more)
      more(host);
  };
}

const std::vector<Row>& Rows()
{
  using S = RenderScenes;
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid. The rows hold no scene data, just functions that are run anew for each test.
  static const std::vector<Row> rows = {
      {"filled, common colours, a face selected and one locked", Filled(), ColourMode(16, S::SelectAndLock)},
      {"filled, vertex colours, smooth, a face selected", Filled(), ColourMode(1, S::VertexColours)},
      {"filled, vertex colours, flat", Filled("theDrawFilledFaceFunc", 0, false), ColourMode(1, S::VertexColours)},
      {"filled, vertex colours, selection not shown", Filled("theDrawFilledFaceFunc", 0, true, false),
       ColourMode(1, S::VertexColours)},
      {"filled, face colours", Filled(), ColourMode(37, S::FaceColours)},
      {"filled, face colours, flat", Filled("theDrawFilledFaceFunc", 0, false), ColourMode(37, S::FaceColours)},
      {"filled, colour index", Filled(), ColourMode(39, S::ColourIndex)},
      {"filled, layer masks dimmed", Filled(), ColourMode(43, S::LayerMasks)},
      {"filled, table colours", Filled(), ColourMode(38, S::SelectAndLock)},
      {"filled, tag 0 in an unlisted mode", Filled(), ColourMode(5, S::Tag0)},
      {"filled, tag 1 in the default mode", Filled(), ColourMode(2, S::Tag1)},
      {"filled, second positions", Filled("theDrawFilledFaceFunc", 1), ColourMode(16, S::SecondPositions)},
      {"filled, with the mesh's transform", Filled(), ColourMode(16, S::Transform)},
      {"filled, flat, no vertex normals", Filled("theDrawFilledFaceFunc", 0, false),
       RenderScenes::BareGrid},
      {"filled, texture of the vertex UV layer with wrapping", Filled(), ColourMode(2, S::WrappedUVLayer)},
      {"filled, reflection mapping", Filled(), ColourMode(8), false},
      {"filled, UV layout without corner UVs", Filled("theDrawFilledFaceFunc", 5), ColourMode(2), false},
      {"alignment filled, vertex colours", Filled("theDrawAlignmentFilledFaceFunc"), ColourMode(1, S::VertexColours)},
      {"alignment filled, tag 0", Filled("theDrawAlignmentFilledFaceFunc"), ColourMode(2, S::Tag0)},
      {"alignment filled, other mode", Filled("theDrawAlignmentFilledFaceFunc"), ColourMode(16, S::SelectAndLock)},
      {"oval", Named("theDrawColorPlaneFaceInsideOvalFunc", [](Record& r) {
         r.ints[1] = GL_FRONT;
         // Six floats go into slots 8 to 13. Slots 0 to 7 are left alone, because that is where
         // the plane colouring rows keep their two colours.
         const float plane[6] = {0.6f, 0.6f, 0, 0, 0, 1};
         std::copy(plane, plane + 6, r.floats + 8);
       }),
       ColourMode(16)},
      {"oval with vertex colours", Named("theDrawColorPlaneFaceInsideOvalFunc", [](Record& r) {
         r.ints[1] = GL_FRONT;
         const float plane[6] = {-0.6f, 0.2f, 0, 0, 0, 1};
         std::copy(plane, plane + 6, r.floats + 8);
       }),
       ColourMode(1, S::VertexColours)},

      {"clipping at x = 0.2", Named("theDrawClipingPXPlaneFaceFunc", [](Record& r) {
         r.ints[1] = GL_FRONT;
         r.floats[8] = 0.2f;
       }),
       ColourMode(1, S::VertexColours)},
      {"clipping at y = -0.3, mirrored", Named("theDrawClipingNYPlaneFaceFunc", [](Record& r) {
         r.ints[1] = GL_FRONT;
         r.floats[8] = -0.3f;
         r.flags[0] = true;
       }),
       ColourMode(16)},
      {"clipping at a slanted plane, mirrored", Named("theDrawClipingPlaneFaceFunc", [](Record& r) {
         r.ints[1] = GL_FRONT;
         const float plane[6] = {0.1f, 0.0f, 0, 1, 0.4f, 0};
         std::copy(plane, plane + 6, r.floats + 8);
         r.flags[0] = true;
       }),
       ColourMode(16, S::SelectAndLock)},

      {"ramp", Named("theDrawFaceFloatFalseColorFunc", [](Record& r) { r.ints[0] = 31; }), S::FloatValues},
      {"range", Named("theDrawFaceFloatFalseColorRangeFunc", [](Record& r) { r.ints[0] = 31; }), S::FloatValues},
      {"normal colours", Named("theDrawFaceNormalColorFunc", [](Record& r) { r.flags[0] = true; }),
       [](RenderHost& h) {
         // The grid has to come first, since the two steps after it look up mesh 0. No colour mode
         // is set here, so the row runs with the start-up mode that Start restores.
         S::Grid(h);
         S::LeaningNormals(h);
         S::SelectAndLock(h);
       }},
      {"height in y", Named("theDrawFaceBBoxHeightFalseColorFunc", [](Record& r) {
         r.ints[0] = 1;
         r.flags[0] = true;
       }),
       [](RenderHost& h) {
         S::Grid(h);
         S::SelectAndLock(h);
       }},
      {"layer bytes", Named("theDrawFaceLayerUCharFalseColorFunc", [](Record& r) {
         // InputLayers stores layer k in attribute 413 + k, so layer 2 lies in attribute 415,
         // where columns 0 to 2 hold 81 and the others 0.
         r.ints[0] = 413;
         r.ints[1] = 2;
       }),
       S::InputLayers},
      {"mask mosaic", Named("theDrawFaceLayerLong64MaskMosiacColorFunc", [](Record& r) { r.ints[0] = 8; }),
       [](RenderHost& h) {
         S::Grid(h);
         S::LayerMasks(h);
       }},
      {"input layer mosaic", Named("theDrawFaceInputLayerOpacityMosiacColorFunc"), S::InputLayers},
      {"parting", Named("theDrawFacePartingColorFunc", [](Record& r) {
         // Slots 8 to 10 hold a vector of nearly unit length: 0.3 squared plus 0.954 squared is
         // 0.090 + 0.910 = 1.000. Slot 11 holds a separate value of 0.1.
         r.floats[8] = 0.3f, r.floats[9] = 0.0f, r.floats[10] = 0.954f, r.floats[11] = 0.1f;
       }),
       [](RenderHost& h) {
         S::Grid(h);
         S::Bumps(h);
       }},
      {"colour by x plane", Named("theDrawColorPXPlaneFaceFunc", [](Record& r) {
         // Colours fills slots 0 to 7, so the plane's own value starts at slot 8. The other plane
         // colouring rows keep to the same layout.
         S::Colours(r);
         r.floats[8] = 0.3f;
       }),
       S::Grid},
      {"colour by -y plane", Named("theDrawColorNYPlaneFaceFunc", [](Record& r) {
         S::Colours(r);
         r.floats[8] = -0.4f;
       }),
       S::Grid},
      {"colour by a slanted plane", Named("theDrawColorPlaneFaceFunc", [](Record& r) {
         S::Colours(r);
         const float plane[6] = {0.1f, 0.1f, 0, 1, 1, 0};
         std::copy(plane, plane + 6, r.floats + 8);
       }),
       S::Grid},
      {"two x planes", Named("theDrawColorPXTwoPlaneFaceFunc", [](Record& r) {
         S::Colours(r);
         r.floats[8] = -0.5f, r.floats[9] = 0.6f;
       }),
       S::Grid},
      {"two slanted planes", Named("theDrawColorTwoPlaneFaceFunc", [](Record& r) {
         S::Colours(r);
         // Two groups of six floats, one per plane, take slots 8 to 19, so the record's float
         // array must have room for at least 20 values.
         const float planes[12] = {-0.4f, 0, 0, 1, 0.2f, 0, 0.7f, 0, 0, 1, 0.2f, 0};
         std::copy(planes, planes + 12, r.floats + 8);
       }),
       S::Grid},

      // Functors over few elements, drawn directly: the cache's mode must
      // change nothing.
      {"wire-frame, culled", Named("theDrawWireFrameFaceFunc", [](Record& r) {
         // This row leaves kept at true, so the test expects a build and a hit for it. The rows
         // after it in this table pass false and must show no hits.
         r.floats[0] = 0, r.floats[1] = 1, r.floats[2] = 0, r.floats[3] = 1;
         r.flags[0] = true;
         r.lighting = false;
       }),
       S::Grid},
      {"hole outline with its vertices", Named("theDrawHoleFaceFunc", [](Record& r) {
         r.walk = RenderProbeWalk::Holes;
         r.walkMode = 0;
         r.flags[0] = true;
         r.lighting = false;
       }),
       S::Grid, false},
      {"hole outline, facing vertices only", Named("theDrawHoleFaceCheckVisFunc", [](Record& r) {
         r.walk = RenderProbeWalk::Holes;
         r.walkMode = 0;
         r.flags[0] = true;
         r.lighting = false;
       }),
       [](RenderHost& h) {
         S::Grid(h);
         S::LeaningNormals(h);
       },
       false},
      {"vertex normals", Named("thePointNormalRenderFunc", [](Record& r) {
         r.walk = RenderProbeWalk::Points;
         r.walkMode = 0;
         r.floats[8] = 1.0f;
         r.lighting = false;
       }),
       [](RenderHost& h) {
         S::Grid(h);
         S::LeaningNormals(h);
         S::Tolerance(h);
       },
       false},
      {"lock dots", Named("thePointLockRenderFunc", [](Record& r) {
         r.walk = RenderProbeWalk::Points;
         r.walkMode = 0;
         r.floats[10] = -1.0f;
       }),
       [](RenderHost& h) {
         S::Grid(h);
         // Locks vertex 6 after the grid is built, because a plain grid gives a functor for locked
         // points nothing of its own to show.
         S::Mesh(h)->GetPointSetSlot(0)->SetElementLocked(6, true);
       },
       false},
      {"motion points, draw 2 skip 3", Named("theMotionMeshPointRenderFunc", [](Record& r) {
         r.walk = RenderProbeWalk::Meshes;
         r.walkMode = 0;
         r.ints[1] = GL_FRONT;
         // The skip count goes in slot 2 and the draw count in slot 3, the reverse of the order in
         // the row's name.
         r.ints[2] = 3;
         r.ints[3] = 2;
       }),
       ColourMode(1, S::VertexColours), false},
      {"selection box", Named("theDrawObjectSelectionFunc", [](Record& r) {
         r.walk = RenderProbeWalk::Meshes;
         r.walkMode = 1;
       }),
       [](RenderHost& h) {
         S::Grid(h);
         h.meshes()->SelectObject(0, false);
       },
       false},
      {"points near a plane", Named("theDrawPointOnPlaneFunc", [](Record& r) {
         r.walk = RenderProbeWalk::Meshes;
         r.walkMode = 0;
         const float plane[6] = {0.05f, 0, 0, 1, 0, 0};
         std::copy(plane, plane + 6, r.floats + 8);
         // The plane takes slots 8 to 13, so the distance follows directly in slot 14.
         r.floats[14] = 0.2f;
         r.flags[0] = true;
         r.lighting = false;
       }),
       S::Grid, false},
      {"face normals", Named("theDrawFaceNormalFunc", [](Record& r) {
         r.floats[8] = 1.0f;
         r.lighting = false;
       }),
       [](RenderHost& h) {
         S::Grid(h);
         S::Bumps(h);
         S::Tolerance(h);
       },
       false},
  };
  return rows;
}

// SetUp makes the host and notes the start-up flags, and Start brings host, flags and cache back
// to that state before a row. DirectFrame and KeptFrame draw the same record under the two cache
// modes, and ExpectIdentity compares their pictures and counters. State carries over between
// frames, so a test calls Start before each scene that must not see the previous one.
class RenderIdentityTest : public ::testing::Test {
protected:
    // One kernel for the test (Mesa keeps a little of every kernel that
  // starts in a process after the first, which the leak checker reports):
  // each row starts from an empty scene, the flags the rows set back at
  // their start-up values, the camera home and the cache empty.
  void SetUp() override
  {
    host_ = std::make_unique<RenderHost>();
    // A fatal failure in SetUp keeps the test body from running, so the later helpers can use
    // host_ and cache_ without checking them again.
    ASSERT_TRUE(host_->started());
    ASSERT_TRUE(host_->OpenView(0));
    cache_ = host_->cache();
    ASSERT_NE(cache_, nullptr);
    twApp& app = host_->app();
    // The values are stored in the order of kLongFlags, and Start pairs them up again by index.
    // The colour flags work the same way.
    for (int id : kLongFlags)
      longs_.push_back(app.GetLongFlag(id));
    dim_ = app.GetBooleanFlag(twViewFlag::kDimOtherLayers);
    for (int id : kColourFlags)
      colours_.push_back(app.GetVec4fFlag(id));
  }

  // Has to return void because ASSERT_TRUE leaves the function with a plain return. That ends
  // Start alone; the calling test carries on.
  void Start()
  {
    ASSERT_TRUE(host_);
    twApp& app = host_->app();
    host_->meshes()->Clear();
    for (size_t k = 0; k < longs_.size(); ++k)
      app.SetLongFlag(kLongFlags[k], longs_[k], false);
    app.SetBooleanFlag(twViewFlag::kDimOtherLayers, dim_, false);
    for (size_t k = 0; k < colours_.size(); ++k)
      app.SetVec4fFlag(kColourFlags[k], colours_[k], false);
    // Brings the camera back, since one of the changes in the table below moves it.
    host_->Aim(0);
    cache_->SetVerification(false);
    cache_->SetMode(twRenderCache::Mode::Cached);
    // Comes after the scene and the flags are reset, so that no drawing kept for the previous row
    // can serve this one. Resetting the counters then makes them count from this row on.
    cache_->Clear();
    cache_->ResetCounters();
  }

  // Together with the dimming flag and the two colour flags, these are the flags that the scenes
  // and changes here modify. A scene that sets another flag needs it added to these lists, or its
  // value leaks into the next row.
  static constexpr int kLongFlags[] = {twViewFlag::kMeshColourMode, twViewFlag::kMeshColourSubMode,
                                       twViewFlag::kUVLayerA, twViewFlag::kUVLayerB};
  static constexpr int kColourFlags[] = {twViewFlag::kMeshSelectionColour, twViewFlag::kMeshLockColour};
  std::vector<int> longs_;
  bool dim_ = false;
  std::vector<twVec4f> colours_;

  // Draws the reference picture past the cache and then puts the mode back to Cached, so a caller
  // can mix direct and kept frames without handling the mode. A probe error is reported as a test
  // failure, but the picture is still returned.
  Picture DirectFrame(const Record& record)
  {
    cache_->SetMode(twRenderCache::Mode::Direct);
    Picture picture = host_->Frame(0, record);
    EXPECT_EQ(host_->ProbeError(), "");
    cache_->SetMode(twRenderCache::Mode::Cached);
    return picture;
  }

  // The same call serves for recording and for replaying: which of them happens depends on what
  // the cache already holds. It sets the mode itself and so does not rely on what ran before.
  Picture KeptFrame(const Record& record)
  {
    cache_->SetMode(twRenderCache::Mode::Cached);
    Picture picture = host_->Frame(0, record);
    EXPECT_EQ(host_->ProbeError(), "");
    return picture;
  }

  // The row's picture, direct and kept, twice kept; the direct one.
  Picture ExpectIdentity(const Row& row, Record& record)
  {
    // Drawn before verification is switched on and the counters are reset, so the counts checked
    // below come from the two kept frames alone.
    const Picture direct = DirectFrame(record);
    cache_->SetVerification(true);
    cache_->ResetCounters();
    const Picture recorded = KeptFrame(record);
    // The same record over an unchanged scene: the first kept frame has to build the drawing and
    // this one has to reuse it. That is why both builds and hits must be above zero for a kept
    // row.
    const Picture kept = KeptFrame(record);
    EXPECT_EQ(recorded.Differences(direct), 0) << "recorded";
    EXPECT_EQ(kept.Differences(direct), 0) << "kept";
    const auto counters = cache_->GetCounters();
    // With verification on, this counts kept drawings that differed from a fresh recording. It can
    // reveal a difference that does not reach the pixels compared above.
    EXPECT_EQ(counters.mismatches, 0u);
    if (row.kept) {
      // Equal pictures alone would also pass if the functor went past the cache on both frames.
      // These two counts show that the cache was really used.
      EXPECT_GT(counters.builds, 0u);
      EXPECT_GT(counters.hits, 0u);
    } else {
      // Builds are not checked here; what matters for such a row is that no earlier drawing is
      // replayed.
      EXPECT_EQ(counters.hits, 0u);
    }
    return direct;
  }

  std::unique_ptr<RenderHost> host_;
  // Borrowed from host_ in SetUp and not deleted here, so it must not be used once host_ is gone.
  twRenderCache* cache_ = nullptr;
};

TEST_F(RenderIdentityTest, EveryFunctorDrawsTheSameThroughTheCache)
{
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    Start();
    row.scene(*host_);
    Record record;
    row.functor(record);
    // The blank reference is taken after the scene is set up, so it shares the row's camera and
    // flags. Any difference from it then comes from the functor. The lambda is called on the spot
    // to build the record inside the expression.
    const Picture empty = DirectFrame([] {
      Record nothing;
      nothing.SetFunctor("probe");
      nothing.walkMode = 4;  // no mesh
      return nothing;
    }());
    const Picture direct = ExpectIdentity(row, record);
    // A person can look at every row's picture: set the folder.
    if (const char* folder = std::getenv("TW_RENDER_TEST_PICTURES"))
      direct.WritePPM(std::string(folder) + "/" + row.name + ".ppm");
    // This row asks for a UV layout on a mesh that has no corner UVs, so a blank picture is
    // accepted. For each other row, a blank picture would make direct and kept trivially equal and
    // prove nothing.
    if (row.name != "filled, UV layout without corner UVs") {
      EXPECT_GT(direct.Differences(empty), 0) << "the row draws something";
    }
  }
}

// The changes a user makes between two frames; after each, the kept frame
// is the direct one.
struct Change {
  // Added to the trace under the functor's name, so a failure tells both which functor and which
  // step of the sequence it came from.
  const char* name;
  // Gets the record as well as the host, so a change could alter the functor's arguments; those
  // listed below leave it unused.
  std::function<void(RenderHost&, Record&)> apply;
  // Whether the filled faces show it at once (data added for a colour mode
  // not yet chosen does not show).
  bool shows = true;
};

// The changes run in this order on one mesh and add up, with no reset in between. Some rely on
// earlier ones: the write through the colour pointer needs the step that added vertex colours, and
// the wrap rectangle needs the texture coordinates. Moving or removing an entry can break the ones
// after it or make a step invisible.
const std::vector<Change>& Changes()
{
  using S = RenderScenes;
  // Sets both flags each time, so a step that names no sub-mode puts it back to 0. Without that,
  // the 4 used for the texture would still hold when the common colours return.
  const auto mode = [](int colourMode, int subMode = 0) {
    return [=](RenderHost& h, Record&) {
      h.app().SetLongFlag(twViewFlag::kMeshColourMode, colourMode, false);
      h.app().SetLongFlag(twViewFlag::kMeshColourSubMode, subMode, false);
    };
  };
  static const std::vector<Change> changes = {
      {"vertex moved", [](RenderHost& h, Record&) { S::Mesh(h)->GetPointSetSlot(0)->SetPointXYZ(24, 1.9f, 1.75f, 0.0f); }},
      {"face selected", [](RenderHost& h, Record&) { S::Mesh(h)->GetTriSet()->SelectElement(9, false); }},
      {"face deselected", [](RenderHost& h, Record&) { S::Mesh(h)->GetTriSet()->DeselectElement(5); }},
      {"face locked", [](RenderHost& h, Record&) { S::Mesh(h)->GetTriSet()->SetElementLocked(2, true); }},
      {"face hidden", [](RenderHost& h, Record&) { S::Mesh(h)->GetTriSet()->SetElementHidden(12, true); }},
      {"faces deleted", [](RenderHost& h, Record&) { S::Mesh(h)->DeleteFaces({20, 21}, nullptr, nullptr, false); }},
      {"selection colour changed",
       [](RenderHost& h, Record&) { h.app().SetVec4fFlag(twViewFlag::kMeshSelectionColour, {0.2f, 0.9f, 0.3f, 1}, false); }},
      {"lock colour changed",
       [](RenderHost& h, Record&) { h.app().SetVec4fFlag(twViewFlag::kMeshLockColour, {0.9f, 0.6f, 0.1f, 1}, false); }},
      {"diffuse colour changed",
       [](RenderHost& h, Record&) {
         const float diffuse[4] = {0.3f, 0.7f, 0.9f, 1};
         S::Mesh(h)->GetAppearance()->SetDiffuse(0, diffuse);
       }},
      {"alignment tag 0", [](RenderHost& h, Record&) { S::Tag0(h); }},
      {"alignment tag 1", [](RenderHost& h, Record&) { S::Tag1(h); }},
      {"no alignment tag",
       [](RenderHost& h, Record&) { dynamic_cast<twAlignmentField*>(S::Mesh(h))->SetTag(-1); }},
      {"table colours", mode(38)},
      {"layer masks", mode(43)},
      {"current layer changed",
       [](RenderHost& h, Record&) { h.app().SetLongFlag(twViewFlag::kUVLayerB, 3, false); }},
      {"dimming off", [](RenderHost& h, Record&) { h.app().SetBooleanFlag(twViewFlag::kDimOtherLayers, false, false); }},
      {"vertex colours added", [](RenderHost& h, Record&) { S::VertexColours(h); }, false},
      {"vertex colours shown", mode(1)},
      {"vertex colours written through the pointer",
       [](RenderHost& h, Record&) {
         twPointSet* vertices = S::Mesh(h)->GetPointSetSlot(0);
         auto* rgba = static_cast<uint8_t*>(vertices->GetAttributeData(33));
         // Vertex 3 had red 30 + 9 * 3 = 57 and green 200 - 7 * 3 = 179 from VertexColours.
         // Writing 10 and 240 makes the change large enough to show.
         rgba[4 * 3] = 10, rgba[4 * 3 + 1] = 240;
         // A write through the raw pointer does not pass through a setter, so the point set has to
         // be told that its data changed.
         vertices->MarkChanged();
       }},
      {"texture coordinates added", [](RenderHost& h, Record&) { S::WrappedUVLayer(h); }, false},
      {"texture shown", mode(2, 4)},
      {"wrap rectangle widened",
       [](RenderHost& h, Record&) {
         // WrappedUVLayer set the rectangle to 0, 0, 1, 1. Raising the third value to 1.5 changes
         // the wrapping while the coordinates themselves stay the same.
         const float rect[4] = {0, 0, 1.5f, 1};
         S::Mesh(h)->GetPointSetSlot(0)->SetLayerRange(352, rect);
       }},
      {"texture coordinates written through the pointer",
       [](RenderHost& h, Record&) {
         twPointSet* vertices = S::Mesh(h)->GetPointSetSlot(0);
         vertices->GetAttributeArrayVec2f(352)[6] = twVec2f(0.5f, 0.9f);
         vertices->MarkChanged();
       }},
      {"transform set",
       [](RenderHost& h, Record&) {
         // Elements 12 to 14 of the matrix hold the shift, here 0.3 in x and -0.2 in y; the rest
         // is the identity.
         const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.3f, -0.2f, 0, 1};
         S::Mesh(h)->SetTransform(0, shift);
       }},
      {"camera moved", [](RenderHost& h, Record&) { h.Aim(0, {0.4, 0.25, 0}); }},
      {"common colours again", mode(16)},
  };
  return changes;
}

// For each functor, one scene goes through the whole list of changes. A kept drawing that missed a
// change would replay old content and differ from the direct frame drawn after it.
TEST_F(RenderIdentityTest, AfterEveryChangeTheKeptFrameIsTheDirectOne)
{
  const std::vector<std::pair<std::string, std::function<void(Record&)>>> functors = {
      {"filled", Filled()},
      {"filled, flat", Filled("theDrawFilledFaceFunc", 0, false)},
      {"alignment filled", Filled("theDrawAlignmentFilledFaceFunc")},
      {"clipping, mirrored", Named("theDrawClipingPXPlaneFaceFunc", [](Record& r) {
         r.ints[1] = GL_FRONT;
         r.floats[8] = 0.5f;
         r.flags[0] = true;
       })},
      {"height", Named("theDrawFaceBBoxHeightFalseColorFunc", [](Record& r) {
         r.ints[0] = 0;
         r.flags[0] = true;
       })},
      {"normal colours", Named("theDrawFaceNormalColorFunc", [](Record& r) { r.flags[0] = true; })},
      {"colour by x plane", Named("theDrawColorPXPlaneFaceFunc", [](Record& r) {
         RenderScenes::Colours(r);
         r.floats[8] = 0.3f;
       })},
  };
  for (const auto& [name, functor] : functors) {
    SCOPED_TRACE(name);
    Start();
    // Has to follow Start, which restores the start-up mode. The last change in the list returns
    // to this same mode.
    host_->app().SetLongFlag(twViewFlag::kMeshColourMode, 16, false);
    RenderScenes::Grid(*host_);
    RenderScenes::SelectAndLock(*host_);
    // Adds the masks before the first frame although mode 16 is chosen, so that the later steps
    // for layer masks, current layer and dimming have data to work on. It also turns dimming on
    // and makes layer 5 current.
    RenderScenes::LayerMasks(*host_);
    Record record;
    functor(record);
    cache_->SetVerification(true);
    // Fills the cache before the first change, so that change already meets a kept drawing that it
    // has to make out of date.
    KeptFrame(record);
    for (const Change& change : Changes()) {
      SCOPED_TRACE(change.name);
      const Picture before = KeptFrame(record);
      change.apply(*host_, record);
      const Picture kept = KeptFrame(record);
      // The kept frame is drawn first and the direct one afterwards, so the direct drawing cannot
      // help the cache to the right result.
      EXPECT_EQ(kept.Differences(DirectFrame(record)), 0);
      // A third look at the same state: the frame after a change may record anew, while this one
      // can replay what was recorded.
      EXPECT_EQ(KeptFrame(record).Differences(kept), 0);
      // Every change shows on the filled faces, else the step tests
      // nothing there.
      if (name == "filled" && change.shows) {
        EXPECT_GT(kept.Differences(before), 0) << "the change shows";
      }
    }
    // The counters were last reset in Start, so these totals cover the whole sequence for this
    // functor.
    EXPECT_EQ(cache_->GetCounters().mismatches, 0u);
    EXPECT_GT(cache_->GetCounters().hits, 0u);
  }
}

// Data a drawing must survive: values that are no number, layers outside
// the 64 a mask holds, a constraining mesh that was deleted, meshes with
// nothing left to draw.  Each draws without a fault, and the same through
// the cache.
TEST_F(RenderIdentityTest, OddDataDrawsTheSameWithoutAFault)
{
  using S = RenderScenes;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto nanPosition = [nan](RenderHost& h) {
    S::Grid(h);
    // Vertex 6 gets a NaN in x and z but keeps a finite y, so code that tests a single coordinate
    // cannot notice it in all three.
    S::Mesh(h)->GetPointSetSlot(0)->SetPointXYZ(6, nan, 0.2f, nan);
  };
  const auto nanNormals = [nan](RenderHost& h) {
    S::Grid(h);
    const twVec3f bad(nan, nan, nan);
    S::Mesh(h)->GetPointSetSlot(0)->SetNormal(12, &bad);
  };
  // InputLayers and LayerMasks each set a current layer themselves, so the wanted values are
  // written last. The rows use 63, the last bit of a 64-bit mask, and 64 and -1, the nearest
  // values outside it on either side.
  const auto layers = [](int layerA, int layerB) {
    return [=](RenderHost& h) {
      S::InputLayers(h);
      S::LayerMasks(h);
      h.app().SetLongFlag(twViewFlag::kUVLayerA, layerA, false);
      h.app().SetLongFlag(twViewFlag::kUVLayerB, layerB, false);
    };
  };
  const auto withMode = [](int mode, int subMode, std::function<void(RenderHost&)> scene) {
    return [=](RenderHost& h) {
      // The scene runs first, so the mode and sub-mode given here override anything the scene
      // sets.
      scene(h);
      h.app().SetLongFlag(twViewFlag::kMeshColourMode, mode, false);
      h.app().SetLongFlag(twViewFlag::kMeshColourSubMode, subMode, false);
    };
  };
  // A constrained mesh whose vertices name mesh 1, which is then deleted.
  const auto orphaned = [](RenderHost& h) {
    // Mesh 1 has to exist while the constrained mesh is built, and it is deleted as the last step.
    // The vertices then still carry the id of a mesh that is gone.
    h.AddGrid(1, {-1.0f, -1.0f, 0}, 1.0f, 1);
    twTriMesh* constrained = h.meshes()->CreateMesh(2, 0x1A000000, nullptr, nullptr);
    twPointSet* vertices = constrained->GetPointSetSlot(0);
    vertices->CreateAttribute(27);
    vertices->CreateAttribute(58);
    vertices->CreateAttribute(32);
    const twVec3f up(0, 0, 1);
    const float corners[4][2] = {{-1.5f, -1.5f}, {1.5f, -1.5f}, {1.5f, 1.5f}, {-1.5f, 1.5f}};
    for (const auto& c : corners) {
      const int v = vertices->AddElement();
      vertices->SetPointXYZ(v, c[0], c[1], 0);
      vertices->SetNormal(v, &up);
      // Attribute 32 holds the constraint of each vertex here, and all four name mesh 1. The
      // attribute is created before the vertices are added and filled.
      ConstrainedPoint p;
      p.kind = 1;
      p.meshId = 1;
      vertices->SetAttr32Value(v, &p);
    }
    twTriSet* faces = constrained->GetTriSet();
    faces->CreateAttribute(27);
    // Two triangles share the diagonal from corner 0 to corner 2. Both run counter-clockwise seen
    // from +z, which agrees with the normals set above.
    const int f[2][3] = {{0, 1, 2}, {0, 2, 3}};
    faces->SetFaceVertices(faces->AddElement(), f[0]);
    faces->SetFaceVertices(faces->AddElement(), f[1]);
    constrained->BuildTopology(1, 0, 100);
    constrained->ResetBoundingBox();
    h.meshes()->DeleteObject(1, false);
  };
  const auto allDeleted = [](RenderHost& h) {
    S::Grid(h);
    std::set<int> every;
    // The grid has two faces per square, so this covers each face index and leaves a mesh that has
    // vertices but no faces to draw.
    for (int f = 0; f < 2 * S::kSquares * S::kSquares; ++f)
      every.insert(f);
    S::Mesh(h)->DeleteFaces(every, nullptr, nullptr, false);
  };
  // Creates the mesh and adds nothing to it. Like the mesh with its faces deleted, its row expects
  // no cache hits.
  const auto empty = [](RenderHost& h) { h.meshes()->CreateMesh(0, 0x12000000, nullptr, nullptr); };
  const auto hugeIndex = [](RenderHost& h) {
    S::Grid(h);
    S::ColourIndex(h);
    // Has to follow ColourIndex, which gave face 4 the index 4. 65535 is the largest value a
    // 16-bit index can hold.
    S::Mesh(h)->GetTriSet()->SetValueUShort(4, 4, 65535);
  };

  const std::vector<Row> rows = {
      {"filled, a position no number", Filled(), withMode(16, 0, nanPosition)},
      {"filled, normals no number", Filled(), withMode(16, 0, nanNormals)},
      {"clipping, a position no number", Named("theDrawClipingPXPlaneFaceFunc", [](Record& r) {
         r.ints[1] = GL_FRONT;
         r.floats[8] = 0.2f;
         r.flags[0] = true;
       }),
       nanPosition},
      {"height, a position no number", Named("theDrawFaceBBoxHeightFalseColorFunc", [](Record& r) { r.ints[0] = 0; }),
       nanPosition},
      {"height along a flat extent", Named("theDrawFaceBBoxHeightFalseColorFunc", [](Record& r) { r.ints[0] = 2; }),
       S::Grid},
      {"colour by x plane, a position no number", Named("theDrawColorPXPlaneFaceFunc", [](Record& r) {
         S::Colours(r);
         r.floats[8] = 0.3f;
       }),
       nanPosition},
      {"two planes, a position no number", Named("theDrawColorPXTwoPlaneFaceFunc", [](Record& r) {
         S::Colours(r);
         r.floats[8] = -0.5f, r.floats[9] = 0.6f;
       }),
       nanPosition},
      {"parting, a position no number", Named("theDrawFacePartingColorFunc", [](Record& r) {
         r.floats[10] = 1.0f, r.floats[11] = 0.1f;
       }),
       nanPosition},
      {"normal colours, normals no number", Named("theDrawFaceNormalColorFunc"), nanNormals},
      {"layer masks, layer 64", Filled(), withMode(43, 0, layers(0, 64))},
      {"layer masks, layer -1", Filled(), withMode(43, 0, layers(0, -1))},
      {"layer masks, layer 63", Filled(), withMode(43, 0, layers(0, 63))},
      {"vertex layer A 64", Filled(), withMode(2, 4, layers(64, 0))},
      {"vertex layer A -1", Filled(), withMode(2, 4, layers(-1, 0))},
      {"vertex layer B 64", Filled(), withMode(2, 5, layers(0, 64))},
      {"vertex layer B -1", Filled(), withMode(2, 5, layers(0, -1))},
      {"input mosaic, layer 64", Named("theDrawFaceInputLayerOpacityMosiacColorFunc"), layers(64, 0)},
      {"input mosaic, layer -1", Named("theDrawFaceInputLayerOpacityMosiacColorFunc"), layers(-1, 0)},
      {"layer bytes, layer 64", Named("theDrawFaceLayerUCharFalseColorFunc", [](Record& r) {
         r.ints[0] = 413;
         r.ints[1] = 64;
       }),
       layers(0, 0)},
      {"colour index beyond the table", Filled(), withMode(39, 0, hugeIndex)},
      {"constrained, the constraining mesh deleted",
       [](Record& r) {
         // Filled returns a function, which is called on the record at once. The type code is then
         // set to the one mesh 2 was created with in the orphaned scene.
         Filled("constrained filled")(r);
         r.typeCode = 0x1A000000;
       },
       withMode(16, 0, orphaned)},
      {"filled, every face deleted", Filled(), allDeleted, false},
      {"filled, a mesh without vertices", Filled(), empty, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Start();
    row.scene(*host_);
    Record record;
    row.functor(record);
    // The returned picture is not compared with a blank one, as the first test does, because some
    // of these rows have nothing to draw.
    ExpectIdentity(row, record);
  }
}

}  // namespace
