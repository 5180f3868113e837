// The mesh's records of the model file and its paging file.
//
// The tiny mesh is Grid(1): vertices 0 (0,0), 1 (1,0), 2 (0,1), 3 (1,1),
// faces F0 (0, 1, 3) and F1 (0, 3, 2) made into one quad, one hole along the
// border, corner UVs in UV point set A and one texture seam 0-3.

#include "MeshFixture.h"
#include "twAppearance.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twHole.h"
#include "twMeshRecords.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The lowest 32-bit integer, so a neighbour value below zero is a hole id and not a face index.
// The same bit pattern also turns up as the mark on the second face of a quad: partner 0 with the
// high bit set is again 0x80000000.
constexpr int32_t kHole = static_cast<int32_t>(0x80000000u);

// Little-endian bytes with chunks whose size is filled in when they close.
class Bytes {
public:
  std::vector<uint8_t> data;

  // Shifting the low byte out first makes the expected bytes little-endian on any host, while
  // WordAt copies a word in the host's own order, so the two agree on a little-endian machine.
  void U32(uint32_t v)
  {
    for (int k = 0; k < 4; ++k)
      data.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  void Ints(std::initializer_list<int32_t> values)
  {
    for (int32_t v : values)
      I32(v);
  }
  // Writes a 12-byte head of tag, a zero placeholder for the size, and a third word. The returned
  // offset has to be kept until End or Patch fills in the size.
  size_t Begin(uint32_t tag, uint32_t third = 0)
  {
    const size_t at = data.size();
    U32(tag);
    U32(0);
    U32(third);
    return at;
  }
  // The size counts from the tag, so the head is included: a chunk with three integers gets 12 +
  // 12 = 24. Call it right after the last body word, because it measures up to the current end of
  // the data.
  void End(size_t at) { Patch(at + 4, static_cast<uint32_t>(data.size() - at)); }
  void Patch(size_t at, uint32_t v)
  {
    for (int k = 0; k < 4; ++k)
      data[at + k] = static_cast<uint8_t>(v >> (8 * k));
  }
};

// Where each chunk of a record stands; section heads are 20-byte chunks
// whose sub-chunks follow them.
struct ChunkAt {
  uint32_t tag;
  size_t offset;
  uint32_t size;
};

// The copy avoids reading through a misaligned pointer. There is no bounds check, so the caller
// must have at least four bytes left at the offset.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// Lists sections and their sub-chunks in one flat sequence by stepping 20 bytes over a section
// head and the full size over anything else. It trusts the sizes it finds, so the tests call it on
// records as the writer made them, before any bytes are damaged or inserted.
std::vector<ChunkAt> ChunksOf(const std::vector<uint8_t>& bytes)
{
  std::vector<ChunkAt> chunks;
  size_t at = 0;
  while (at + 12 <= bytes.size()) {
    const uint32_t tag = WordAt(bytes, at), size = WordAt(bytes, at + 4);
    chunks.push_back({tag, at, size});
    at += tag == 0x10001 || tag == 0x20001 ? 20 : size;
  }
  return chunks;
}

// Returns the first chunk with the tag. A miss records a test failure but does not stop the test,
// which goes on with offset 0 and size 0. The reference points into the caller's vector, so a
// result taken from a temporary list must be copied or used within the same statement.
const ChunkAt& Find(const std::vector<ChunkAt>& chunks, uint32_t tag)
{
  for (const ChunkAt& c : chunks)
    if (c.tag == tag)
      return c;
  static const ChunkAt none{0, 0, 0};
  ADD_FAILURE() << "no chunk " << std::hex << tag;
  return none;
}

// What a user of the mesh would notice, for comparing a mesh before and
// after a read.
struct MeshContents {
  std::vector<float> positions;
  std::vector<int> faces;
  std::vector<int> neighbours;
  std::vector<int> quadLinks;
  std::vector<int> corners;
  std::vector<float> uvs;
  std::map<uint32_t, std::pair<std::vector<int>, std::vector<int>>> holes;
  std::map<int, int> seams;
  std::wstring name;
  int intA = 0, intB = 0;

  // Member by member, floats included, so a NaN position makes a mesh differ even from itself.
  // Tests with such positions have to look at the values directly.
  bool operator==(const MeshContents&) const = default;
};

// Skips dead slots and attributes the mesh does not have, so it also works on a mesh that has lost
// faces. Indices are taken as stored, not renumbered, so two meshes only compare equal when their
// numbering agrees too. The tolerance, the selection and attributes such as 7 and 41 are not
// captured; tests that care check them separately.
MeshContents TakeContents(twTriMeshImpl& mesh)
{
  MeshContents s;
  twPointSet* vertices = mesh.VertexSet();
  twTriSetImpl* faces = mesh.FaceSet();
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementUsed(v) && vertices->HasAttribute(27)) {
      const twVec3f* p = vertices->GetPoint(v);
      s.positions.insert(s.positions.end(), {p->x, p->y, p->z});
    }
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    if (faces->HasAttribute(27))
      s.faces.insert(s.faces.end(), faces->GetFaceVertices(f), faces->GetFaceVertices(f) + 3);
    if (faces->HasAttribute(28))
      s.neighbours.insert(s.neighbours.end(), faces->GetFaceNeighbours(f), faces->GetFaceNeighbours(f) + 3);
    if (faces->HasAttribute(36))
      s.quadLinks.push_back(faces->GetQuadLink(f));
    if (faces->HasAttribute(40)) {
      const int* c = faces->GetAttributeArrayLong(40) + 3 * f;
      s.corners.insert(s.corners.end(), c, c + 3);
    }
  }
  if (twPointSet* uv = mesh.GetExtraPointSetA(); uv && uv->HasAttribute(352))
    for (int i = 0; i < uv->GetNumElements(); ++i)
      s.uvs.insert(s.uvs.end(), {uv->GetAttributeArrayVec2f(352)[i].x, uv->GetAttributeArrayVec2f(352)[i].y});
  for (const auto& [id, hole] : faces->Holes())
    s.holes[id] = {std::vector<int>(hole.vertices.begin(), hole.vertices.end()),
                   std::vector<int>(hole.faces.begin(), hole.faces.end())};
  s.seams = mesh.GetTextureSeamEdges();
  s.name = mesh.GetName() ? mesh.GetName() : L"";
  s.intA = mesh.GetIntA();
  s.intB = mesh.GetIntB();
  return s;
}

