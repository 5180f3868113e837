#pragma once
// The one implementation of the point set.  Its definitions are split by
// concern: twPointSetImpl.cpp (life cycle, positions, normals, transform,
// blending, accessors, search wiring), twPointSetGrid.cpp (scan grid) and
// twPointSetTables.cpp (per-point lists, groups, slices, UV-layer tables,
// clip planes).
//
// Caches: the kd-tree reads attribute 27 in place, so it also remembers the
// array and element count it was built over and is rebuilt when either has
// changed, whatever changed them (growth, compaction, restores).  The
// position hash keeps only indices and reads values at lookup time.
//
// Paging: large attributes go to a swap file of the set's own, created
// exclusively in the temporary folder when the set first pages out (never
// a file of that name someone else made), and removed when the set pages
// back in or is destroyed.  An array is released only after the file
// holding it was written, closed and read back whole; a swap-in touches
// the set only after the file was read whole and matched what was written.
// So a write that fails leaves the set resident, and a file that is gone or
// damaged leaves the set as it was.

#include "twAlignmentFieldAdaptor.h"
#include "twBlockPool.h"
#include "twListStore.h"
#include "twIndexedSetImpl.h"
#include "twKdTree.h"
#include "twPlane3d.h"
#include "twPointSet.h"
#include "twPositionHash.h"
#include "twRandom15.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class twPointSetImpl : public twIndexedSetImpl, public twAlignmentFieldAdaptor, public virtual twPointSet {
public:
  static constexpr unsigned kAttributeSlots = 596;
  static constexpr uint32_t kPointSetTypeCode = 0x11000000;
  // Per-point list store: pool blocks and the room of a new list.
  static constexpr uint32_t kListBlockBytes = twListStore::kBlockBytes;
  static constexpr int32_t kListInitialCapacity = twListStore::kInitialCapacity;
  static constexpr int kListMinChunk = twListStore::kMinChunk;

  twPointSetImpl(twApp* app, uint32_t typeCode, uint32_t kind);
  ~twPointSetImpl() override;
  twPointSetImpl(const twPointSetImpl&) = delete;
  twPointSetImpl& operator=(const twPointSetImpl&) = delete;

  using twComplexObjectAdaptor::GetTransform;
  using twComplexObjectAdaptor::SetTransform;
  using twAlignmentFieldAdaptor::GetTransform;
  using twAlignmentFieldAdaptor::SetTransform;

  // --- twBasicObject / twComplexObject ----------------------------------------
  // Drops the caches and the list store, empties the indexed set, removes
  // this set from its partners' id sets, resets the caller's flag, groups,
  // slices and the alignment data.  Grid, layer tables, clip planes, scan
  // flag and reference points stay.
  void Clear() override;
  void ResetBoundingBox() override;
  // Kinds 0, 1: the stored box; 2: the grid box (0, 0, -1)-(rows, columns, 1);
  // others: empty.
  void GetBoundingBox(twBox3f& out, int kind) override;
  void ResetTransforms() override;
  void ApplyTransform(int key, bool withNormals) override;

  // --- twIndexedSet ---------------------------------------------------------------
  bool CreateAttribute(int id) override;
  bool DeleteAttribute(int id) override;
  int AddElement() override;
  bool DeleteElement(int i) override;

  // --- twPointSet -------------------------------------------------------------------
  void SetScanFlag(bool on) override { scanFlag_ = on; }
  bool GetScanFlag() override { return scanFlag_; }
  void SetAuxFlag(bool on) override { auxFlag_ = on; }
  bool GetAuxFlag() override { return auxFlag_; }
  // Level 0: positions, normals, packed normals, 16-bit values, colours and
  // then the level-1 set; level 1: grid positions and UV layer 0.  Other
  // levels do nothing.  With release the written arrays are dropped and the
  // memory state becomes the level.
  void SwapOut(int level, bool release) override { PageOut(level, release); }
  // Reads the swap file back; a set that was paged out is resident (state
  // 4) afterwards.
  void SwapIn() override { PageIn(); }
  // 0 and 1 page out at that level, 2-4 are resident, above 4 only stores
  // the number.  A move whose paging fails keeps the state that is true.
  void SetMemoryState(int state) override;
  int GetMemoryState() override { return memoryState_; }
  void SetReferencePointA(const twVec3f* p) override { referencePoints_[0] = *p; }
  void SetReferencePointB(const twVec3f* p) override { referencePoints_[1] = *p; }
  void SetReferencePointC(const twVec3f* p) override { referencePoints_[2] = *p; }
  twVec3f* GetReferencePointA() override { return &referencePoints_[0]; }
  twVec3f* GetReferencePointB() override { return &referencePoints_[1]; }
  twVec3f* GetReferencePointC() override { return &referencePoints_[2]; }

  void BlendAttributes(int i, int n, const int* sources, const float* weights) override;

  void SetPointD(int i, const twVec3d* p) override;
  void SetPointV(int i, const twVec3f* p) override;
  void SetPointR(int i, const twVec3f* p) override { SetPointV(i, p); }
  void SetPointXYZ(int i, float x, float y, float z) override;
  twVec3f* GetPoint(int i) override { return GetValueVec3f(27, i); }
  void SetGridPoint(int, int, const twVec3f*) override {}
  twVec3f* GetGridPoint(int i, int j) override { return GetPoint(GridIndex(i, j)); }

  void HashAttribute(int id) override;
  void SetHashedValue2(int id, int i, const twVec2f* v) override;
  void SetHashedValue3(int id, int i, const twVec3f* v) override;
  int FindHashedValue2(int id, const twVec2f* v, double tol) override;
  int FindHashedValue3(int id, const twVec3f* v, double tol) override;
  int FindHashedValue3WithNormal(int id, const twVec3f* p, const twVec3f* n, double tol, double minDot) override;
  void ClearPositionHash() override { positionHash_.reset(); }

  bool HasNormals(int kind) override;
  void SetNormal(int i, const twVec3f* n) override;
  void SetNormalR(int i, const twVec3f* n) override { SetNormal(i, n); }
  twVec3f GetNormal(int i, int kind) override;
  twVec3f GetZeroVector(int) override { return twVec3f(0.0f, 0.0f, 0.0f); }

  void SetAttr32Value(int i, const ConstrainedPoint* value) override { SetAttributeElement(32, i, value); }
  ConstrainedPoint* GetAttr32Value(int i) override { return ConstrainedAt(32, i); }
  void SetAttr48Value(int i, const ConstrainedPoint* value) override { SetAttributeElement(48, i, value); }
  ConstrainedPoint* GetAttr48Value(int i) override { return ConstrainedAt(48, i); }
  void SetAttr49Value(int i, const ConstrainedPoint* value) override { SetAttributeElement(49, i, value); }
  ConstrainedPoint* GetAttr49Value(int i) override { return ConstrainedAt(49, i); }
  void SetAttr31Value(int i, float value) override { SetValueFloat(31, i, value); }
  float GetAttr31Value(int i) override { return GetValueFloat(31, i); }
  void SetColour(int i, const TData32* colour) override { SetValueTData32(33, i, *colour); }
  TData32* GetColour(int i) override { return GetValueTData32(33, i); }

  void SetLayerValue(int layer, int value) override
  {
    NoteChange();
    layerValues_[layer] = value;
  }
  int GetLayerValue(int layer) override;
  void SetLayerRange(int layer, const float range[4]) override;
  std::array<float, 4> GetLayerRange(int layer) override;
  void SetLayerAuxId(int layer, int id) override
  {
    NoteChange();
    layerAuxIds_[layer] = id;
  }
  int GetLayerAuxId(int layer) override;
  void SetLayerTextureId(int layer, int imageId) override
  {
    NoteChange();
    layerTextureIds_[layer] = imageId;
  }
  int GetLayerTextureId(int layer) override;
  void SetLayerScale(int layer, const float scale[2]) override;
  float* GetLayerScale(int layer) override;
  void SetLayerOffset(int layer, const float offset[2]) override;
  float* GetLayerOffset(int layer) override;

  void SetAttributeElement(int id, int i, const void* value) override
  {
    twIndexedSetImpl::SetAttributeElement(id, i, value);
  }
  void* GetAttributeElement(int id, int i) override { return twIndexedSetImpl::GetAttributeElement(id, i); }
  twVec2f GetScaledUV(int layer, int i) override;

  int GetNumClipPlanes() override { return static_cast<int>(clipPlaneIds_.size()); }
  int AddClipPlane(int id, const twPlane3d* plane) override;
  int SetClipPlane(int k, int id, const twPlane3d* plane) override;
  void RemoveAllClipPlanes() override;
  int GetClipPlaneId(int k) override { return clipPlaneIds_[k]; }
  twPlane3d GetClipPlane(int k) override { return clipPlanes_[k]; }

  void SetAttr52Value(int i, float value) override { SetValueFloat(52, i, value); }
  float GetAttr52Value(int i) override { return GetValueFloat(52, i); }
  void SetAttr53Value(int i, float value) override { SetValueFloat(53, i, value); }
  float GetAttr53Value(int i) override { return GetValueFloat(53, i); }
  void SetAttr54Value(int i, float value) override { SetValueFloat(54, i, value); }
  float GetAttr54Value(int i) override { return GetValueFloat(54, i); }
  void SetAttr55Value(int i, float value) override { SetValueFloat(55, i, value); }
  float GetAttr55Value(int i) override { return GetValueFloat(55, i); }

  void SetChannelValue(int i, uint32_t value) override { SetValueULong(97, i, value); }
  uint32_t GetChannelValue(int i) override { return GetValueULong(97 + activeChannel_, i); }

  void Hook81(int, int) override {}
  int16_t Hook82(int) override { return -1; }

  int FindClosestPoint(const float p[3], float maxDist, bool excludeHidden, int required, int excluded) override;
  int FindClosestPointByColour(const float p[3], const unsigned char rgba[4], float maxDist, bool excludeHidden,
                               int required, int excluded) override;
  int FindClosestPointByNormal(const float p[3], const float n[3], float maxDist, bool excludeHidden,
                               int required, int excluded) override;
  int FindClosestPointByNormalAndColour(const float p[3], const float n[3], const unsigned char rgba[4],
                                        float maxDist, bool excludeHidden, int required, int excluded) override;
  void ReleaseKdTree() override;

  void SetGridKind(int kind) override
  {
    NoteChange();
    gridKind_ = kind;
  }
  int GetGridKind() override { return gridKind_; }
  bool SmoothScanGrid(int iterations, float centreWeight, float neighbourWeight, int unused) override;
  void SetGridStep(int code) override
  {
    NoteChange();
    gridStep_ = code;
  }
  int GetGridStep() override { return gridStep_; }
  int GridIndex(int i, int j) override;
  void SetGridColumns(int columns) override
  {
    NoteChange();
    gridColumns_ = columns;
  }
  int GetGridColumns() override { return gridColumns_; }
  void SetGridRows(int rows) override
  {
    NoteChange();
    gridRows_ = rows;
  }
  int GetGridRows() override { return gridRows_; }
  bool ComputeGridNormals(int targetId, bool flip) override;

  void SetActiveChannel(int channel) override
  {
    NoteChange();
    activeChannel_ = channel >= 0 && channel <= 9 ? channel : 0;
  }
  int GetActiveChannel() override { return activeChannel_; }

  void Subsample(float ratio, std::vector<int>* out, int mode) override;

  void RemoveGroup(int key) override { groups_.erase(key); }
  void SetGroup(int key, const std::vector<int>* points) override { groups_[key] = *points; }
  std::vector<int> GetGroupKeys() override;
  int GetNumGroups() override { return static_cast<int>(groups_.size()); }
  std::vector<int> GetGroup(int key) override;
  std::vector<twVec3f> GetGroupPoints(int key) override;
  std::vector<twVec3f> GetGroupNormals(int key) override;

  void ClearSlices() override;
  void SetNumSlices(int n) override;
  int GetNumSlices() override { return static_cast<int>(sliceLevels_.size()); }
  void SetSliceLevel(int slice, float level) override { sliceLevels_[slice] = level; }
  float GetSliceLevel(int slice) override { return sliceLevels_[slice]; }
  void AddSlicePoint(int slice, int point) override { slicePoints_[slice].push_back(point); }
  std::vector<int>* GetSlicePoints(int slice) override { return &slicePoints_[slice]; }

  // --- Helpers for the rest of the kernel --------------------------------------------
  // Element flag bit 7, the triangle mesh's temporary mark.
  void SetTempMark(int i, bool on) { on ? SetElementFlagBit(i, 7) : ClearElementFlagBit(i, 7); }
  bool HasTempMark(int i) { return TestElementFlagBit(i, 7); }

  // The list record of point i; null while the list store does not exist.
  // An i past the store's chunks adds a chunk (callers pass i below the
  // capacity).
  twPointListRecord* GetListRecord(int i);

  // Grid key (column + row * columns) -> element, over the used elements,
  // from attribute 39, else 40 (halves swapped); a later element with the
  // same key replaces an earlier one.  The bounds are widened, not reset
  // (start them at 0xffff and -1).  False when neither attribute exists.
  bool BuildGridIndex(std::map<int, int>& out, int& minColumn, int& maxColumn, int& minRow, int& maxRow);

