#pragma once
// The point-set manager of twKernel: the object manager of type code
// 0x11000000 on the shared base.  It owns every twPointSetImpl it creates
// (live ones in `objects_`, deleted ones kept for undo in `trash_`), walks
// them with point-set and point functors, numbers their points, and keeps
// the pick channels through which the point renderers map picked pixels
// back to points.
//
// Pick channels (0-6): every admitted set gets a contiguous range of pick
// numbers, base(set) + element index, deleted elements included so that an
// element's number does not depend on the deletions before it.  One mark
// byte per pick number records, bit v, that the point was seen in view v.
// Channel arguments must lie in 0-6.

#include "twObjectMgrAdaptor.h"
#include "twPickIndex.h"
#include "twPointMgr.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

class twPointSet;

class twPointMgrImpl : public twObjectMgrAdaptor, public virtual twPointMgr {
public:
  static constexpr int kTypeCode = 0x11000000;
  static constexpr int kPickChannels = 7;

  twPointMgrImpl() = default;
  // The point sets still held go with the manager, without the deletion
  // notices of Clear: the application is going away.  The mesh manager is
  // deleted first, so no mesh still points into a vertex set here.
  ~twPointMgrImpl() override;
  twPointMgrImpl(const twPointMgrImpl&) = delete;
  twPointMgrImpl& operator=(const twPointMgrImpl&) = delete;

  // --- twObjectMgr -------------------------------------------------------------
  const wchar_t* GetTypeName() override { return L"Point"; }
  void Clear() override;
  // One point-set record (tag 0x10002) and its user chunks.  Another tag
  // is not ours: true, nothing read.  A damaged record is dropped whole
  // (false), so the scene never holds a half-read set.  The record's index
  // moves to a free one when taken.
  bool Load(const wchar_t* modelPath, twChunkReader* in, int, int*, uint32_t, bool, int, int) override;
  // The records of every point cloud with live points (only the selected
  // ones with selectedOnly), in ascending index order.
  bool Save(const wchar_t* modelPath, twChunkWriter* out, int, int, int*, int*, int*, int, int,
            bool selectedOnly) override;
  // Only visible objects whose kind is exactly 0x11000000 count (vertex
  // sets of meshes and sub-kinds do not); mode 0 all of them, 1 those in
  // the selection, 2 those with selected points.  The stored box stays.
  twBox3f GetBoundingBox(int mode, int boxKind) override;
  bool DeleteObject(int index, bool keepInTrash) override;
  bool RestoreDeletedObjects() override;
  // Announces the removal of a point cloud whose kind moves elsewhere; the
  // object stays under its index.
  void SetObjectKind(int index, int kind) override;
  void Update() override { stored_box_ = twBox3f(); }

  // --- twPointMgr ----------------------------------------------------------------
  twPointSet* CreatePointSet(const twPointSetRequest& request) override;
  twPointSet* GetPointSet(int index) override;
  twPointSet* GetConstPointSet(int index) override { return GetPointSet(index); }
  bool ApplyPointSetFunc(twPointSetFunc* f, int mode, int typeCode, bool* abort, int passes) override;
  bool ApplyPointSetPointFunc(twPointSetPointFunc* f, int mode, int typeCode, bool* abort, int passes) override;
  void NumberAllPoints() override;
  void ClearPointNumbers() override;

  // --- Pick channels (called by the point renderers) -------------------------------
  // Gives every point set with Flag0, visible, selectable and of type code
  // 0x11000000 its range of pick numbers in ascending index order and
  // clears the marks (only bit `bit` while several views are shown, so
  // the other views' marks survive); answers the number of pick numbers.
  int BuildPickIndex(int channel, int bit);
  // Reads the channel's pick image of the active view and sets that view's
  // bit in the mark byte of every pick number found in it.
  void MarkPickedPoints(int channel);
  // The mark byte of the set's element 0 (one byte per element follows);
  // null when the set has no range in the channel.
  unsigned char* GetPickMarks(int channel, int objectIndex);
  // The same, under the name the mesh manager gives its pick masks.
  unsigned char* GetPickBase(int channel, int objectIndex) { return GetPickMarks(channel, objectIndex); }
  // How many mark bytes follow GetPickMarks: the set's elements when it was
  // numbered; elements added since have none.
  int GetPickMarkCount(int channel, int objectIndex) { return picks_[channel].Length(objectIndex); }
  // The channel's numbering: the first pick number of every numbered set.
  const twPickIndex* GetPickIndex(int channel) const
  {
    return channel >= 0 && channel < kPickChannels ? &picks_[channel] : nullptr;
  }

private:
  using Collected = std::vector<std::pair<int, twPointSet*>>;

  // The point sets of typeCode that pass the traversal filter and `admit`,
  // in ascending index order.
  template <class Admit>
  Collected Collect(int typeCode, Admit admit);
  // The notices of a cloud that comes or goes, each after
  // InvalidatePictures.
  void InvalidatePictures();
  void PostLifeCycle(twBasicObject* object, int code);
  void PostCreated(twBasicObject* object);
  // Deletes every live and parked object.
  void DeleteAll();

  // Per channel: range end (exclusive) -> {object, base}; key 0 holds the
  // first admitted object with base 0.
  std::array<twPickIndex, kPickChannels> picks_;
};
