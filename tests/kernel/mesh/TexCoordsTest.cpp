// Texture coordinates: the per-corner families A and B (a UV point set in
// an extra slot of the mesh, corner indices in a face attribute) and the
// per-vertex UV layers.
//
// The mesh is Grid(1): vertices 0 (0,0), 1 (1,0), 2 (0,1), 3 (1,1) and the
// faces F0 (0, 1, 3) and F1 (0, 3, 2); vertices 0 and 3 lie on both.

#include "MeshFixture.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One corner family, so that every case runs on A and on B alike.
struct Family {
  const char* name;
  // Serves three ways: the id of the coordinate attribute inside the UV point set, the index under
  // which the tests register that point set with the manager, and the value that tells A (352)
  // from B (474) where the two behave differently.
  int uvAttribute;
  int cornerAttribute;
  void (twTriMeshImpl::*setExtra)(int);
  int (twTriMeshImpl::*cornerSet)(twPointSet**, twVec2f**, int**);
  int (twTriMeshImpl::*cornerUV)(int, int, twVec2f*);
  void (twTriMeshImpl::*setCornerUV)(int, int, const twVec2f*);
  void (twTriMeshImpl::*setVertexUV)(int, const twVec2f*);
  int (twTriMeshImpl::*findIndex)(int, int, twVec2f*);
  twUVSet (twTriMeshImpl::*vertexUVs)(twUVSet&, int);
};

// The order counts: one test takes entry 0 as A, the layout test pairs entries with frame keys by
// position, and another relies on B being the last family its loop runs.
const Family kFamilies[] = {
    {"A", 352, twTriSetImpl::kCornerUVsA, &twTriMeshImpl::SetExtraPointSetA, &twTriMeshImpl::GetCornerUVSet,
     &twTriMeshImpl::GetCornerUV, &twTriMeshImpl::SetCornerUV, &twTriMeshImpl::SetVertexUV,
     &twTriMeshImpl::FindVertexUVIndex, &twTriMeshImpl::GetVertexCornerUVs},
    {"B", 474, twTriSetImpl::kCornerUVsB, &twTriMeshImpl::SetExtraPointSetB, &twTriMeshImpl::GetCornerUVSet2,
     &twTriMeshImpl::GetCornerUV2, &twTriMeshImpl::SetCornerUV2, &twTriMeshImpl::SetVertexUV2,
     &twTriMeshImpl::FindVertexUVIndex2, &twTriMeshImpl::GetVertexCornerUVs2},
};

class TexCoordsTest : public ::testing::Test {
protected:
  // Gives the tests without a family loop their mesh. The loops replace it on each pass, so that a
  // UV set or corner table of A is not still attached when B runs.
  TexCoordsTest() : mesh(kernel.Make(MeshShapes::Grid(1))) {}

  // A UV point set of `count` points, with its coordinate attribute unless
  // told otherwise, put into the family's slot of the mesh.
  twPointSet* AddUVSet(const Family& family, int count, bool withCoordinates = true)
  {
    // The loops share one kernel, so both families' sets are registered with the same manager; ids
    // 352 and 474 keep their indices apart.
    const int index = family.uvAttribute;  // any free index of the manager
    twPointSet* set = kernel.points.CreatePointSet({index, 0x12000000, nullptr, nullptr});
    set->SetNumElements(static_cast<uint32_t>(count));
    if (withCoordinates)
      set->CreateAttribute(family.uvAttribute);
    (mesh.get()->*family.setExtra)(index);
    return set;
  }
  // Face corner indices: three per face.
  void SetCorners(const Family& family, const std::vector<int>& corners)
  {
    twTriSetImpl* faces = mesh->FaceSet();
    faces->CreateAttribute(family.cornerAttribute);
    auto* data = faces->GetAttributeArrayLong(family.cornerAttribute);
    // Nothing checks the length: `corners` must hold no more than three entries per face, six for
    // Grid(1). Entry 3 * face + k belongs to corner k of that face.
    std::copy(corners.begin(), corners.end(), data);
  }
  twVec2f* UVs(twPointSet* set, const Family& family) { return set->GetAttributeArrayVec2f(family.uvAttribute); }

  // Must stay declared before `mesh`: members are initialised in this order, and the constructor
  // builds the mesh from the kernel. Destruction runs in reverse, so the mesh goes first.
  MeshKernel kernel;
  std::unique_ptr<twTriMeshImpl> mesh;
};

