/*
 * Keeps the state shared by geometric objects: keyed vectors, matrices and transforms, the element
 * selection, linked ids and the appearance with its texture files. Content edits announce
 * themselves through MarkChanged and selection edits through NoteSelectionChange; the serial
 * getters turn such marks into new numbers only when asked. The selection lives in four optional
 * sets (current, saved, recently selected, recently deselected), where null stands for nothing
 * there. Textures are saved as files beside the model and found again by file name in the model's
 * folder.
 */
#include "twComplexObjectAdaptor.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twFileUtil.h"
#include "twObjectMgr.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Serials of this module's objects, shifted past the changed bit.
uint64_t NextSerial()
{
  // One counter serves all objects and both of their serials, so no two share a number. The first
  // call yields serial 1, stored as 2 with the changed bit clear.
  static std::atomic<uint64_t> last{0};
  return (last.fetch_add(1, std::memory_order_relaxed) + 1) << 1;
}

}  // namespace

twComplexObjectAdaptor::twComplexObjectAdaptor(twApp* app, uint32_t owner_type_code, uint32_t kind)
    : twBasicObjectAdaptor(app, owner_type_code, kind), appearance_(app), serial_(NextSerial()), content_(NextSerial())
{
  vectors_[0] = twVec3f();
  matrices_[0] = twMat4f();
  transforms_[0] = twMat4f();
}

twComplexObjectAdaptor::~twComplexObjectAdaptor() = default;

uint64_t twComplexObjectAdaptor::GetChangeSerial() { return Current(serial_); }

uint64_t twComplexObjectAdaptor::GetContentSerial() { return Current(content_); }

// Many changes between two queries cost one serial. A stored 10 answers 5; once marked as 11, with
// 8 the next free number, it becomes 16 and answers 8.
uint64_t twComplexObjectAdaptor::Current(std::atomic<uint64_t>& serial)
{
  uint64_t state = serial.load(std::memory_order_acquire);
  // A change since the last answer earns a fresh serial.  Readers racing
  // here all end up with the one that won.
  while (state & kChangedBit) {
    const uint64_t fresh = NextSerial();
    // A failed exchange reloads state, so a thread that lost the race sees the winner's value,
    // leaves the loop and answers that. Its own number is simply skipped, which leaves a gap but
    // no duplicate.
    if (serial.compare_exchange_weak(state, fresh, std::memory_order_acq_rel))
      return fresh >> 1;
  }
  return state >> 1;
}

void twComplexObjectAdaptor::Clear()
{
  MarkChanged();
  recently_deselected_.reset();
  recently_selected_.reset();
  saved_.reset();
  current_.reset();
  ResetVectors();
  ResetMatrices();
  ResetTransforms();
  box_ = twBox3f();
  second_box_ = twBox3f();
  appearance_.Reset();
}

void twComplexObjectAdaptor::ResetVectors()
{
  MarkChanged();
  // Keys stay stored and only their values are reset. Key 0 is the exception: as the reference
  // point it goes back to the centre of the box when there is one.
  for (auto& [key, v] : vectors_)
    v = twVec3f();
  if (!box_.IsEmpty())
    vectors_[0] = box_.GetCenter();
  else
    vectors_[0] = twVec3f();
}

void twComplexObjectAdaptor::ResetMatrices()
{
  MarkChanged();
  for (auto& [key, m] : matrices_)
    m = twMat4f();
}

void twComplexObjectAdaptor::SetMatrix(int key, const float m[16])
{
  MarkChanged();
  // The subscript creates the entry for a new key, so setting needs no prior registration.
  std::memcpy(matrices_[key].m, m, sizeof(float) * 16);
}

void twComplexObjectAdaptor::GetMatrix(float out[16], int key)
{
  std::memcpy(out, matrices_[key].m, sizeof(float) * 16);
}

void twComplexObjectAdaptor::ResetTransforms()
{
  MarkChanged();
  for (auto& [key, m] : transforms_)
    m = twMat4f();
}

void twComplexObjectAdaptor::SetTransform(int key, const float m[16])
{
  MarkChanged();
  std::memcpy(transforms_[key].m, m, sizeof(float) * 16);
}

