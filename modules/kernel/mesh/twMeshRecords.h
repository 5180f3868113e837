#pragma once
// The mesh's records of the model file and its paging file.
//
// A full record is the head chunk, the name records, material, texture
// references, alignment, the value chunk, the vertex section (0x10001), the
// face section (0x20001) and the seam chunk.  The writer compacts the mesh
// first, so every element is live and a running number (the live elements
// numbered in index order) equals the index the element has after reading;
// the writer therefore writes indices and does not depend on attribute 12.
// Reduced records (file types 6 and 7) carry a few attributes of a mesh
// that is already in the scene.  The paging file carries the element
// structure of both sets and the arrays as stored, deleted elements
// included, so that paging back restores each array byte for byte.
//
// Reading is transactional: a record is first read into scratch sets that
// mirror the mesh's element structure, every chunk's size checked against
// its element count and element size, and the indices of the result checked
// against the element counts (faces, neighbours, quad links, holes, seams,
// vertex face links).  Only a record that passes is read a second time into
// the mesh, so a damaged record, or a reduced record that does not fit the
// mesh, leaves the mesh as it was (a mesh with deleted elements is compacted
// before a record is read into it: the same content under running numbers).
// An unknown tag ends the record and is left unread for the caller.
//
// Paging: SwapOut writes a fresh file created exclusively in the temporary
// folder, flushes and closes it, reads it back whole and only then releases
// the arrays and marks the file valid (keeping its length and digest).
// SwapIn reads only a valid file that still has that length and digest, and
// keeps the file: undo of a field backup may read it again before a commit.
// Only a file this object created is ever read or removed.  The element
// flags (attribute 0) stay resident: both sets need them for every query.

#include "twChunkReader.h"
#include "twChunkWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class twPointSet;
class twTriMeshImpl;
class twTriSetImpl;

class twMeshRecords {
public:
  static constexpr uint32_t kTagMesh = 0x20000;
  static constexpr uint32_t kTagConstrainedMesh = 0x3A000;
  static constexpr uint32_t kHeadSize = 24;

  explicit twMeshRecords(twTriMeshImpl& mesh);
  ~twMeshRecords();
  twMeshRecords(const twMeshRecords&) = delete;
  twMeshRecords& operator=(const twMeshRecords&) = delete;

  // The full record with head tag 0x20000 or 0x3A000, appended at the
  // writer's position.  The model path (may be null) is where texture side
  // files go.  False on any failed write (the writer's error sticks).
  bool WriteMeshRecord(twChunkWriter& out, uint32_t headTag, const wchar_t* modelPath);
  // Reduced record 6 or 7 of a plain mesh; false for other values and for
  // constrained meshes.
  bool WriteReducedRecord(twChunkWriter& out, int which, const wchar_t* modelPath);
  // Reads the chunks after the head chunk into the mesh.  False, with the
  // mesh untouched, when the record cannot be trusted or does not fit the
  // mesh; the reader's position is then unspecified.  `a` and `b` are the
  // caller's reader values and are not needed by this reader.
  bool ReadMeshRecord(twChunkReader& in, int a, int b, const wchar_t* modelPath);

  // Writes the paging file; with `release` the paged arrays are dropped
  // afterwards.  A mesh whose arrays are already released keeps its file
  // and answers true.  False (memory as it was) when the file cannot be
  // made, written or read back.
  bool SwapOut(int level, bool release);
  // Reads the paging file back; false (memory as it was) when there is no
  // valid file or it no longer matches what was written.
  bool SwapIn();
  // Removes the paging file this object created, if any, for a mesh that
  // is being emptied or destroyed (released arrays are given up with it).
  void DeletePagingFile();
  bool IsPagingFileValid() const { return fileValid_; }
  bool IsPagedOut() const { return pagedOut_; }
  // The change serials of what a paging file holds.
  std::vector<uint64_t> PagedSerials();
  const std::wstring& PagingFilePath() const { return path_; }

  // Face-set chunk writers.  An attribute chunk holds the live faces in
  // index order, or every element as stored when `allElements` is set; it
  // writes nothing (true) for an absent attribute or no elements, and false
  // for an id that has no chunk form.  Topology chunks: 0x20005 (element
  // structure) or 0x20040 with one 0x20050 per hole, the lists as stored.
  // Each chunk adds its size and 1 to the counters when given.
  static bool WriteFaceAttributeChunk(twChunkWriter& out, twTriSetImpl& faces, int id, uint32_t tag,
                                      bool allElements, int* byteTotal, int* chunkCount);
  static bool WriteFaceTopologyChunks(twChunkWriter& out, twTriSetImpl& faces, uint32_t tag, int* byteTotal,
                                      int* chunkCount);

private:
  struct Reading;

  bool WriteHead(twChunkWriter& out, uint32_t tag);
  bool WriteVertexSection(twChunkWriter& out, const wchar_t* modelPath);
  bool WriteFaceSection(twChunkWriter& out);
  bool WritePagingFile(twChunkWriter& out, bool& wroteFaces);
  // Compaction with the seams carried along (they name vertices by index).
  void CompactKeepingSeams();
  // Pages the mesh in, compacts it and writes the record head; false while
  // the mesh stays paged out.
  bool BeginRecord(twChunkWriter& out, uint32_t headTag);
  // Reads the record (or paging file) twice as described above.
  bool Read(twChunkReader& in, const wchar_t* modelPath, bool pagingFile);
  void ReleasePagedArrays(bool facesWritten);

  twTriMeshImpl& mesh_;
  std::wstring path_;
  bool ownsFile_ = false;
  bool fileValid_ = false;
  bool pagedOut_ = false;
  uint64_t fileBytes_ = 0;
  uint64_t fileDigest_ = 0;
  // The change serials of the mesh and of every set the file holds, as
  // they were when it was written: while they stand, the file is current.
  std::vector<uint64_t> fileSerials_;
  bool fileWroteFaces_ = false;
};