TEST_F(TexCoordsTest, CornerSetReportsWhatIsMissing)
{
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    mesh = kernel.Make(MeshShapes::Grid(1));
    // Non-null junk in all three outputs, so that the null checks below can pass only if the call
    // itself cleared them. The pointers are never dereferenced.
    twPointSet* set = reinterpret_cast<twPointSet*>(1);
    twVec2f* uv = reinterpret_cast<twVec2f*>(1);
    int* corners = reinterpret_cast<int*>(1);

    EXPECT_EQ((mesh.get()->*f.cornerSet)(&set, &uv, &corners), -1) << "no UV point set";
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(uv, nullptr);
    EXPECT_EQ(corners, nullptr);

    // The point set is reported even though the call fails, so a caller can't take a non-null set
    // as a sign of success.
    twPointSet* added = AddUVSet(f, 4, false);
    EXPECT_EQ((mesh.get()->*f.cornerSet)(&set, &uv, &corners), -1) << "no coordinates";
    EXPECT_EQ(set, added);
    EXPECT_EQ(uv, nullptr);

    added->CreateAttribute(f.uvAttribute);
    added->SetLayerTextureId(f.uvAttribute, 7);
    // Kept in a variable because the families part here: both leave `corners` null, but only B
    // still returns the texture id and the coordinates.
    const int withoutCorners = (mesh.get()->*f.cornerSet)(&set, &uv, &corners);
    EXPECT_EQ(corners, nullptr);
    if (f.uvAttribute == 352) {
      EXPECT_EQ(withoutCorners, -1) << "set A needs its corner table";
      EXPECT_EQ(uv, nullptr);
    } else {
      EXPECT_EQ(withoutCorners, 7) << "set B answers without one";
      EXPECT_EQ(uv, UVs(added, f));
    }

    SetCorners(f, {0, 1, 3, 0, 3, 2});
    EXPECT_EQ((mesh.get()->*f.cornerSet)(&set, &uv, &corners), 7);
    EXPECT_EQ(uv, UVs(added, f));
    EXPECT_EQ(corners, mesh->FaceSet()->GetAttributeArrayLong(f.cornerAttribute));
    // A result of -1 therefore has two meanings, missing data or data without an image, and only
    // the output pointers tell them apart.
    added->SetLayerTextureId(f.uvAttribute, -1);
    EXPECT_EQ((mesh.get()->*f.cornerSet)(&set, &uv, &corners), -1) << "no image";
    EXPECT_NE(uv, nullptr) << "yet the coordinates are there";
  }
}

TEST_F(TexCoordsTest, CornerCoordinatesRoundTrip)
{
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    mesh = kernel.Make(MeshShapes::Grid(1));
    twPointSet* set = AddUVSet(f, 6);
    // Vertex 0 is a seam: UV point 0 on F0, UV point 4 on F1.
    SetCorners(f, {0, 1, 3, 4, 3, 2});
    twTriMeshImpl* m = mesh.get();

    const twVec2f a(0.25f, 0.5f);
    (m->*f.setCornerUV)(1, 3, &a);
    twVec2f out(9.0f, 9.0f);
    // The arguments are a face and a vertex id, not a corner position. Vertex 3 is corner 1 of F1,
    // so table entry 3 * 1 + 1 = 4 is read, which names UV point 3; that index is the return
    // value.
    EXPECT_EQ((m->*f.cornerUV)(1, 3, &out), 3);
    EXPECT_EQ(out, a);
    EXPECT_EQ((m->*f.cornerUV)(0, 3, &out), 3) << "F0 shares the UV point of vertex 3";
    EXPECT_EQ(UVs(set, f)[3], a);

    const twVec2f b(0.75f, 0.125f);
    (m->*f.setCornerUV)(1, 0, &b);
    EXPECT_EQ((m->*f.cornerUV)(1, 0, &out), 4);
    EXPECT_EQ(out, b);
    EXPECT_EQ((m->*f.cornerUV)(0, 0, &out), 0);
    EXPECT_EQ(out, twVec2f(0.0f, 0.0f)) << "the other side of the seam is untouched";

    // Through the vertex's first face, whichever side of the seam that is.
    const twVec2f c(0.5f, 1.0f);
    (m->*f.setVertexUV)(0, &c);
    // The vertex set's channel value holds the face at which the walk around a vertex starts. The
    // test reads it rather than assuming F0 or F1, since it decides whether UV point 0 or 4 was
    // written.
    const int first = static_cast<int>(mesh->VertexSet()->GetChannelValue(0));
    EXPECT_EQ((m->*f.cornerUV)(first, 0, &out), first == 0 ? 0 : 4);
    EXPECT_EQ(out, c);

    // The first face of vertex 0's walk that has corner vertex 3.
    EXPECT_EQ((m->*f.findIndex)(0, 3, &out), 3);
    EXPECT_EQ(out, a);
    EXPECT_EQ((m->*f.findIndex)(1, 2, &out), -1) << "no face of vertex 1 holds vertex 2";

    const twVec2f untouched(-1.0f, -1.0f);
    // A value no UV point holds, so the comparison after the three failing reads shows that a
    // failure leaves the output alone.
    out = untouched;
    EXPECT_EQ((m->*f.cornerUV)(0, 2, &out), -1) << "F0 lacks vertex 2";
    // Hole ids are negative face numbers. The lowest int is spelled as a subtraction because
    // 2147483648 does not fit an int before the minus sign is applied.
    EXPECT_EQ((m->*f.cornerUV)(-2147483647 - 1, 0, &out), -1) << "a hole has no corners";
    EXPECT_EQ((m->*f.cornerUV)(5, 0, &out), -1) << "no such face";
    EXPECT_EQ(out, untouched);
    (m->*f.setCornerUV)(0, 2, &b);
    (m->*f.setCornerUV)(-5, 0, &b);
    // UV point 2 belongs to vertex 2, but through F1. The write named F0, which lacks that vertex,
    // so it must not reach the point by way of another face.
    EXPECT_EQ(UVs(set, f)[2], twVec2f(0.0f, 0.0f));
  }
}

