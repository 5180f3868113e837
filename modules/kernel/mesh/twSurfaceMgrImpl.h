#pragma once
// The mesh manager of twKernel: the object manager of plain meshes (type
// code 0x12000000) and of constrained meshes (0x1A000000, whose vertices
// stand on another mesh), on the shared base.  It owns every twTriMeshImpl
// it creates (live ones in `objects_`, deleted ones kept for undo in
// `trash_`); a mesh's vertex set lives in the point-set manager and goes
// with the mesh.
//
// The host hears of plain and constrained meshes only: ObjectCreated and
// ObjectChanged (the name) when one appears, ObjectDeleted when it goes.
// Meshes of other kinds (0x19000000) come and go silently.
//
// Walks collect their meshes first (ascending index, type code, traversal
// filter, mode) and look each one up again before visiting it, so that a
// functor that deletes meshes cannot make the walk touch a destroyed one.
//
// Pick channels (0-6): every admitted mesh gets a contiguous range of pick
// numbers, base(mesh) + face slot, deleted slots included so that a face's
// number does not depend on the deletions before it.  One mark byte per
// pick number records, bit v, that the face was seen in view v.

#include "twObjectMgrAdaptor.h"
#include "twPickIndex.h"
#include "twSurfaceMgr.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class twChunkReader;
class twChunkWriter;
class twDataBaseMgr;
class twTriMeshImpl;

class twSurfaceMgrImpl : public twObjectMgrAdaptor, public virtual twSurfaceMgr {
public:
  static constexpr int kTypeCode = 0x12000000;
  static constexpr int kConstrainedTypeCode = 0x1A000000;
  static constexpr int kPickChannels = 7;

  twSurfaceMgrImpl() = default;
  // Clears first: the live meshes are announced as deleted.  The
  // application and its point-set manager must still be there.
  ~twSurfaceMgrImpl() override;
  twSurfaceMgrImpl(const twSurfaceMgrImpl&) = delete;
  twSurfaceMgrImpl& operator=(const twSurfaceMgrImpl&) = delete;

  // --- twObjectMgr -------------------------------------------------------------------------
  const wchar_t* GetTypeName() override { return L"Mesh"; }
  void Clear() override;
  // One mesh record (tag 0x20000 or 0x3A000) and its user chunks.  File
  // types 1-5 open a model, 25 merges one into the scene (fileUnit, the
  // file's unit code or -1, scales plain meshes into the scene's unit), 6
  // and 7 update meshes already in the scene from reduced records.  False
  // only for a record that cannot be trusted: the mesh being read is gone
  // again.  Another tag or file type is not ours: true, nothing read.
  bool Load(const wchar_t* modelPath, twChunkReader* in, int fileType, int* word, uint32_t headerVersion,
            bool headerMagicOk, int fileUnit, int reserved) override;
  // The records of the meshes of `kind` that have live faces (only the
  // selected ones with selectedOnly), in ascending index order; file types
  // 6 and 7 write the reduced records of plain meshes.  False as soon as a
  // record cannot be written.
  bool Save(const wchar_t* modelPath, twChunkWriter* out, int kind, int fileType, int*, int*, int*, int, int,
            bool selectedOnly) override;
  // Visible plain and constrained meshes: mode 0 all, 1 the selection, each
  // box carried through the mesh's transform of boxKind; mode 4 the
  // vertices of the faces whose layer mask (face attribute 8) has the bit
  // of long flag 0x27003, untransformed.  Other modes: empty.
  twBox3f GetBoundingBox(int mode, int boxKind) override;
  bool DeleteObject(int index, bool keepInTrash) override;
  bool RestoreDeletedObjects() override;
  bool PurgeDeletedObjects() override;
  // Re-evaluates the vertices of the constrained meshes (and of kind
  // 0x19000000) from their surface points.
  void Update() override;

  // --- twSurfaceMgr -------------------------------------------------------------------------
  twTriMesh* CreateMesh(int index, int kind, const wchar_t* name, const wchar_t* description) override;
  twTriMesh* FindMesh(int index) override;
  twTriMesh* GetMesh(int index) override;
  void PushMeshQueue(int index) override;
  twTriMesh* PopMeshQueue() override;
  void SetMeshLink(int from, int to) override;
  int GetMeshLink(int from) override;
  void RemoveMeshLink(int from) override;
  bool ApplyMeshFunc(twMeshFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes) override;
  bool ApplyPointFunc(twPointFunc* f, int mode, int pointSet, int typeCode, const twAbortFlag* abort,
                      int passes) override;
  bool ApplyFaceFunc(twFaceFunc* f, int mode, int arg, int typeCode, const twAbortFlag* abort, int passes) override;
  bool ApplyEdgeFunc(twEdgeFunc* f, int mode, int arg, int typeCode, const twAbortFlag* abort, int passes) override;
  bool ApplyHoleFunc(twFaceFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes) override;
  // Both leave the traversal filter at (Flag0 required, nothing else) for
  // the walks that follow.
  int CountSelectedFaces() override;
  int CountSelectedHoles() override;
  void SetPrimaryMeshIndex(int index) override { primary_ = index; }
  void SetSecondaryMeshIndex(int index) override { secondary_ = index; }
  int GetPrimaryMeshIndex() override { return primary_; }
  int GetSecondaryMeshIndex() override { return secondary_; }
  void DetachConstrainedMeshes(int constrainingMeshIndex) override;
  void PackHook(int) override {}
  void NumberAllFaces() override;
  void ClearFaceNumbers() override;

