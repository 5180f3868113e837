// Point set: life cycle, positions and normals with bounding-box upkeep,
// the key-0 transform, attribute blending, clearing and the wiring of the
// search caches (kd-tree, position hash, subsampling).
//
// Whole-set loops (box, transform, hashing) run over the raw attribute
// arrays with the element flags beside them; per-element setters are kept
// for single-point calls, where their cache and box upkeep is the point.

#include "twPointSetImpl.h"

#include "twApp.h"
#include "twAttributeFactory.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twFileUtil.h"
#include "twIndexedSetRecords.h"
#include "twObjectMgr.h"
#include "twPackedNormal.h"
#include "twStringConv.h"
#include "twSubsample.h"
#include "twXformf.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <type_traits>
#include <vector>

using twVertexAttr::kColours;
using twVertexAttr::kNormals;
using twVertexAttr::kPackedNormals;
using twVertexAttr::kPositions;

namespace {

constexpr int kSecondNormals = 36;
constexpr int kLists = 72;
constexpr int kTempPathUnits = 1024;

// Truncation toward zero as the processor does it: a value outside the
// 32-bit range (or NaN) gives the "integer indefinite" 0x80000000 instead of
// undefined behaviour.
int32_t TruncateToInt32(float v)
{
  if (!(v > -2147483904.0f && v < 2147483648.0f))
    return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Element i = sum over k of weights[k] * element sources[k], per component,
// accumulated in float.  Integer types take the truncated sum's low bits.
template <class T, int N>
void BlendElement(void* raw, int i, int n, const int* sources, const float* weights)
{
  T* data = static_cast<T*>(raw);
  float sum[N] = {};
  for (int k = 0; k < n; ++k) {
    const T* src = data + static_cast<size_t>(sources[k]) * N;
    for (int c = 0; c < N; ++c)
      sum[c] += weights[k] * static_cast<float>(src[c]);
  }
  T* dst = data + static_cast<size_t>(i) * N;
  for (int c = 0; c < N; ++c) {
    if constexpr (std::is_floating_point_v<T>)
      dst[c] = sum[c];
    else
      dst[c] = static_cast<T>(TruncateToInt32(sum[c]));
  }
}

enum class Blend : uint8_t { Float, Vec2, Vec3, Bytes4, Int16, Int8 };

struct BlendRange {
  int first;
  int last;
  Blend kind;
};

// Each attribute reads only its own sources, so an element blended into
// itself (i among the sources) comes out right whatever the order; 75 is
// listed once for that reason, as a second pass would blend it again.
// Ids missing here (positions of lists, constraints, packed normals, grid
// positions, channels, ...) are not blendable and stay as they are.
constexpr BlendRange kBlendOrder[] = {
    {15, 17, Blend::Float},   {18, 20, Blend::Vec2},    {21, 23, Blend::Vec3},  {27, 27, Blend::Vec3},
    {31, 31, Blend::Float},   {33, 33, Blend::Bytes4},  {28, 28, Blend::Vec3},  {36, 36, Blend::Vec3},
    {34, 34, Blend::Bytes4},  {42, 42, Blend::Vec2},    {30, 30, Blend::Vec3},  {38, 38, Blend::Vec3},
    {43, 43, Blend::Float},   {50, 50, Blend::Float},   {52, 55, Blend::Float}, {59, 60, Blend::Vec3},
    {58, 58, Blend::Vec3},    {61, 62, Blend::Vec3},    {66, 66, Blend::Float}, {71, 71, Blend::Vec3},
    {75, 85, Blend::Float},   {86, 96, Blend::Int16}, {108, 168, Blend::Vec3},
    {230, 290, Blend::Bytes4}, {291, 351, Blend::Float}, {352, 412, Blend::Vec2}, {413, 473, Blend::Int8},
    {474, 534, Blend::Vec2},  {535, 595, Blend::Int8},
};

// What each paging level writes, in this order: the large arrays (level 0
// only), then the grid positions and UV layer 0 (levels 0 and 1).
struct SwapChunk {
  int id;
  uint32_t tag;
};
constexpr SwapChunk kLargeChunks[] = {{27, 0x10010}, {58, 0x10020}, {35, 0x10021}, {86, 0x10085}, {33, 0x10030}};
constexpr SwapChunk kGridChunks[] = {{39, 0x10081}, {40, 0x10084}, {352, 0x10040}};

// FNV-1a: enough to tell the file we wrote from one that was cut short,
// overwritten or swapped for another; it guards against accidents, not
// against an attacker who owns our temporary folder.
constexpr uint64_t kDigestStart = 0xcbf29ce484222325ull;
uint64_t Digest(uint64_t h, const uint8_t* data, size_t n)
{
  for (size_t i = 0; i < n; ++i)
    h = (h ^ data[i]) * 0x100000001b3ull;
  return h;
}

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes)
{
  FILE* file = twOpenFileRead(path.c_str());
  if (!file)
    return false;
  bytes.clear();
  uint8_t block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0)
    bytes.insert(bytes.end(), block, block + got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// Length and digest of a file, read back in blocks so that checking a
// fresh swap file does not hold a second copy of the data in memory.
bool DigestFile(const std::wstring& path, uint64_t& bytes, uint64_t& digest)
{
  FILE* file = twOpenFileRead(path.c_str());
  if (!file)
    return false;
  bytes = 0;
  digest = kDigestStart;
  uint8_t block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    digest = Digest(digest, block, got);
    bytes += got;
  }
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

void RemoveFile(const std::wstring& path) { std::remove(twWideToUtf8(path).c_str()); }

}  // namespace

// --- Life cycle ------------------------------------------------------------------

twPointSetImpl::twPointSetImpl(twApp* app, uint32_t typeCode, uint32_t kind)
    : twIndexedSetImpl(app, kAttributeSlots, typeCode, kind)
{
  twAlignmentFieldAdaptor::Reset();
  // Only a name, and nothing is removed: a file of that name belongs to
  // whoever made it.  The swap file itself is created exclusively, under a
  // freshly drawn name, when the set first pages out.
  wchar_t path[kTempPathUnits];
  twMakeTempFileName(path, kTempPathUnits, GetIndex());
  tempPath_ = path;
}

twPointSetImpl::~twPointSetImpl()
{
  RemoveSwapFile();
  // Qualified: the partners must learn that this set is gone.
  twPointSetImpl::Clear();
}

void twPointSetImpl::Clear()
{
  positionHash_.reset();
  ReleaseKdTree();
  DeleteAttribute(kLists);
  twIndexedSetImpl::Clear();
  // What the swap file holds belongs to the elements just dropped; reading
  // it later would bring them back into an emptied set.
  RemoveSwapFile();

  // No partner may keep the index of a cleared set.  The ids are copied
  // first: a set listed in its own id set would otherwise erase the entry
  // being visited.
  const std::set<int> partners = *GetIds();
  twApp* app = partners.empty() ? nullptr : GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twObjectMgr* manager = database ? database->GetObjectMgr(static_cast<int>(kPointSetTypeCode)) : nullptr;
  if (manager) {
    const int self = GetIndex();
    for (int index : partners)
      if (auto* partner = dynamic_cast<twAlignmentField*>(manager->GetObject(index)))
        partner->RemoveId(self);
  }

  auxFlag_ = false;
  groups_.clear();
  sliceLevels_.clear();
  slicePoints_.clear();
  twAlignmentFieldAdaptor::Reset();
}

// --- Paging ------------------------------------------------------------------------

void twPointSetImpl::RemoveSwapFile()
{
  if (ownsSwapFile_)
    RemoveFile(tempPath_);
  ownsSwapFile_ = false;
  pagedOut_ = false;
}

bool twPointSetImpl::PageOut(int level, bool release)
{
  NoteChange();
  if (level != 0 && level != 1)
    return false;
  // The new file replaces the old one, so whatever only the old one holds
  // must come back first.
  if (pagedOut_ && !PageIn())
    return false;

  std::vector<SwapChunk> chunks;
  if (level == 0)
    for (const SwapChunk& c : kLargeChunks)
      if (HasAttribute(c.id))
        chunks.push_back(c);
  for (const SwapChunk& c : kGridChunks)
    if (HasAttribute(c.id))
      chunks.push_back(c);

  wchar_t path[kTempPathUnits];
  FILE* file = twCreateTempFile(path, kTempPathUnits, GetIndex());
  if (!file)
    return false;
  const int count = GetNumElements();
  std::vector<uint32_t> freeIndices;
  for (int i = 0; i < count; ++i)
    if (!IsElementUsed(i))
      freeIndices.push_back(static_cast<uint32_t>(i));
  bool ok;
  {
    twChunkWriter out(file);
    ok = twIndexedSetRecords::WriteFreeListSection(out, Capacity(), static_cast<uint32_t>(count), freeIndices);
    for (const SwapChunk& c : chunks)
      ok = ok && twIndexedSetRecords::WriteAttributeChunk(out, *this, c.id, c.tag, true, nullptr, nullptr);
    ok = ok && out.Ok();
  }
  ok = std::fflush(file) == 0 && ok;
  ok = !std::ferror(file) && ok;
  ok = std::fclose(file) == 0 && ok;
  // Read back before anything is released: a full disk may only show when
  // the data is flushed, and the arrays are the only other copy.
  uint64_t bytes = 0, digest = 0;
  ok = ok && DigestFile(path, bytes, digest);
  if (!ok) {
    RemoveFile(path);
    return false;
  }

  // Only now is the previous file (a snapshot kept without release, or the
  // one just read back) superseded.
  RemoveSwapFile();
  tempPath_ = path;
  ownsSwapFile_ = true;
  swapFileBytes_ = bytes;
  swapFileDigest_ = digest;
  if (release) {
    for (const SwapChunk& c : chunks)
      DeleteAttribute(c.id);
    pagedOut_ = true;
    memoryState_ = level;
  }
  return true;
}

bool twPointSetImpl::PageIn()
{
  NoteChange();
  if (!ownsSwapFile_)
    return !pagedOut_;
  // The whole file is checked before the set is touched: the reader writes
  // into the set as it goes and cannot undo a chunk it has read.
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(tempPath_, bytes) || bytes.size() != swapFileBytes_ ||
      Digest(kDigestStart, bytes.data(), bytes.size()) != swapFileDigest_)
    return false;
  twChunkReader in(bytes.data(), bytes.size());
  twModelReadContext context;
  context.assignTextures = false;
  context.finitePositions = false;
  if (!twIndexedSetRecords::ReadChunks(in, *this, static_cast<uint32_t>(GetNumLiveElements()), context, false))
    return false;
  // Back for good: a file left behind would later be read over newer data.
  RemoveSwapFile();
  if (memoryState_ == 0 || memoryState_ == 1)
    memoryState_ = 4;
  return true;
}