TEST_F(TexCoordsTest, CornerIndicesOutsideTheUVSetNameNothing)
{
  const Family& f = kFamilies[0];
  twPointSet* set = AddUVSet(f, 4);
  // With four UV points the valid indices are 0 to 3. The bad entries are 400, for vertex 3 on F0,
  // and -3, for vertex 0 on F1, one beyond each end of the range.
  SetCorners(f, {0, 1, 400, -3, 3, 2});
  const twVec2f uv(0.5f, 0.5f);
  twVec2f out(2.0f, 2.0f);
  EXPECT_EQ(mesh->GetCornerUV(0, 3, &out), -1);
  EXPECT_EQ(mesh->GetCornerUV(1, 0, &out), -1);
  EXPECT_EQ(out, twVec2f(2.0f, 2.0f));
  mesh->SetCornerUV(0, 3, &uv);
  mesh->SetCornerUV(1, 0, &uv);
  // The whole set is checked, because a bad index that was clamped or wrapped would still land on
  // one of these four points.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(UVs(set, f)[k], twVec2f(0.0f, 0.0f)) << k;
  twUVSet found;
  mesh->GetVertexCornerUVs(found, 3);
  EXPECT_EQ(found.size(), 1u) << "only F1's corner names a UV point";
}

TEST_F(TexCoordsTest, VertexCornerUVsFoldEqualValuesAndSortByUThenV)
{
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    mesh = kernel.Make(MeshShapes::Grid(1));
    twPointSet* set = AddUVSet(f, 6);
    // Both shared vertices are seams here: vertex 0 has UV points 0 and 4, vertex 3 has UV points
    // 3 and 5.
    SetCorners(f, {0, 1, 3, 4, 5, 2});
    twVec2f* uv = UVs(set, f);

    uv[0] = uv[4] = twVec2f(0.5f, 0.2f);
    twUVSet out;
    const twUVSet returned = (mesh.get()->*f.vertexUVs)(out, 0);
    EXPECT_EQ(out.size(), 1u) << "two UV points, one value";
    EXPECT_EQ(returned.size(), 1u);

    // The same u with a smaller v, so v alone must put the F1 value ahead of the F0 one.
    uv[4] = twVec2f(0.5f, 0.1f);
    (mesh.get()->*f.vertexUVs)(out, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(*out.begin(), twVec2f(0.5f, 0.1f));
    EXPECT_EQ(*out.rbegin(), twVec2f(0.5f, 0.2f));

    // The v values run against the u values, 0.9 with u 0.1 and 0.0 with u 0.9, so sorting by v
    // first would reverse the pair.
    uv[3] = twVec2f(0.1f, 0.9f);
    uv[5] = twVec2f(0.9f, 0.0f);
    (mesh.get()->*f.vertexUVs)(out, 3);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(*out.begin(), twVec2f(0.1f, 0.9f)) << "u decides first";
  }
  // The last mesh has set B only.
  twUVSet out{twVec2f(1.0f, 1.0f)};
  EXPECT_TRUE(mesh->GetVertexCornerUVs(out, 0).empty());
  EXPECT_TRUE(out.empty()) << "the output is replaced, not added to";
}