// Shared helpers to build a mesh, write it and read it back. Meshes are locals of the test bodies
// and so are destroyed before the kernel member whose point sets they use.
class MeshRecordsTest : public ::testing::Test {
protected:
  // The tiny mesh of the file's opening note.
  std::unique_ptr<twTriMeshImpl> MakeTiny()
  {
    auto mesh = kernel.Make(MeshShapes::Grid(1));
    // Pairing reorders the corners of the second face from (0, 3, 2) to (3, 2, 0). The corner UV
    // indices are filled in afterwards, so their second row stays 0, 3, 2.
    EXPECT_TRUE(mesh->MakeQuad(0, 1));
    twPointSet* uv = kernel.points.CreatePointSet({nextSet_, 0x12000000, nullptr, nullptr});
    uv->SetNumElements(4);
    uv->CreateAttribute(352);
    const float coords[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i)
      uv->GetAttributeArrayVec2f(352)[i] = twVec2f(coords[i][0], coords[i][1]);
    // The slot takes the number the UV set was created with, and only then does the counter move
    // on, so a second tiny mesh in the same test gets a UV set of its own.
    mesh->SetExtraPointSetA(nextSet_++);
    twTriSetImpl* faces = mesh->FaceSet();
    faces->CreateAttribute(40);
    const int corners[6] = {0, 1, 3, 0, 3, 2};
    std::memcpy(faces->GetAttributeArrayLong(40), corners, sizeof corners);
    mesh->SetTextureSeamEdges({{0, 3}});
    mesh->SetName(L"tiny");
    mesh->SetIntA(7);
    mesh->SetTolerance(0.5f);
    return mesh;
  }

  // A fresh mesh as the manager makes one before reading a record into it.
  std::unique_ptr<twTriMeshImpl> MakeEmpty()
  {
    // One number serves the mesh, its vertex set and slot 0. Taking it from the same counter as
    // the UV sets keeps the point sets in the shared manager apart.
    const int index = nextSet_++;
    auto mesh = std::make_unique<twTriMeshImpl>(&kernel.app, index, 0x12000000);
    mesh->SetApp(&kernel.app);
    kernel.points.CreatePointSet({index, 0x12000000, nullptr, nullptr});
    mesh->SetPointSetSlot(0, index);
    return mesh;
  }

  // A failed write is reported but the buffer is still returned, so later checks in the same test
  // may fail as a consequence.
  static std::vector<uint8_t> Record(twTriMeshImpl& mesh)
  {
    twChunkWriter out;
    EXPECT_TRUE(mesh.WriteMeshRecord(out, 0x20000));
    return out.Buffer();
  }

  // Reads a record (the bytes after its 24-byte head) into a mesh.
  static bool ReadInto(twTriMeshImpl& mesh, const std::vector<uint8_t>& record)
  {
    if (record.size() < 24)
      return false;
    // The head that is dropped is the 12-byte chunk head plus the mesh, vertex set and face set
    // indices, 12 + 3 * 4 = 24. Offsets reported by the reader therefore start 24 bytes into the
    // record.
    twChunkReader in(record.data() + 24, record.size() - 24);
    return mesh.ReadMeshRecord(in, 0, 1);
  }

  MeshKernel kernel;
  // The next number for a point set or mesh made by these tests. Whoever uses it must increment
  // it, or two sets would claim the same number.
  int nextSet_ = 100;
};

// --- The full record --------------------------------------------------------------------------------