void twPointSetImpl::SetMemoryState(int state)
{
  if (state == memoryState_)
    return;
  const bool fromKnown = memoryState_ >= 0 && memoryState_ <= 4;
  if (state == 0 || state == 1) {
    // From a paged-out state PageOut first brings the arrays back.
    if (!fromKnown || PageOut(state, true))
      memoryState_ = state;
    return;
  }
  if (state >= 2 && state <= 4) {
    // Whatever is paged out comes back, whichever state the set was in; a
    // set with nothing paged out does not touch its file.
    if (pagedOut_ && !PageIn())
      return;
    memoryState_ = state;
    return;
  }
  memoryState_ = state;
}

// --- Attributes and elements ----------------------------------------------------------

bool twPointSetImpl::CreateAttribute(int id)
{
  // Not an array: every creation builds the store anew.
  if (id == kLists) {
    BuildListStore();
    return true;
  }
  if (id < 0 || static_cast<unsigned>(id) >= kAttributeSlots)
    return false;
  if (HasAttribute(id))
    return true;
  if ((id >= 352 && id <= 412) || (id >= 474 && id <= 534))
    layerValues_[id] = 0;
  return InstallAttribute(id, twCreatePointSetAttribute(id, Capacity()));
}

bool twPointSetImpl::DeleteAttribute(int id)
{
  if (id == kPositions) {
    ReleaseKdTree();
    twIndexedSetImpl::DeleteAttribute(id);
    return true;
  }
  if (id == kLists) {
    ReleaseListStore();
    return true;
  }
  return twIndexedSetImpl::DeleteAttribute(id);
}

