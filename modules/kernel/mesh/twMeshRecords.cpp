#include "twMeshRecords.h"

#include "ConstrainedPoint.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twAttributeFactory.h"
#include "twDataBaseMgr.h"
#include "twComplexObjectAdaptor.h"
#include "twFileUtil.h"
#include "twImage.h"
#include "twIndexedSetRecords.h"
#include "twObjectMgr.h"
#include "twObjectRecords.h"
#include "twPointMgr.h"
#include "twPointSetImpl.h"
#include "twStringConv.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <memory>
#include <vector>

// Arrays go to and from the file as bytes: the file's order is the host's
// only on a little-endian host.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint32_t kPointSetTypeCode = 0x11000000;
constexpr uint32_t kMeshTypeCode = 0x12000000;

// Tags of the mesh record and the paging file.
constexpr uint32_t kTagValues = 0x21000;
constexpr uint32_t kTagSeams = 0x21100;
constexpr uint32_t kTagVertexSection = 0x10001;
constexpr uint32_t kTagFaceSection = 0x20001;
constexpr uint32_t kTagFaceStructure = 0x20005;
constexpr uint32_t kTagHoleList = 0x20040;
constexpr uint32_t kTagHole = 0x20050;
constexpr uint32_t kTagVertexNormals = 0x10020;
constexpr uint32_t kTagVertexFaceLinks = 0x10050;
constexpr uint32_t kTagCornerUVsA = 0x10041;
constexpr uint32_t kTagAuxSurfacePoints = 0x10042;
constexpr uint32_t kTagCornerUVsBPaging = 0x10043;
constexpr uint32_t kTagCornerUVsB = 0x1004F;
constexpr uint32_t kTagLayer = 0x10046;
constexpr uint32_t kTagLayerCompanion = 0x10047;
constexpr uint32_t kTagLayerTexture = 0x1004E;
constexpr uint32_t kTagPlaneList = 0x1004D;
constexpr uint32_t kTagSecondLayer = 0x10051;
constexpr uint32_t kTagAttribute8Vertex = 0x10009;
constexpr uint32_t kTagAttribute7Vertex = 0x10008;
constexpr uint32_t kTagFaceVertices = 0x20010;
constexpr uint32_t kTagFaceNeighbours = 0x20020;
constexpr uint32_t kTagAlignIdOld = 0x20081;
constexpr uint32_t kTagTexture8Bit0 = 0x20090;
constexpr uint32_t kTagTexture8Bit3 = 0x20093;
constexpr uint32_t kTagTexture8Bit7 = 0x20097;

constexpr int kCornerUVs = 352;
constexpr int kCornerUVs2 = 474;
constexpr int kFirstLayer = 353;
constexpr int kLastLayer = 412;
constexpr int kCompanions = 413;
constexpr int kLastSecondLayer = 534;
constexpr int kSurfacePoints = 32;
constexpr int kSurfacePointsEx = 48;
constexpr size_t kSurfacePointBytes = 20;
constexpr size_t kPlaneBytes = 152;

constexpr uint64_t kDigestStart = 0xcbf29ce484222325ull;
uint64_t Digest(uint64_t h, const uint8_t* data, size_t n)
{
  for (size_t i = 0; i < n; ++i)
    h = (h ^ data[i]) * 0x100000001b3ull;
  return h;
}

// Face attribute chunks of the records: id and tag, in the writer's order.
struct FaceChunk {
  int id;
  uint32_t tag;
};
constexpr FaceChunk kRecordFaceChunks[] = {{6, 0x20006},  {7, 0x20007},  {8, 0x20008},  {40, 0x20011},
                                           {41, 0x20018}, {36, 0x20017}, {37, 0x20013}, {32, 0x20009},
                                           {4, 0x2000A},  {5, 0x2000B}};
constexpr FaceChunk kPagingFaceChunks[] = {{0, 0x20003},  {27, 0x20010}, {28, 0x20020},
                                           {40, 0x20011}, {36, 0x20017}, {37, 0x20013}};
// What the reader puts into which face attribute (0x20012 is the older tag
// of the quad links).
constexpr FaceChunk kReadFaceChunks[] = {
    {0, 0x20003},  {6, 0x20006},  {7, 0x20007},  {8, 0x20008},  {32, 0x20009}, {4, 0x2000A},
    {5, 0x2000B},  {27, 0x20010}, {40, 0x20011}, {36, 0x20012}, {36, 0x20017}, {37, 0x20013},
    {41, 0x20018}, {28, 0x20020}, {23, 0x20030}};

// Vertex attributes of the paging file, in the writer's order.
constexpr FaceChunk kPagingVertexChunks[] = {{0, 0x10003},  {97, 0x10050}, {27, 0x10010}, {58, 0x10020},
                                             {39, 0x10081}, {40, 0x10084}, {32, 0x10060}, {48, 0x10061},
                                             {33, 0x10030}, {352, 0x10040}};

int FaceElementSize(int id)
{
  switch (id) {
    case 0: return 1;
    case 4:
    case 5: return 2;
    case 6:
    case 7:
    case 8: return 8;
    case 23:
    case 27:
    case 28:
    case 40:
    case 41: return 12;
    case 32:
    case 36:
    case 37: return 4;
    default: return 0;
  }
}

// Vertex chunks that the point-set reader takes: the element size of their
// attribute and whether a word naming the id within its block comes first,
// so that every chunk's size can be checked against the element count
// before it is read.
struct VertexChunk {
  uint32_t tag;
  uint32_t elementSize;
  bool blockWord;
};
constexpr VertexChunk kVertexChunks[] = {
    {0x10003, 1, false},  {0x10007, 8, false},  {0x10008, 8, false},  {0x10009, 8, false},
    {0x10010, 12, false}, {0x10011, 12, true},  {0x10012, 12, false}, {0x10013, 12, false},
    {0x10021, 4, false},  {0x10022, 12, true},  {0x10030, 4, false},  {0x10031, 4, true},
    {0x10040, 8, false},  {0x10050, 4, false},  {0x10060, 20, false}, {0x10061, 20, false},
    {0x10070, 2, false},  {0x10081, 4, false},  {0x10082, 4, false},  {0x10083, 4, true},
    {0x10084, 4, false},  {0x10085, 2, false}};

const VertexChunk* FindVertexChunk(uint32_t tag)
{
  for (const VertexChunk& c : kVertexChunks)
    if (c.tag == tag)
      return &c;
  return nullptr;
}

const FaceChunk* FindReadFaceChunk(uint32_t tag)
{
  for (const FaceChunk& c : kReadFaceChunks)
    if (c.tag == tag)
      return &c;
  return nullptr;
}

bool IsObjectTag(uint32_t tag)
{
  return tag == twObjectRecords::kTagTransform ||
         (tag >= twObjectRecords::kTagName8 && tag <= twObjectRecords::kTagAnnotation) ||
         tag == twObjectRecords::kTagMaterial || tag == twObjectRecords::kTagLandmarkOld ||
         tag == twObjectRecords::kTagLandmarks || tag == twObjectRecords::kTagAlignTransform ||
         tag == twObjectRecords::kTagAlignOld || tag == twObjectRecords::kTagAlignIds ||
         tag == twObjectRecords::kTagTexture0 || tag == twObjectRecords::kTagTexture3 ||
         tag == twObjectRecords::kTagTexture7;
}

bool IsMeshTag(uint32_t tag)
{
  switch (tag) {
    case kTagVertexSection:
    case kTagFaceSection:
    case kTagFaceStructure:
    case kTagHoleList:
    case kTagHole:
    case kTagVertexNormals:
    case kTagCornerUVsA:
    case kTagAuxSurfacePoints:
    case kTagCornerUVsBPaging:
    case kTagCornerUVsB:
    case kTagLayer:
    case kTagLayerCompanion:
    case kTagLayerTexture:
    case kTagPlaneList:
    case kTagSecondLayer:
    case kTagValues:
    case kTagSeams:
    case kTagAlignIdOld:
    case kTagTexture8Bit0:
    case kTagTexture8Bit3:
    case kTagTexture8Bit7:
    case twIndexedSetRecords::kTagFreeListSection:
    case twIndexedSetRecords::kTagGridSection: return true;
    default: break;
  }
  return IsObjectTag(tag) || FindVertexChunk(tag) || FindReadFaceChunk(tag);
}

// Body size of a chunk whose head has been read.
uint64_t BodySize(const twChunkHead& head) { return head.size - 12; }

// Peeks the first words of a chunk body without moving the reader.
bool PeekWords(twChunkReader& in, uint32_t* words, int count)
{
  const uint64_t at = in.Position();
  bool ok = true;
  for (int k = 0; k < count && ok; ++k)
    ok = in.U32(words[k]);
  return in.Seek(at) && ok;
}

twObjectMgr* Manager(twApp* app, uint32_t typeCode)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->GetObjectMgr(static_cast<int>(typeCode)) : nullptr;
}

// Live elements numbered 0, 1, 2, ... in index order; -1 for deleted ones.
std::vector<int32_t> RunningNumbers(twIndexedSet& set)
{
  std::vector<int32_t> numbers(static_cast<size_t>(set.GetNumElements()), -1);
  int32_t next = 0;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (set.IsElementUsed(static_cast<int>(i)))
      numbers[i] = next++;
  return numbers;
}