TEST_F(MeshRecordsTest, TinyMeshIsWrittenByteForByte)
{
  auto mesh = MakeTiny();
  twPointSet* vertices = mesh->VertexSet();
  twTriSetImpl* faces = mesh->FaceSet();
  // What the fixture is: the attributes below and no others that a record carries.
  ASSERT_EQ(std::vector<int>(faces->GetFaceNeighbours(0), faces->GetFaceNeighbours(0) + 3),
            (std::vector<int>{kHole, kHole, 1}));
  // Edge k runs from corner k to the next one. In face 1, (3, 2, 0), edges 3-2 and 2-0 lie on the
  // border and 0-3 is the diagonal, hence two holes and then face 0.
  ASSERT_EQ(std::vector<int>(faces->GetFaceNeighbours(1), faces->GetFaceNeighbours(1) + 3),
            (std::vector<int>{kHole, kHole, 0}));
  // Pairing turned the second face so that the diagonal is its last edge.
  ASSERT_EQ(std::vector<int>(faces->GetFaceVertices(1), faces->GetFaceVertices(1) + 3),
            (std::vector<int>{3, 2, 0}));
  ASSERT_EQ(faces->GetNumHoles(), 1);
  ASSERT_TRUE(vertices->HasAttribute(58));
  ASSERT_FALSE(vertices->HasAttribute(35));

  Bytes b;
  size_t at = b.Begin(0x20000);
  b.Ints({mesh->GetIndex(), vertices->GetIndex(), faces->GetIndex()});
  b.End(at);
  at = b.Begin(0x16);  // name, UTF-16
  b.U32(4);
  b.data.insert(b.data.end(), {'t', 0, 'i', 0, 'n', 0, 'y', 0});
  b.End(at);
  at = b.Begin(0x20014);
  twAppearance* look = mesh->GetAppearance();
  // Eight colours of four floats, two each of ambient, diffuse, specular and emission; the
  // subtraction maps the running number back to 0 or 1. With the two shininess values the chunk is
  // 12 + 34 * 4 = 148 bytes.
  for (int side = 0; side < 8; ++side) {
    const float* colour = side < 2   ? look->GetAmbient(side)
                          : side < 4 ? look->GetDiffuse(side - 2)
                          : side < 6 ? look->GetSpecular(side - 4)
                                     : look->GetEmission(side - 6);
    for (int k = 0; k < 4; ++k)
      b.F32(colour[k]);
  }
  b.F32(look->GetShininess(0));
  b.F32(look->GetShininess(1));
  b.End(at);
  at = b.Begin(0x20070);
  // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so this is the identity.
  for (int k = 0; k < 16; ++k)
    b.F32(k % 5 == 0 ? 1.0f : 0.0f);
  b.End(at);
  at = b.Begin(0x20061);  // the alignment field's landmarks as it holds them
  // Layout is count, tolerance, then three floats a landmark. The 0.5 is the tolerance MakeTiny
  // set, and the points are narrowed from double to float.
  b.U32(static_cast<uint32_t>(mesh->GetNumLandmarks()));
  b.F32(0.5f);
  for (int k = 0; k < mesh->GetNumLandmarks(); ++k) {
    double p[3];
    mesh->GetLandmark(p, k);
    for (double c : p)
      b.F32(static_cast<float>(c));
  }
  b.End(at);
  at = b.Begin(0x21000);
  b.Ints({7, -1, 2, 3, 4, 5, 6, 7, 8, 9});
  b.End(at);

  // A section head is 20 bytes: the usual 12, then set index and element count. It is not closed
  // here because its size also spans the sub-chunks, which have to be written first.
  const size_t vertexSection = b.Begin(0x10001);
  b.Ints({vertices->GetIndex(), 4});
  at = b.Begin(0x10006);
  b.Ints({0, -1, -1});
  b.End(at);
  at = b.Begin(0x10010);
  for (float c : {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0})
    b.F32(c);
  b.End(at);
  at = b.Begin(0x10020);
  // Taken from the mesh instead of being spelled out, so this part checks the layout and not how
  // the vectors were computed.
  for (int v = 0; v < 4; ++v)
    for (float c : {vertices->GetAttributeArrayVec3f(58)[v].x, vertices->GetAttributeArrayVec3f(58)[v].y,
                    vertices->GetAttributeArrayVec3f(58)[v].z})
      b.F32(c);
  b.End(at);
  at = b.Begin(0x1004D);  // no clip planes
  b.U32(0);
  b.End(at);
  at = b.Begin(0x10050);  // a face of each vertex, by running number
  // Vertices 0 and 3 belong to both faces, so the choice matters: vertex 0 names face 0 and vertex
  // 3 names face 1. A writer that picked the other face would fail the byte comparison.
  b.Ints({0, 0, 1, 1});
  b.End(at);
  at = b.Begin(0x10041);
  b.U32(4);
  for (float c : {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f})
    b.F32(c);
  b.End(at);
  // The size runs from the section's tag to the end of its last sub-chunk: 20 + 24 + 60 + 60 + 16
  // + 28 + 48 = 256. The third head word holds the number of sub-chunks, so adding one means
  // changing the 6 as well.
  b.Patch(vertexSection + 4, static_cast<uint32_t>(b.data.size() - vertexSection));
  b.Patch(vertexSection + 8, 6);

  const size_t faceSection = b.Begin(0x20001);
  b.Ints({faces->GetIndex(), 2});
  at = b.Begin(0x20010);
  b.Ints({0, 1, 3, 3, 2, 0});
  b.End(at);
  at = b.Begin(0x20020);
  b.Ints({kHole, kHole, 1, kHole, kHole, 0});
  b.End(at);
  at = b.Begin(0x20040, 1);
  b.End(at);
  at = b.Begin(0x20050);
  // Hole id, boundary length 4, then the vertex loop 2, 3, 1, 0 and the faces 1, 0, 0, 1. Face i
  // lies on the edge from vertex i to the next: edge 2-3 belongs to face 1, edges 3-1 and 1-0 to
  // face 0, and 0-2 closes the loop on face 1.
  b.Ints({kHole, 4, 2, 3, 1, 0, 1, 0, 0, 1});
  b.End(at);
  at = b.Begin(0x20011);  // corner UVs
  // Written as the attribute holds them, in the order MakeTiny stored after pairing, so the second
  // row does not follow the turned corners 3, 2, 0.
  b.Ints({0, 1, 3, 0, 3, 2});
  b.End(at);
  at = b.Begin(0x20017);  // the quad: the second face carries the high bit
  // Each face names its partner: face 0 holds 1, face 1 holds 0 with the high bit added, which is
  // the same number as the hole id.
  b.Ints({1, kHole});
  b.End(at);
  // Again from tag to end: 20 + 36 + 36 + 12 + 52 + 36 + 20 = 212, with six sub-chunks.
  b.Patch(faceSection + 4, static_cast<uint32_t>(b.data.size() - faceSection));
  b.Patch(faceSection + 8, 6);

  at = b.Begin(0x21100);
  // One seam, followed by its two vertices.
  b.Ints({1, 0, 3});
  b.End(at);

  const std::vector<uint8_t> written = Record(*mesh);
  EXPECT_EQ(written, b.data);
  // The sizes of the two sections as the layout gives them.
  EXPECT_EQ(WordAt(written, vertexSection + 4), 256u);
  EXPECT_EQ(WordAt(written, faceSection + 4), 212u);
}

TEST_F(MeshRecordsTest, RecordReadsBackEqual)
{
  auto mesh = MakeTiny();
  const MeshContents before = TakeContents(*mesh);
  auto copy = MakeEmpty();
  ASSERT_TRUE(ReadInto(*copy, Record(*mesh)));
  EXPECT_EQ(TakeContents(*copy), before);
  // MeshContents holds neither the tolerance nor the fan state, so both are checked on their own.
  // The qualified name selects the base class's GetTolerance.
  EXPECT_FLOAT_EQ(copy->twAlignmentFieldAdaptor::GetTolerance(), 0.5f);
  EXPECT_EQ(copy->GetVertexFanState(0), kHole);
  // Written again, the copy gives the same bytes but for its own indices.
  std::vector<uint8_t> again = Record(*copy), first = Record(*mesh);
  // Only the lengths are compared, because the heads carry the mesh and set indices and those
  // differ between the two meshes.
  EXPECT_EQ(again.size(), first.size());
}