int twPointSetImpl::AddElement()
{
  ReleaseKdTree();
  return twIndexedSetImpl::AddElement();
}

bool twPointSetImpl::DeleteElement(int i)
{
  ReleaseKdTree();
  // Any index within the arrays is zeroed, live or not; one beyond them
  // would be a write past the positions, and the base refuses it anyway.
  if (static_cast<uint32_t>(i) < Capacity() && HasAttribute(kPositions))
    SetValueVec3f(kPositions, i, twVec3f(0.0f, 0.0f, 0.0f));
  return twIndexedSetImpl::DeleteElement(i);
}

// --- Bounding box and transforms ----------------------------------------------------------

void twPointSetImpl::ResetBoundingBox()
{
  twBox3f box;
  if (const twVec3f* positions = GetAttributeArrayVec3f(kPositions)) {
    const uint8_t* flags = GetAttributeArrayUChar(0);
    const int count = GetNumElements();
    for (int i = 0; i < count; ++i)
      if (flags[i] & kUsed)
        box.AddPoint(positions[i]);
  }
  twComplexObjectAdaptor::SetBoundingBox(box);
}

void twPointSetImpl::GetBoundingBox(twBox3f& out, int kind)
{
  if (kind == 0 || kind == 1)
    twComplexObjectAdaptor::GetBoundingBox(out, kind);
  else if (kind == 2)
    out = twBox3f(twVec3f(0.0f, 0.0f, -1.0f),
                  twVec3f(static_cast<float>(gridRows_), static_cast<float>(gridColumns_), 1.0f));
  else
    out = twBox3f();
}