int32_t NumberOf(const std::vector<int32_t>& numbers, int32_t index)
{
  return index >= 0 && static_cast<size_t>(index) < numbers.size() ? numbers[static_cast<size_t>(index)] : -1;
}

void AddTo(int* byteTotal, int* chunkCount, uint64_t bytes)
{
  if (byteTotal)
    *byteTotal += static_cast<int>(bytes);
  if (chunkCount)
    *chunkCount += 1;
}

bool EndCounted(twChunkWriter& out, uint64_t start, int* byteTotal, int* chunkCount)
{
  if (!out.EndChunk(start))
    return false;
  AddTo(byteTotal, chunkCount, out.Position() - start);
  return out.Ok();
}

// The first n elements of a vertex-set attribute, or the live ones in
// index order.
void WriteSetElements(twChunkWriter& out, twIndexedSet& set, int id, size_t elementSize, bool allElements)
{
  const auto* data = static_cast<const uint8_t*>(set.GetAttributeData(id));
  if (!data)
    return;
  if (allElements || set.HasNoDeletedElements()) {
    const size_t n = static_cast<size_t>(allElements ? set.GetNumElements() : set.GetNumLiveElements());
    out.Bytes(data, n * elementSize);
    return;
  }
  const int count = set.GetNumElements();
  for (int i = 0; i < count; ++i)
    if (set.IsElementUsed(i))
      out.Bytes(data + size_t(i) * elementSize, elementSize);
}

// The three padding bytes after the kind go out as zeros, not as whatever
// the array held.
void WriteSurfacePoints(twChunkWriter& out, twPointSet* set, int id, uint32_t n)
{
  const auto* data = set && set->HasAttribute(id) ? static_cast<const uint8_t*>(set->GetAttributeData(id)) : nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    ConstrainedPoint p;
    if (data)
      std::memcpy(&p, data + size_t(i) * kSurfacePointBytes, sizeof p);
    else
      p.kind = 0;
    out.U8(p.kind);
    out.Zeros(3);
    out.I32(p.meshId);
    out.I32(p.element);
    out.I32(p.edge.vertex);
    out.F32(p.edge.t);
  }
}

// Kinds 1-3 refer to elements by index; 0 and 255 name nothing.
bool ReadSurfacePoints(twChunkReader& in, uint8_t* data, uint32_t n)
{
  for (uint32_t i = 0; i < n; ++i) {
    ConstrainedPoint p;
    uint8_t pad[3];
    int32_t second = 0;
    float weight = 0.0f;
    if (!in.U8(p.kind) || !in.Bytes(pad, 3) || !in.I32(p.meshId) || !in.I32(p.element) || !in.I32(second) ||
        !in.F32(weight))
      return false;
    if (p.kind != 0 && p.kind != 255 && (p.kind > 3 || p.element < 0 || (p.kind == 2 && second < 0)))
      return false;
    p.edge.vertex = second;
    p.edge.t = weight;
    if (data)
      std::memcpy(data + size_t(i) * kSurfacePointBytes, &p, sizeof p);
  }
  return true;
}

bool WriteTextChunk(twChunkWriter& out, uint32_t tag, const wchar_t* text)
{
  if (!text || !*text)
    return out.Ok();
  const uint64_t start = out.BeginChunk(tag);
  out.Utf16Text(text);
  return out.EndChunk(start);
}

// A set of the same element structure as `from`: count, used elements and
// deleted ones (listed in ascending order).  No attribute but the flags.
void MirrorStructure(twIndexedSet& from, twIndexedSet& to)
{
  const int count = from.GetNumElements();
  to.RemoveAllElements();
  to.SetNumElements(static_cast<uint32_t>(count));
  for (int i = 0; i < count; ++i)
    if (!from.IsElementUsed(i))
      to.DeleteElement(i);
}

// The apply pass reads chunks straight into the arrays of the mesh's sets
// and of its UV and surface-point sets.  Whatever it got to is marked
// changed when it stops, at the end or at a damaged chunk.
class ReadTargetsMark {
public:
  explicit ReadTargetsMark(twTriMeshImpl& mesh) : mesh_(mesh) {}
  ~ReadTargetsMark()
  {
    mesh_.MarkSetsChanged(twTriMeshImpl::kVertexContent | twTriMeshImpl::kFaceContent);
    for (twPointSet* set : {mesh_.GetExtraPointSetA(), mesh_.GetExtraPointSetB(), mesh_.GetAuxPointSetSlot(0)})
      if (set)
        set->MarkChanged();
  }
  ReadTargetsMark(const ReadTargetsMark&) = delete;
  ReadTargetsMark& operator=(const ReadTargetsMark&) = delete;

private:
  twTriMeshImpl& mesh_;
};

bool SameStructure(twIndexedSet& set, uint32_t count, const std::vector<bool>& deleted)
{
  if (static_cast<uint32_t>(set.GetNumElements()) != count)
    return false;
  for (uint32_t i = 0; i < count; ++i)
    if (set.IsElementUsed(static_cast<int>(i)) == deleted[i])
      return false;
  return true;
}

}  // namespace

// --- Reading ----------------------------------------------------------------------------------------

// One pass over a record.  The check pass reads into scratch sets; the
// apply pass repeats it on the mesh's own sets.
struct twMeshRecords::Reading {
  twChunkReader& in;
  twTriMeshImpl& mesh;
  bool apply = false;
  twPointSet* vertices = nullptr;
  twTriSetImpl* faces = nullptr;
  twComplexObject* object = nullptr;
  twAlignmentField* field = nullptr;
  twModelReadContext context;

  bool faceSectionRead = false;
  bool vertexStructureRead = false;
  bool fullRecord = false;
  bool seamChunk = false;
  std::map<int, int> seams;
  uint64_t sectionEnd = 0;
  // Bytes of the data after the chunk being read.
  uint64_t bytesAfterChunk = 0;
  // The check pass reads the UV sets into these.
  std::vector<std::unique_ptr<twPointSetImpl>> scratchSets;

  Reading(twChunkReader& reader, twTriMeshImpl& m) : in(reader), mesh(m) {}

  bool Run()
  {
    for (;;) {
      const uint64_t start = in.Position();
      // A tag cut short is a damaged file, not its end.
      if (in.Remaining() > 0 && in.Remaining() < 4)
        return false;
      twChunkHead head;
      const twChunkReader::Head got = in.ReadHead(head);
      // The end marker and any tag of another record are left to the caller.
      if (got == twChunkReader::Head::End || !IsMeshTag(head.tag))
        return in.Seek(start);
      if (got == twChunkReader::Head::Bad)
        return false;
      if (sectionEnd != 0) {
        if (start >= sectionEnd)
          sectionEnd = 0;
        else if (head.End() > sectionEnd)
          return false;
      }
      if (!Chunk(head, start))
        return false;
      // Every handled chunk moves the reader on; anything else would loop.
      if (in.Position() <= start)
        return false;
    }
  }

  uint32_t VertexCount() const { return static_cast<uint32_t>(vertices->GetNumElements()); }
  uint32_t FaceCount() const { return static_cast<uint32_t>(faces->GetNumElements()); }

  bool Chunk(const twChunkHead& head, uint64_t start)
  {
    const uint32_t tag = head.tag;
    if (IsObjectTag(tag))
      return ObjectChunk(head);
    if (tag == kTagVertexSection || tag == kTagFaceSection)
      return SectionHead(head);
    if (tag == twIndexedSetRecords::kTagFreeListSection || tag == twIndexedSetRecords::kTagGridSection ||
        FindVertexChunk(tag))
      return PointSetChunk(head, start);
    if (const FaceChunk* chunk = FindReadFaceChunk(tag))
      return FaceAttribute(head, chunk->id);
    bytesAfterChunk = in.Remaining() - BodySize(head);
    if (!in.Enter(head))
      return false;
    bool ok = false;
    switch (tag) {
      case kTagFaceStructure: ok = FaceStructure(head); break;
      case kTagHoleList: ok = head.size == 12; break;
      case kTagHole: ok = Hole(head); break;
      case kTagVertexNormals: ok = VertexNormals(head); break;
      case kTagCornerUVsA:
      case kTagCornerUVsBPaging:
      case kTagCornerUVsB:
      case kTagAuxSurfacePoints: ok = ExtraSet(head); break;
      case kTagLayer: ok = Layer(head); break;
      case kTagLayerCompanion: ok = LayerCompanion(head); break;
      case kTagLayerTexture: ok = LayerTexture(head); break;
      case kTagSecondLayer: ok = SecondLayer(head); break;
      case kTagPlaneList: ok = PlaneList(head); break;
      case kTagValues: ok = Values(head); break;
      case kTagSeams: ok = Seams(head); break;
      case kTagAlignIdOld: ok = AlignIdOld(head); break;
      case kTagTexture8Bit0:
      case kTagTexture8Bit3:
      case kTagTexture8Bit7: ok = Texture8Bit(head); break;
      default: break;
    }
    return ok && in.Leave();
  }

