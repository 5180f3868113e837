/*
 * Saves and restores the chunks that objects share in a model file: transform, texts, lock state,
 * material, texture references, alignment and user data. Each writer opens a chunk, appends its
 * fields and closes it, and the matching reader takes the fields in the same order. For reading,
 * the caller passes a chunk head to ReadObjectChunk, which claims it by tag, enters it, hands the
 * body to a helper and leaves it. Values are gathered in locals and reach the object only once
 * they are complete. User chunks work differently: their loop reads the heads itself and steps
 * back before a foreign one.
 */
#include "twObjectRecords.h"

#include "twAlignmentField.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twBasicObject.h"
#include "twComplexObject.h"
#include "twComplexObjectAdaptor.h"
#include "twDataBaseMgr.h"
#include "twTypeCodes.h"

#include <cstring>
#include <cwchar>
#include <string_view>

namespace {

// The getters and setters of the eight material colours, in file order.
struct ColourSlot {
  const float* (twAppearance::*get)(int);
  void (twAppearance::*set)(int, const float*);
  // Passed to getter and setter alike, so both directions address the same half of a colour pair.
  int side;
};
// The order of the rows is the file layout. WriteMaterial walks this table and ReadMaterialBody
// indexes it with the same position, so moving a row changes the meaning of files already saved.
constexpr ColourSlot kColourSlots[8] = {
    {&twAppearance::GetAmbient, &twAppearance::SetAmbient, 0},
    {&twAppearance::GetAmbient, &twAppearance::SetAmbient, 1},
    {&twAppearance::GetDiffuse, &twAppearance::SetDiffuse, 0},
    {&twAppearance::GetDiffuse, &twAppearance::SetDiffuse, 1},
    {&twAppearance::GetSpecular, &twAppearance::SetSpecular, 0},
    {&twAppearance::GetSpecular, &twAppearance::SetSpecular, 1},
    {&twAppearance::GetEmission, &twAppearance::SetEmission, 0},
    {&twAppearance::GetEmission, &twAppearance::SetEmission, 1},
};

bool WriteTextRecord(twChunkWriter& out, uint32_t tag, std::wstring_view text)
{
  const uint64_t start = out.BeginChunk(tag);
  out.Utf16Text(text);
  return out.EndChunk(start);
}

// Stops at the first value that cannot be read, with the earlier ones already overwritten. Callers
// therefore pass a local buffer and copy from it only on success.
bool ReadFloats(twChunkReader& in, float* values, int count)
{
  for (int k = 0; k < count; ++k)
    if (!in.F32(values[k]))
      return false;
  return true;
}

// The point manager when the object is a point set, else null.
twObjectMgr* PointManagerOfPointSet(twBasicObject& object)
{
  twApp* app = object.GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database && object.GetTypeCode() == static_cast<uint32_t>(twTypeCode::kPointSets)
             ? database->GetObjectMgr(twTypeCode::kPointSets)
             : nullptr;
}

bool ReadText(twChunkReader& in, uint32_t tag, twBasicObject& object)
{
  // The wide tags 0x16 to 0x18 mirror the UTF-8 tags 0x12 to 0x14, so subtracting the base of
  // either family gives the same kind: 0x17 - 0x16 and 0x13 - 0x12 are both 1, the description.
  const bool wide = tag >= twObjectRecords::kTagName;
  std::wstring text;
  if (!(wide ? in.Utf16Text(text) : in.Utf8Text(text)))
    return false;
  const uint32_t kind = wide ? tag - twObjectRecords::kTagName : tag - twObjectRecords::kTagName8;
  // The point manager repeats the change so that its messages go out.
  twObjectMgr* points = PointManagerOfPointSet(object);
  if (kind == 0) {
    object.SetName(text.c_str());
    if (points)
      points->SetObjectName(object.GetIndex(), text.c_str());
  }
  else if (kind == 1) {
    // Descriptions go to the object alone; the point manager is told of names and annotations.
    object.SetDescription(text.c_str());
  }
  else {
    object.SetAnnotation(text.c_str());
    if (points)
      points->SetObjectAnnotation(object.GetIndex(), text.c_str());
  }
  return true;
}

bool ReadMaterialBody(twChunkReader& in, twAppearance& appearance)
{
  // The body is 32 colour floats and 2 shininess floats, 136 bytes. The 148 of kMaterialChunkSize
  // leaves 12 for the chunk head, just as 88 does over the 19 floats of a transform.
  float colours[8][4];
  float shininess[2];
  for (auto& colour : colours)
    if (!ReadFloats(in, colour, 4))
      return false;
  if (!ReadFloats(in, shininess, 2))
    return false;
  // Nothing is set before the whole record has been read.
  for (int k = 0; k < 8; ++k)
    (appearance.*kColourSlots[k].set)(kColourSlots[k].side, colours[k]);
  appearance.SetShininess(0, shininess[0]);
  appearance.SetShininess(1, shininess[1]);
  return true;
}

bool ReadAlignmentBody(twChunkReader& in, uint32_t tag, twAlignmentField& field)
{
  switch (tag) {
  case twObjectRecords::kTagAlignTransform: {
    float m[16];
    if (!ReadFloats(in, m, 16))
      return false;
    field.SetTransform(m);
    return true;
  }
  case twObjectRecords::kTagAlignIds: {
    uint32_t n = 0;
    // The count comes from the file, so it is checked against the chunk at 4 bytes per id before
    // it sizes the vector. Otherwise a damaged count could ask for gigabytes.
    if (!in.U32(n) || !in.Fits(n, 4))
      return false;
    std::vector<int32_t> ids(n);
    for (int32_t& id : ids)
      if (!in.I32(id))
        return false;
    // The stored ids replace those of the field instead of joining them; a count of 0 leaves the
    // list empty.
    field.ClearIds();
    for (int32_t id : ids)
      field.AddId(id);
    return true;
  }
  case twObjectRecords::kTagLandmarks: {
    uint32_t m = 0;
    float tolerance = 0.0f;
    // A landmark takes 12 bytes, three floats, and the tolerance stands between the count and the
    // first of them.
    if (!in.U32(m) || !in.F32(tolerance) || !in.Fits(m, 12))
      return false;
    // Widened before multiplying, since three times a 32-bit count could wrap where size_t is 64
    // bits.
    std::vector<float> points(size_t(m) * 3);
    if (!ReadFloats(in, points.data(), static_cast<int>(points.size())))
      return false;
    field.SetTolerance(tolerance);
    field.ClearLandmarks();
    for (uint32_t k = 0; k < m; ++k)
      field.AddLandmark(points[3 * k], points[3 * k + 1], points[3 * k + 2], false);
    return true;
  }
  case twObjectRecords::kTagLandmarkOld: {
    // The old form holds a single point and a word that is read and dropped. It replaces the
    // landmark list, and the tolerance stays as it was.
    float p[3];
    uint32_t unused = 0;
    if (!ReadFloats(in, p, 3) || !in.U32(unused))
      return false;
    field.ClearLandmarks();
    field.AddLandmark(p[0], p[1], p[2], false);
    return true;
  }
  case twObjectRecords::kTagAlignOld: {
    // The word is read to prove that the body is there; the field does not change.
    uint32_t unused = 0;
    return in.U32(unused);
  }
  default: return false;
  }
}

// Must name the same tags as the switch in ReadAlignmentBody. A tag listed only here would reach
// its default case and fail the object; one listed only there would never be claimed.
bool IsAlignmentTag(uint32_t tag)
{
  return tag == twObjectRecords::kTagAlignTransform || tag == twObjectRecords::kTagAlignIds ||
         tag == twObjectRecords::kTagLandmarks || tag == twObjectRecords::kTagLandmarkOld ||
         tag == twObjectRecords::kTagAlignOld;
}

bool IsTextureTag(uint32_t tag)
{
  return tag == twObjectRecords::kTagTexture0 || tag == twObjectRecords::kTagTexture7 ||
         tag == twObjectRecords::kTagTexture3;
}

}  // namespace