TEST_F(MeshRecordsTest, DeletedFacesAreCompactedIntoRunningNumbers)
{
  auto mesh = kernel.Make(MeshShapes::Grid(2));
  // Faces 0 and 5 go; vertex 0 is left without a face and goes with them.
  mesh->DeleteFaces({0, 5}, nullptr, nullptr, false);
  // Live faces are remembered by corner position in slot order. Vertex numbers change when the
  // record closes the gaps, but the order of the faces must not, so entry i is compared with face
  // i of the copy.
  std::vector<std::vector<twVec3f>> corners;
  twTriSetImpl* faces = mesh->FaceSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f)) {
      std::vector<twVec3f> points;
      for (int k = 0; k < 3; ++k)
        points.push_back(*mesh->VertexSet()->GetPoint(faces->GetFaceVertices(f)[k]));
      corners.push_back(points);
    }
  const int liveVertices = mesh->VertexSet()->GetNumLiveElements();

  const std::vector<uint8_t> record = Record(*mesh);
  const std::vector<ChunkAt> chunks = ChunksOf(record);
  // Offset 16 is the fifth word of the section head, the element count; it must count live
  // elements and not slots.
  EXPECT_EQ(WordAt(record, Find(chunks, 0x10001).offset + 16), static_cast<uint32_t>(liveVertices));
  EXPECT_EQ(WordAt(record, Find(chunks, 0x20001).offset + 16), corners.size());
  // The 12-byte head plus three 4-byte indices for each live face; six faces would give 84.
  EXPECT_EQ(Find(chunks, 0x20010).size, 12 + 12 * corners.size());

  auto copy = MakeEmpty();
  ASSERT_TRUE(ReadInto(*copy, record));
  twTriSetImpl* read = copy->FaceSet();
  ASSERT_EQ(read->GetNumElements(), static_cast<int>(corners.size()));
  for (int f = 0; f < read->GetNumElements(); ++f)
    for (int k = 0; k < 3; ++k) {
      const twVec3f* p = copy->VertexSet()->GetPoint(read->GetFaceVertices(f)[k]);
      EXPECT_EQ(p->x, corners[f][k].x);
      EXPECT_EQ(p->y, corners[f][k].y);
    }
  // Holes name faces too, so they need the same renumbering. An old slot number left in a hole
  // would point past the end or at the wrong face.
  for (const auto& [id, hole] : read->Holes())
    for (size_t i = 0; i < hole.faces.size(); ++i) {
      ASSERT_GE(hole.faces[i], 0);
      EXPECT_TRUE(read->IsElementUsed(hole.faces[i]));
    }
}

TEST_F(MeshRecordsTest, HoleEntriesOfMinusOneAreWrittenAndReadAsMinusOne)
{
  auto mesh = MakeTiny();
  twHole& hole = mesh->FaceSet()->Holes().begin()->second;
  hole.faces[1] = -1;
  const std::vector<uint8_t> record = Record(*mesh);
  const ChunkAt chunk = Find(ChunksOf(record), 0x20050);
  // Skips the 12-byte head, the id and the length (20 bytes), then four vertices (16) and the
  // first face (4), which lands on the second face entry. Minus one is a legal entry here, whereas
  // the damage table expects -3 to be refused.
  EXPECT_EQ(static_cast<int32_t>(WordAt(record, chunk.offset + 20 + 16 + 4)), -1);
  auto copy = MakeEmpty();
  ASSERT_TRUE(ReadInto(*copy, record));
  EXPECT_EQ(copy->FaceSet()->Holes().begin()->second.faces[1], -1);
}

TEST_F(MeshRecordsTest, NameSurvivesAndARecordWithoutSeamsEmptiesThem)
{
  auto mesh = MakeTiny();
  mesh->ClearTextureSeamEdges();
  auto target = MakeTiny();
  // Makes sure there is a seam to lose, as the check after the read would otherwise pass without
  // proving anything.
  ASSERT_FALSE(target->GetTextureSeamEdges().empty());
  ASSERT_TRUE(ReadInto(*target, Record(*mesh)));
  EXPECT_TRUE(target->GetTextureSeamEdges().empty());
  EXPECT_STREQ(target->GetName(), L"tiny");
}

TEST_F(MeshRecordsTest, TheReaderStopsBeforeAForeignChunk)
{
  auto mesh = MakeTiny();
  std::vector<uint8_t> record = Record(*mesh);
  const size_t end = record.size();
  Bytes user;
  // An empty chunk: only the 12-byte head, closed at once.
  user.End(user.Begin(0xFF000000u));
  record.insert(record.end(), user.data.begin(), user.data.end());
  twChunkReader in(record.data() + 24, record.size() - 24);
  auto copy = MakeEmpty();
  ASSERT_TRUE(copy->ReadMeshRecord(in, 0, 1));
  // The reader must stand exactly at the foreign chunk's tag, so that its caller can go on from
  // there. The 24 is the head the reader never saw.
  EXPECT_EQ(in.Position(), end - 24);
}