  // Transform, text records, material, texture references, alignment.
  bool ObjectChunk(const twChunkHead& head)
  {
    const uint32_t tag = head.tag;
    uint32_t word = 0;
    switch (tag) {
      case twObjectRecords::kTagTransform:
        if (head.size != twObjectRecords::kTransformChunkSize)
          return false;
        break;
      case twObjectRecords::kTagLocked:
      case twObjectRecords::kTagAlignOld:
        if (head.size != 16)
          return false;
        break;
      case twObjectRecords::kTagMaterial:
        if (head.size != twObjectRecords::kMaterialChunkSize)
          return false;
        break;
      case twObjectRecords::kTagAlignTransform:
        if (head.size != 12 + 64)
          return false;
        break;
      case twObjectRecords::kTagLandmarkOld:
        if (head.size != 12 + 16)
          return false;
        break;
      case twObjectRecords::kTagLandmarks:
        if (head.size < 20 || !PeekWords(in, &word, 1) || BodySize(head) - 8 != uint64_t(word) * 12)
          return false;
        break;
      case twObjectRecords::kTagAlignIds:
        if (head.size < 16 || !PeekWords(in, &word, 1) || BodySize(head) - 4 != uint64_t(word) * 4)
          return false;
        break;
      default: {
        // Text records: u32 length, then UTF-16 units or bytes.
        const bool wide = tag >= twObjectRecords::kTagName || tag == twObjectRecords::kTagTexture0 ||
                          tag == twObjectRecords::kTagTexture3 || tag == twObjectRecords::kTagTexture7;
        if (head.size < 16 || !PeekWords(in, &word, 1) || BodySize(head) - 4 != uint64_t(word) * (wide ? 2 : 1))
          return false;
        break;
      }
    }
    const bool texture = tag == twObjectRecords::kTagTexture0 || tag == twObjectRecords::kTagTexture3 ||
                         tag == twObjectRecords::kTagTexture7;
    if (!apply && texture) {
      // The check pass loads no image.
      std::wstring text;
      return in.Enter(head) && in.Utf16Text(text) && in.Leave();
    }
    if (twObjectRecords::ReadObjectChunk(in, head, *object, field, context) != twObjectRecords::Result::Handled)
      return false;
    if (!apply)
      return true;
    // The manager repeats a name or annotation so that its listeners hear it.
    const bool name = tag == twObjectRecords::kTagName8 || tag == twObjectRecords::kTagName;
    const bool annotation = tag == twObjectRecords::kTagAnnotation8 || tag == twObjectRecords::kTagAnnotation;
    if (name || annotation)
      if (twObjectMgr* meshes = Manager(mesh.GetApp(), kMeshTypeCode)) {
        const std::wstring text = name ? mesh.GetName() : mesh.GetAnnotation();
        if (name)
          meshes->SetObjectName(mesh.GetIndex(), text.c_str());
        else
          meshes->SetObjectAnnotation(mesh.GetIndex(), text.c_str());
      }
    return true;
  }

  // A section head carries the set's index (not used) and its element
  // count; the chunks of the section follow it inside its size.
  bool SectionHead(const twChunkHead& head)
  {
    const bool faceSection = head.tag == kTagFaceSection;
    int32_t index = 0;
    uint32_t n = 0;
    if (head.size < 20 || !in.I32(index) || !in.U32(n))
      return false;
    // Every element occupies at least a byte of its section.
    if (n > twIndexedSetRecords::kMaxElements || n > head.End() - in.Position())
      return false;
    sectionEnd = head.End();
    fullRecord = true;
    vertexStructureRead = vertexStructureRead || !faceSection;
    twIndexedSet& set = faceSection ? static_cast<twIndexedSet&>(*faces) : static_cast<twIndexedSet&>(*vertices);
    // The selection may list indices of the elements being replaced.
    set.ClearElementSelection();
    set.ClearSelectionChanges();
    if (faceSection && !faceSectionRead) {
      faces->Clear();
      faceSectionRead = true;
    }
    if (n > 0) {
      set.SetNumElements(n);
    }
    else {
      set.RemoveAllElements();
      set.SetCapacityScaled(100, 1.5f);
    }
    set.FillAttribute(0, 1);
    return true;
  }

  // Chunks of the point-set reader on the vertex set, each checked against
  // the vertex count before the reader runs.
  bool PointSetChunk(const twChunkHead& head, uint64_t start)
  {
    const uint32_t n = VertexCount();
    if (head.tag == twIndexedSetRecords::kTagGridSection) {
      if (head.size != 24)
        return false;
    }
    else if (head.tag == twIndexedSetRecords::kTagFreeListSection) {
      uint32_t words[3] = {};
      if (head.size < 24 || !PeekWords(in, words, 3))
        return false;
      const uint32_t capacity = words[0], count = words[1], d = words[2];
      // Our own files keep the capacity near the count; a far larger one
      // would only allocate.  The flags of every element follow.
      if (BodySize(head) - 12 != uint64_t(d) * 4 || uint64_t(capacity) > 2 * uint64_t(count) + 4096 ||
          count > in.Remaining() - BodySize(head))
        return false;
      if (apply) {
        vertices->ClearElementSelection();
        vertices->ClearSelectionChanges();
      }
      vertexStructureRead = true;
    }
    else {
      const VertexChunk* chunk = FindVertexChunk(head.tag);
      if (!chunk || BodySize(head) != (chunk->blockWord ? 4 : 0) + uint64_t(n) * chunk->elementSize)
        return false;
    }
    if (!in.Seek(start))
      return false;
    const std::vector<bool> used = head.tag == 0x10003 ? UsedBits(*vertices) : std::vector<bool>();
    if (!twIndexedSetRecords::ReadChunks(in, *vertices, n, context, true) || in.Position() != start + head.size)
      return false;
    if (head.tag == 0x10003)
      RestoreUsedBits(*vertices, used);
    return true;
  }

  // The used bit belongs to the element structure (the free list); a flags
  // chunk brings the other bits and must not make the two disagree.
  static std::vector<bool> UsedBits(twIndexedSet& set)
  {
    std::vector<bool> used(static_cast<size_t>(set.GetNumElements()));
    for (size_t i = 0; i < used.size(); ++i)
      used[i] = set.IsElementUsed(static_cast<int>(i));
    return used;
  }
  static void RestoreUsedBits(twIndexedSet& set, const std::vector<bool>& used)
  {
    for (size_t i = 0; i < used.size(); ++i)
      used[i] ? set.SetElementFlagBit(static_cast<int>(i), 0) : set.ClearElementFlagBit(static_cast<int>(i), 0);
  }

  // Raw normals (attribute 58), as the vertex set holds them.
  bool VertexNormals(const twChunkHead& head)
  {
    const uint32_t n = VertexCount();
    if (BodySize(head) != uint64_t(n) * 12 || !vertices->CreateAttribute(twTriMeshImpl::kNormals))
      return false;
    auto* data = vertices->GetAttributeData(twTriMeshImpl::kNormals);
    return data && in.Bytes(data, size_t(n) * 12);
  }

  // Face attributes: exactly one element per face of the set.
  bool FaceAttribute(const twChunkHead& head, int id)
  {
    const int size = FaceElementSize(id);
    const uint32_t n = FaceCount();
    if (size <= 0 || BodySize(head) != uint64_t(n) * uint64_t(size) || !in.Enter(head))
      return false;
    // An attribute of older files that nothing uses any more.
    if (id == 23)
      return in.Skip(BodySize(head)) && in.Leave();
    if (id <= 26 && twAttributeElementSize(id, false) != size)
      return false;
    if (!faces->CreateAttribute(id))
      return false;
    const std::vector<bool> used = id == 0 ? UsedBits(*faces) : std::vector<bool>();
    void* data = faces->GetAttributeData(id);
    if (!data || !in.Bytes(data, size_t(n) * size_t(size)))
      return false;
    if (id == 0) {
      RestoreUsedBits(*faces, used);
      faces->SetElementFlagBitAll(3, false);
    }
    return in.Leave();
  }

  // The face set's element structure, restored in place: the attributes
  // the paging file does not carry stay with their faces.
  bool FaceStructure(const twChunkHead& head)
  {
    uint32_t capacity = 0, count = 0, d = 0;
    if (!in.U32(capacity) || !in.U32(count) || !in.U32(d) || BodySize(head) - 12 != uint64_t(d) * 4 ||
        count > twIndexedSetRecords::kMaxElements || d > count || count > bytesAfterChunk ||
        uint64_t(capacity) > 2 * uint64_t(count) + 4096)
      return false;
    std::vector<uint32_t> list(d);
    std::vector<bool> deleted(count, false);
    for (uint32_t& index : list) {
      if (!in.U32(index) || index >= count || deleted[index])
        return false;
      deleted[index] = true;
    }
    faces->ClearElementSelection();
    faces->ClearSelectionChanges();
    if (!SameStructure(*faces, count, deleted)) {
      faces->RemoveAllElements();
      faces->SetNumElements(count);
      faces->SetCapacityScaled(capacity, 1.0f);
      for (uint32_t i = 0; i < count; ++i)
        faces->SetElementFlagBit(static_cast<int>(i), 0);
      for (uint32_t index : list)
        faces->DeleteElement(static_cast<int>(index));
    }
    return true;
  }

