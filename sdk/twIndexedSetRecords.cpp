#include "twIndexedSetRecords.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twAttributeFactory.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

// Attribute arrays are copied to and from the file as bytes: the arrays
// hold their elements in host order, which is the file's order only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little);

namespace {

// One row per attribute chunk: the ids it carries and whether a word with
// the id's offset in its block precedes the elements.
struct AttributeChunk {
  int firstId;
  int lastId;
  uint32_t tag;
  bool blockWord;
};

constexpr AttributeChunk kChunks[] = {
    {0, 0, 0x10003, false},     {6, 6, 0x10007, false},         {7, 7, 0x10008, false},
    {8, 8, 0x10009, false},     {27, 27, 0x10010, false},       {28, 28, 0x10012, false},
    {36, 36, 0x10013, false},   {58, 58, 0x10020, false},       {35, 35, 0x10021, false},
    {33, 33, 0x10030, false},   {352, 352, 0x10040, false},     {32, 32, 0x10060, false},
    {48, 48, 0x10061, false},   {39, 39, 0x10081, false},       {75, 75, 0x10082, false},
    {40, 40, 0x10084, false},   {86, 86, 0x10085, false},       {97, 97, 0x10050, false},
    {108, 168, 0x10011, true},  {169, 229, 0x10022, true},      {230, 290, 0x10031, true},
    {291, 351, 0x10083, true},
};

const AttributeChunk* FindByTag(uint32_t tag)
{
  for (const AttributeChunk& c : kChunks)
    if (c.tag == tag)
      return &c;
  return nullptr;
}

const AttributeChunk* FindById(int id, uint32_t tag)
{
  for (const AttributeChunk& c : kChunks)
    if (c.tag == tag && id >= c.firstId && id <= c.lastId)
      return &c;
  return nullptr;
}

bool IsSurfacePointId(int id) { return id == 32 || id == 48; }

constexpr size_t kSurfacePointBytes = 20;

// Surface points go out field by field so that the three padding bytes
// after the kind are written as zeros, not as whatever the array held.
void WriteSurfacePoint(twChunkWriter& out, const ConstrainedPoint& p)
{
  out.U8(p.kind);
  out.Zeros(3);
  out.I32(p.meshId);
  out.I32(p.element);
  out.I32(p.edge.vertex);
  out.F32(p.edge.t);
}

// Kinds 1-3 refer to vertices or faces by index; 255 is an empty pick, and
// so is 0, the kind of every element the array zero-filled and nobody set
// (refusing it would drop every set whose picks are not all assigned).
bool ReadSurfacePoint(twChunkReader& in, ConstrainedPoint& p)
{
  uint8_t pad[3];
  int32_t second = 0;
  float weight = 0.0f;
  if (!in.U8(p.kind) || !in.Bytes(pad, 3) || !in.I32(p.meshId) || !in.I32(p.element) || !in.I32(second) ||
      !in.F32(weight))
    return false;
  p.edge.vertex = second;  // the face form shares these bytes
  p.edge.t = weight;
  if (p.kind == 255 || p.kind == 0)
    return true;
  if (p.kind < 1 || p.kind > 3 || p.element < 0)
    return false;
  return p.kind != 2 || p.edge.vertex >= 0;
}

// The bytes of element i as the writer must store them.  Positions,
// normals, colours and the active channel come through the set's getters,
// which a derived set may answer from elsewhere than the array.
const void* ElementBytes(twPointSet& set, int id, int i, twVec3f& normal, uint32_t& channel)
{
  switch (id) {
  case 27: return set.GetPoint(i);
  case 58: normal = set.GetNormal(i, 0); return &normal;
  case 33: return set.GetColour(i);
  case 97: channel = set.GetChannelValue(i); return &channel;
  default: return set.GetAttributeElement(id, i);
  }
}

void WriteElement(twChunkWriter& out, int id, const void* bytes, size_t size)
{
  if (IsSurfacePointId(id)) {
    ConstrainedPoint p;
    std::memcpy(&p, bytes, sizeof p);
    WriteSurfacePoint(out, p);
  }
  else {
    out.Bytes(bytes, size);
  }
}

// Reads n elements straight into the attribute array (created when absent).
bool ReadIntoAttribute(twChunkReader& in, twPointSet& set, int id, uint32_t n)
{
  const int size = twAttributeElementSize(id, true);
  if (size <= 0 || !in.Fits(n, static_cast<uint64_t>(size)) || !set.CreateAttribute(id))
    return false;
  auto* data = static_cast<uint8_t*>(set.GetAttributeData(id));
  if (!data)
    return false;
  // The bytes go in past the setters: whatever arrived, a chunk cut short
  // too, moves the set's change serial once the reading stops.
  struct Mark {
    twPointSet& set;
    ~Mark() { set.MarkChanged(); }
  } mark{set};
  if (!IsSurfacePointId(id))
    return in.Bytes(data, size_t(n) * size_t(size));
  for (uint32_t i = 0; i < n; ++i) {
    ConstrainedPoint p;
    if (!ReadSurfacePoint(in, p))
      return false;
    std::memcpy(data + size_t(i) * kSurfacePointBytes, &p, sizeof p);
  }
  return true;
}

bool ReadNormals(twChunkReader& in, twPointSet& set, uint32_t n, bool swapFile)
{
  // A swap file holds the set's own array, deleted indices included; the
  // model-file path below would pack the normals and skip deleted elements.
  if (swapFile)
    return ReadIntoAttribute(in, set, 58, n);
  if (!in.Fits(n, sizeof(twVec3f)))
    return false;
  std::vector<twVec3f> normals(n);
  for (twVec3f& v : normals)
    if (!in.F32(v.x) || !in.F32(v.y) || !in.F32(v.z))
      return false;
  // SetNormal stores only into an existing normal attribute; a file whose
  // normals come first (or alone) would otherwise lose them all.
  if (!set.HasNormals(0) && !set.CreateAttribute(35))
    return false;
  for (uint32_t i = 0; i < n; ++i)
    set.SetNormal(static_cast<int>(i), &normals[i]);
  return true;
}

bool ReadGridSection(twChunkReader& in, twPointSet& set)
{
  int32_t kind = 0, columns = 0, rows = 0;
  if (!in.I32(kind) || !in.I32(columns) || !in.I32(rows))
    return false;
  set.SetGridKind(kind);
  set.SetGridColumns(columns);
  set.SetGridRows(rows);
  return true;
}

void MapSurfacePoints(twPointSet& set, uint32_t n)
{
  twApp* app = set.GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  if (!database)
    return;
  for (uint32_t i = 0; i < n; ++i)
    database->MapSurfacePointObject(set.GetAttr32Value(static_cast<int>(i)));
}

// The element structure of a swap file.  A set whose structure still is the
// one written (the usual case: paging releases arrays, not elements) is
// left alone, so that its other element flags and the order of its free
// list survive; any other set is rebuilt to the stored structure.  n
// becomes the stored count for the chunks that follow.
bool ReadFreeListSection(twChunkReader& in, twPointSet& set, uint32_t& n)
{
  uint32_t capacity = 0, count = 0, d = 0;
  if (!in.U32(capacity) || !in.U32(count) || !in.U32(d) || count > capacity ||
      capacity > twIndexedSetRecords::kMaxElements || d > count || !in.Fits(d, 4))
    return false;
  std::vector<uint32_t> freeIndices(d);
  std::vector<bool> isFree(count, false);
  for (uint32_t& index : freeIndices) {
    if (!in.U32(index) || index >= count || isFree[index])
      return false;
    isFree[index] = true;
  }

  bool same = static_cast<uint32_t>(set.GetNumElements()) == count;
  for (uint32_t i = 0; same && i < count; ++i)
    same = set.IsElementUsed(static_cast<int>(i)) != isFree[i];
  if (!same) {
    set.RemoveAllElements();
    set.SetNumElements(count);
    set.SetCapacityScaled(capacity, 1.0f);
    for (uint32_t i = 0; i < count; ++i)
      set.SetElementFlagBit(static_cast<int>(i), 0);
    for (uint32_t index : freeIndices)
      set.DeleteElement(static_cast<int>(index));
  }
  n = count;
  return true;
}

// Positions that are not finite break every box, hash and fit built over
// the set: such a record is as damaged as one cut short.
bool PositionsFinite(twPointSet& set, uint32_t n)
{
  const twVec3f* positions = set.GetAttributeArrayVec3f(27);
  for (uint32_t i = 0; positions && i < n; ++i)
    if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z))
      return false;
  return true;
}