bool twObjectRecords::WriteFileStart(twChunkWriter& out, uint32_t unitCode)
{
  out.U32(kMagic);
  out.U32(kVersion);
  // The begin marker is a chunk without a body, closed as soon as it is opened.
  out.EndChunk(out.BeginChunk(kTagBegin));
  const uint64_t unit = out.BeginChunk(kTagUnit);
  out.U32(unitCode);
  return out.EndChunk(unit);
}

bool twObjectRecords::ReadFileHeader(twChunkReader& in, FileHeader& header)
{
  return in.U32(header.magic) && in.U32(header.version);
}

std::wstring twObjectRecords::ModelFolder(const wchar_t* modelPath)
{
  if (!modelPath)
    return {};
  // Built only after the null test, because a string_view cannot be made from a null pointer.
  const std::wstring_view path(modelPath);
  const size_t cut = path.find_last_of(L"/\\");
  // For example "models/a/part.x" gives "models/a", and a bare "part.x" gives an empty folder.
  return cut == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, cut));
}

bool twObjectRecords::WriteMaterial(twChunkWriter& out, twAppearance& appearance)
{
  const uint64_t start = out.BeginChunk(kTagMaterial);
  for (const ColourSlot& slot : kColourSlots) {
    const float* rgba = (appearance.*slot.get)(slot.side);
    for (int k = 0; k < 4; ++k)
      out.F32(rgba[k]);
  }
  out.F32(appearance.GetShininess(0));
  out.F32(appearance.GetShininess(1));
  return out.EndChunk(start);
}