TEST_F(MeshRecordsTest, LayersSecondUVsPlanesAndFaceAttributesReadBack)
{
  auto mesh = kernel.Make(MeshShapes::Grid(2));
  twPointSet* vertices = mesh->VertexSet();
  const int n = vertices->GetNumElements();
  for (int id : {7, 353, 414, 475})
    vertices->CreateAttribute(id);
  // Writing the last element shows up an array that was stored or read one element short.
  vertices->GetAttributeArrayVec2f(353)[n - 1] = twVec2f(0.125f, 0.25f);
  vertices->GetAttributeArrayVec2f(475)[2] = twVec2f(0.5f, 0.75f);
  vertices->GetAttributeArrayUChar(414)[1] = 9;
  vertices->SetLayerValue(353, 4);
  const float range[4] = {0.0f, 0.0f, 2.0f, 2.0f};
  vertices->SetLayerRange(475, range);
  twPlane3d plane;
  plane.umax = 3.0;
  vertices->AddClipPlane(11, &plane);
  twPointSet* uv = kernel.points.CreatePointSet({nextSet_, 0x12000000, nullptr, nullptr});
  uv->SetNumElements(3);
  uv->CreateAttribute(474);
  uv->GetAttributeArrayVec2f(474)[2] = twVec2f(1.0f, 0.5f);
  mesh->SetExtraPointSetB(nextSet_++);
  twTriSetImpl* faces = mesh->FaceSet();
  for (int id : {7, 8, 41, 37, 4, 5, 6, 32})
    faces->CreateAttribute(id);
  faces->GetAttributeArrayLong(37)[3] = 12345;
  faces->SetValueInt64(8, 2, 77);

  // The copy starts without any of these attributes, so the reader has to create them as well as
  // fill them.
  auto copy = MakeEmpty();
  ASSERT_TRUE(ReadInto(*copy, Record(*mesh)));
  twPointSet* read = copy->VertexSet();
  EXPECT_EQ(read->GetAttributeArrayVec2f(353)[n - 1].y, 0.25f);
  EXPECT_EQ(read->GetAttributeArrayVec2f(475)[2].x, 0.5f);
  EXPECT_EQ(read->GetAttributeArrayUChar(414)[1], 9);
  EXPECT_EQ(read->GetLayerValue(353), 4);
  EXPECT_EQ(read->GetLayerRange(475)[2], 2.0f);
  ASSERT_EQ(read->GetNumClipPlanes(), 1);
  EXPECT_EQ(read->GetClipPlaneId(0), 11);
  EXPECT_EQ(read->GetClipPlane(0).umax, 3.0);
  ASSERT_NE(copy->GetExtraPointSetB(), nullptr);
  EXPECT_EQ(copy->GetExtraPointSetB()->GetAttributeArrayVec2f(474)[2].x, 1.0f);
  EXPECT_EQ(copy->FaceSet()->GetAttributeArrayLong(37)[3], 12345);
  EXPECT_EQ(copy->FaceSet()->GetValueInt64(8, 2), 77);
  // No values were set for these, so only their presence is checked.
  for (int id : {7, 41, 4, 5, 6, 32})
    EXPECT_TRUE(copy->FaceSet()->HasAttribute(id)) << id;
  // Read a second time, the plane list is replaced, not added to.
  ASSERT_TRUE(ReadInto(*copy, Record(*mesh)));
  // The pointer was taken before the second read, so this also relies on the vertex set being
  // refilled in place and not exchanged.
  EXPECT_EQ(read->GetNumClipPlanes(), 1);
}

TEST_F(MeshRecordsTest, AFlagsChunkDoesNotUndoTheElementStructure)
{
  auto mesh = MakeTiny();
  std::vector<uint8_t> record = Record(*mesh);
  // Vertex flags of all zeros (no vertex used) inside the vertex section.
  const size_t section = Find(ChunksOf(record), 0x10001).offset;
  Bytes flags;
  // Closes the chunk at 12 bytes, appends one zero byte for each of the four vertices, then
  // patches the size to 16 by hand because End ran before the body was there.
  flags.End(flags.Begin(0x10003));
  flags.data.insert(flags.data.end(), 4, 0);
  flags.Patch(4, 16);
  // Goes in directly behind the 20-byte section head, as the first sub-chunk. The head lies before
  // the insertion point, so its offset stays valid for the patches below.
  record.insert(record.begin() + static_cast<long>(section) + 20, flags.data.begin(), flags.data.end());
  // The section now holds 16 more bytes and one more sub-chunk; without both corrections the
  // record would be refused for its sizes and the flags never tested.
  const uint32_t size = WordAt(record, section + 4) + 16, count = WordAt(record, section + 8) + 1;
  std::memcpy(record.data() + section + 4, &size, 4);
  std::memcpy(record.data() + section + 8, &count, 4);

  auto copy = MakeEmpty();
  ASSERT_TRUE(ReadInto(*copy, record));
  EXPECT_EQ(copy->VertexSet()->GetNumLiveElements(), 4);
  for (int v = 0; v < 4; ++v)
    EXPECT_TRUE(copy->VertexSet()->IsElementUsed(v));
  // Writing the copy and reading it again shows that its live marks are also good enough for the
  // writer, which skips dead elements.
  auto again = MakeEmpty();
  EXPECT_TRUE(ReadInto(*again, Record(*copy)));
  EXPECT_EQ(TakeContents(*again).faces, TakeContents(*mesh).faces);
}

// --- Damaged records ----------------------------------------------------------------------------------

struct Damage {
  const char* name;
  uint32_t tag;        // the chunk to damage
  size_t word;         // which word of it (0 = tag, 1 = size, 3 = first body word)
  // Raw bits for the word: negative integers are cast, floats given as bit patterns.
  uint32_t value;
};

