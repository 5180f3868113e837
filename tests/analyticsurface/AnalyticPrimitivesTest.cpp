// The five primitives on their own: what a new one holds, how frames go in
// and out (member by member, nothing normalised), and which kinds have no
// tessellation.

#include "FakeKernel.h"
#include "twAnalyticCylinderImpl.h"
#include "twAnalyticDiskImpl.h"
#include "twAnalyticPlaneImpl.h"
#include "twAnalyticSphereImpl.h"
#include "twAnalyticTrapezoidImpl.h"
#include "twAppearance.h"
#include "twCylinder3d.h"
#include "twCylinder3f.h"
#include "twPlane3f.h"
#include "twSphere3d.h"
#include "twSphere3f.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Type code that each primitive here is built with. GetTypeCode() is expected to return it for the
// sphere too, although the sphere's last constructor argument differs.
constexpr uint32_t kType = 0x1B000000;

// A frame with nothing at its default: unit and non-unit axes, asymmetric
// extents, mixed flags.
twPlane3d OddFrame()
{
  twPlane3d p;
  p.origin = {1.25, -2.5, 3.75};
  p.normal = {0, 0, 2};
  p.uAxis = {3, 0, 0};
  p.vAxis = {0, 0.5, 0};
  // The vmax of 4.0000000001 has no float of its own and narrows to 4.0f, so a double setter or
  // getter that passed through float would fail the exact comparisons.
  p.umin = -1.5, p.umax = 2.25, p.vmin = -0.125, p.vmax = 4.0000000001, p.wmin = -7, p.wmax = 9;
  p.symmetricU = false, p.symmetricV = true, p.symmetricW = false;
  return p;
}

// One row per kind, so a single loop can test them all. make returns a raw pointer from new, which
// the caller owns and has to delete.
struct KindMaker {
  const char* name;
  std::function<twAnalyticObjectAdaptor*(twApp*)> make;
};

// The sphere alone gets kType | 4 as its last argument; the loop below still expects the same type
// code and defaults from it.
const KindMaker kKinds[] = {
    {"plane", [](twApp* a) { return new twAnalyticPlaneImpl(a, kType, kType); }},
    {"disk", [](twApp* a) { return new twAnalyticDiskImpl(a, kType, kType); }},
    {"trapezoid", [](twApp* a) { return new twAnalyticTrapezoidImpl(a, kType, kType); }},
    {"cylinder", [](twApp* a) { return new twAnalyticCylinderImpl(a, kType, kType); }},
    {"sphere", [](twApp* a) { return new twAnalyticSphereImpl(a, kType, kType | 4); }},
};

TEST(AnalyticPrimitivesTest, ANewPrimitiveOfEveryKindStartsFromTheSameDefaults)
{
  // Declared ahead of the objects and so destroyed after them: each one is handed a pointer to
  // kernel.app.
  FakeKernel kernel;
  for (const KindMaker& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<twAnalyticObjectAdaptor> object(kind.make(&kernel.app));
    // Zero is not the expected answer, so a getter that left its outputs alone would fail.
    int u = 0, v = 0;
    object->GetResolution(&u, &v);
    EXPECT_EQ(u, 64);
    EXPECT_EQ(v, 64);
    EXPECT_EQ(object->GetTag(), -1);
    EXPECT_FALSE(object->IsReversed());
    EXPECT_FALSE(object->GetUserFlag());
    EXPECT_EQ(object->GetStatus(), 0);
    EXPECT_TRUE(object->Frame() == twPlane3d());
    // Built by hand and not through a manager, the object has neither an index nor a name yet.
    EXPECT_EQ(object->GetIndex(), -1);
    EXPECT_STREQ(object->GetName(), L"");
    EXPECT_EQ(object->GetTypeCode(), kType);
    EXPECT_EQ(object->GetAppearance(), object->GetAppearanceEx());
    EXPECT_EQ(object->GetAppearance()->GetDiffuse(1)[0], 0.3f) << "the default two-sided material";
    EXPECT_EQ(*object->GetDefaultValue(), 255);
  }
  twAnalyticCylinderImpl cylinder(&kernel.app, kType, kType);
  // -1 lies outside the default range, so the 0 read back must have been written by the getter.
  float start = -1, end = -1;
  cylinder.GetAngleRange(&start, &end);
  EXPECT_EQ(start, 0.0f);
  EXPECT_EQ(end, 360.0f);
  twAnalyticSphereImpl sphere(&kernel.app, kType, kType);
  sphere.GetLongitudeRange(&start, &end);
  EXPECT_EQ(start, 0.0f);
  EXPECT_EQ(end, 360.0f);
  // start and end still hold 0 and 360 from the longitude call, so the 180 is what shows that this
  // getter wrote. Latitude runs from 0 to 180, not from -90 to 90.
  sphere.GetLatitudeRange(&start, &end);
  EXPECT_EQ(start, 0.0f);
  EXPECT_EQ(end, 180.0f);
  EXPECT_EQ(sphere.GetMeshId(), -1);
}