TEST_F(TexCoordsTest, VertexLayersOfBothFamilies)
{
  twPointSet* vertices = mesh->VertexSet();
  twVec2f* uv = reinterpret_cast<twVec2f*>(1);
  void* aux = reinterpret_cast<void*>(1);

  EXPECT_EQ(mesh->GetVertexUVLayer(3, &uv, &aux), -1);
  EXPECT_EQ(uv, nullptr);
  EXPECT_EQ(aux, nullptr);

  // Layer n of the first family is vertex attribute 352 + n and its companion 413 + n; here 355
  // and 416. The second family starts at 474, so its layer 3 is 477.
  vertices->CreateAttribute(352 + 3);
  EXPECT_EQ(mesh->GetVertexUVLayer(3, &uv, &aux), -1) << "a layer without an image";
  EXPECT_EQ(uv, vertices->GetAttributeArrayVec2f(355));
  EXPECT_EQ(aux, nullptr) << "no companion";
  vertices->CreateAttribute(413 + 3);
  vertices->SetLayerTextureId(355, 12);
  EXPECT_EQ(mesh->GetVertexUVLayer(3, &uv, &aux), 12);
  EXPECT_EQ(aux, vertices->GetAttributeData(416));

  vertices->CreateAttribute(474 + 3);
  // Attribute 538 lies where a companion would be if the second family followed the first one's
  // spacing of 61. It exists so that a null `aux` means it was ignored, not that it was absent.
  vertices->CreateAttribute(535 + 3);
  vertices->SetLayerTextureId(477, 13);
  aux = reinterpret_cast<void*>(1);
  EXPECT_EQ(mesh->GetVertexUVLayer2(3, &uv, &aux), 13);
  EXPECT_EQ(uv, vertices->GetAttributeArrayVec2f(477));
  EXPECT_EQ(aux, nullptr) << "the second family has no companion";
  EXPECT_EQ(mesh->GetVertexUVLayer2(4, &uv, &aux), -1);
  EXPECT_EQ(uv, nullptr);

  // Ids past layer 60 belong to other attributes.
  vertices->CreateAttribute(413);
  // Layer 61 would compute to 352 + 61 = 413, the attribute just created. Without a range check
  // the lookup would find it and hand out companion data as coordinates.
  EXPECT_EQ(mesh->GetVertexUVLayer(61, &uv, &aux), -1);
  EXPECT_EQ(uv, nullptr);
  EXPECT_EQ(mesh->GetVertexUVLayer(-1, &uv, &aux), -1);
}

}  // namespace

namespace {

// A layout's transform (frame keys 5 and 6) is applied to its UV points and
// then gone from the mesh: the drawing of the layout reads it too, and a
// transform left behind would show the coordinates moved twice.
TEST_F(TexCoordsTest, AppliedLayoutTransformMovesTheUVsOnceAndIsGone)
{
  // Matched to kFamilies by position: key 5 moves the UV points of A, key 6 those of B.
  const int keys[] = {5, 6};
  for (int i = 0; i < 2; ++i) {
    const Family& f = kFamilies[i];
    SCOPED_TRACE(f.name);
    mesh = kernel.Make(MeshShapes::Grid(1));
    twPointSet* set = AddUVSet(f, 4);
    SetCorners(f, {0, 1, 3, 0, 3, 2});
    UVs(set, f)[1] = twVec2f(1.0f, 0.0f);
    twXformf shift;
    // Elements 12 and 13 are the translation in u and v, so the point (1, 0) goes to (1.5, 0.25).
    shift.m[12] = 0.5f;
    shift.m[13] = 0.25f;
    mesh->SetTransform(keys[i], shift.m);
    mesh->ApplyTransform(keys[i], true);
    EXPECT_EQ(UVs(set, f)[1], twVec2f(1.5f, 0.25f));
    twXformf left;
    mesh->GetTransform(left.m, keys[i]);
    EXPECT_TRUE(left.IsIdentity());
    // With the transform used up this call has nothing to move; one left in place would take the
    // point on to (2.0, 0.5).
    mesh->ApplyTransform(keys[i], true);
    EXPECT_EQ(UVs(set, f)[1], twVec2f(1.5f, 0.25f)) << "applied a second time";
  }
}

}  // namespace