  // One hole: id, m, m vertex entries, m face entries.  Entries are checked
  // against the element counts once the whole record is read.
  bool Hole(const twChunkHead& head)
  {
    int32_t id = 0;
    uint32_t m = 0;
    if (!in.I32(id) || !in.U32(m) || BodySize(head) - 8 != uint64_t(m) * 8 || id >= -1)
      return false;
    std::vector<int32_t> lists(size_t(m) * 2);
    for (int32_t& entry : lists)
      if (!in.I32(entry) || entry < -1)
        return false;
    faces->EraseHole(id);
    twHole& hole = faces->Holes()[static_cast<uint32_t>(id)];
    hole.vertices.assign(lists.begin(), lists.begin() + m);
    hole.faces.assign(lists.begin() + m, lists.end());
    hole.selected = false;
    hole.curveObjectId = -1;
    return true;
  }

  // UV point set A or B, or the first auxiliary set.  The mesh's set in
  // that slot is reused; a new one is made only for an empty slot, so that
  // no set is left behind in the point-set manager.
  bool ExtraSet(const twChunkHead& head)
  {
    uint32_t n = 0;
    std::vector<uint32_t> more;
    uint32_t extraBytes = 4;
    std::wstring texture;
    if (!in.U32(n) || n > twIndexedSetRecords::kMaxElements)
      return false;
    uint64_t elementBytes = 8;
    int id = kCornerUVs;
    if (head.tag == kTagCornerUVsBPaging || head.tag == kTagCornerUVsB) {
      id = kCornerUVs2;
      uint32_t words[4] = {};
      const int count = head.tag == kTagCornerUVsB ? 3 : 4;
      for (int k = 0; k < count; ++k)
        if (!in.U32(words[k]))
          return false;
      // The paging form keeps the layer's texture id in its first word.
      for (int k = head.tag == kTagCornerUVsB ? 0 : 1; k < count; ++k)
        if (words[k] != n)
          return false;
      extraBytes += 4 * count;
      if (head.tag == kTagCornerUVsB) {
        const uint64_t before = in.Position();
        if (!in.Utf16Text(texture))
          return false;
        extraBytes += static_cast<uint32_t>(in.Position() - before);
      }
    }
    else if (head.tag == kTagAuxSurfacePoints) {
      id = kSurfacePoints;
      elementBytes = 2 * kSurfacePointBytes;
    }
    if (BodySize(head) != extraBytes + uint64_t(n) * elementBytes)
      return false;

    twPointSet* set = nullptr;
    twPointSet* existing = head.tag == kTagCornerUVsA          ? mesh.GetExtraPointSetA()
                           : head.tag == kTagAuxSurfacePoints ? mesh.GetAuxPointSetSlot(0)
                                                               : mesh.GetExtraPointSetB();
    auto* points = dynamic_cast<twPointMgr*>(Manager(mesh.GetApp(), kPointSetTypeCode));
    if (!existing && !points)
      return false;
    if (!apply) {
      scratchSets.push_back(std::make_unique<twPointSetImpl>(mesh.GetApp(), kMeshTypeCode, kMeshTypeCode));
      set = scratchSets.back().get();
    }
    else if (existing) {
      set = existing;
    }
    else {
      const int index = points->GetNewObjectIndex();
      set = points->CreatePointSet({index, static_cast<int>(kMeshTypeCode), nullptr, nullptr});
      if (!set)
        return false;
      if (head.tag == kTagCornerUVsA)
        mesh.SetExtraPointSetA(index);
      else if (head.tag == kTagAuxSurfacePoints)
        mesh.SetAuxPointSetSlot(0, index);
      else
        mesh.SetExtraPointSetB(index);
    }
    if (static_cast<uint32_t>(set->GetNumElements()) != n) {
      set->RemoveAllElements();
      set->SetNumElements(n);
    }
    if (id == kSurfacePoints) {
      if (!set->CreateAttribute(kSurfacePoints) || !set->CreateAttribute(kSurfacePointsEx))
        return false;
      return ReadSurfacePoints(in, static_cast<uint8_t*>(set->GetAttributeData(kSurfacePoints)), n) &&
             ReadSurfacePoints(in, static_cast<uint8_t*>(set->GetAttributeData(kSurfacePointsEx)), n);
    }
    if (!set->CreateAttribute(id))
      return false;
    void* data = set->GetAttributeData(id);
    if (!data || !in.Bytes(data, size_t(n) * 8))
      return false;
    if (head.tag == kTagCornerUVsB)
      if (const int imageId = LayerImage(texture); imageId != -1)
        set->SetLayerTextureId(kCornerUVs2, imageId);
    // The texture of the mesh's appearance is the image of its corner UVs.
    if (apply && head.tag == kTagCornerUVsA)
      if (twAppearance* appearance = mesh.GetAppearance(); appearance && appearance->GetTextureId(0) != -1)
        set->SetLayerTextureId(kCornerUVs, appearance->GetTextureId(0));
    return true;
  }

  bool ReadLayerUVs(int id, uint32_t n)
  {
    if (!vertices->CreateAttribute(id))
      return false;
    void* data = vertices->GetAttributeData(id);
    return data && in.Bytes(data, size_t(n) * 8);
  }

  bool Layer(const twChunkHead& head)
  {
    const uint32_t n = VertexCount();
    uint32_t k = 0;
    int32_t value = 0;
    float range[4], unused[4];
    if (BodySize(head) != 40 + uint64_t(n) * 8 || !in.U32(k) || k < 1 || k > kLastLayer - kCornerUVs ||
        !in.I32(value))
      return false;
    for (float& f : range)
      if (!in.F32(f))
        return false;
    for (float& f : unused)
      if (!in.F32(f))
        return false;
    const int id = kCornerUVs + static_cast<int>(k);
    if (!ReadLayerUVs(id, n))
      return false;
    vertices->SetLayerValue(id, value);
    vertices->SetLayerRange(id, range);
    return true;
  }

  bool LayerCompanion(const twChunkHead& head)
  {
    const uint32_t n = VertexCount();
    uint32_t k = 0;
    if (!in.U32(k) || k > kLastLayer - kCornerUVs)
      return false;
    const int id = kCompanions + static_cast<int>(k);
    const int size = twAttributeElementSize(id, true);
    if (size <= 0 || BodySize(head) != 4 + uint64_t(n) * uint64_t(size) || !vertices->CreateAttribute(id))
      return false;
    void* data = vertices->GetAttributeData(id);
    return data && in.Bytes(data, size_t(n) * size_t(size));
  }

  // The layer's texture side file, found among the loaded images or
  // loaded; the image takes back its value scale and learns its layer.
  bool LayerTexture(const twChunkHead&)
  {
    uint32_t k = 0;
    int32_t aux = 0;
    float scale = 0.0f;
    std::wstring path;
    if (!in.U32(k) || k < 1 || k > kLastLayer - kCornerUVs || !in.I32(aux))
      return false;
    for (int i = 0; i < 10; ++i)
      if (!in.F32(scale))
        return false;
    if (!in.Utf16Text(path) || in.Remaining() != 0)
      return false;
    const int id = kCornerUVs + static_cast<int>(k);
    vertices->SetLayerAuxId(id, aux);
    const int imageId = LayerImage(path);
    if (imageId != -1) {
      vertices->SetLayerTextureId(id, imageId);
      if (twImage* image = ImageOf(imageId)) {
        image->SetValueScale(scale);
        image->SetLayerIndex(static_cast<int>(k));
      }
    }
    return true;
  }

  // A side file named by a layer chunk, as the material's texture
  // references are resolved; -1 in the check pass, for an empty path, or
  // when the file cannot be had (the layer keeps no texture then).
  int LayerImage(const std::wstring& path)
  {
    if (!apply || path.empty())
      return -1;
    auto* adaptor = dynamic_cast<twComplexObjectAdaptor*>(&mesh);
    return adaptor ? adaptor->LoadTextureReference(context.modelFolder.c_str(), path.c_str(), false) : -1;
  }

  twImage* ImageOf(int imageId)
  {
    twApp* app = mesh.GetApp();
    twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
    tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr;
    return images && images->HasImage(imageId) ? images->GetImage(imageId) : nullptr;
  }

  bool SecondLayer(const twChunkHead& head)
  {
    const uint32_t n = VertexCount();
    uint32_t k = 0, reserved = 0;
    int32_t aux = 0, value = 0;
    std::wstring path;
    float scale[2], offset[2], range[4];
    if (head.size < 132 || !in.U32(k) || k > kLastSecondLayer - kCornerUVs2 || !in.I32(aux) || !in.I32(value))
      return false;
    for (int i = 0; i < 6; ++i)
      if (!in.U32(reserved))
        return false;
    for (float* values : {scale, offset})
      for (int i = 0; i < 2; ++i)
        if (!in.F32(values[i]))
          return false;
    for (float& f : range)
      if (!in.F32(f))
        return false;
    for (int i = 0; i < 12; ++i)
      if (!in.U32(reserved))
        return false;
    const uint64_t before = in.Position();
    if (!in.Utf16Text(path) || BodySize(head) != 116 + (in.Position() - before) + uint64_t(n) * 8)
      return false;
    const int id = kCornerUVs2 + static_cast<int>(k);
    if (!ReadLayerUVs(id, n))
      return false;
    if (const int imageId = LayerImage(path); imageId != -1)
      vertices->SetLayerTextureId(id, imageId);
    vertices->SetLayerAuxId(id, aux);
    vertices->SetLayerValue(id, value);
    vertices->SetLayerScale(id, scale);
    vertices->SetLayerOffset(id, offset);
    vertices->SetLayerRange(id, range);
    return true;
  }