// The body of one indexed-set chunk; the reader stands inside the chunk.
bool ReadSetChunkBody(twChunkReader& in, twPointSet& set, const twChunkHead& head, uint32_t n, bool swapFile,
                      bool finitePositions)
{
  switch (head.tag) {
  case twIndexedSetRecords::kTagGridSection: return ReadGridSection(in, set);
  case twIndexedSetRecords::kTagNormals: return ReadNormals(in, set, n, swapFile);
  case twIndexedSetRecords::kTagOldUShorts:
    // An attribute of older files that nothing uses any more.
    return in.Fits(n, 2) && in.Skip(uint64_t(n) * 2);
  case twIndexedSetRecords::kTagOldGrid:
    if (!ReadIntoAttribute(in, set, 39, n))
      return false;
    set.SetGridKind(0);
    set.SetGridColumns(640);
    set.SetGridRows(480);
    return true;
  default: break;
  }
  const AttributeChunk* chunk = FindByTag(head.tag);
  if (!chunk)
    return false;
  int id = chunk->firstId;
  if (chunk->blockWord) {
    uint32_t offset = 0;
    if (!in.U32(offset) || offset > uint32_t(chunk->lastId - chunk->firstId))
      return false;
    id += static_cast<int>(offset);
  }
  if (!ReadIntoAttribute(in, set, id, n))
    return false;
  if (id == 27 && finitePositions && !PositionsFinite(set, n))
    return false;
  if (id == 0)
    set.SetElementFlagBitAll(3, false);
  if (id == 32)
    MapSurfacePoints(set, n);
  return true;
}