bool twObjectRecords::WriteTextureReferences(twChunkWriter& out, twComplexObjectAdaptor& object,
                                             const wchar_t* modelPath)
{
  for (const auto& file : object.SaveTextureSideFiles(modelPath)) {
    // Slots 0 and 7 have tags of their own; any other slot is written under kTagTexture3.
    const uint32_t tag = file.slot == 0 ? kTagTexture0 : file.slot == 7 ? kTagTexture7 : kTagTexture3;
    WriteTextRecord(out, tag, file.name);
  }
  return out.Ok();
}

bool twObjectRecords::WriteTransformAndProperties(twChunkWriter& out, twComplexObject& object)
{
  // The body is the vector followed by the 16 matrix values. ReadObjectChunk relies on this order
  // when it takes the matrix from the fourth float on.
  twVec3f vector;
  object.GetVector(vector, 0);
  float matrix[16];
  object.GetMatrix(matrix, 0);
  const uint64_t start = out.BeginChunk(kTagTransform);
  out.F32(vector.x);
  out.F32(vector.y);
  out.F32(vector.z);
  for (float v : matrix)
    out.F32(v);
  out.EndChunk(start);

  // A null or empty text writes no chunk, so on reading the object keeps the text it had. Only the
  // UTF-16 tags are written; the UTF-8 ones are merely understood on reading.
  if (const wchar_t* name = object.GetName(); name && *name)
    WriteTextRecord(out, kTagName, name);
  if (const wchar_t* text = object.GetDescription(); text && *text)
    WriteTextRecord(out, kTagDescription, text);
  if (const wchar_t* text = object.GetAnnotation(); text && *text)
    WriteTextRecord(out, kTagAnnotation, text);
  const uint64_t locked = out.BeginChunk(kTagLocked);
  out.U32(object.IsLocked() ? 1 : 0);
  return out.EndChunk(locked);
}

bool twObjectRecords::WriteAlignment(twChunkWriter& out, twAlignmentField& field)
{
  float m[16];
  field.GetTransform(m);
  uint64_t start = out.BeginChunk(kTagAlignTransform);
  for (float v : m)
    out.F32(v);
  out.EndChunk(start);

  // No id chunk is written for a null or empty set. Otherwise the ids go out in ascending order,
  // as the set keeps them.
  const std::set<int>* ids = field.GetIds();
  if (ids && !ids->empty()) {
    start = out.BeginChunk(kTagAlignIds);
    out.U32(static_cast<uint32_t>(ids->size()));
    for (int id : *ids)
      out.I32(id);
    out.EndChunk(start);
  }

  const int m_count = field.GetNumLandmarks();
  // Written even without landmarks, because this chunk also carries the tolerance. Two landmarks
  // make a body of 8 + 2 * 12 = 32 bytes.
  start = out.BeginChunk(kTagLandmarks);
  out.U32(static_cast<uint32_t>(m_count));
  out.F32(field.GetTolerance());
  for (int k = 0; k < m_count; ++k) {
    double p[3];
    field.GetLandmark(p, k);
    for (double v : p)
      out.F32(static_cast<float>(v));
  }
  return out.EndChunk(start);
}