  // The record carries the whole list: entries already there are replaced
  // rather than added again, so reading a record twice keeps one list.
  bool PlaneList(const twChunkHead& head)
  {
    uint32_t m = 0;
    if (!in.U32(m) || BodySize(head) - 4 != uint64_t(m) * (4 + kPlaneBytes))
      return false;
    std::vector<std::pair<int32_t, twPlane3d>> planes(m);
    for (auto& [id, plane] : planes) {
      double values[18];
      uint8_t flags[8];
      if (!in.I32(id))
        return false;
      for (double& v : values)
        if (!in.F64(v))
          return false;
      if (!in.Bytes(flags, sizeof flags))
        return false;
      plane.origin = twVec3d(values[0], values[1], values[2]);
      plane.normal = twVec3d(values[3], values[4], values[5]);
      plane.uAxis = twVec3d(values[6], values[7], values[8]);
      plane.vAxis = twVec3d(values[9], values[10], values[11]);
      plane.umin = values[12];
      plane.umax = values[13];
      plane.vmin = values[14];
      plane.vmax = values[15];
      plane.wmin = values[16];
      plane.wmax = values[17];
      plane.symmetricU = flags[0] != 0;
      plane.symmetricV = flags[1] != 0;
      plane.symmetricW = flags[2] != 0;
    }
    const int existing = vertices->GetNumClipPlanes();
    for (size_t k = 0; k < planes.size(); ++k) {
      if (static_cast<int>(k) < existing)
        vertices->SetClipPlane(static_cast<int>(k), planes[k].first, &planes[k].second);
      else
        vertices->AddClipPlane(planes[k].first, &planes[k].second);
    }
    return true;
  }

  bool Values(const twChunkHead& head)
  {
    uint32_t values[10];
    if (head.size != 52)
      return false;
    for (uint32_t& v : values)
      if (!in.U32(v))
        return false;
    if (apply) {
      mesh.SetIntA(static_cast<int>(values[0]));
      mesh.SetIntB(static_cast<int>(values[1]));
    }
    return true;
  }

  bool Seams(const twChunkHead& head)
  {
    uint32_t k = 0;
    if (!in.U32(k) || BodySize(head) - 4 != uint64_t(k) * 8)
      return false;
    for (uint32_t i = 0; i < k; ++i) {
      int32_t key = 0, value = 0;
      if (!in.I32(key) || !in.I32(value))
        return false;
      seams.insert({key, value});
    }
    seamChunk = true;
    return true;
  }

  bool AlignIdOld(const twChunkHead& head)
  {
    int32_t id = 0;
    uint32_t k = 0;
    if (!in.I32(id) || !in.U32(k) || BodySize(head) - 8 != uint64_t(k) * 4 || !in.Skip(uint64_t(k) * 4))
      return false;
    field->AddId(id);
    return true;
  }

  bool Texture8Bit(const twChunkHead& head)
  {
    uint32_t length = 0;
    if (!PeekWords(in, &length, 1) || BodySize(head) - 4 != length)
      return false;
    std::wstring name;
    if (!in.Utf8Text(name))
      return false;
    if (apply)
      if (auto* adaptor = dynamic_cast<twComplexObjectAdaptor*>(&mesh))
        adaptor->LoadTextureReference(context.modelFolder.c_str(), name.c_str(), context.assignTextures);
    return true;
  }

  // Every index of the result against the element counts: the check pass
  // looks at what the record read and, for what it left alone, at the mesh.
  bool Validate(twPointSet& realVertices, twTriSetImpl& realFaces)
  {
    const int64_t nv = vertices->GetNumElements();
    const int64_t nf = faces->GetNumElements();
    // What the record left alone is the mesh's; a structure that grew past
    // the mesh's arrays without bringing their data is not a record we wrote.
    bool tooShort = false;
    const auto faceArray = [&](int id) -> const int32_t* {
      if (faces->HasAttribute(id))
        return static_cast<const int32_t*>(faces->GetAttributeData(id));
      if (faceSectionRead || !realFaces.HasAttribute(id))
        return nullptr;
      tooShort = tooShort || realFaces.GetNumElements() < nf;
      return static_cast<const int32_t*>(realFaces.GetAttributeData(id));
    };
    const int32_t* corners = faceArray(twTriSetImpl::kVertices);
    const int32_t* neighbours = faceArray(twTriSetImpl::kNeighbours);
    const int32_t* links = faceArray(twTriSetImpl::kQuadLinks);
    // Every query of a face reads its corners, and of a vertex its position.
    if (tooShort || (!corners && faces->GetNumLiveElements() > 0))
      return false;
    const bool positions = vertices->HasAttribute(twTriMeshImpl::kPositions) ||
                           (!vertexStructureRead && realVertices.HasAttribute(twTriMeshImpl::kPositions) &&
                            realVertices.GetNumElements() >= nv);
    if (!positions && vertices->GetNumLiveElements() > 0)
      return false;
    const twTriSetImpl::HoleMap& holes = faces->Holes();
    for (int64_t f = 0; f < nf; ++f) {
      if (!faces->IsElementUsed(static_cast<int>(f)))
        continue;
      for (int k = 0; k < 3; ++k) {
        // A live face stands on live vertices only.
        if (corners && (corners[3 * f + k] < 0 || corners[3 * f + k] >= nv ||
                        !vertices->IsElementUsed(corners[3 * f + k])))
          return false;
        if (neighbours) {
          const int32_t e = neighbours[3 * f + k];
          if (e >= nf || (e < -1 && !holes.count(static_cast<uint32_t>(e))))
            return false;
        }
      }
      if (links && links[f] != -1 && (static_cast<uint32_t>(links[f]) & 0x7FFFFFFFu) >= nf)
        return false;
    }
    for (const auto& [id, hole] : holes) {
      if (hole.vertices.size() != hole.faces.size())
        return false;
      for (int32_t v : hole.vertices)
        if (v < -1 || v >= nv)
          return false;
      for (int32_t f : hole.faces)
        if (f < -1 || f >= nf)
          return false;
    }
    if (vertices->HasAttribute(twTriMeshImpl::kFirstFaces)) {
      const auto* first = static_cast<const int32_t*>(vertices->GetAttributeData(twTriMeshImpl::kFirstFaces));
      for (int64_t v = 0; v < nv; ++v)
        if (first[v] >= nf)
          return false;
    }
    for (const auto& [a, b] : seams)
      if (a < 0 || a >= nv || b < 0 || b >= nv)
        return false;
    return true;
  }
};

twMeshRecords::twMeshRecords(twTriMeshImpl& mesh) : mesh_(mesh) {}

twMeshRecords::~twMeshRecords() { DeletePagingFile(); }

bool twMeshRecords::Read(twChunkReader& in, const wchar_t* modelPath, bool pagingFile)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!vertices || !faces)
    return false;
  // A record adds to the mesh's arrays, which must be resident for that.
  if (!pagingFile && pagedOut_) {
    mesh_.SetMemoryState(4);
    if (pagedOut_)
      return false;
  }
  twModelReadContext context;
  context.modelFolder = twObjectRecords::ModelFolder(modelPath);
  context.assignTextures = !pagingFile;
  context.finitePositions = !pagingFile;

  // A record names elements by running number: a mesh with deleted
  // elements is compacted first so that its indices are running numbers
  // too.  The paging file keeps the structure as stored instead.
  if (!pagingFile && (vertices->HasDeletedElements(0) || faces->HasDeletedElements(0)))
    CompactKeepingSeams();

  const uint64_t start = in.Position();
  {
    // The application pointer is shared by every object of the module, so
    // the scratch sets are made for the mesh's own.  They are not point
    // sets of the point-set manager (owner type code), so nothing they
    // read is repeated to that manager.
    twApp* app = mesh_.GetApp();
    twPointSetImpl scratchVertices(app, kMeshTypeCode, kMeshTypeCode);
    twTriSetImpl scratchFaces(app, kMeshTypeCode, kMeshTypeCode);
    twPointSetImpl scratchObject(app, kMeshTypeCode, kMeshTypeCode);
    MirrorStructure(*vertices, scratchVertices);
    MirrorStructure(*faces, scratchFaces);
    // Paging back starts from an empty hole map.
    if (!pagingFile)
      scratchFaces.Holes() = faces->Holes();
    Reading check(in, mesh_);
    check.vertices = &scratchVertices;
    check.faces = &scratchFaces;
    check.object = &scratchObject;
    check.field = &scratchObject;
    check.context = context;
    check.context.assignTextures = false;
    const bool ok = check.Run() && check.Validate(*vertices, *faces);
    // Alignment ids read into the scratch sets name real objects, which
    // must not hear of the scratch sets going.
    scratchObject.ClearIds();
    scratchVertices.ClearIds();
    for (auto& set : check.scratchSets)
      set->ClearIds();
    if (!ok)
      return false;
  }

  if (!in.Seek(start))
    return false;
  if (pagingFile)
    mesh_.ClearHoles();
  const ReadTargetsMark mark(mesh_);
  Reading reading(in, mesh_);
  reading.apply = true;
  reading.vertices = vertices;
  reading.faces = faces;
  reading.object = &mesh_;
  reading.field = &mesh_;
  reading.context = context;
  if (!reading.Run())
    return false;
  // The seams belong to the mesh's whole record; a paging file or reduced
  // record does not carry them and leaves them as they are.
  if (reading.fullRecord || reading.seamChunk)
    mesh_.SetTextureSeamEdges(reading.seams);
  return true;
}