TEST_F(MeshRecordsTest, DamagedRecordsFailAndLeaveTheMeshAsItWas)
{
  auto mesh = MakeTiny();
  const std::vector<uint8_t> good = Record(*mesh);
  const std::vector<ChunkAt> chunks = ChunksOf(good);
  // Each row breaks one rule of the tiny record with 4 vertices and 2 faces, so indices 4 and 2
  // are the first invalid ones. Large counts are chosen so that 32-bit size arithmetic would wrap:
  // 0x40000000 UV pairs of 8 bytes come to 2^33, which truncates to 0 and would seem to fit. The
  // three non-finite positions hit words 3, 7 and 11, that is x of vertex 0, y of vertex 1 and z
  // of vertex 2.
  const Damage table[] = {
      {"vertex count far beyond the data", 0x10001, 4, 0x7FFFFFFF},
      {"face count far beyond the data", 0x20001, 4, 0x0FFFFFFF},
      {"face count one too many", 0x20001, 4, 3},
      {"face corner beyond the vertices", 0x20010, 3, 4},
      {"negative face corner", 0x20010, 5, static_cast<uint32_t>(-5)},
      {"neighbour beyond the faces", 0x20020, 5, 2},
      {"neighbour naming no hole", 0x20020, 3, static_cast<uint32_t>(-7)},
      {"quad partner beyond the faces", 0x20017, 3, 9},
      {"hole vertex beyond the vertices", 0x20050, 5, 40},
      {"hole face below -1", 0x20050, 9, static_cast<uint32_t>(-3)},
      {"hole id not negative", 0x20050, 3, 5},
      {"hole list longer than the chunk", 0x20050, 4, 0x10000000},
      {"vertex face link beyond the faces", 0x10050, 3, 2},
      {"seam vertex beyond the vertices", 0x21100, 4, 9},
      {"seam count beyond the chunk", 0x21100, 3, 0x20000000},
      {"UV count beyond the chunk", 0x10041, 3, 0x40000000},
      {"size below 12", 0x20010, 1, 4},
      {"size of a face chunk one element short", 0x20010, 1, 12 + 12},
      {"size beyond the record", 0x21100, 1, 0x7FFFFFF0},
      {"section size beyond the record", 0x20001, 1, 0x7FFFFFF0},
      {"positions chunk size mismatch", 0x10010, 1, 12 + 36},
      {"values chunk too short", 0x21000, 1, 16},
      {"foreign tag in place of the face section", 0x20001, 0, 0x7777},
      {"foreign tag in place of the positions", 0x10010, 0, 0x7777},
      {"a NaN position", 0x10010, 3, 0x7FC00000u},
      {"an infinite position", 0x10010, 7, 0x7F800000u},
      {"a negative infinite position", 0x10010, 11, 0xFF800000u},
  };
  for (const Damage& d : table) {
    SCOPED_TRACE(d.name);
    // A new copy for every row, so that just one word is wrong at a time.
    std::vector<uint8_t> bad = good;
    const ChunkAt& chunk = Find(chunks, d.tag);
    const uint32_t v = d.value;
    std::memcpy(bad.data() + chunk.offset + 4 * d.word, &v, 4);
    // The target is a cube and not another tiny mesh, so anything the failed read let through
    // would change its contents.
    auto target = kernel.Make(MeshShapes::Cube());
    const MeshContents before = TakeContents(*target);
    EXPECT_FALSE(ReadInto(*target, bad));
    EXPECT_EQ(TakeContents(*target), before);
  }
}

TEST_F(MeshRecordsTest, TruncatedRecordsNeverHalfBuildTheMesh)
{
  auto mesh = MakeTiny();
  const std::vector<uint8_t> good = Record(*mesh);
  std::vector<size_t> cuts;
  // Cuts fall before a chunk, inside its tag, inside its head and just past the head. Those within
  // the first 24 bytes are left out, as ReadInto drops that part anyway.
  for (const ChunkAt& c : ChunksOf(good))
    for (size_t cut : {c.offset, c.offset + 2, c.offset + 8, c.offset + 13})
      if (cut > 24 && cut < good.size())
        cuts.push_back(cut);
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    const std::vector<uint8_t> bad(good.begin(), good.begin() + static_cast<long>(cut));
    auto target = kernel.Make(MeshShapes::Cube());
    const MeshContents before = TakeContents(*target);
    if (!ReadInto(*target, bad)) {
      EXPECT_EQ(TakeContents(*target), before);
      continue;
    }
    // A cut between whole chunks leaves a shorter record that may stand on
    // its own: the geometry is then the cube's or the tiny mesh's, never a mix.
    const MeshContents after = TakeContents(*target), tiny = TakeContents(*mesh);
    EXPECT_TRUE((after.positions == before.positions && after.faces == before.faces) ||
                (after.positions == tiny.positions && after.faces == tiny.faces));
  }
}

// --- Reduced records ------------------------------------------------------------------------------------

TEST_F(MeshRecordsTest, ReducedRecordSixReplacesFaceAttributeSeven)
{
  auto source = kernel.Make(MeshShapes::Grid(3));
  auto target = kernel.Make(MeshShapes::Grid(3));
  // The reduced record carries attribute 7 only, so both meshes need the array before it can be
  // replaced.
  for (auto* mesh : {source.get(), target.get()})
    mesh->FaceSet()->CreateAttribute(7);
  const int n = source->FaceSet()->GetNumElements();
  for (int f = 0; f < n; ++f)
    source->FaceSet()->SetValueInt64(7, f, 1000 + f);
  twChunkWriter out;
  ASSERT_TRUE(source->WriteReducedRecord(out, 6));
  const MeshContents before = TakeContents(*target);
  ASSERT_TRUE(ReadInto(*target, out.Buffer()));
  // MeshContents does not include attribute 7, so equality here means that nothing else was
  // touched; the new values are checked next, a different one for each face so that a shift would
  // show.
  EXPECT_EQ(TakeContents(*target), before);
  for (int f = 0; f < n; ++f)
    EXPECT_EQ(target->FaceSet()->GetValueInt64(7, f), 1000 + f);
}

TEST_F(MeshRecordsTest, ReducedRecordOfAnotherMeshIsRejected)
{
  auto source = kernel.Make(MeshShapes::Grid(3));
  source->FaceSet()->CreateAttribute(7);
  twChunkWriter out;
  ASSERT_TRUE(source->WriteReducedRecord(out, 6));
  auto target = kernel.Make(MeshShapes::Grid(2));
  target->FaceSet()->CreateAttribute(7);
  // A marker value: the record must be refused for the different mesh size before any face value
  // is overwritten.
  target->FaceSet()->SetValueInt64(7, 0, 42);
  const MeshContents before = TakeContents(*target);
  EXPECT_FALSE(ReadInto(*target, out.Buffer()));
  EXPECT_EQ(TakeContents(*target), before);
  EXPECT_EQ(target->FaceSet()->GetValueInt64(7, 0), 42);
}