void twComplexObjectAdaptor::GetTransform(float out[16], int key)
{
  std::memcpy(out, transforms_[key].m, sizeof(float) * 16);
}

int twComplexObjectAdaptor::LoadTransformFile(int key, const wchar_t* base_path)
{
  if (!base_path)
    return 0;
  // Room for the whole path and its terminator, since the helper writes into this buffer. The
  // resize then cuts it at the terminator; otherwise ".XFM" would be appended behind embedded
  // nulls.
  std::wstring path(std::wcslen(base_path) + 1, L'\0');
  twStripExtensionW(base_path, path.data());
  path.resize(std::wcslen(path.c_str()));
  path += L".XFM";

  FILE* file = twOpenFileRead(path.c_str());
  if (!file)
    return 0;
  // A 20-byte header and two words we do not use, then four rows of four
  // floats.  A file cut short changes nothing.
  unsigned char skipped[28];
  float rows[16];
  const bool complete = std::fread(skipped, 1, sizeof skipped, file) == sizeof skipped &&
                        std::fread(rows, sizeof(float), 16, file) == 16;
  std::fclose(file);
  if (!complete)
    return 0;
  float m[16];
  // The file holds rows while m is filled by columns, so the matrix is transposed: the last float
  // of the first row, rows[3], lands in m[12].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m[4 * c + r] = rows[4 * r + c];
  // The transform has to be stored first, because ApplyTransform is given only the key.
  SetTransform(key, m);
  ApplyTransform(key, true);
  return 1;
}

void twComplexObjectAdaptor::SaveSelection()
{
  NoteSelectionChange();
  recently_selected_.reset();
  recently_deselected_.reset();
  // Saving "nothing selected" must save exactly that: restoring an older
  // saved set instead would select what the user had deselected.
  saved_ = current_ ? std::make_unique<twElementSet>(*current_) : std::make_unique<twElementSet>();
}

// The saved set is copied, not moved, so it can be restored again. Without a saved set the current
// selection stays as it is, but the recent changes are dropped all the same.
void twComplexObjectAdaptor::RestoreSelection()
{
  NoteSelectionChange();
  recently_selected_.reset();
  recently_deselected_.reset();
  if (saved_)
    current_ = std::make_unique<twElementSet>(*saved_);
}

void twComplexObjectAdaptor::ClearSavedSelection()
{
  NoteSelectionChange();
  recently_selected_.reset();
  recently_deselected_.reset();
  saved_.reset();
}

int twComplexObjectAdaptor::GetNumSelectedElements()
{
  return current_ ? static_cast<int>(current_->size()) : 0;
}

// The object keeps ownership. Do not hold the pointer across other selection calls: deselecting
// the last element frees the set, and ClearElementSelection turns it into the recently deselected
// one. Edits made through the pointer bypass the recent sets.
twElementSet* twComplexObjectAdaptor::GetSelectedElements()
{
  if (!current_)
    current_ = std::make_unique<twElementSet>();
  return current_.get();
}

void twComplexObjectAdaptor::ClearElementSelection()
{
  // Clearing nothing is no change: every tool clears the selection as it
  // goes, and a moved serial makes the drawings of a large mesh be
  // recorded again.
  if (!(current_ && !current_->empty()) && !recently_selected_ && !recently_deselected_)
    return;
  NoteSelectionChange();
  recently_selected_.reset();
  // The whole selection becomes the recently deselected set, replacing an earlier one. With {4, 7}
  // selected, the first call moves both there, a second drops that set too, and a third returns
  // early.
  recently_deselected_ = std::move(current_);
}

bool twComplexObjectAdaptor::IsElementSelected(int i) { return current_ && current_->contains(i); }

void twComplexObjectAdaptor::RecordSelections(const twElementSet& elements)
{
  NoteSelectionChange();
  // Like the single-element call, nothing selected creates no sets.
  if (elements.empty())
    return;
  if (!current_)
    current_ = std::make_unique<twElementSet>();
  if (!recently_selected_)
    recently_selected_ = std::make_unique<twElementSet>();
  current_->InsertSet(elements);
  // Takes the elements as given, including those that were selected already.
  recently_selected_->InsertSet(elements);
}