bool twMeshRecords::ReadMeshRecord(twChunkReader& in, int /*a*/, int /*b*/, const wchar_t* modelPath)
{
  return Read(in, modelPath, false);
}

// --- Writing ----------------------------------------------------------------------------------------

// Compaction renumbers the seams, edge tags and selected edges with the
// vertices.
void twMeshRecords::CompactKeepingSeams() { mesh_.Compact(false); }

bool twMeshRecords::WriteHead(twChunkWriter& out, uint32_t tag)
{
  twPointSet* vertices = mesh_.VertexSet();
  const uint64_t start = out.BeginChunk(tag);
  out.I32(mesh_.GetIndex());
  out.I32(vertices ? vertices->GetIndex() : -1);
  out.I32(mesh_.FaceSet() ? mesh_.FaceSet()->GetIndex() : -1);
  return out.EndChunk(start);
}

namespace {

// The images of a mesh's UV layers as the model file keeps them: TIFF side
// files beside the model, named as the appearance names its textures.  A
// writer without a model (a swap file, "Backup") saves none and records no
// path.
struct twMeshLayerImages {
  twComplexObjectAdaptor* mesh = nullptr;
  tw2DImageMgr* images = nullptr;
  const wchar_t* modelPath = nullptr;

  twMeshLayerImages(twComplexObjectAdaptor* owner, const wchar_t* path) : mesh(owner), modelPath(path)
  {
    twApp* app = owner ? owner->GetApp() : nullptr;
    twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
    images = database ? database->Get2DImageMgr() : nullptr;
  }
  // Asked first: the manager prints a line for an id it does not know.
  twImage* Image(int id) const { return images && id >= 0 && images->HasImage(id) ? images->GetImage(id) : nullptr; }
  bool WritesFiles() const { return mesh && modelPath && *modelPath && std::wcscmp(modelPath, L"Backup") != 0; }
  // The side file's path, empty when none was written.
  std::wstring SideFile(int id) const
  {
    return WritesFiles() && Image(id) ? mesh->SaveImageSideFile(modelPath, id, L"color_map_") : std::wstring();
  }
};

bool WriteLayerChunks(twChunkWriter& out, twPointSet& set, const twMeshLayerImages* images, int* bytes, int* chunks)
{
  if (set.HasAttribute(7))
    twIndexedSetRecords::WriteAttributeChunk(out, set, 7, kTagAttribute7Vertex, false, bytes, chunks);
  const uint32_t n = static_cast<uint32_t>(set.GetNumLiveElements());
  for (int id = kFirstLayer; id <= kLastLayer; ++id) {
    const uint32_t k = static_cast<uint32_t>(id - kCornerUVs);
    const int imageId = set.GetLayerTextureId(id);
    if (twImage* image = images && images->WritesFiles() ? images->Image(imageId) : nullptr) {
      const std::wstring path = images->SideFile(imageId);
      const uint64_t start = out.BeginChunk(kTagLayerTexture);
      out.U32(k);
      out.I32(set.GetLayerAuxId(id));
      const float scale = image->GetValueScale();
      for (int i = 0; i < 10; ++i)
        out.F32(scale);
      out.Utf16Text(path);
      EndCounted(out, start, bytes, chunks);
    }
    if (set.HasAttribute(id) && n > 0) {
      const uint64_t start = out.BeginChunk(kTagLayer);
      out.U32(k);
      out.I32(set.GetLayerValue(id));
      for (float f : set.GetLayerRange(id))
        out.F32(f);
      for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
        out.F32(f);
      WriteSetElements(out, set, id, 8, false);
      EndCounted(out, start, bytes, chunks);
    }
    const int companion = kCompanions + static_cast<int>(k);
    const int size = twAttributeElementSize(companion, true);
    if (set.HasAttribute(companion) && size > 0) {
      const uint64_t start = out.BeginChunk(kTagLayerCompanion);
      out.U32(k);
      WriteSetElements(out, set, companion, static_cast<size_t>(size), false);
      EndCounted(out, start, bytes, chunks);
    }
  }
  return out.Ok();
}

bool WriteSecondLayerChunks(twChunkWriter& out, twPointSet& set, const twMeshLayerImages* images, int* bytes,
                            int* chunks)
{
  if (set.HasAttribute(8))
    twIndexedSetRecords::WriteAttributeChunk(out, set, 8, kTagAttribute8Vertex, false, bytes, chunks);
  for (int id = kCornerUVs2; id <= kLastSecondLayer; ++id) {
    if (!set.HasAttribute(id))
      continue;
    const uint32_t k = static_cast<uint32_t>(id - kCornerUVs2);
    const float* scale = set.GetLayerScale(id);
    const float scaleU = scale[0], scaleV = scale[1];
    const float* offset = set.GetLayerOffset(id);
    const float offsetU = offset[0], offsetV = offset[1];
    const uint64_t start = out.BeginChunk(kTagSecondLayer);
    out.U32(k);
    out.I32(set.GetLayerAuxId(id));
    out.I32(set.GetLayerValue(id));
    for (int i = 0; i < 6; ++i)
      out.U32(k);
    out.F32(scaleU);
    out.F32(scaleV);
    out.F32(offsetU);
    out.F32(offsetV);
    for (float f : set.GetLayerRange(id))
      out.F32(f);
    for (int i = 0; i < 12; ++i)
      out.F32(scaleU);
    out.Utf16Text(images ? images->SideFile(set.GetLayerTextureId(id)) : std::wstring());
    WriteSetElements(out, set, id, 8, false);
    EndCounted(out, start, bytes, chunks);
  }
  return out.Ok();
}

bool WritePlaneList(twChunkWriter& out, twPointSet& set, int* bytes, int* chunks)
{
  const int m = set.GetNumClipPlanes();
  const uint64_t start = out.BeginChunk(kTagPlaneList);
  out.U32(static_cast<uint32_t>(m));
  for (int k = 0; k < m; ++k) {
    const twPlane3d plane = set.GetClipPlane(k);
    out.I32(set.GetClipPlaneId(k));
    for (const twVec3d& v : {plane.origin, plane.normal, plane.uAxis, plane.vAxis}) {
      out.F64(v.x);
      out.F64(v.y);
      out.F64(v.z);
    }
    for (double d : {plane.umin, plane.umax, plane.vmin, plane.vmax, plane.wmin, plane.wmax})
      out.F64(d);
    out.U8(plane.symmetricU ? 1 : 0);
    out.U8(plane.symmetricV ? 1 : 0);
    out.U8(plane.symmetricW ? 1 : 0);
    out.Zeros(5);
  }
  return EndCounted(out, start, bytes, chunks);
}

// Corner UVs of set A (model form: count, then the elements) or set B
// (model form: four counts and a texture path; paging form: count, texture
// id, three counts), all elements as stored.
bool WriteCornerUVs(twChunkWriter& out, twPointSet* set, int id, uint32_t tag, const twMeshLayerImages* images,
                    int* bytes, int* chunks)
{
  if (!set || !set->HasAttribute(id))
    return out.Ok();
  const uint32_t n = static_cast<uint32_t>(set->GetNumElements());
  const uint64_t start = out.BeginChunk(tag);
  if (tag == kTagCornerUVsA) {
    out.U32(n);
  }
  else if (tag == kTagCornerUVsB) {
    for (int k = 0; k < 4; ++k)
      out.U32(n);
    out.Utf16Text(images ? images->SideFile(set->GetLayerTextureId(id)) : std::wstring());
  }
  else {
    out.U32(n);
    out.I32(set->GetLayerTextureId(id));
    for (int k = 0; k < 3; ++k)
      out.U32(n);
  }
  WriteSetElements(out, *set, id, 8, true);
  return EndCounted(out, start, bytes, chunks);
}

bool WriteAuxSurfacePoints(twChunkWriter& out, twPointSet* set, bool needBoth, int* bytes, int* chunks)
{
  if (!set || !set->HasAttribute(kSurfacePoints) || (needBoth && !set->HasAttribute(kSurfacePointsEx)))
    return out.Ok();
  const uint32_t n = static_cast<uint32_t>(set->GetNumElements());
  const uint64_t start = out.BeginChunk(kTagAuxSurfacePoints);
  out.U32(n);
  WriteSurfacePoints(out, set, kSurfacePoints, n);
  WriteSurfacePoints(out, set, kSurfacePointsEx, n);
  return EndCounted(out, start, bytes, chunks);
}

// Patches a section head with the counted size and chunks; the count must
// agree with what was written.
bool EndSection(twChunkWriter& out, uint64_t start, int bytes, int chunks)
{
  if (!out.Ok() || out.Position() - start != static_cast<uint64_t>(bytes))
    return false;
  return out.PatchU32(start + 4, static_cast<uint32_t>(bytes)) &&
         out.PatchU32(start + 8, static_cast<uint32_t>(chunks));
}

}  // namespace