TEST(AnalyticPrimitivesTest, StoredValuesComeBackAsSet)
{
  FakeKernel kernel;
  twAnalyticSphereImpl sphere(&kernel.app, kType, kType);
  // Both numbers of a pair differ from each other and from the defaults, so swapped or ignored
  // arguments would show.
  sphere.SetResolution(7, 3);
  sphere.SetTag(42);
  sphere.SetReversed(true);
  sphere.SetUserFlag(true);
  sphere.SetLongitudeRange(10, 20);
  sphere.SetLatitudeRange(30, 40);
  int u = 0, v = 0;
  sphere.GetResolution(&u, &v);
  EXPECT_EQ(u, 7);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(sphere.GetTag(), 42);
  EXPECT_TRUE(sphere.IsReversed());
  EXPECT_TRUE(sphere.GetUserFlag());
  float a = 0, b = 0;
  sphere.GetLongitudeRange(&a, &b);
  EXPECT_EQ(a, 10.0f);
  EXPECT_EQ(b, 20.0f);
  sphere.GetLatitudeRange(&a, &b);
  EXPECT_EQ(a, 30.0f);
  EXPECT_EQ(b, 40.0f);

  // One value for the whole module: a change is seen through every object.
  twAnalyticPlaneImpl plane(&kernel.app, kType, kType);
  // Addresses are compared, because two separate values would both read 255 and prove nothing
  // about sharing.
  EXPECT_EQ(plane.GetDefaultValue(), sphere.GetDefaultValue());
}

TEST(AnalyticPrimitivesTest, AxesAndOriginAreStoredAsGivenWithoutNormalising)
{
  FakeKernel kernel;
  twAnalyticPlaneImpl plane(&kernel.app, kType, kType);
  const twVec3d origin(4, 5, 6);
  EXPECT_EQ(&plane.SetOrigin(origin), &origin) << "the argument comes back";
  // The axes have lengths 5, 2 and the square root of 3. The normal is also not derived from the
  // other two: u cross v would be (8, -6, 0), yet (1, 1, 1) has to come back.
  plane.SetUAxis({3, 4, 0});
  plane.SetVAxis({0, 0, 2});
  plane.SetNormal({1, 1, 1});
  EXPECT_EQ(*plane.GetOrigin(), origin);
  EXPECT_EQ(*plane.GetUAxis(), twVec3d(3, 4, 0));
  EXPECT_EQ(*plane.GetVAxis(), twVec3d(0, 0, 2));
  EXPECT_EQ(*plane.GetNormal(), twVec3d(1, 1, 1));
  // The pointers are the frame itself.
  plane.GetOrigin()->x = -1;
  // Copying the whole frame out shows that the write through the pointer reached the stored
  // origin.
  twPlane3d frame;
  plane.GetPlane(frame);
  EXPECT_EQ(frame.origin.x, -1);
}