private:
  ConstrainedPoint* ConstrainedAt(int id, int i) { return static_cast<ConstrainedPoint*>(GetAttributeElement(id, i)); }
  twPositionHash& Hash();
  // Builds the tree when it is missing or was built over another array;
  // false when there is nothing to search.
  bool PrepareKdTree();
  twKdNormals Normals();
  // Position i = p, and the stored box grown by p (no tree release).
  void StorePoint(int i, const twVec3f& p);
  void BuildListStore();
  void ReleaseListStore();
  bool PageOut(int level, bool release);
  bool PageIn();
  void RemoveSwapFile();

  // The blendable attributes that exist, in blending order, as
  // (id, kind); rebuilt when the slot layout has changed since.  A blend
  // per new point must not look at the hundreds of empty slots.
  std::vector<std::pair<int, uint8_t>> blendPlan_;
  uint64_t blendPlanStamp_ = UINT64_MAX;
  bool auxFlag_ = false;
  twListStore lists_;
  int activeChannel_ = 0;
  twKdTree kdTree_;
  const void* kdPositions_ = nullptr;  // attribute-27 array the tree was built over
  int kdCount_ = 0;                    // element count at that time
  std::map<int, std::vector<int>> groups_;
  std::vector<float> sliceLevels_;
  std::vector<std::vector<int>> slicePoints_;
  int gridKind_ = 0;
  int gridStep_ = 0;
  int gridColumns_ = -1;
  int gridRows_ = -1;
  std::unique_ptr<twPositionHash> positionHash_;
  std::map<int, int> layerValues_;
  std::map<int, std::array<float, 4>> layerRanges_;
  std::map<int, std::array<float, 2>> layerScales_;
  std::map<int, std::array<float, 2>> layerOffsets_;
  std::vector<int> clipPlaneIds_;
  std::vector<twPlane3d> clipPlanes_;
  std::map<int, int> layerAuxIds_;
  std::map<int, int> layerTextureIds_;
  bool scanFlag_ = false;
  twVec3f referencePoints_[3] = {};
  std::wstring tempPath_;
  int memoryState_ = 4;
  // The file at tempPath_ was created by this set (only such a file is
  // ever read or removed); its length and digest as written.
  bool ownsSwapFile_ = false;
  uint64_t swapFileBytes_ = 0;
  uint64_t swapFileDigest_ = 0;
  // Arrays were released and live only in the swap file.
  bool pagedOut_ = false;
  // Subsampling draws from the set's own generator, seeded like rand().
  twRandom15 random_{1};
};