void twPointSetImpl::ResetTransforms()
{
  ReleaseKdTree();
  twComplexObjectAdaptor::ResetTransforms();
}

void twPointSetImpl::ApplyTransform(int key, bool withNormals)
{
  NoteChange();
  if (key != 0)
    return;
  twXformf m;
  twComplexObjectAdaptor::GetTransform(m.m, 0);
  if (m.IsIdentity())
    return;

  // The alignment field keeps the accumulated placement; the key-0
  // transform is consumed, so a second call finds the identity and stops.
  twXformf placement;
  twAlignmentFieldAdaptor::GetTransform(placement.m);
  twAlignmentFieldAdaptor::SetTransform((m * placement).m);
  const twXformf identity;
  twComplexObjectAdaptor::SetTransform(0, identity.m);

  ReleaseKdTree();
  const bool moveNormals = withNormals && HasNormals(0);
  if (twVec3f* positions = GetAttributeArrayVec3f(kPositions)) {
    const uint8_t* flags = GetAttributeArrayUChar(0);
    twVec3f* normals = moveNormals ? GetAttributeArrayVec3f(kNormals) : nullptr;
    int32_t* packed = moveNormals && !normals ? GetAttributeArrayLong(kPackedNormals) : nullptr;
    const int count = GetNumElements();
    // Transformed normals are not renormalised.
    if (m.IsAffine() && !packed) {
      for (int i = 0; i < count; ++i) {
        if (!(flags[i] & kUsed))
          continue;
        positions[i] = m.TransformAffinePoint(positions[i]);
        if (normals)
          normals[i] = m.TransformAffineVector(normals[i]);
      }
    }
    else {
      for (int i = 0; i < count; ++i) {
        if (!(flags[i] & kUsed))
          continue;
        positions[i] = m.TransformPointGuarded(positions[i]);
        if (normals)
          normals[i] = m.TransformVector(normals[i]);
        else if (packed)
          packed[i] = static_cast<int32_t>(
              PackUnitNormal(m.TransformVector(UnpackUnitNormal(static_cast<uint32_t>(packed[i])))));
      }
    }
  }
  for (twVec3f& p : referencePoints_)
    p = m.TransformPointGuarded(p);

  ResetBoundingBox();
  ReleaseKdTree();
}