  // --- Pick channels (called by the index shaders and the mesh walks) -------------------------
  // Gives every mesh with Flag0, visible, selectable and of the mode's type
  // code (0 plain, 1 constrained, 2 and 3 the composite-surface kinds
  // 0x19000000 and 0x18000000) its range of pick numbers in ascending index
  // order and clears the marks (only bit viewBit while several views are
  // shown, so the other views' marks survive); answers the number of pick
  // numbers.
  int BuildPickIndex(int channel, int mode, int viewBit);
  // The mark byte of the mesh's face slot 0 (one byte per slot follows);
  // null when the mesh is not in the channel.
  unsigned char* GetPickBase(int channel, int index);
  // How many mark bytes from GetPickBase belong to the mesh: its face slots
  // when the channel was built; 0 when it is not in the channel.
  int GetPickLength(int channel, int index);
  // Reads the pick image of the channel for the active view and sets that
  // view's bit in the mark byte of every pick number found in it.
  void MarkVisibleIndices(int channel);
  // The channel's numbering as the last BuildPickIndex left it; null for a
  // channel out of range.
  const twPickIndex* GetPickIndex(int channel) const
  {
    return channel < 0 || channel >= kPickChannels ? nullptr : &picks_[channel];
  }

protected:
  // The one place a mesh object is made; a test puts a mesh of its own
  // making in the manager through it.
  virtual std::unique_ptr<twTriMeshImpl> NewMesh(twApp* app, int index, int kind);

private:
  using Collected = std::vector<std::pair<int, twTriMeshImpl*>>;
  // The five walks, each with its own table of modes.
  enum class Walk : uint8_t { Meshes, Points, Faces, Edges, Holes };
  // Which meshes a mode admits.
  enum class Admit : uint8_t;
  static Admit RuleOf(Walk walk, int mode);

  twDataBaseMgr* Database();
  twTriMeshImpl* MeshAt(int index);
  // The meshes of typeCode that pass the traversal filter and the mode's
  // rule, in ascending index order; none for a mode outside the table.
  Collected Collect(int typeCode, Walk walk, int mode);
  bool Admits(Admit rule, int index, twTriMeshImpl& mesh);
  // The common frame of the four element walks: mode -1 (nothing to do),
  // fields, abort, the progress share of each mesh.
  template <class Func, class Visit>
  bool WalkElements(Walk walk, int mode, int typeCode, Func* f, const twAbortFlag* abort, Visit visit);

  // ObjectCreated and the name, for plain and constrained meshes only.
  void PostCreated(twBasicObject* object);
  void PostDeleted(twBasicObject* object);
  // A mesh that comes or goes renumbers the pick channels: the views' index
  // pictures no longer tell which face a pixel shows.
  void InvalidatePictures();

  // A mesh with its vertex set in the point-set manager, not yet in the
  // object table and not announced.
  std::unique_ptr<twTriMeshImpl> MakeMesh(int index, int kind);
  // Drops the alignment links between the mesh and every mesh it names.
  void UnlinkAlignment(int index, twBasicObject* object);
  // Face attribute 40 without a UV point set to index into is dropped.
  static void DropDanglingCornerUVs(twTriMeshImpl& mesh);
  void RetagSeams(int index);

  // The mesh records belong to the mesh (its record writers and reader);
  // these two are the manager's only way to them.  The writer takes a
  // record tag (0x20000, 0x3A000) or a reduced type (6, 7).
  static bool WriteRecord(twTriMeshImpl& mesh, twChunkWriter& out, int recordTagOrReducedType,
                          const wchar_t* modelPath);
  static bool ReadRecord(twTriMeshImpl& mesh, twChunkReader& in, int a, int b, const wchar_t* modelPath);

  // Per channel: range end (exclusive) -> {object, base}; key 0 holds the
  // first admitted object with base 0.
  std::array<twPickIndex, kPickChannels> picks_;
  std::map<int, int> links_;
  std::deque<int> queue_;
  int primary_ = -1;
  int secondary_ = -1;
};