bool IsSetTag(uint32_t tag)
{
  return tag == twIndexedSetRecords::kTagGridSection || tag == twIndexedSetRecords::kTagFreeListSection ||
         tag == twIndexedSetRecords::kTagOldUShorts ||
         tag == twIndexedSetRecords::kTagOldGrid || FindByTag(tag) != nullptr;
}

}  // namespace

bool twIndexedSetRecords::WriteAttributeChunk(twChunkWriter& out, twPointSet& set, int id, uint32_t tag, bool backup,
                                              int* byteTotal, int* chunkCount)
{
  const AttributeChunk* chunk = FindById(id, tag);
  const int size = twAttributeElementSize(id, true);
  if (!chunk || size <= 0 || !set.HasAttribute(id))
    return false;
  const int n = backup ? set.GetNumElements() : set.GetNumLiveElements();

  const uint64_t start = out.BeginChunk(tag);
  if (chunk->blockWord)
    out.U32(static_cast<uint32_t>(id - chunk->firstId));
  twVec3f normal;
  uint32_t channel = 0;
  if (backup || set.HasNoDeletedElements()) {
    const auto* data = static_cast<const uint8_t*>(set.GetAttributeData(id));
    if (IsSurfacePointId(id) || id == 97) {
      for (int i = 0; i < n; ++i)
        WriteElement(out, id, id == 97 ? ElementBytes(set, id, i, normal, channel) : data + size_t(i) * size, size);
    }
    else {
      out.Bytes(data, size_t(n) * size_t(size));
    }
  }
  else {
    int i = 0;
    for (set.GetFirstElement(i); i < set.GetNumElements(); set.GetNextElement(i))
      WriteElement(out, id, ElementBytes(set, id, i, normal, channel), size);
  }
  if (!out.EndChunk(start))
    return false;
  if (byteTotal)
    *byteTotal += static_cast<int>(out.Position() - start);
  if (chunkCount)
    *chunkCount += 1;
  return true;
}

bool twIndexedSetRecords::WriteFreeListSection(twChunkWriter& out, uint32_t capacity, uint32_t count,
                                               const std::vector<uint32_t>& freeIndices)
{
  const uint64_t start = out.BeginChunk(kTagFreeListSection);
  out.U32(capacity);
  out.U32(count);
  out.U32(static_cast<uint32_t>(freeIndices.size()));
  for (uint32_t index : freeIndices)
    out.U32(index);
  return out.EndChunk(start) && out.Ok();
}

bool twIndexedSetRecords::WriteBuiltInAttributeChunks(twChunkWriter& out, twPointSet& set, int* byteTotal,
                                                      int* chunkCount)
{
  const uint64_t start = out.BeginChunk(kTagGridSection);
  out.I32(set.GetGridKind());
  out.I32(set.GetGridColumns());
  out.I32(set.GetGridRows());
  if (!out.EndChunk(start))
    return false;
  if (byteTotal)
    *byteTotal += 24;
  if (chunkCount)
    *chunkCount += 1;

  struct Entry {
    int id;
    uint32_t tag;
  };
  static constexpr Entry kOrder[] = {{27, 0x10010}, {28, 0x10012},  {58, 0x10020}, {35, 0x10021}, {36, 0x10013},
                                     {352, 0x10040}, {39, 0x10081}, {40, 0x10084}, {75, 0x10082}, {86, 0x10085},
                                     {6, 0x10007},   {33, 0x10030}, {32, 0x10060}, {48, 0x10061}};
  for (const Entry& e : kOrder)
    if (set.HasAttribute(e.id))
      WriteAttributeChunk(out, set, e.id, e.tag, false, byteTotal, chunkCount);
  return out.Ok();
}