void twComplexObjectAdaptor::SelectElementList(const std::vector<int>& elements, bool skip_hidden)
{
  twElementSet accepted;
  if (skip_hidden) {
    for (int i : elements)
      if (!IsElementHidden(i))
        accepted.insert(i);
  } else {
    accepted.InsertList(elements);
  }
  RecordSelections(accepted);
}

void twComplexObjectAdaptor::SelectElementSet(const twElementSet& elements, bool skip_hidden)
{
  if (!skip_hidden) {
    RecordSelections(elements);
    return;
  }
  twElementSet accepted = elements;
  // Hidden elements are gathered first and erased in one go, so accepted is not edited element by
  // element. From {2, 5, 9} with 5 hidden, {2, 9} is selected.
  std::vector<int> hidden;
  for (int i : elements)
    if (IsElementHidden(i))
      hidden.push_back(i);
  accepted.EraseList(hidden);
  RecordSelections(accepted);
}

void twComplexObjectAdaptor::SelectElement(int i, bool skip_hidden)
{
  NoteSelectionChange();
  if (!current_)
    current_ = std::make_unique<twElementSet>();
  if (!recently_selected_)
    recently_selected_ = std::make_unique<twElementSet>();
  if (skip_hidden && IsElementHidden(i))
    return;
  current_->insert(i);
  recently_selected_->insert(i);
}

void twComplexObjectAdaptor::RecordDeselection(int i)
{
  NoteSelectionChange();
  if (!recently_deselected_)
    recently_deselected_ = std::make_unique<twElementSet>();
  // Recorded whether or not the element was selected. Taking it out of recently_selected_ below
  // keeps an element that was selected and then deselected from still being reported as newly
  // selected.
  recently_deselected_->insert(i);
  if (current_)
    current_->erase(i);
  if (recently_selected_)
    recently_selected_->erase(i);
}

void twComplexObjectAdaptor::RecordDeselections(const twElementSet& elements)
{
  NoteSelectionChange();
  if (elements.empty())
    return;
  if (!recently_deselected_)
    recently_deselected_ = std::make_unique<twElementSet>();
  recently_deselected_->InsertSet(elements);
  if (current_)
    current_->EraseSet(elements);
  if (recently_selected_)
    recently_selected_->EraseSet(elements);
}

// Restores null as the form of an empty set after a deselection. The recently deselected set is
// left alone, since it holds the change still to be handled.
void twComplexObjectAdaptor::DropEmptySelectionSets()
{
  if (current_ && current_->empty())
    current_.reset();
  if (recently_selected_ && recently_selected_->empty())
    recently_selected_.reset();
}

void twComplexObjectAdaptor::DeselectElementList(const std::vector<int>& elements)
{
  twElementSet listed;
  listed.InsertList(elements);
  RecordDeselections(listed);
  DropEmptySelectionSets();
}

void twComplexObjectAdaptor::DeselectElementSet(const twElementSet& elements)
{
  RecordDeselections(elements);
  DropEmptySelectionSets();
}

void twComplexObjectAdaptor::DeselectElement(int i)
{
  NoteSelectionChange();
  RecordDeselection(i);
  DropEmptySelectionSets();
}

void twComplexObjectAdaptor::ClearSelectionChanges()
{
  NoteSelectionChange();
  recently_selected_.reset();
  recently_deselected_.reset();
}

void twComplexObjectAdaptor::AddTo(IntSet& set, int id)
{
  if (!set)
    set = std::make_unique<std::set<int>>();
  set->insert(id);
}

void twComplexObjectAdaptor::RemoveFrom(IntSet& set, int id)
{
  if (!set)
    return;
  set->erase(id);
  // An emptied set is released, so that "no ids" is again a null pointer.
  if (set->empty())
    set.reset();
}

namespace {

constexpr int kImageTypeCode = 0x1C000000;
constexpr int kTiffFileType = 0xF000;

// Null when the application, its database or the image manager is absent; both callers then give
// up without touching an image.
twObjectMgr* ImageManager(twApp* app)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->GetObjectMgr(kImageTypeCode) : nullptr;
}