bool twMeshRecords::WriteVertexSection(twChunkWriter& out, const wchar_t* modelPath)
{
  const twMeshLayerImages images(&mesh_, modelPath);
  twPointSet& vertices = *mesh_.VertexSet();
  twTriSetImpl& faces = *mesh_.FaceSet();
  int bytes = 20, chunks = 0;
  const uint64_t start = out.BeginChunk(kTagVertexSection);
  out.I32(vertices.GetIndex());
  out.U32(static_cast<uint32_t>(vertices.GetNumLiveElements()));
  twIndexedSetRecords::WriteBuiltInAttributeChunks(out, vertices, &bytes, &chunks);
  twIndexedSetRecords::WriteAttributeBlockChunks(out, vertices, &bytes, &chunks);
  WriteLayerChunks(out, vertices, &images, &bytes, &chunks);
  WriteSecondLayerChunks(out, vertices, &images, &bytes, &chunks);
  WritePlaneList(out, vertices, &bytes, &chunks);

  if (vertices.HasAttribute(twTriMeshImpl::kFirstFaces)) {
    // A link that names no live face (a hole id, -1) goes out as it is,
    // never looked up.
    const std::vector<int32_t> faceNumbers = RunningNumbers(faces);
    const auto* links = static_cast<const int32_t*>(vertices.GetAttributeData(twTriMeshImpl::kFirstFaces));
    const uint64_t chunk = out.BeginChunk(kTagVertexFaceLinks);
    const int count = vertices.GetNumElements();
    for (int v = 0; v < count; ++v)
      if (vertices.IsElementUsed(v))
        out.I32(links[v] < 0 ? links[v] : NumberOf(faceNumbers, links[v]));
    EndCounted(out, chunk, &bytes, &chunks);
  }
  WriteCornerUVs(out, mesh_.GetExtraPointSetA(), kCornerUVs, kTagCornerUVsA, nullptr, &bytes, &chunks);
  WriteCornerUVs(out, mesh_.GetExtraPointSetB(), kCornerUVs2, kTagCornerUVsB, &images, &bytes, &chunks);
  WriteAuxSurfacePoints(out, mesh_.GetAuxPointSetSlot(0), false, &bytes, &chunks);
  return EndSection(out, start, bytes, chunks);
}

bool twMeshRecords::WriteFaceSection(twChunkWriter& out)
{
  twPointSet& vertices = *mesh_.VertexSet();
  twTriSetImpl& faces = *mesh_.FaceSet();
  const std::vector<int32_t> vertexNumbers = RunningNumbers(vertices);
  const std::vector<int32_t> faceNumbers = RunningNumbers(faces);
  const int count = faces.GetNumElements();
  int bytes = 20, chunks = 0;
  const uint64_t start = out.BeginChunk(kTagFaceSection);
  out.I32(faces.GetIndex());
  out.U32(static_cast<uint32_t>(faces.GetNumLiveElements()));

  if (faces.HasAttribute(twTriSetImpl::kVertices)) {
    const auto* corners = static_cast<const int32_t*>(faces.GetAttributeData(twTriSetImpl::kVertices));
    const uint64_t chunk = out.BeginChunk(kTagFaceVertices);
    for (int f = 0; f < count; ++f)
      if (faces.IsElementUsed(f))
        for (int k = 0; k < 3; ++k)
          out.I32(NumberOf(vertexNumbers, corners[3 * f + k]));
    EndCounted(out, chunk, &bytes, &chunks);
  }
  if (faces.HasAttribute(twTriSetImpl::kNeighbours)) {
    const auto* neighbours = static_cast<const int32_t*>(faces.GetAttributeData(twTriSetImpl::kNeighbours));
    const uint64_t chunk = out.BeginChunk(kTagFaceNeighbours);
    for (int f = 0; f < count; ++f)
      if (faces.IsElementUsed(f))
        for (int k = 0; k < 3; ++k) {
          const int32_t e = neighbours[3 * f + k];
          out.I32(e < 0 ? e : NumberOf(faceNumbers, e));
        }
    EndCounted(out, chunk, &bytes, &chunks);
  }

  // Holes with running numbers; an entry that names no live element (the
  // -1 entries a cut leaves in a face list) is written as -1.
  const uint64_t list = out.BeginChunk(kTagHoleList, static_cast<uint32_t>(faces.Holes().size()));
  EndCounted(out, list, &bytes, &chunks);
  for (const auto& [id, hole] : faces.Holes()) {
    const size_t m = hole.faces.size();
    const uint64_t chunk = out.BeginChunk(kTagHole);
    out.I32(static_cast<int32_t>(id));
    out.U32(static_cast<uint32_t>(m));
    for (size_t i = 0; i < m; ++i)
      out.I32(i < hole.vertices.size() ? NumberOf(vertexNumbers, hole.vertices[i]) : -1);
    for (int32_t f : hole.faces)
      out.I32(NumberOf(faceNumbers, f));
    EndCounted(out, chunk, &bytes, &chunks);
  }
  for (const FaceChunk& c : kRecordFaceChunks)
    WriteFaceAttributeChunk(out, faces, c.id, c.tag, false, &bytes, &chunks);
  return EndSection(out, start, bytes, chunks);
}

bool twMeshRecords::BeginRecord(twChunkWriter& out, uint32_t headTag)
{
  // The arrays of a paged-out mesh are in its paging file, not in memory.
  if (pagedOut_) {
    mesh_.SetMemoryState(4);
    if (pagedOut_)
      return false;
  }
  // Full and reduced records alike, so that the counts of the chunks are
  // the live counts a reader of the same mesh has after its own compaction.
  CompactKeepingSeams();
  WriteHead(out, headTag);
  return true;
}

bool twMeshRecords::WriteMeshRecord(twChunkWriter& out, uint32_t headTag, const wchar_t* modelPath)
{
  if (headTag != kTagMesh && headTag != kTagConstrainedMesh)
    return false;
  if (!mesh_.VertexSet() || !mesh_.FaceSet())
    return false;
  if (!BeginRecord(out, headTag))
    return false;
  WriteTextChunk(out, twObjectRecords::kTagName, mesh_.GetName());
  WriteTextChunk(out, twObjectRecords::kTagDescription, mesh_.GetDescription());
  WriteTextChunk(out, twObjectRecords::kTagAnnotation, mesh_.GetAnnotation());
  if (twAppearance* appearance = mesh_.GetAppearance())
    twObjectRecords::WriteMaterial(out, *appearance);
  twObjectRecords::WriteTextureReferences(out, mesh_, modelPath);
  twObjectRecords::WriteAlignment(out, mesh_);

  const uint64_t values = out.BeginChunk(kTagValues);
  out.U32(static_cast<uint32_t>(mesh_.GetIntA()));
  out.U32(static_cast<uint32_t>(mesh_.GetIntB()));
  for (uint32_t v = 2; v <= 9; ++v)
    out.U32(v);
  out.EndChunk(values);

  if (!WriteVertexSection(out, modelPath) || !WriteFaceSection(out))
    return false;

  const std::map<int, int>& seams = mesh_.GetTextureSeamEdges();
  if (!seams.empty()) {
    const uint64_t start = out.BeginChunk(kTagSeams);
    out.U32(static_cast<uint32_t>(seams.size()));
    for (const auto& [key, value] : seams) {
      out.I32(key);
      out.I32(value);
    }
    out.EndChunk(start);
  }
  return out.Ok();
}

bool twMeshRecords::WriteReducedRecord(twChunkWriter& out, int which, const wchar_t* modelPath)
{
  const twMeshLayerImages images(&mesh_, modelPath);
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  if ((which != 6 && which != 7) || !vertices || !faces || mesh_.GetTypeCode() != kMeshTypeCode)
    return false;
  if (!BeginRecord(out, kTagMesh))
    return false;
  if (which == 6) {
    WriteLayerChunks(out, *vertices, &images, nullptr, nullptr);
    WriteFaceAttributeChunk(out, *faces, 7, 0x20007, false, nullptr, nullptr);
  }
  else {
    WriteSecondLayerChunks(out, *vertices, &images, nullptr, nullptr);
    WritePlaneList(out, *vertices, nullptr, nullptr);
    WriteCornerUVs(out, mesh_.GetExtraPointSetB(), kCornerUVs2, kTagCornerUVsB, &images, nullptr, nullptr);
    WriteFaceAttributeChunk(out, *faces, 8, 0x20008, false, nullptr, nullptr);
    WriteFaceAttributeChunk(out, *faces, 41, 0x20018, false, nullptr, nullptr);
  }
  return out.Ok();
}

bool twMeshRecords::WriteFaceAttributeChunk(twChunkWriter& out, twTriSetImpl& faces, int id, uint32_t tag,
                                            bool allElements, int* byteTotal, int* chunkCount)
{
  const int size = FaceElementSize(id);
  if (size <= 0 || id == 23)
    return false;
  const int n = allElements ? faces.GetNumElements() : faces.GetNumLiveElements();
  if (!faces.HasAttribute(id) || n <= 0)
    return out.Ok();
  const uint64_t start = out.BeginChunk(tag);
  WriteSetElements(out, faces, id, static_cast<size_t>(size), allElements);
  return EndCounted(out, start, byteTotal, chunkCount);
}

