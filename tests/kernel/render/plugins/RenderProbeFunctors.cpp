/*
 * Turns a render record into one drawing functor. MakeRenderProbeWalker looks up the record's name
 * in a table of builders, and the builder it finds reads its functor's arguments from the record's
 * ints, floats and flags. The functor comes back in a walker with only the slot of its kind
 * filled, which decides the walk of the mesh manager it can be handed to. Some functors are given
 * pointers into the record or to a plane, so the record has to outlive the walker, while such a
 * plane travels inside it.
 */
#include "RenderProbeFunctors.h"

#include "RenderProbeConstrainedFaceFunc.h"
#include "RenderProbeFaceFunc.h"
#include "RenderProbeRecord.h"
#include "theDebugAttachFunc.h"
#include "theDraw3DWireFrameEdgeFunc.h"
#include "theDrawAlignmentFilledFaceFunc.h"
#include "theDrawClipingNXPlaneFaceFunc.h"
#include "theDrawClipingNYPlaneFaceFunc.h"
#include "theDrawClipingNZPlaneFaceFunc.h"
#include "theDrawClipingPXPlaneFaceFunc.h"
#include "theDrawClipingPYPlaneFaceFunc.h"
#include "theDrawClipingPZPlaneFaceFunc.h"
#include "theDrawClipingPlaneFaceFunc.h"
#include "theDrawColorNXPlaneFaceFunc.h"
#include "theDrawColorNXTwoPlaneFaceFunc.h"
#include "theDrawColorNYPlaneFaceFunc.h"
#include "theDrawColorNYTwoPlaneFaceFunc.h"
#include "theDrawColorNZPlaneFaceFunc.h"
#include "theDrawColorNZTwoPlaneFaceFunc.h"
#include "theDrawColorPXPlaneFaceFunc.h"
#include "theDrawColorPXTwoPlaneFaceFunc.h"
#include "theDrawColorPYPlaneFaceFunc.h"
#include "theDrawColorPYTwoPlaneFaceFunc.h"
#include "theDrawColorPZPlaneFaceFunc.h"
#include "theDrawColorPZTwoPlaneFaceFunc.h"
#include "theDrawColorPlaneFaceFunc.h"
#include "theDrawColorPlaneFaceInsideOvalFunc.h"
#include "theDrawColorTwoPlaneFaceFunc.h"
#include "theDrawFaceBBoxHeightFalseColorFunc.h"
#include "theDrawFaceFloatFalseColorFunc.h"
#include "theDrawFaceFloatFalseColorRangeFunc.h"
#include "theDrawFaceInputLayerOpacityMosiacColorFunc.h"
#include "theDrawFaceLayerLong64MaskMosiacColorFunc.h"
#include "theDrawFaceLayerUCharFalseColorFunc.h"
#include "theDrawFaceNormalColorFunc.h"
#include "theDrawFaceNormalFunc.h"
#include "theDrawFacePartingColorFunc.h"
#include "theDrawFilledFaceFunc.h"
#include "theDrawHoleFaceCheckVisFunc.h"
#include "theDrawHoleFaceFunc.h"
#include "theDrawMotionHoleFaceFunc.h"
#include "theDrawObjectSelectionFunc.h"
#include "theDrawPointOnPlaneFunc.h"
#include "theDrawWireFrameFaceFunc.h"
#include "theMotionMeshPointRenderFunc.h"
#include "thePointLockRenderFunc.h"
#include "thePointNormalRenderFunc.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

using Builder = std::function<RenderProbeWalker(const RenderProbeRecord&, twShaderAdaptor*)>;

// Takes over the functor and, for one that was given a pointer to its plane, the plane as well.
// Moving the plane's owner leaves the plane at its address, so the functor's pointer stays good.
// In the walker the plane is declared before the functor and is therefore destroyed after it.
RenderProbeWalker Face(std::unique_ptr<twFaceFunc> f, std::unique_ptr<twPlane3f> plane = nullptr)
{
  RenderProbeWalker walker;
  walker.face = std::move(f);
  walker.plane = std::move(plane);
  return walker;
}

// Fills the point slot only. The shader's Points walk is the one that looks there, so a record
// that names a point functor but asks for another walk hands nothing to the mesh manager.
RenderProbeWalker Point(std::unique_ptr<twPointFunc> f)
{
  RenderProbeWalker walker;
  walker.point = std::move(f);
  return walker;
}

RenderProbeWalker Mesh(std::unique_ptr<twMeshFunc> f)
{
  RenderProbeWalker walker;
  walker.mesh = std::move(f);
  return walker;
}