// A name that stays inside the model's folder: no separators, not "." or
// "..", not empty.
bool IsPlainFileName(const std::wstring& name)
{
  // Both separators are refused on every platform, so a name written on another system is judged
  // the same way.
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

std::wstring FolderOf(const wchar_t* path)
{
  std::wstring folder(std::wcslen(path) + 1, L'\0');
  twGetFolderW(path, folder.data());
  folder.resize(std::wcslen(folder.c_str()));
  // Trailing separators go because the caller adds its own "/" between folder and name.
  while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\'))
    folder.pop_back();
  return folder;
}

}  // namespace

// Answers the path written, or an empty string when there is no such image, no model path or the
// save fails. A negative id counts as no image.
std::wstring twComplexObjectAdaptor::SaveImageSideFile(const wchar_t* model_path, int image_id,
                                                       const std::wstring& fallback_base)
{
  twObjectMgr* images = ImageManager(GetApp());
  twBasicObject* image = images && model_path && image_id >= 0 ? images->GetObject(image_id) : nullptr;
  if (!image)
    return {};
  // An image name that would leave the folder falls back to the generic
  // name.
  std::wstring base = image->GetName();
  // An empty name passes this test as ".tif" and is caught by the next one. An image 12 named
  // "a/b" fails here and, with the base "color_map_", is saved as "color_map_12.tif".
  if (!IsPlainFileName(base + L".tif"))
    base.clear();
  if (base.empty())
    base = fallback_base + std::to_wstring(image_id);
  const std::wstring folder = FolderOf(model_path);
  const std::wstring name = base + L".tif";
  const std::wstring path = folder.empty() ? name : folder + L"/" + name;
  int id = image_id, unused1 = 0, unused2 = 0;
  if (!images->Save(path.c_str(), nullptr, kImageTypeCode, kTiffFileType, &id, &unused1, &unused2, 0, 0, false))
    return {};
  return path;
}

std::vector<twComplexObjectAdaptor::TextureFile> twComplexObjectAdaptor::SaveTextureSideFiles(const wchar_t* model_path)
{
  std::vector<TextureFile> saved;
  // Slots without a saved image are left out of the result. Slots 7 and 3 share a prefix, so one
  // image used in both gets the same file name and is listed once for each.
  for (int slot : {0, 7, 3}) {
    const std::wstring path =
        SaveImageSideFile(model_path, appearance_.GetTextureId(slot), slot == 0 ? L"color_map_" : L"normal_map_");
    // Only the file name is kept, because LoadTextureReference joins it to the folder the model is
    // loaded from. The pair thus survives a move to another folder.
    if (!path.empty())
      saved.push_back({slot, twGetFileNameW(path.c_str())});
  }
  return saved;
}

// Answers the image's index in the image manager, or -1 when the name is refused or loading fails.
int twComplexObjectAdaptor::LoadTextureReference(const wchar_t* model_folder, const wchar_t* stored_name, bool assign)
{
  twObjectMgr* images = ImageManager(GetApp());
  if (!images || !stored_name)
    return -1;
  // A folder part in the stored name is dropped, so "../maps/skin.tif" is looked up as "skin.tif"
  // in the model's folder.
  const std::wstring name = twGetFileNameW(stored_name);
  if (!IsPlainFileName(name))
    return -1;
  const std::wstring folder = model_folder ? model_folder : L"";
  const std::wstring path = folder.empty() ? name : folder + L"/" + name;

  int id = -1;
  int index = -1;
  // An image whose annotation equals the path is reused instead of being loaded twice. The
  // comparison is exact, so a different spelling of the same folder does not match.
  for (bool more = images->GetFirstObjectIndex(&index); more; more = images->GetNextObjectIndex(&index)) {
    twBasicObject* image = images->GetObject(index);
    if (image && path == image->GetAnnotation()) {
      id = index;
      break;
    }
  }
  // The id is reset on failure, in case the load wrote to it before failing.
  if (id < 0 && !images->Load(path.c_str(), nullptr, 0, &id, 0, true, 0, 0))
    id = -1;
  // Only slot 0 is assigned here; for another slot the caller passes false and places the returned
  // id itself. A failed load leaves the present texture in place.
  if (id >= 0 && assign)
    appearance_.SetTextureId(0, id);
  return id;
}