TEST_F(MeshRecordsTest, ReducedRecordSevenUpdatesSecondCornerUVs)
{
  auto source = MakeTiny();
  auto target = MakeTiny();
  twPointSet* uv = kernel.points.CreatePointSet({nextSet_, 0x12000000, nullptr, nullptr});
  uv->SetNumElements(2);
  uv->CreateAttribute(474);
  uv->GetAttributeArrayVec2f(474)[1] = twVec2f(0.25f, 0.75f);
  source->SetExtraPointSetB(nextSet_++);
  source->FaceSet()->CreateAttribute(41);
  // Entry 5 is the third corner of the second face, 3 * 1 + 2, the last one in the array.
  source->FaceSet()->GetAttributeArrayLong(41)[5] = 1;
  twChunkWriter out;
  ASSERT_TRUE(source->WriteReducedRecord(out, 7));
  // Counted after the source's own set was made, so the one extra set expected below is the one
  // the read creates for the target.
  const int setsBefore = kernel.points.GetNumObjects();
  ASSERT_TRUE(ReadInto(*target, out.Buffer()));
  ASSERT_NE(target->GetExtraPointSetB(), nullptr);
  EXPECT_EQ(target->GetExtraPointSetB()->GetAttributeArrayVec2f(474)[1].y, 0.75f);
  EXPECT_EQ(target->FaceSet()->GetAttributeArrayLong(41)[5], 1);
  EXPECT_EQ(kernel.points.GetNumObjects(), setsBefore + 1);
  // Read again, the set in the slot is reused: no set is left behind.
  ASSERT_TRUE(ReadInto(*target, out.Buffer()));
  EXPECT_EQ(kernel.points.GetNumObjects(), setsBefore + 1);
}

// --- Paging ---------------------------------------------------------------------------------------------