// The plane through floats[first..first+2] with the normal in the three
// floats after them.
std::unique_ptr<twPlane3f> PlaneOf(const RenderProbeRecord& r, int first)
{
  // With first = 8 the origin is floats 8-10 and the normal floats 11-13; with first = 14 they are
  // 14-16 and 17-19. The record's normal need not have unit length: (0,0,2) becomes (0,0,1) here.
  twVec3f normal(r.floats[first + 3], r.floats[first + 4], r.floats[first + 5]);
  normal.Normalize();
  return std::make_unique<twPlane3f>(twVec3f(r.floats[first], r.floats[first + 1], r.floats[first + 2]), normal);
}

// The colour arguments point into the record, which outlives the walk.
const float* ColourA(const RenderProbeRecord& r) { return r.floats; }
// Floats 4-7, directly behind colour A.
const float* ColourB(const RenderProbeRecord& r) { return r.floats + 4; }

// Builder for the functors that split the colouring at one coordinate: colours A and B, then
// floats[8]. The functor type is fixed by the template argument, so the lambda captures nothing
// and one body serves six table entries.
template <class F>
Builder OnePlaneAxis()
{
  return [](const RenderProbeRecord& r, twShaderAdaptor*) {
    return Face(std::make_unique<F>(ColourA(r), ColourB(r), r.floats[8]));
  };
}

// As OnePlaneAxis, with a second coordinate from floats[9]. The two values are passed on in the
// record's order, without sorting or comparing them.
template <class F>
Builder TwoPlaneAxis()
{
  return [](const RenderProbeRecord& r, twShaderAdaptor*) {
    return Face(std::make_unique<F>(ColourA(r), ColourB(r), r.floats[8], r.floats[9]));
  };
}

// ints: geometry source, polygon face; floats[8] the coordinate; flags[0]
// mirror.
template <class F>
Builder ClippingAxis()
{
  return [](const RenderProbeRecord& r, twShaderAdaptor*) {
    return Face(std::make_unique<F>(r.ints[0], r.floats[8], GLenum(r.ints[1]), r.flags[0]));
  };
}