// --- Positions ---------------------------------------------------------------------------

void twPointSetImpl::StorePoint(int i, const twVec3f& p)
{
  NoteChange();
  SetValueVec3f(kPositions, i, p);
  twBox3f box;
  twComplexObjectAdaptor::GetBoundingBox(box, 0);
  box.AddPoint(p);
  twComplexObjectAdaptor::SetBoundingBox(box);
}

void twPointSetImpl::SetPointD(int i, const twVec3d* p)
{
  const twVec3f q(static_cast<float>(p->x), static_cast<float>(p->y), static_cast<float>(p->z));
  SetPointV(i, &q);
}

void twPointSetImpl::SetPointV(int i, const twVec3f* p)
{
  ReleaseKdTree();
  StorePoint(i, *p);
}

void twPointSetImpl::SetPointXYZ(int i, float x, float y, float z)
{
  const twVec3f p(x, y, z);
  SetPointV(i, &p);
}

// --- Normals -------------------------------------------------------------------------------

bool twPointSetImpl::HasNormals(int kind)
{
  if (kind == 0)
    return HasAttribute(kNormals) || HasAttribute(kPackedNormals);
  if (kind == 1)
    return HasAttribute(kSecondNormals);
  return false;
}

void twPointSetImpl::SetNormal(int i, const twVec3f* n)
{
  NoteChange();
  if (!IsElementUsed(i))
    return;
  // A tree built with normals prunes by them: once they change it would
  // miss points, so it goes like after a move.
  ReleaseKdTree();
  if (HasAttribute(kNormals))
    SetValueVec3f(kNormals, i, *n);
  else if (HasAttribute(kPackedNormals))
    SetValueLong(kPackedNormals, i, static_cast<int32_t>(PackUnitNormal(*n)));
}

twVec3f twPointSetImpl::GetNormal(int i, int kind)
{
  if (kind == 0) {
    if (HasAttribute(kNormals))
      return *GetValueVec3f(kNormals, i);
    if (HasAttribute(kPackedNormals))
      return UnpackUnitNormal(static_cast<uint32_t>(GetValueLong(kPackedNormals, i)));
  }
  else if (kind == 1 && HasAttribute(kSecondNormals)) {
    return *GetValueVec3f(kSecondNormals, i);
  }
  return twVec3f(1.0f, 0.0f, 0.0f);
}

// --- Blending --------------------------------------------------------------------------------