class MeshPagingTest : public MeshRecordsTest {
protected:
  // Points TMPDIR at a private folder so that paging files can be counted. mkdtemp replaces the X
  // characters in place, which is why the pattern is a writable array.
  void SetUp() override
  {
    const char* old = std::getenv("TMPDIR");
    if (old)
      oldTmp_ = old, hadTmp_ = true;
    char pattern[] = "/tmp/twMeshPagingXXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override
  {
    if (hadTmp_)
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    // One test takes away write permission; it has to be restored first or the folder's contents
    // could not be removed.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  size_t FilesInTemp() const
  {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
  std::string oldTmp_;
  // Tells a variable that was unset from one that was set but empty, so that TearDown restores the
  // right case.
  bool hadTmp_ = false;
};

TEST_F(MeshPagingTest, PagesOutAndBackWithTheSelectionCleared)
{
  auto mesh = MakeTiny();
  mesh->FaceSet()->CreateAttribute(41);
  mesh->FaceSet()->GetAttributeArrayLong(41)[4] = 9;
  const MeshContents before = TakeContents(*mesh);
  mesh->FaceSet()->SelectElement(1, false);
  mesh->VertexSet()->SelectElement(2, false);

  // State 0 means paged out and 4 resident, as the checks on both sides show. Going out writes one
  // file and drops the attribute arrays and the holes.
  mesh->SetMemoryState(0);
  EXPECT_EQ(mesh->GetMemoryState(), 0);
  EXPECT_EQ(FilesInTemp(), 1u);
  EXPECT_FALSE(mesh->VertexSet()->HasAttribute(27));
  EXPECT_FALSE(mesh->FaceSet()->HasAttribute(27));
  EXPECT_FALSE(mesh->GetExtraPointSetA()->HasAttribute(352));
  EXPECT_EQ(mesh->FaceSet()->GetNumHoles(), 0);
  mesh->SetMemoryState(0);  // already out: nothing written again
  EXPECT_EQ(FilesInTemp(), 1u);

  mesh->SetMemoryState(4);
  EXPECT_EQ(mesh->GetMemoryState(), 4);
  EXPECT_EQ(TakeContents(*mesh), before);
  EXPECT_EQ(mesh->FaceSet()->GetNumSelectedElements(), 0);
  EXPECT_EQ(mesh->VertexSet()->GetNumSelectedElements(), 0);
  EXPECT_FALSE(mesh->FaceSet()->IsElementSelected(1));
  // What the paging file does not carry stayed in memory.
  EXPECT_EQ(mesh->FaceSet()->GetAttributeArrayLong(41)[4], 9);
  // Destroyed by hand, as the file must vanish with the mesh and the count has to be taken
  // afterwards.
  mesh.reset();
  EXPECT_EQ(FilesInTemp(), 0u);
}

// The paging file gives back what memory held: a position that is not
// finite (a tool's bad result) must not cost the mesh on the way back.
TEST_F(MeshPagingTest, PositionsThatAreNotFiniteComeBackAsTheyWere)
{
  auto mesh = MakeTiny();
  twVec3f* positions = mesh->VertexSet()->GetAttributeArrayVec3f(27);
  positions[1].y = std::numeric_limits<float>::quiet_NaN();
  positions[2].z = std::numeric_limits<float>::infinity();
  mesh->SetMemoryState(0);
  ASSERT_EQ(mesh->GetMemoryState(), 0);
  mesh->SetMemoryState(4);
  ASSERT_EQ(mesh->GetMemoryState(), 4);
  // The array was dropped while the mesh was out, so the old pointer is no longer valid and must
  // be fetched again.
  positions = mesh->VertexSet()->GetAttributeArrayVec3f(27);
  ASSERT_NE(positions, nullptr);
  // A NaN never equals itself, so comparing contents would fail even after a perfect round trip.
  EXPECT_TRUE(std::isnan(positions[1].y));
  EXPECT_EQ(positions[2].z, std::numeric_limits<float>::infinity());
}

TEST_F(MeshPagingTest, SwapInTwiceWithoutACommitReadsTheSameData)
{
  auto mesh = MakeTiny();
  const MeshContents backup = TakeContents(*mesh);
  // Writes the file but leaves the mesh resident, which makes it a backup that SwapIn can return
  // to.
  mesh->SwapOut(0, false);
  EXPECT_EQ(mesh->GetMemoryState(), 4);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Each round spoils a position and the holes, so SwapIn has to restore both. The second round
    // passes only if the first one left the file in place and readable.
    mesh->VertexSet()->SetPointXYZ(3, 5.0f, 5.0f, 5.0f);
    mesh->FaceSet()->Holes().clear();
    mesh->SwapIn();
    EXPECT_EQ(TakeContents(*mesh), backup);
    EXPECT_EQ(FilesInTemp(), 1u);
  }
}

// A tool's undo backup pages its meshes out each time it is entered and
// left: a mesh that did not change keeps the file it has, a changed one is
// written again, and a restore gives back what was written last.
TEST_F(MeshPagingTest, AnUnchangedMeshKeepsItsFileAChangedOneIsWrittenAgain)
{
  auto mesh = MakeTiny();
  // Gives a name only when exactly one file exists, so comparing with a non-empty name also shows
  // that no second file was left behind.
  const auto fileName = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    return names.size() == 1 ? names[0] : std::string();
  };
  ASSERT_TRUE(mesh->SwapOut(0, false));
  const std::string first = fileName();
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE(mesh->SwapOut(0, false));
  EXPECT_EQ(fileName(), first);

  mesh->VertexSet()->SetPointXYZ(3, 5.0f, 5.0f, 5.0f);
  const MeshContents changed = TakeContents(*mesh);
  ASSERT_TRUE(mesh->SwapOut(0, false));
  // A rewritten backup gets a new name, which is how the test tells writing again from keeping the
  // file.
  EXPECT_NE(fileName(), first);
  // This edit comes after the last write, so SwapIn must discard it and return to 5, not 7.
  mesh->VertexSet()->SetPointXYZ(3, 7.0f, 7.0f, 7.0f);
  mesh->SwapIn();
  EXPECT_EQ(TakeContents(*mesh), changed);

  // Paged out from a current file: the arrays go, and come back whole.
  ASSERT_TRUE(mesh->SwapOut(0, false));
  const std::string current = fileName();
  // The file already matches the mesh, so paging out only has to release the arrays; the unchanged
  // name shows that nothing was written.
  mesh->SetMemoryState(0);
  EXPECT_EQ(mesh->GetMemoryState(), 0);
  EXPECT_EQ(fileName(), current);
  EXPECT_FALSE(mesh->VertexSet()->HasAttribute(27));
  mesh->SetMemoryState(4);
  EXPECT_EQ(TakeContents(*mesh), changed);
}

TEST_F(MeshPagingTest, AFailedWriteKeepsTheMeshResident)
{
  auto mesh = MakeTiny();
  const MeshContents before = TakeContents(*mesh);
  // Without the write bit no file can be created in the folder. The probe finds out whether that
  // really holds for the current user.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  if (FILE* probe = std::fopen((dir_ / "probe").c_str(), "wb")) {
    // Root writes anywhere: a folder that does not exist serves instead.
    std::fclose(probe);
    setenv("TMPDIR", (dir_ / "missing" / "folder").c_str(), 1);
  }
  mesh->SetMemoryState(0);
  // The arrays may be released only after the file was written, so a failed write has to leave the
  // state at 4 and the contents whole.
  EXPECT_EQ(mesh->GetMemoryState(), 4);
  EXPECT_EQ(TakeContents(*mesh), before);
  EXPECT_TRUE(mesh->VertexSet()->HasAttribute(27));
  // Without a valid file there is nothing to read back.
  mesh->VertexSet()->SetPointXYZ(0, 2.0f, 2.0f, 2.0f);
  mesh->SwapIn();
  // The edit survives because SwapIn has no valid file and must leave memory alone.
  EXPECT_EQ(mesh->VertexSet()->GetPoint(0)->x, 2.0f);
}

TEST_F(MeshPagingTest, AMeshWithoutFacesPagesItsVerticesAndHoles)
{
  auto mesh = MakeTiny();
  std::set<int> all{0, 1};
  mesh->FaceSet()->DeleteElement(0);
  mesh->FaceSet()->DeleteElement(1);
  // Deleting leaves dead slots behind, and the slot count must come back as well. TakeContents
  // skips dead faces, so the count needs a check of its own.
  const int faceCount = mesh->FaceSet()->GetNumElements();
  const MeshContents before = TakeContents(*mesh);
  mesh->SetMemoryState(0);
  ASSERT_EQ(mesh->GetMemoryState(), 0);
  mesh->SetMemoryState(4);
  EXPECT_EQ(mesh->GetMemoryState(), 4);
  EXPECT_EQ(TakeContents(*mesh), before);
  EXPECT_EQ(mesh->FaceSet()->GetNumElements(), faceCount);
}

TEST_F(MeshPagingTest, AMeshWrittenWhilePagedOutIsBroughtBackFirst)
{
  auto mesh = MakeTiny();
  const MeshContents before = TakeContents(*mesh);
  const std::vector<uint8_t> resident = Record(*mesh);
  mesh->SetMemoryState(0);
  // The writer needs the arrays, so it has to page the mesh in first. Equal bytes show that
  // nothing was lost, and the state stays at 4 afterwards.
  EXPECT_EQ(Record(*mesh), resident);
  EXPECT_EQ(mesh->GetMemoryState(), 4);
  EXPECT_EQ(TakeContents(*mesh), before);
}

}  // namespace