TEST(AnalyticPrimitivesTest, FramesCopyInAndOutMemberByMemberInBothPrecisions)
{
  FakeKernel kernel;
  const twPlane3d odd = OddFrame();
  const twPlane3f oddFloat = odd.ToPlane3f();

  twAnalyticPlaneImpl plane(&kernel.app, kType, kType);
  twAnalyticDiskImpl disk(&kernel.app, kType, kType);
  twAnalyticTrapezoidImpl trapezoid(&kernel.app, kType, kType);
  plane.SetPlane3d(odd);
  disk.SetPlane3d(odd);
  trapezoid.SetPlane3d(odd);
  // The casts give the list one element type; three different pointer types would not deduce to a
  // common one.
  for (twAnalyticObjectAdaptor* object : {static_cast<twAnalyticObjectAdaptor*>(&plane),
                                          static_cast<twAnalyticObjectAdaptor*>(&disk),
                                          static_cast<twAnalyticObjectAdaptor*>(&trapezoid)})
    EXPECT_TRUE(object->Frame() == odd);
  twPlane3d out;
  EXPECT_EQ(&disk.GetPlane3d(out), &out);
  EXPECT_TRUE(out == odd);
  twPlane3f outFloat;
  EXPECT_EQ(&trapezoid.GetPlane3f(outFloat), &outFloat);
  EXPECT_TRUE(outFloat == oddFloat);

  // The float setter widens every member; the flags come along.
  plane.SetPlane3f(oddFloat);
  // Compared with the widened float frame, not with odd: what narrowing dropped does not return,
  // so vmax is now exactly 4.0.
  EXPECT_TRUE(plane.Frame() == twPlane3d(oddFloat));
  EXPECT_FALSE(plane.Frame().symmetricU);
  EXPECT_EQ(plane.Frame().vmax, double(4.0000000001f));
  // Handing the plane its own frame changes nothing.
  plane.GetPlane(out);
  plane.SetPlane(out);
  EXPECT_TRUE(plane.Frame() == twPlane3d(oddFloat));
}

TEST(AnalyticPrimitivesTest, CylindersAndSpheresReadTheSameFrameAsTheirShapes)
{
  FakeKernel kernel;
  const twPlane3d odd = OddFrame();
  twAnalyticCylinderImpl cylinder(&kernel.app, kType, kType);
  cylinder.SetCylinder3d(twCylinder3d(odd));
  EXPECT_TRUE(cylinder.Frame() == odd);
  twCylinder3d c;
  EXPECT_EQ(&cylinder.GetCylinder3d(c), &c);
  // The cast to the base compares the frame members, which is where the shape keeps its axes and
  // extents.
  EXPECT_TRUE(static_cast<const twPlane3d&>(c) == odd);
  twCylinder3f cf;
  cylinder.GetCylinder3f(cf);
  EXPECT_TRUE(static_cast<const twPlane3f&>(cf) == odd.ToPlane3f());
  cylinder.SetCylinder3f(cf);
  EXPECT_TRUE(cylinder.Frame() == twPlane3d(odd.ToPlane3f()));
  // Radii 2.25 (u) and 4.0000000001 (v) around the axis, at height 1 along
  // the normal as stored (length 2).
  const twVec3f side = cf.Evaluate(0.0f, 1.0f);
  EXPECT_FLOAT_EQ(side.x, 1.25f + 3.0f * 2.25f);
  EXPECT_FLOAT_EQ(side.z, 3.75f + 2.0f);

  twAnalyticSphereImpl sphere(&kernel.app, kType, kType);
  sphere.SetSphere3d(twSphere3d(odd));
  twSphere3d s;
  EXPECT_EQ(&sphere.GetSphere3d(s), &s);
  EXPECT_TRUE(static_cast<const twPlane3d&>(s) == odd);
  twSphere3f sf;
  sphere.GetSphere3f(sf);
  EXPECT_TRUE(static_cast<const twPlane3f&>(sf) == odd.ToPlane3f());
  sphere.SetSphere3f(twSphere3f({1, 2, 3}, 5));
  EXPECT_EQ(sphere.Frame().origin, twVec3d(1, 2, 3));
  // The radius is held in the extents of the frame, so a sphere of radius 5 reads back as wmax 5.
  EXPECT_EQ(sphere.Frame().wmax, 5.0);
}

TEST(AnalyticPrimitivesTest, DisksAndTrapezoidsMakeNoMesh)
{
  FakeKernel kernel;
  twAnalyticDiskImpl disk(&kernel.app, kType, kType);
  twAnalyticTrapezoidImpl trapezoid(&kernel.app, kType, kType);
  // -1 stands where a mesh index would be returned. One kind is asked through CreateMesh and the
  // other through Tessellate, so both entry points are covered.
  EXPECT_EQ(disk.CreateMesh(), -1);
  EXPECT_EQ(trapezoid.Tessellate(), -1);
  EXPECT_TRUE(kernel.app.messages.empty()) << "nothing was created anywhere";
}

}  // namespace