twObjectRecords::Result twObjectRecords::ReadObjectChunk(twChunkReader& in, const twChunkHead& head,
                                                         twComplexObject& object, twAlignmentField* field,
                                                         const twModelReadContext& context)
{
  const uint32_t tag = head.tag;
  // Ownership is settled before the chunk is entered, so NotMine leaves the reader where it was.
  // The range from kTagName8 to kTagAnnotation takes in kTagLocked, and alignment tags are claimed
  // only when a field was given.
  const bool mine = tag == kTagTransform || (tag >= kTagName8 && tag <= kTagAnnotation) || tag == kTagMaterial ||
                    IsTextureTag(tag) || (field && IsAlignmentTag(tag));
  if (!mine)
    return Result::NotMine;
  if (!in.Enter(head))
    return Result::Failed;

  bool ok = false;
  if (tag == kTagTransform) {
    float values[19];
    ok = ReadFloats(in, values, 19);
    if (ok) {
      object.SetVector(0, twVec3f(values[0], values[1], values[2]));
      object.SetMatrix(0, values + 3);
    }
  }
  else if (tag == kTagLocked) {
    // The lock tag 0x15 lies inside the text range of the next branch and has to be caught first.
    // ReadText would compute 0x15 - 0x12 = 3 and store it as an annotation.
    uint32_t locked = 0;
    ok = in.U32(locked);
    if (ok)
      object.SetLocked(locked != 0, true);
  }
  else if (tag >= kTagName8 && tag <= kTagAnnotation) {
    ok = ReadText(in, tag, object);
  }
  else if (tag == kTagMaterial) {
    // An object without an appearance cannot take the material, which fails the chunk.
    twAppearance* appearance = object.GetAppearance();
    ok = appearance && ReadMaterialBody(in, *appearance);
  }
  else if (IsTextureTag(tag)) {
    // If the object is no adaptor, the name is read and dropped and the chunk still counts as
    // handled.
    std::wstring name;
    ok = in.Utf16Text(name);
    // A missing or unreadable side file only costs the texture.
    if (ok)
      if (auto* adaptor = dynamic_cast<twComplexObjectAdaptor*>(&object))
        adaptor->LoadTextureReference(context.modelFolder.c_str(), name.c_str(), context.assignTextures);
  }
  else {
    // The field cannot be null here: the only tags left are alignment tags, and those were claimed
    // on condition that it exists.
    ok = ReadAlignmentBody(in, tag, *field);
  }
  if (!ok || !in.Leave())
    return Result::Failed;
  return Result::Handled;
}

bool twObjectRecords::WriteUserChunks(twChunkWriter& out, twBasicObject& object, int objectId, twApp* app,
                                      twUserChunkWriter writer)
{
  if (!writer)
    return out.Ok();
  for (const auto& [key, value] : object.GetPropertyMap()) {
    const uint64_t start = out.BeginChunk(kTagUser, 1);
    // The object id and key come before the callback's own data; ReadUserChunks takes them off
    // again before it calls the reader.
    out.I32(objectId);
    out.I32(key);
    writer(app, out, objectId, key, value);
    out.EndChunk(start);
  }
  return out.Ok();
}

bool twObjectRecords::ReadUserChunks(twChunkReader& in, int objectId, twApp* app, twUserChunkReader reader)
{
  // Without a reader the position does not move, so any user chunks are still ahead for the
  // caller.
  if (!reader)
    return true;
  for (;;) {
    twChunkHead head;
    // Remembered so that a head which turns out to be foreign, or the end, can be given back with
    // Seek.
    const uint64_t start = in.Position();
    const twChunkReader::Head got = in.ReadHead(head);
    if (got == twChunkReader::Head::End || (got == twChunkReader::Head::Ok && head.tag != kTagUser))
      return in.Seek(start);
    if (got == twChunkReader::Head::Bad) {
      // Only a damaged user chunk is ours to refuse; another chunk is left
      // to the caller, which knows its tags.
      if (head.tag != kTagUser)
        return in.Seek(start);
      return false;
    }
    int32_t storedId = 0;
    int32_t key = 0;
    // The size counts the chunk head as well: 12 bytes of head and the two 4-byte integers make
    // the minimum of 20.
    if (head.size < kUserChunkHeadSize || !in.Enter(head) || !in.I32(storedId) || !in.I32(key))
      return false;
    // The stored id names the object as it was numbered when saved; the
    // object may have been given a new index on load, so the callback is
    // told the object actually being read.
    reader(app, in, objectId, key);
    if (!in.Leave())
      return false;
  }
}