bool twIndexedSetRecords::WriteAttributeBlockChunks(twChunkWriter& out, twPointSet& set, int* byteTotal,
                                                    int* chunkCount)
{
  for (const AttributeChunk& chunk : kChunks) {
    if (!chunk.blockWord)
      continue;
    for (int id = chunk.firstId; id <= chunk.lastId; ++id)
      if (set.HasAttribute(id))
        WriteAttributeChunk(out, set, id, chunk.tag, false, byteTotal, chunkCount);
  }
  return out.Ok();
}

bool twIndexedSetRecords::ReadChunks(twChunkReader& in, twPointSet& set, uint32_t n,
                                     const twModelReadContext& context, bool oneChunkOnly)
{
  // Chunks write straight into the arrays, which are as long as the
  // capacity; the set must already hold the n elements they carry.
  if (n > static_cast<uint32_t>(set.GetNumElements()))
    return false;
  bool swapFile = false;
  for (;;) {
    const uint64_t start = in.Position();
    twChunkHead head;
    const twChunkReader::Head got = in.ReadHead(head);
    if (got == twChunkReader::Head::End)
      return true;
    const bool known = IsSetTag(head.tag) || head.tag == twObjectRecords::kTagTransform ||
                       (head.tag >= twObjectRecords::kTagName8 && head.tag <= twObjectRecords::kTagAnnotation) ||
                       head.tag == twObjectRecords::kTagMaterial ||
                       (head.tag >= twObjectRecords::kTagLandmarkOld && head.tag <= twObjectRecords::kTagAlignIds) ||
                       (head.tag >= twObjectRecords::kTagTexture0 && head.tag <= twObjectRecords::kTagTexture7);
    if (!known)
      return in.Seek(start);
    if (got == twChunkReader::Head::Bad)
      return false;

    if (head.tag == kTagFreeListSection) {
      if (!in.Enter(head) || !ReadFreeListSection(in, set, n) || !in.Leave())
        return false;
      swapFile = true;
    }
    else if (IsSetTag(head.tag)) {
      if (!in.Enter(head) || !ReadSetChunkBody(in, set, head, n, swapFile, context.finitePositions && !swapFile) ||
          !in.Leave())
        return false;
    }
    else {
      const auto result = twObjectRecords::ReadObjectChunk(in, head, set, &set, context);
      if (result == twObjectRecords::Result::Failed)
        return false;
      if (result == twObjectRecords::Result::NotMine)
        return in.Seek(start);
    }
    if (oneChunkOnly)
      return true;
  }
}

bool twIndexedSetRecords::WritePointSetRecord(twChunkWriter& out, twPointSet& set, int objectIndex)
{
  const int live = set.GetNumLiveElements();
  if (live <= 0)
    return false;
  const uint64_t start = out.BeginChunk(kTagPointSetRecord);
  out.I32(objectIndex);
  out.I32(live);
  out.EndChunk(start);
  twObjectRecords::WriteTransformAndProperties(out, set);
  twObjectRecords::WriteAlignment(out, set);
  WriteBuiltInAttributeChunks(out, set, nullptr, nullptr);
  WriteAttributeBlockChunks(out, set, nullptr, nullptr);
  return out.Ok();
}

twObjectRecords::Result twIndexedSetRecords::ReadPointSetRecordHead(twChunkReader& in, PointSetRecordHead& head)
{
  const uint64_t start = in.Position();
  twChunkHead chunk;
  const twChunkReader::Head got = in.ReadHead(chunk);
  if (got == twChunkReader::Head::End || chunk.tag != kTagPointSetRecord) {
    in.Seek(start);
    return twObjectRecords::Result::NotMine;
  }
  if (got == twChunkReader::Head::Bad || chunk.size < kPointSetRecordHeadSize || !in.Enter(chunk) ||
      !in.U32(head.index) || !in.U32(head.count) || !in.Leave())
    return twObjectRecords::Result::Failed;
  // Object ids are type code | index, so an index has 24 bits.  Every
  // element of a record occupies at least one byte of what follows.
  if (head.index == 0 || head.index > 0x00FFFFFF || head.count > kMaxElements || head.count > in.Remaining())
    return twObjectRecords::Result::Failed;
  return twObjectRecords::Result::Handled;
}

bool twIndexedSetRecords::ReadPointSetBody(twChunkReader& in, twPointSet& set, const PointSetRecordHead& head,
                                           const twModelReadContext& context)
{
  if (head.count > kMaxElements)
    return false;
  if (head.count > 0)
    set.SetNumElements(head.count);
  return ReadChunks(in, set, head.count, context, false);
}