// The table is built on the first call and shared by later ones. A builder makes a new functor
// each time it is called, so no functor state passes from one record to the next. The keys have to
// match the record's name exactly, including case and the spelling of the class names.
const std::map<std::string, Builder>& Builders()
{
  static const std::map<std::string, Builder> builders = {
      // The tests' own: colour A; ints[0] 1 draws the vertex colours.
      {"probe",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // Only the value 1 asks for vertex colours; 0, 2 or a negative number draws colour A. The
         // functor copies the four floats in its constructor, so unlike a kept pointer they no
         // longer depend on the record.
         return Face(std::make_unique<RenderProbeFaceFunc>(r.floats, r.ints[0] == 1));
       }},

      // ints: geometry source, polygon face; flags: apply transform,
      // smooth, show selection.
      {"theDrawFilledFaceFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawFilledFaceFunc>(r.ints[0], GLenum(r.ints[1]), r.flags[0], r.flags[1],
                                                             r.flags[2]));
       }},
      {"theDrawAlignmentFilledFaceFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawAlignmentFilledFaceFunc>(r.ints[0], GLenum(r.ints[1]), r.flags[0],
                                                                      r.flags[1], r.flags[2]));
       }},
      {"constrained filled",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // The key is not a class name, so a test has to write it with the space. The arguments
         // are those of theDrawFilledFaceFunc, whose constructors this class inherits; the two
         // entries can thus be compared with the same record and differ only in what Begin sets
         // up.
         return Face(std::make_unique<RenderProbeConstrainedFaceFunc>(r.ints[0], GLenum(r.ints[1]), r.flags[0],
                                                                      r.flags[1], r.flags[2]));
       }},
      // ints: geometry source, polygon face; the plane of floats 8-13.
      {"theDrawColorPlaneFaceInsideOvalFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         auto plane = PlaneOf(r, 8);
         // The raw pointer is taken before the call because the order in which the arguments of
         // Face are evaluated is not fixed: reading plane.get() there could come after the move
         // and give null.
         const twPlane3f* p = plane.get();
         return Face(std::make_unique<theDrawColorPlaneFaceInsideOvalFunc>(r.ints[0], GLenum(r.ints[1]), p),
                     std::move(plane));
       }},
      {"theDrawClipingPXPlaneFaceFunc", ClippingAxis<theDrawClipingPXPlaneFaceFunc>()},
      {"theDrawClipingPYPlaneFaceFunc", ClippingAxis<theDrawClipingPYPlaneFaceFunc>()},
      {"theDrawClipingPZPlaneFaceFunc", ClippingAxis<theDrawClipingPZPlaneFaceFunc>()},
      {"theDrawClipingNXPlaneFaceFunc", ClippingAxis<theDrawClipingNXPlaneFaceFunc>()},
      {"theDrawClipingNYPlaneFaceFunc", ClippingAxis<theDrawClipingNYPlaneFaceFunc>()},
      {"theDrawClipingNZPlaneFaceFunc", ClippingAxis<theDrawClipingNZPlaneFaceFunc>()},
      {"theDrawClipingPlaneFaceFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         auto plane = PlaneOf(r, 8);
         const twPlane3f* p = plane.get();
         // The plane pointer stands between the geometry source and the polygon face here, while
         // the oval functor above takes it last. The walker gets the plane for the same reason as
         // there.
         return Face(std::make_unique<theDrawClipingPlaneFaceFunc>(r.ints[0], p, GLenum(r.ints[1]), r.flags[0]),
                     std::move(plane));
       }},

      // ints[0] the vertex attribute.
      {"theDrawFaceFloatFalseColorFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawFaceFloatFalseColorFunc>(r.ints[0]));
       }},
      {"theDrawFaceFloatFalseColorRangeFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawFaceFloatFalseColorRangeFunc>(r.ints[0]));
       }},
      // flags[0] highlight selection.
      {"theDrawFaceNormalColorFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawFaceNormalColorFunc>(r.flags[0]));
       }},
      // ints[0] the axis; flags[0] highlight selection.
      {"theDrawFaceBBoxHeightFalseColorFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawFaceBBoxHeightFalseColorFunc>(r.ints[0], r.flags[0]));
       }},
      // ints: base attribute, layer.
      {"theDrawFaceLayerUCharFalseColorFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawFaceLayerUCharFalseColorFunc>(r.ints[0], r.ints[1]));
       }},
      // ints[0] the face attribute.
      {"theDrawFaceLayerLong64MaskMosiacColorFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawFaceLayerLong64MaskMosiacColorFunc>(r.ints[0]));
       }},
      {"theDrawFaceInputLayerOpacityMosiacColorFunc",
       [](const RenderProbeRecord&, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawFaceInputLayerOpacityMosiacColorFunc>());
       }},
      // ints[0] geometry source; floats[8] the length factor.
      {"theDrawFaceNormalFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawFaceNormalFunc>(r.ints[0], r.floats[8]));
       }},
      // floats 8-10 the direction, 11 the tolerance.
      {"theDrawFacePartingColorFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // The direction is passed as a pointer to floats[8] inside the record, not as three
         // values, so it falls under the same lifetime rule as the colours.
         return Face(std::make_unique<theDrawFacePartingColorFunc>(r.floats + 8, r.floats[11]));
       }},
      {"theDrawColorPXPlaneFaceFunc", OnePlaneAxis<theDrawColorPXPlaneFaceFunc>()},
      {"theDrawColorPYPlaneFaceFunc", OnePlaneAxis<theDrawColorPYPlaneFaceFunc>()},
      {"theDrawColorPZPlaneFaceFunc", OnePlaneAxis<theDrawColorPZPlaneFaceFunc>()},
      {"theDrawColorNXPlaneFaceFunc", OnePlaneAxis<theDrawColorNXPlaneFaceFunc>()},
      {"theDrawColorNYPlaneFaceFunc", OnePlaneAxis<theDrawColorNYPlaneFaceFunc>()},
      {"theDrawColorNZPlaneFaceFunc", OnePlaneAxis<theDrawColorNZPlaneFaceFunc>()},
      {"theDrawColorPXTwoPlaneFaceFunc", TwoPlaneAxis<theDrawColorPXTwoPlaneFaceFunc>()},
      {"theDrawColorPYTwoPlaneFaceFunc", TwoPlaneAxis<theDrawColorPYTwoPlaneFaceFunc>()},
      {"theDrawColorPZTwoPlaneFaceFunc", TwoPlaneAxis<theDrawColorPZTwoPlaneFaceFunc>()},
      {"theDrawColorNXTwoPlaneFaceFunc", TwoPlaneAxis<theDrawColorNXTwoPlaneFaceFunc>()},
      {"theDrawColorNYTwoPlaneFaceFunc", TwoPlaneAxis<theDrawColorNYTwoPlaneFaceFunc>()},
      {"theDrawColorNZTwoPlaneFaceFunc", TwoPlaneAxis<theDrawColorNZTwoPlaneFaceFunc>()},
      {"theDrawColorPlaneFaceFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // This functor is given the plane itself, not a pointer to keep. The temporary from
         // PlaneOf lasts until the end of the return expression, so it covers the constructor but
         // not the walk, and the walker's plane stays empty.
         return Face(std::make_unique<theDrawColorPlaneFaceFunc>(*PlaneOf(r, 8), ColourA(r), ColourB(r)));
       }},
      {"theDrawColorTwoPlaneFaceFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // The first plane uses floats 8-13 and the second 14-19, the highest floats the table
         // reads. Both temporaries end with this statement, as in the entry above.
         return Face(
             std::make_unique<theDrawColorTwoPlaneFaceFunc>(*PlaneOf(r, 8), *PlaneOf(r, 14), ColourA(r), ColourB(r)));
       }},

      // ints[0] geometry source; colour A; flags: cull back faces, apply
      // transform.
      {"theDrawWireFrameFaceFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawWireFrameFaceFunc>(r.ints[0], ColourA(r), r.flags[0], r.flags[1]));
       }},
      // Over hole ids: flags[0] mark vertices; ints[0] geometry source.
      {"theDrawHoleFaceFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // The flag comes before the geometry source, the reverse of most entries. bool and int
         // convert to each other silently, so swapped arguments would still compile.
         return Face(std::make_unique<theDrawHoleFaceFunc>(r.flags[0], r.ints[0]));
       }},
      {"theDrawHoleFaceCheckVisFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Face(std::make_unique<theDrawHoleFaceCheckVisFunc>(r.flags[0], r.ints[0]));
       }},
      {"theDrawMotionHoleFaceFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor* shader) {
         // One of the two builders that use the shader argument; the pointer is the caller's and
         // the walker does not own it.
         return Face(std::make_unique<theDrawMotionHoleFaceFunc>(r.ints[0], shader));
       }},

      // ints[0] geometry source; colour A.
      {"theDraw3DWireFrameEdgeFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // The walker is filled by hand because this is the only functor for the edge slot, so
         // there is no helper like Face or Point for it.
         RenderProbeWalker walker;
         walker.edge = std::make_unique<theDraw3DWireFrameEdgeFunc>(r.ints[0], ColourA(r));
         return walker;
       }},

      // ints[0] geometry source; floats[8] the length factor.
      {"thePointNormalRenderFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Point(std::make_unique<thePointNormalRenderFunc>(r.ints[0], r.floats[8]));
       }},
      // ints[0] geometry source; floats 8-10 the viewing direction.
      {"thePointLockRenderFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // The three floats are widened to double in a local array that ends with this lambda. The
         // constructor therefore has to take the values; a kept address would dangle during the
         // walk.
         const double direction[3] = {r.floats[8], r.floats[9], r.floats[10]};
         return Point(std::make_unique<thePointLockRenderFunc>(r.ints[0], direction));
       }},
      // ints[0] the value attribute.
      {"theDebugAttachFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         return Point(std::make_unique<theDebugAttachFunc>(r.ints[0]));
       }},

      // ints: geometry source, polygon face, skip count, draw count;
      // flags: alignment colours, apply transform.
      {"theMotionMeshPointRenderFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // The only entry that reads ints[2] and ints[3]. Both counts go through as the record has
         // them, without a range check, so the test chooses values that make sense for its mesh.
         return Mesh(std::make_unique<theMotionMeshPointRenderFunc>(r.ints[0], GLenum(r.ints[1]), r.ints[2],
                                                                     r.ints[3], r.flags[0], r.flags[1]));
       }},
      {"theDrawObjectSelectionFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor* shader) {
         return Mesh(std::make_unique<theDrawObjectSelectionFunc>(r.ints[0], shader));
       }},
      // The plane of floats 8-13; floats[14] the tolerance; flags[0]
      // project.
      {"theDrawPointOnPlaneFunc",
       [](const RenderProbeRecord& r, twShaderAdaptor*) {
         // Here floats[14] is the tolerance, whereas theDrawColorTwoPlaneFaceFunc starts its
         // second plane there. The slots have no fixed meaning beyond the entry that reads them,
         // so a record needs its arguments set anew when its functor changes.
         return Mesh(std::make_unique<theDrawPointOnPlaneFunc>(*PlaneOf(r, 8), r.floats[14], r.flags[0]));
       }},
  };
  return builders;
}

}  // namespace

RenderProbeWalker MakeRenderProbeWalker(const RenderProbeRecord& record, twShaderAdaptor* shader)
{
  // One byte longer than the record's field and zeroed, so the name ends in a null even if all 64
  // bytes of the field are used. SetFunctor writes at most 63 characters; a longer name arrives
  // cut off and then matches only a key that is equally short.
  char name[sizeof(record.functor) + 1] = {};
  std::memcpy(name, record.functor, sizeof(record.functor));
  const auto it = Builders().find(name);
  // An unknown name gives a walker with every slot empty rather than an exception. The shader
  // checks for that before it touches any GL state and reports the name as its error.
  return it == Builders().end() ? RenderProbeWalker() : it->second(record, shader);
}
