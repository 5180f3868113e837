#pragma once
// The model file's container and the chunks every object shares: the file
// header and opening chunks, the transform chunk with the property records,
// the material and texture-reference chunks, the alignment chunks of point
// sets and the user chunks that carry a caller's data per object property.
//
// Writers append through a twChunkWriter; readers take the body of a chunk
// whose head the caller has just read, through a twChunkReader bounded by
// that chunk.  A reader answers Failed for a chunk it owns but cannot
// trust (short body, counts beyond the chunk); the object being read is
// then dropped by its caller, never half-filled with garbage past that point.

#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twObjectMgr.h"

#include <cstdint>
#include <string>

class twAlignmentField;
class twAppearance;
class twApp;
class twBasicObject;
class twComplexObject;
class twComplexObjectAdaptor;

// What a reader needs to know about the file it reads from.
struct twModelReadContext {
  // The model file's folder without a trailing separator; side files are
  // looked up only inside it.
  std::wstring modelFolder;
  // Whether a texture reference becomes texture slot 0 of the object.
  bool assignTextures = true;
  // Whether a positions chunk with a coordinate that is not finite makes
  // the record untrusted.  A model file's must be refused; a paging file
  // gives back what memory held, whatever that was.
  bool finitePositions = true;
};

class twObjectRecords {
public:
  static constexpr uint32_t kMagic = 0x1234ABCD;
  static constexpr uint32_t kVersion = 0x20000;

  static constexpr uint32_t kTagEnd = 1;
  static constexpr uint32_t kTagUnit = 2;
  static constexpr uint32_t kTagBegin = 0x10;
  static constexpr uint32_t kTagTransform = 0x11;
  static constexpr uint32_t kTagName8 = 0x12;
  static constexpr uint32_t kTagDescription8 = 0x13;
  static constexpr uint32_t kTagAnnotation8 = 0x14;
  static constexpr uint32_t kTagLocked = 0x15;
  static constexpr uint32_t kTagName = 0x16;
  static constexpr uint32_t kTagDescription = 0x17;
  static constexpr uint32_t kTagAnnotation = 0x18;
  static constexpr uint32_t kTagMaterial = 0x20014;
  static constexpr uint32_t kTagSkipWord = 0x20015;
  static constexpr uint32_t kTagLandmarkOld = 0x20060;
  static constexpr uint32_t kTagLandmarks = 0x20061;
  static constexpr uint32_t kTagAlignTransform = 0x20070;
  static constexpr uint32_t kTagAlignOld = 0x20080;
  static constexpr uint32_t kTagAlignIds = 0x20082;
  static constexpr uint32_t kTagTexture0 = 0x200a0;
  static constexpr uint32_t kTagTexture3 = 0x200a3;
  static constexpr uint32_t kTagTexture7 = 0x200a7;
  static constexpr uint32_t kTagUser = 0xff000000;

  static constexpr uint32_t kTransformChunkSize = 88;
  static constexpr uint32_t kMaterialChunkSize = 148;
  static constexpr uint32_t kUserChunkHeadSize = 20;

  struct FileHeader {
    uint32_t magic = 0;
    uint32_t version = 0;
    bool MagicOk() const { return magic == kMagic; }
  };

  enum class Result {
    Handled,  // the chunk was read; the reader stands at its end
    NotMine,  // not a chunk of this family; the reader has not moved
    Failed,   // a chunk of this family that cannot be trusted
  };

  // Header (magic, version), begin marker and unit chunk: the whole file of
  // an empty scene.
  static bool WriteFileStart(twChunkWriter& out, uint32_t unitCode);
  // False only when the 8 header bytes are not there; the caller decides
  // what a foreign magic or version means.
  static bool ReadFileHeader(twChunkReader& in, FileHeader& header);

  // The model file's folder: the path cut before its last '/' or '\'.
  static std::wstring ModelFolder(const wchar_t* modelPath);

  static bool WriteMaterial(twChunkWriter& out, twAppearance& appearance);
  // Saves the texture images as side files next to the model and writes one
  // reference chunk per saved slot (0, 7, 3).
  static bool WriteTextureReferences(twChunkWriter& out, twComplexObjectAdaptor& object, const wchar_t* modelPath);
  // The transform chunk followed by the property records.
  static bool WriteTransformAndProperties(twChunkWriter& out, twComplexObject& object);
  static bool WriteAlignment(twChunkWriter& out, twAlignmentField& field);

  // Transform, property records (both text forms), material, texture
  // references and, when `field` is given, the alignment chunks.
  static Result ReadObjectChunk(twChunkReader& in, const twChunkHead& head, twComplexObject& object,
                                twAlignmentField* field, const twModelReadContext& context);

  // One user chunk per entry of the object's property map, in key order,
  // each closed with its real size; nothing without a writer.
  static bool WriteUserChunks(twChunkWriter& out, twBasicObject& object, int objectId, twApp* app,
                              twUserChunkWriter writer);
  // Reads the user chunks that follow, handing each body to `reader` bounded
  // by its chunk, for the object being read (`objectId`).  Stops before the
  // first other chunk.  Nothing without a reader.
  static bool ReadUserChunks(twChunkReader& in, int objectId, twApp* app, twUserChunkReader reader);
};
