#pragma once
// The indexed-set chunks of the model file (one chunk per attribute of a
// point set or vertex set) and the point-set record that frames them.
//
// Element count: a model file stores the n live elements of a set.  A set
// without deleted elements writes each array as one block; otherwise the
// live elements go out one by one in index order, so the reader receives
// them renumbered 0 .. n-1 with no gaps.  A chunk carries exactly n
// elements; the reader takes n from the record head, checks that the chunk
// holds them, and never derives a count from a chunk size.
//
// Swap files (a point set paging its large attributes out) use the same
// chunks in backup mode, after a free-list section that carries the
// element structure: every handed-out index, deleted ones included, so
// that paging in restores each array byte for byte.  After that section
// normals are read back as they were written (attribute 58), not through
// the packing path a model file takes.
//
// Not handled yet: the UV-layer, texture, plane-list and second-UV chunks
// of mesh vertex sets.  The reader treats them as foreign tags: it stops
// before them, as before any tag it does not know.

#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twObjectRecords.h"

#include <cstdint>
#include <vector>

class twPointSet;

class twIndexedSetRecords {
public:
  static constexpr uint32_t kTagPointSetRecord = 0x10002;
  static constexpr uint32_t kTagGridSection = 0x10006;
  static constexpr uint32_t kTagFreeListSection = 0x10005;
  static constexpr uint32_t kTagNormals = 0x10020;
  static constexpr uint32_t kTagConstraints = 0x10060;
  static constexpr uint32_t kTagConstraints48 = 0x10061;
  static constexpr uint32_t kTagOldUShorts = 0x10070;
  static constexpr uint32_t kTagOldGrid = 0x10080;
  static constexpr uint32_t kPointSetTypeCode = 0x11000000;
  static constexpr uint32_t kPointSetRecordHeadSize = 20;
  // Most elements a record may announce; far above any scan, far below
  // what would let a damaged count exhaust memory.
  static constexpr uint32_t kMaxElements = 1u << 27;

  struct PointSetRecordHead {
    uint32_t index = 0;
    uint32_t count = 0;
  };

  // One attribute chunk; false, writing nothing, when the attribute is
  // absent or (id, tag) names no chunk.  `backup` writes the first
  // GetNumElements() elements as one block.  Adds the chunk's size and 1 to
  // the counters when given.
  static bool WriteAttributeChunk(twChunkWriter& out, twPointSet& set, int id, uint32_t tag, bool backup,
                                  int* byteTotal, int* chunkCount);
  // The grid section, then the chunks of ids 27, 28, 58, 35, 36, 352, 39, 40,
  // 75, 86, 6, 33, 32, 48 that exist.
  static bool WriteBuiltInAttributeChunks(twChunkWriter& out, twPointSet& set, int* byteTotal, int* chunkCount);
  // Every existing id of the blocks 108-168, 169-229, 230-290, 291-351.
  static bool WriteAttributeBlockChunks(twChunkWriter& out, twPointSet& set, int* byteTotal, int* chunkCount);

  // The swap file's free-list section: capacity, element count and the
  // deleted indices below that count.
  static bool WriteFreeListSection(twChunkWriter& out, uint32_t capacity, uint32_t count,
                                   const std::vector<uint32_t>& freeIndices);

  // Reads chunks into a set that already holds at least n elements, until a
  // tag it does not know (left unread) or the end of the data.  Also takes
  // the transform, property and alignment chunks of the set.  False when a
  // chunk cannot be trusted (positions that are not finite among them,
  // unless the context is a paging file's): the set is then partly read
  // and must be dropped by the caller.
  static bool ReadChunks(twChunkReader& in, twPointSet& set, uint32_t n, const twModelReadContext& context,
                         bool oneChunkOnly);

  // The whole record of a point set with at least one live element: head,
  // transform and properties, alignment, grid section and attribute chunks.
  // Writes nothing and answers false for a set without live elements.  The
  // user chunks are the manager's to append.
  static bool WritePointSetRecord(twChunkWriter& out, twPointSet& set, int objectIndex);
  // NotMine (reader not moved) for another tag; Failed for a damaged head,
  // an index outside 1 .. 0xFFFFFF or a count the file cannot hold.
  static twObjectRecords::Result ReadPointSetRecordHead(twChunkReader& in, PointSetRecordHead& head);
  // Sizes the set to the head's count and reads the record's chunks.
  static bool ReadPointSetBody(twChunkReader& in, twPointSet& set, const PointSetRecordHead& head,
                               const twModelReadContext& context);
};