void twPointSetImpl::BlendAttributes(int i, int n, const int* sources, const float* weights)
{
  NoteChange();
  // The normal is summed before any attribute is written: the loop below
  // blends the normal array of element i too, which may be a source.
  const bool normals = HasNormals(0);
  twVec3f normal(0.0f, 0.0f, 0.0f);
  for (int k = 0; normals && k < n; ++k)
    normal += weights[k] * GetNormal(sources[k], 0);
  if (blendPlanStamp_ != SlotLayoutStamp()) {
    blendPlan_.clear();
    for (const BlendRange& range : kBlendOrder)
      for (int id = range.first; id <= range.last; ++id)
        if (Attribute(id))
          blendPlan_.emplace_back(id, static_cast<uint8_t>(range.kind));
    blendPlanStamp_ = SlotLayoutStamp();
  }
  for (const auto& [id, kind] : blendPlan_) {
    void* data = GetAttributeData(id);
    if (!data)
      continue;
    switch (static_cast<Blend>(kind)) {
    case Blend::Float: BlendElement<float, 1>(data, i, n, sources, weights); break;
    case Blend::Vec2: BlendElement<float, 2>(data, i, n, sources, weights); break;
    case Blend::Vec3: BlendElement<float, 3>(data, i, n, sources, weights); break;
    case Blend::Bytes4: BlendElement<uint8_t, 4>(data, i, n, sources, weights); break;
    case Blend::Int16: BlendElement<int16_t, 1>(data, i, n, sources, weights); break;
    case Blend::Int8: BlendElement<int8_t, 1>(data, i, n, sources, weights); break;
    }
  }
  // The blends wrote the arrays directly.
  NoteChange();
  if (!normals)
    return;
  normal.Normalize();
  SetNormal(i, &normal);
}

// --- Closest point ----------------------------------------------------------------------------

twKdNormals twPointSetImpl::Normals()
{
  twKdNormals normals;
  normals.vectors = GetAttributeArrayVec3f(kNormals);
  if (!normals.vectors)
    normals.packed = GetAttributeArrayULong(kPackedNormals);
  return normals;
}

bool twPointSetImpl::PrepareKdTree()
{
  if (GetNumLiveElements() == 0)
    return false;
  const twVec3f* positions = GetAttributeArrayVec3f(kPositions);
  if (!positions)
    return false;
  // The tree reads the positions in place: an array that moved (growth,
  // shrinking) or an element range that changed without a release would
  // leave it reading freed memory or stale indices.
  if (kdTree_.IsBuilt() && (positions != kdPositions_ || GetNumElements() != kdCount_))
    ReleaseKdTree();
  if (!kdTree_.IsBuilt()) {
    kdTree_.Build(positions, GetAttributeArrayUChar(0), static_cast<uint32_t>(GetNumElements()), Normals());
    kdPositions_ = positions;
    kdCount_ = GetNumElements();
  }
  return true;
}

void twPointSetImpl::ReleaseKdTree()
{
  kdTree_.Release();
  kdPositions_ = nullptr;
  kdCount_ = 0;
}

int twPointSetImpl::FindClosestPoint(const float p[3], float maxDist, bool excludeHidden, int required,
                                     int excluded)
{
  if (!PrepareKdTree())
    return -1;
  if (excludeHidden)
    excluded |= kHidden;
  const twVec3f q(p[0], p[1], p[2]);
  if (required == 255 && excluded == 0)
    return kdTree_.FindClosestPoint(q, maxDist);
  return kdTree_.FindClosestPoint(q, maxDist, twKdFlagFilter{GetAttributeArrayUChar(0), required, excluded});
}

int twPointSetImpl::FindClosestPointByColour(const float p[3], const unsigned char rgba[4], float maxDist, bool,
                                             int, int)
{
  if (!PrepareKdTree())
    return -1;
  TData32 colour;
  colour.rgba = {rgba[0], rgba[1], rgba[2], rgba[3]};
  return kdTree_.FindClosestPointByColour(twVec3f(p[0], p[1], p[2]), colour, maxDist,
                                          static_cast<const TData32*>(GetAttributeData(kColours)));
}

int twPointSetImpl::FindClosestPointByNormal(const float p[3], const float n[3], float maxDist, bool excludeHidden,
                                             int required, int excluded)
{
  if (!PrepareKdTree())
    return -1;
  const twKdNormals normals = Normals();
  if (!normals.Present())
    return FindClosestPoint(p, maxDist, excludeHidden, required, excluded);
  if (excludeHidden)
    excluded |= kHidden;
  twKdFlagFilter filter;
  if (required != 255 || excluded != 0)
    filter = {GetAttributeArrayUChar(0), required, excluded};
  return kdTree_.FindClosestPointByNormal(twVec3f(p[0], p[1], p[2]), twVec3f(n[0], n[1], n[2]), maxDist, normals,
                                          filter);
}