bool twMeshRecords::WriteFaceTopologyChunks(twChunkWriter& out, twTriSetImpl& faces, uint32_t tag, int* byteTotal,
                                            int* chunkCount)
{
  if (tag == kTagFaceStructure) {
    // The capacity is the count: a set grows again as it needs.
    const int count = faces.GetNumElements();
    std::vector<uint32_t> deleted;
    for (int i = 0; i < count; ++i)
      if (!faces.IsElementUsed(i))
        deleted.push_back(static_cast<uint32_t>(i));
    const uint64_t start = out.BeginChunk(kTagFaceStructure);
    out.U32(static_cast<uint32_t>(count));
    out.U32(static_cast<uint32_t>(count));
    out.U32(static_cast<uint32_t>(deleted.size()));
    for (uint32_t index : deleted)
      out.U32(index);
    return EndCounted(out, start, byteTotal, chunkCount);
  }
  if (tag != kTagHoleList)
    return false;
  const uint64_t list = out.BeginChunk(kTagHoleList, static_cast<uint32_t>(faces.Holes().size()));
  EndCounted(out, list, byteTotal, chunkCount);
  for (const auto& [id, hole] : faces.Holes()) {
    const size_t m = hole.faces.size();
    const uint64_t chunk = out.BeginChunk(kTagHole);
    out.I32(static_cast<int32_t>(id));
    out.U32(static_cast<uint32_t>(m));
    for (size_t i = 0; i < m; ++i)
      out.I32(i < hole.vertices.size() ? hole.vertices[i] : -1);
    for (int32_t f : hole.faces)
      out.I32(f);
    EndCounted(out, chunk, byteTotal, chunkCount);
  }
  return out.Ok();
}

// --- Paging -----------------------------------------------------------------------------------------

bool twMeshRecords::WritePagingFile(twChunkWriter& out, bool& wroteFaces)
{
  twPointSet& vertices = *mesh_.VertexSet();
  twTriSetImpl& faces = *mesh_.FaceSet();
  const int count = vertices.GetNumElements();
  std::vector<uint32_t> deleted;
  for (int i = 0; i < count; ++i)
    if (!vertices.IsElementUsed(i))
      deleted.push_back(static_cast<uint32_t>(i));
  twIndexedSetRecords::WriteFreeListSection(out, static_cast<uint32_t>(count), static_cast<uint32_t>(count),
                                            deleted);
  for (const FaceChunk& c : kPagingVertexChunks)
    if (vertices.HasAttribute(c.id))
      twIndexedSetRecords::WriteAttributeChunk(out, vertices, c.id, c.tag, true, nullptr, nullptr);
  twPointSet* setA = mesh_.GetExtraPointSetA();
  twPointSet* setB = mesh_.GetExtraPointSetB();
  WriteCornerUVs(out, setA, kCornerUVs, kTagCornerUVsA, nullptr, nullptr, nullptr);
  WriteCornerUVs(out, setB, kCornerUVs2, kTagCornerUVsBPaging, nullptr, nullptr, nullptr);
  WriteAuxSurfacePoints(out, mesh_.GetAuxPointSetSlot(0), true, nullptr, nullptr);
  wroteFaces = faces.GetNumLiveElements() > 0;
  if (wroteFaces) {
    WriteFaceTopologyChunks(out, faces, kTagFaceStructure, nullptr, nullptr);
    for (const FaceChunk& c : kPagingFaceChunks)
      WriteFaceAttributeChunk(out, faces, c.id, c.tag, true, nullptr, nullptr);
  }
  WriteFaceTopologyChunks(out, faces, kTagHoleList, nullptr, nullptr);
  return out.Ok();
}

void twMeshRecords::ReleasePagedArrays(bool facesWritten)
{
  twPointSet& vertices = *mesh_.VertexSet();
  twTriSetImpl& faces = *mesh_.FaceSet();
  // The element flags stay: every query of a set reads them.
  for (const FaceChunk& c : kPagingVertexChunks)
    if (c.id != 0)
      vertices.DeleteAttribute(c.id);
  if (twPointSet* setA = mesh_.GetExtraPointSetA())
    setA->DeleteAttribute(kCornerUVs);
  if (twPointSet* setB = mesh_.GetExtraPointSetB())
    setB->DeleteAttribute(kCornerUVs2);
  if (twPointSet* aux = mesh_.GetAuxPointSetSlot(0); aux && aux->HasAttribute(kSurfacePointsEx))
    aux->DeleteAttribute(kSurfacePoints);
  if (facesWritten)
    for (const FaceChunk& c : kPagingFaceChunks)
      if (c.id != 0)
        faces.DeleteAttribute(c.id);
  faces.Holes().clear();
  faces.ClearHoleSelection();
}

std::vector<uint64_t> twMeshRecords::PagedSerials()
{
  std::vector<uint64_t> serials{mesh_.GetChangeSerial()};
  for (twComplexObject* set : {static_cast<twComplexObject*>(mesh_.VertexSet()),
                               static_cast<twComplexObject*>(mesh_.FaceSet()),
                               static_cast<twComplexObject*>(mesh_.GetExtraPointSetA()),
                               static_cast<twComplexObject*>(mesh_.GetExtraPointSetB()),
                               static_cast<twComplexObject*>(mesh_.GetAuxPointSetSlot(0))})
    serials.push_back(set ? set->GetChangeSerial() : 0);
  return serials;
}

bool twMeshRecords::SwapOut(int /*level*/, bool release)
{
  if (!mesh_.VertexSet() || !mesh_.FaceSet())
    return false;
  // Released arrays live only in the file, which therefore is current.
  if (pagedOut_)
    return fileValid_;
  // A file of data that has not changed since is current too: the undo
  // backup of a tool writes the whole mesh each time the tool is entered
  // and left, seconds for a large scan that nothing touched meanwhile.
  const std::vector<uint64_t> serials = PagedSerials();
  if (fileValid_ && ownsFile_ && serials == fileSerials_) {
    if (release) {
      ReleasePagedArrays(fileWroteFaces_);
      pagedOut_ = true;
    }
    return true;
  }

  wchar_t path[1024];
  FILE* file = twCreateTempFile(path, 1024, mesh_.GetIndex());
  if (!file) {
    // No file can hold the data: the earlier one is not the current data.
    DeletePagingFile();
    return false;
  }
  bool wroteFaces = false;
  bool ok;
  {
    twChunkWriter out(file);
    ok = WritePagingFile(out, wroteFaces) && out.Ok();
  }
  ok = std::fflush(file) == 0 && ok;
  ok = !std::ferror(file) && ok;
  ok = std::fclose(file) == 0 && ok;
  // Read back before anything is released: a full disk may only show when
  // the data is flushed, and the arrays are the only other copy.
  uint64_t bytes = 0, digest = kDigestStart;
  if (ok) {
    FILE* check = twOpenFileRead(path);
    ok = check != nullptr;
    if (check) {
      uint8_t block[1 << 16];
      size_t got;
      while ((got = std::fread(block, 1, sizeof block, check)) > 0) {
        digest = Digest(digest, block, got);
        bytes += got;
      }
      ok = !std::ferror(check);
      std::fclose(check);
    }
  }
  if (!ok) {
    std::remove(twWideToUtf8(path).c_str());
    DeletePagingFile();
    return false;
  }
  DeletePagingFile();
  path_ = path;
  ownsFile_ = true;
  fileValid_ = true;
  fileSerials_ = serials;
  fileWroteFaces_ = wroteFaces;
  fileBytes_ = bytes;
  fileDigest_ = digest;
  if (release) {
    ReleasePagedArrays(wroteFaces);
    pagedOut_ = true;
  }
  return true;
}

bool twMeshRecords::SwapIn()
{
  if (!fileValid_ || !ownsFile_ || !mesh_.VertexSet() || !mesh_.FaceSet())
    return false;
  // The whole file is checked before the mesh is touched.
  std::vector<uint8_t> data;
  FILE* file = twOpenFileRead(path_.c_str());
  if (!file)
    return false;
  uint8_t block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0 && data.size() <= fileBytes_)
    data.insert(data.end(), block, block + got);
  const bool readOk = !std::ferror(file);
  std::fclose(file);
  if (!readOk || data.size() != fileBytes_ || Digest(kDigestStart, data.data(), data.size()) != fileDigest_)
    return false;
  twChunkReader in(data.data(), data.size());
  if (!Read(in, path_.c_str(), true) || in.Position() != data.size())
    return false;
  pagedOut_ = false;
  for (twIndexedSet* set : {static_cast<twIndexedSet*>(mesh_.VertexSet()), static_cast<twIndexedSet*>(mesh_.FaceSet())}) {
    set->ClearElementSelection();
    set->ClearSelectionChanges();
  }
  return true;
}

void twMeshRecords::DeletePagingFile()
{
  // Called when the mesh is emptied or destroyed: released arrays go too.
  pagedOut_ = false;
  if (ownsFile_)
    std::remove(twWideToUtf8(path_).c_str());
  ownsFile_ = false;
  fileValid_ = false;
  fileSerials_.clear();
  path_.clear();
}