int twPointSetImpl::FindClosestPointByNormalAndColour(const float p[3], const float n[3],
                                                      const unsigned char rgba[4], float maxDist, bool, int, int)
{
  if (!PrepareKdTree())
    return -1;
  const twKdNormals normals = Normals();
  if (!normals.Present())
    return -1;
  TData32 colour;
  colour.rgba = {rgba[0], rgba[1], rgba[2], rgba[3]};
  return kdTree_.FindClosestPointByNormalAndColour(twVec3f(p[0], p[1], p[2]), twVec3f(n[0], n[1], n[2]), colour,
                                                   maxDist, normals,
                                                   static_cast<const TData32*>(GetAttributeData(kColours)));
}

// --- Position hash -------------------------------------------------------------------------------

twPositionHash& twPointSetImpl::Hash()
{
  if (!positionHash_)
    positionHash_ = std::make_unique<twPositionHash>();
  return *positionHash_;
}

void twPointSetImpl::HashAttribute(int id)
{
  twPositionHash& hash = Hash();
  const twVec3f* values = GetAttributeArrayVec3f(id);
  if (!values)
    return;
  const uint8_t* flags = GetAttributeArrayUChar(0);
  const int count = GetNumElements();
  for (int i = 0; i < count; ++i)
    if (flags[i] & kUsed)
      hash.Insert(twPositionHash::Key(values[i]), i);
}

void twPointSetImpl::SetHashedValue2(int id, int i, const twVec2f* v)
{
  Hash().Insert(twPositionHash::Key(*v), i);
  SetValueVec2f(id, i, *v);
}

void twPointSetImpl::SetHashedValue3(int id, int i, const twVec3f* v)
{
  Hash().Insert(twPositionHash::Key(*v), i);
  SetValueVec3f(id, i, *v);
}

// Hash entries of deleted points stay behind; such a point must never be
// found (welding onto a dead vertex would corrupt a mesh), so it reads as a
// value that matches nothing.
namespace {
constexpr float kNoMatch = std::numeric_limits<float>::quiet_NaN();
}

int twPointSetImpl::FindHashedValue2(int id, const twVec2f* v, double tol)
{
  return Hash().Find2(*v, tol, [this, id](int e) {
    return IsElementUsed(e) ? *GetValueVec2f(id, e) : twVec2f(kNoMatch, kNoMatch);
  });
}

int twPointSetImpl::FindHashedValue3(int id, const twVec3f* v, double tol)
{
  return Hash().Find3(*v, tol, [this, id](int e) {
    return IsElementUsed(e) ? *GetValueVec3f(id, e) : twVec3f(kNoMatch, kNoMatch, kNoMatch);
  });
}

int twPointSetImpl::FindHashedValue3WithNormal(int id, const twVec3f* p, const twVec3f* n, double tol, double minDot)
{
  return Hash().Find3WithNormal(
      *p, *n, tol, minDot,
      [this, id](int e) {
        return IsElementUsed(e) ? *GetValueVec3f(id, e) : twVec3f(kNoMatch, kNoMatch, kNoMatch);
      },
      [this](int e) { return GetNormal(e, 0); });
}

// --- Subsampling -------------------------------------------------------------------------------------

void twPointSetImpl::Subsample(float ratio, std::vector<int>* out, int mode)
{
  twSubsampleCloud cloud;
  cloud.elementFlags = GetAttributeArrayUChar(0);
  cloud.count = static_cast<uint32_t>(GetNumElements());
  cloud.normals = GetAttributeArrayVec3f(kNormals);
  ::Subsample(cloud, ratio, mode, random_, *out);
}
