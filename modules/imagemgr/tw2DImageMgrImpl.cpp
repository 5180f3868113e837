/*
 * Keeps images in one index-to-object map and hands them out by index, next to separate stores for
 * scratch images, built-in textures and the pictures of each view and channel. Two indices may
 * share one object after a replacement, so the code that deletes first makes sure no other index
 * still holds it. A view picture counts as current only while its slot is marked valid and its
 * stamp of camera and size still matches the view. Textures are made on first binding and kept per
 * view in the image, so code that changes pixels has to release them before the change can show.
 * Editing calls look the image up by index, and file work, baking and rasterizing are passed on to
 * helper classes.
 */
#include "tw2DImageMgrImpl.h"

#include "FB_Buffer.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twFileUtil.h"
#include "twImageMagick.h"
#include "twMapBakePasses.h"
#include "twMeshMapMaker.h"
#include "twMsg.h"
#include "twShaderDataContext.h"
#include "twTaskDataEditMonoImage.h"
#include "twTaskMgr.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tw2DImageMgrDetail {

constexpr int kSelectedTagFlag = 0x10D0A;  // bool: selected images carry tag numbers
constexpr int kTagNumberFlag = 0x27002;    // long: the tag number shown
// Tag numbers handed out by SelectObject run from 1 to this value.
constexpr int kMaxTag = 60;
constexpr int kFalseColorTable = 0x80008;
constexpr int kObjectDeleted = 40961;
constexpr int kEditMonoImageTask = 0x9003;

void NotFound(int id) { std::printf("Image %d not found", id); }

// The folder of a path and the file's base name (without extension).
std::wstring BaseName(const std::wstring& path)
{
  const size_t slash = path.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  // A dot at position 0 is kept, so a name like ".cfg" is not erased to nothing. Only the last
  // extension goes: "a/b.tar.gz" gives "b.tar".
  if (dot != std::wstring::npos && dot > 0)
    name.erase(dot);
  return name;
}

}  // namespace tw2DImageMgrDetail

using namespace tw2DImageMgrDetail;

tw2DImageMgrImpl::tw2DImageMgrImpl() { SetTypeCode(kTypeCode); }

tw2DImageMgrImpl::~tw2DImageMgrImpl()
{
  // Images under two indices (ReplaceImage) are destroyed once.
  std::vector<twBasicObject*> owned;
  for (const auto& [index, object] : objects_)
    if (std::find(owned.begin(), owned.end(), object) == owned.end())
      owned.push_back(object);
  // The map is emptied before the deletes, so a lookup made while an image is being destroyed
  // cannot return a dying object.
  objects_.clear();
  for (twBasicObject* object : owned)
    delete object;
  frameBuffer_.reset();
}

void tw2DImageMgrImpl::SetApp(twApp* app)
{
  // The first app that is set stays; later calls are ignored.
  if (!GetApp())
    twObjectMgrAdaptor::SetApp(app);
}

void tw2DImageMgrImpl::PostImageEvent(int code, int index) { PostLifeCycle(code, kTypeCode, index); }

// --- Objects -------------------------------------------------------------------------------

twImageImpl* tw2DImageMgrImpl::Find(int imageId) const
{
  const auto it = objects_.find(imageId);
  // The map holds base-class pointers, so an entry of another type reads as not found. Unlike
  // GetImage, this lookup prints nothing and suits calls where a missing image is normal.
  return it == objects_.end() ? nullptr : dynamic_cast<twImageImpl*>(it->second);
}

bool tw2DImageMgrImpl::HasImage(int imageId) { return Find(imageId) != nullptr; }

twImage* tw2DImageMgrImpl::GetImage(int imageId)
{
  twImageImpl* image = Find(imageId);
  if (!image)
    NotFound(imageId);
  return image;
}

// Takes ownership: after the release the map entry is what keeps the image alive, and it is freed
// through DeleteObject, ReplaceImage, Clear or the destructor.
int tw2DImageMgrImpl::Register(std::unique_ptr<twImageImpl> image)
{
  const int index = GetNewObjectIndex();
  image->SetIndex(index);
  objects_[index] = image.release();
  return index;
}

// Returns the new index, or -1 for a channel count other than 3 or 4, a size below 1 or an image
// that came out empty. No index is used up on failure, because Register runs last.
int tw2DImageMgrImpl::CreateImageInMode(int channels, int width, int height, bool floatMode)
{
  if ((channels != 3 && channels != 4) || width < 1 || height < 1)
    return -1;
  auto image = std::make_unique<twImageImpl>(GetApp(), width, height, channels);
  if (image->IsEmpty())
    return -1;
  image->SetFloatMode(floatMode);
  return Register(std::move(image));
}

int tw2DImageMgrImpl::CreateImage(int channels, int width, int height)
{
  return CreateImageInMode(channels, width, height, false);
}

int tw2DImageMgrImpl::FindImageByPath(const wchar_t* path)
{
  if (!path)
    return -1;
  // The annotation holds the path an image was loaded from. The comparison is exact, so the same
  // file written with other slashes or another case is not found.
  for (const auto& [index, object] : objects_)
    if (std::wcscmp(object->GetAnnotation(), path) == 0)
      return index;
  return -1;
}

// Makes an independent image under a new index, keeping size and float mode. Name and annotation
// are copied too, so a path search can match the copy as well as the source. Tag, selection and
// users are not carried over here.
int tw2DImageMgrImpl::CopyImage(int imageId, bool forceRgba)
{
  twImageImpl* source = Find(imageId);
  if (!source || source->IsEmpty())
    return -1;
  const int channels = forceRgba ? 4 : source->GetChannels();
  const int index = CreateImageInMode(channels, source->GetWidth(), source->GetHeight(), source->IsFloatMode());
  twImageImpl* copy = Find(index);
  if (!copy)
    return -1;
  // With equal channel counts both buffers have the same layout and one block copy does. Otherwise
  // each pixel goes through a 32-bit word, which lets a 3-channel source fill a 4-channel copy.
  if (channels == source->GetChannels()) {
    std::memcpy(copy->GetPixels(), source->GetConstPixels(), source->ByteCount());
  } else {
    for (int y = 0; y < source->GetHeight(); ++y)
      for (int x = 0; x < source->GetWidth(); ++x) {
        uint32_t word = 0;
        copy->SetPixel32(x, y, *source->GetPixelRGBA(&word, x, y, false));
      }
  }
  copy->SetName(source->GetName());
  copy->SetAnnotation(source->GetAnnotation());
  return index;
}

// Deletes the object unless an index other than the given one still holds it. The given index is
// skipped, so the result is the same whether or not its entry has been erased already.
void tw2DImageMgrImpl::DestroyUnlessShared(int index, twBasicObject* object)
{
  for (const auto& [other, held] : objects_)
    if (other != index && held == object)
      return;
  delete object;
}

// Makes targetId refer to the source object, so both ids then share one image and an edit through
// one shows through the other. The object keeps the index it was given at creation. Returns
// sourceId, or -1 if either image is missing.
int tw2DImageMgrImpl::ReplaceImage(int targetId, int sourceId)
{
  twImageImpl* target = Find(targetId);
  twImageImpl* source = Find(sourceId);
  if (!target || !source)
    return -1;
  if (target == source)
    return sourceId;
  objects_[targetId] = source;
  // The former target may still sit under a third index of an earlier
  // replacement: it goes only with its last index.
  bool stillHeld = false;
  for (const auto& [index, held] : objects_)
    stillHeld = stillHeld || held == target;
  if (!stillHeld)
    delete target;
  return sourceId;
}

void tw2DImageMgrImpl::AddImageUser(int imageId, int user)
{
  if (twImageImpl* image = Find(imageId))
    image->AddUser(user);
}

void tw2DImageMgrImpl::RemoveImageUser(int imageId, int user)
{
  twImageImpl* image = Find(imageId);
  if (!image)
    return;
  image->RemoveUser(user);
  // The test looks at the users left after the removal. Dropping the last one deletes the image,
  // so pointers to it must not be used after this call.
  if (image->GetNumUsers() == 0)
    DeleteObject(imageId, false);
}

int tw2DImageMgrImpl::GetNumImageUsers(int imageId)
{
  twImageImpl* image = Find(imageId);
  return image ? image->GetNumUsers() : 0;
}

// Removes one index and destroys the image if no other index holds it. The steps run from outside
// in: selection and tag first, then the event, then the map entry, then the object, so the image
// can still be looked up while others are being told. Returns false if the index holds no image.
bool tw2DImageMgrImpl::DeleteObject(int index, bool)
{
  twApp* app = GetApp();
  const auto it = objects_.find(index);
  twImageImpl* image = it == objects_.end() ? nullptr : dynamic_cast<twImageImpl*>(it->second);
  if (!image) {
    if (app && app->GetBooleanFlag(kSelectedTagFlag))
      app->SetLongFlag(kTagNumberFlag, -1, true);
    return false;
  }
  // The tag is read before the image is unselected, since it is needed again for the flag below.
  const int tag = image->GetTagNumber();
  if (tag != -1) {
    UnselectImage(index);
    if (app && app->GetBooleanFlag(kSelectedTagFlag)) {
      // UnselectImage may just have set this flag to -1. It is set again to the deleted image's
      // tag so that the task run next finds that number there.
      app->SetLongFlag(kTagNumberFlag, tag, true);
      if (twTaskMgr* tasks = app->GetTaskMgr())
        if (twTaskData* record = tasks->CreateTaskData(0x2033)) {
          // The reference taken here keeps the record alive through the run, and the matching
          // Release gives it up.
          record->AddRef();
          tasks->RunTaskDirect(0x2033, record);
          record->Release();
        }
    }
  }
  // Covers images without a tag too, which did not go through UnselectImage above.
  RemoveFromSelectionLists(index);
  PostImageEvent(kObjectDeleted, index);
  objects_.erase(index);
  // Runs after the erase, so an image that ReplaceImage put under a second index survives until
  // that index goes as well.
  DestroyUnlessShared(index, image);
  return true;
}

void tw2DImageMgrImpl::UnselectImage(int index)
{
  const auto& selection = *GetSelectionList();
  // An index that is not selected leaves the shown tag number alone; without this test the flag
  // would be reset for an unrelated image.
  if (std::find(selection.begin(), selection.end(), index) == selection.end())
    return;
  twApp* app = GetApp();
  if (app && app->GetBooleanFlag(kSelectedTagFlag))
    app->SetLongFlag(kTagNumberFlag, -1, true);
  UnselectObject(index, true);
}

// Makes one image the whole selection. With tagging switched on, an image without a tag gets the
// smallest free number, and one that has a tag keeps it. Selecting a missing or already selected
// image changes nothing, not even the shown tag.
void tw2DImageMgrImpl::SelectObject(int index, bool notify)
{
  const auto& selection = *GetSelectionList();
  twImageImpl* image = Find(index);
  if (!image || std::find(selection.begin(), selection.end(), index) != selection.end())
    return;
  twApp* app = GetApp();
  if (app && app->GetBooleanFlag(kSelectedTagFlag)) {
    if (image->GetTagNumber() == -1) {
      // Marks the numbers held by the other images. If they hold 1, 2 and 4, the search below
      // gives 3. If all 60 are taken, the image keeps -1 and that is what the flag then shows.
      std::vector<bool> taken(kMaxTag + 1, false);
      for (const auto& [other, object] : objects_)
        if (auto* held = dynamic_cast<twImageImpl*>(object); held && held != image) {
          const int t = held->GetTagNumber();
          if (t >= 1 && t <= kMaxTag)
            taken[size_t(t)] = true;
        }
      for (int t = 1; t <= kMaxTag; ++t)
        if (!taken[size_t(t)]) {
          image->SetTagNumber(t);
          break;
        }
    }
    app->SetLongFlag(kTagNumberFlag, image->GetTagNumber(), true);
  }
  // One selected image at most.
  const std::list<int> previous = selection;
  for (int other : previous)
    if (twImageImpl* held = Find(other))
      held->SetSelected(false, true);
  selection_.clear();
  image->SetSelected(true, notify);
  selection_.push_back(index);
}

void tw2DImageMgrImpl::ClearSelection()
{
  // Unselecting changes the list, so the loop runs over a copy.
  const std::list<int> previous = *GetSelectionList();
  for (int index : previous)
    UnselectImage(index);
}

// Drops the registered and built-in images and marks the view pictures invalid. Picture and depth
// buffers stay allocated in their slots, and scratch images are left as they are.
void tw2DImageMgrImpl::Clear()
{
  std::vector<twBasicObject*> owned;
  for (const auto& [index, object] : objects_) {
    // The event goes out once per index, even for a shared object, while the object itself is
    // collected once so that it is not deleted twice.
    PostImageEvent(kObjectDeleted, index);
    if (std::find(owned.begin(), owned.end(), object) == owned.end())
      owned.push_back(object);
  }
  objects_.clear();
  for (twBasicObject* object : owned)
    delete object;
  // Built-in textures are made again on the next GetBuiltInTexture call.
  builtIn_.clear();
  for (Slot& slot : slots_)
    slot.valid = false;
  InvalidateViewImages(kAllChannels);
  ResetContainers();
}

// --- Files ---------------------------------------------------------------------------------

std::unique_ptr<twImageImpl> tw2DImageMgrImpl::LoadImageFile(const wchar_t* path)
{
  if (!path)
    return nullptr;
  std::unique_ptr<twImageImpl> image = twImageMagick::LoadImageFile(GetApp(), path);
  if (!image)
    return nullptr;
  // The image gets its index here but is not in the map yet. The caller owns it and has to store
  // it under that same index, as Load does.
  image->SetIndex(GetNewObjectIndex());
  image->SetName(BaseName(path).c_str());
  // The path is kept exactly as passed, because FindImageByPath compares against this text.
  image->SetAnnotation(path);
  return image;
}

bool tw2DImageMgrImpl::Load(const wchar_t* modelPath, twChunkReader*, int, int* word, uint32_t, bool, int, int)
{
  std::unique_ptr<twImageImpl> image = LoadImageFile(modelPath);
  if (!image)
    return false;
  const int index = image->GetIndex();
  twImageImpl* held = image.release();
  objects_[index] = held;
  // The map entry and the caller's index are both in place before the creation event is posted, so
  // a listener can already look the image up.
  if (word)
    *word = index;
  PostCreatedObject(kTypeCode, held);
  return true;
}

bool tw2DImageMgrImpl::Save(const wchar_t* modelPath, twChunkWriter*, int, int, int* counter1, int*, int*, int, int,
                            bool)
{
  if (!modelPath || !counter1)
    return false;
  // Here counter1 is an input: it points to the id of the image to write. It is not changed.
  twImage* image = GetImage(*counter1);
  if (!image)
    return false;
  return twImageMagick::SaveImageFile(GetApp(), *image, modelPath);
}

// Reads a stored image path and returns the index of that image, loading it if needed, or -1. The
// record is a 4-byte count followed by that many 2-byte characters, in the machine's own byte
// order.
int tw2DImageMgrImpl::ReadImageReference(FILE* file, const wchar_t* folder)
{
  if (!file)
    return -1;
  uint32_t count = 0;
  // The limit of 4096 keeps a damaged count from causing a huge allocation. On this exit only the
  // count has been read, so the file position is not at the end of the record.
  if (std::fread(&count, 4, 1, file) != 1 || count == 0 || count > 4096)
    return -1;
  std::vector<char16_t> units(count);
  if (std::fread(units.data(), 2, count, file) != count)
    return -1;
  std::wstring name;
  for (char16_t unit : units) {
    // Characters after the first zero are padding for the name; they have already been read, so
    // the file position is past them.
    if (unit == 0)
      break;
    name.push_back(static_cast<wchar_t>(unit));
  }
  // A given folder replaces the stored one: "C:\maps\a.png" with folder "D:/new" becomes
  // "D:/new/a.png". With a null folder the stored path is used unchanged.
  if (folder) {
    const size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
      name.erase(0, slash + 1);
    name = std::wstring(folder) + L"/" + name;
  }
  // An image already loaded from this path is shared and not loaded a second time.
  const int found = FindImageByPath(name.c_str());
  if (found != -1)
    return found;
  int index = -1;
  return Load(name.c_str(), nullptr, 0, &index, 0, true, 0, 0) ? index : -1;
}

// --- Scratch and built-in images -----------------------------------------------------------

twImage* tw2DImageMgrImpl::Scratch(std::map<int, std::unique_ptr<twImageImpl>>& images, int key)
{
  // Indexing the map creates an empty entry for a new key, which is filled at once. The map keeps
  // ownership, so later calls with the same key return the same image with whatever was last drawn
  // into it.
  auto& slot = images[key];
  if (!slot)
    slot = std::make_unique<twImageImpl>(GetApp(), kScratchWidth, kScratchHeight, 4);
  return slot.get();
}

twImage* tw2DImageMgrImpl::GetScratchImage(int key) { return Scratch(scratchA_, key); }
twImage* tw2DImageMgrImpl::GetScratchImage2(int key) { return Scratch(scratchB_, key); }

// Builds a built-in texture and stores it in builtIn_, which owns it; the returned pointer is
// borrowed. Nothing is stored on failure, so the next request tries again. An index outside 0 to 6
// gives null.
twImageImpl* tw2DImageMgrImpl::MakeBuiltIn(int index)
{
  twApp* app = GetApp();
  if (index >= 0 && index <= 3) {
    // Indices 0 to 3 give sides of 128, 256, 512 and 1024 pixels.
    const int size = 128 << index;
    auto image = std::make_unique<twImageImpl>(app, size, size, 4);
    if (image->IsEmpty())
      return nullptr;
    // Draws a checkerboard of 8-pixel cells, white where the column and row cells are both even or
    // both odd. Pixel (0, 0) is white, (8, 0) black and (8, 8) white again.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        image->SetPixel32(x, y, (((y / 8) % 2 == 0) == ((x & 8) == 0)) ? 0xFFFFFFFFu : 0xFF000000u);
    twImageImpl* made = image.get();
    builtIn_[index] = std::move(image);
    return made;
  }
  if (index == 4 || index == 5) {
    const wchar_t* root = app ? app->GetPluginPath() : nullptr;
    const std::wstring path =
        std::wstring(root && *root ? root : L".") + L"/" + (index == 4 ? kPatternNumberFile : kPatternAZFile);
    std::unique_ptr<twImageImpl> image = twImageMagick::LoadImageFile(app, path.c_str());
    // Without the pattern file the smallest checkerboard stands in. It is not stored under this
    // index, so the file is used as soon as it can be read.
    if (!image)
      return dynamic_cast<twImageImpl*>(GetBuiltInTexture(0));
    image->SetIndex(GetNewObjectIndex());
    image->SetName(BaseName(path).c_str());
    image->SetAnnotation(path.c_str());
    twImageImpl* made = image.get();
    builtIn_[index] = std::move(image);
    return made;
  }
  if (index == 6) {
    // The colour table must hold at least 4096 entries, one for each pixel of the strip made
    // below.
    const twVec3f* table = app ? app->GetColorLUT(kFalseColorTable) : nullptr;
    if (!table)
      return nullptr;
    auto image = std::make_unique<twImageImpl>(app, 4096, 1, 4);
    if (image->IsEmpty())
      return nullptr;
    // Scales 0 to 1 up to 0 to 255, cutting off the fraction, so 0.5 gives 127. The clamp keeps
    // values outside that range from wrapping.
    auto byte = [](float v) { return std::clamp(static_cast<int>(v * 255.0f), 0, 255); };
    for (int i = 0; i < 4096; ++i)
      image->SetPixelRGBA(i, 0, byte(table[i].x), byte(table[i].y), byte(table[i].z), 255);
    twImageImpl* made = image.get();
    builtIn_[index] = std::move(image);
    return made;
  }
  return nullptr;
}

twImage* tw2DImageMgrImpl::GetBuiltInTexture(int index)
{
  const auto it = builtIn_.find(index);
  if (it != builtIn_.end())
    return it->second.get();
  return MakeBuiltIn(index);
}

// Binds the image's texture for a view and uploads the pixels only when that view has none yet.
// Later pixel changes therefore stay unseen until the texture is released. The OpenGL calls act on
// the current context, so the context belonging to the view has to be current.
bool tw2DImageMgrImpl::BindTexture(int view, twImageImpl* image)
{
  view = ResolveView(view);
  if (!image || image->IsEmpty() || view == -1)
    return false;
  unsigned name = image->GetTexture(view);
  if (name == 0) {
    GLuint made = 0;
    glGenTextures(1, &made);
    glBindTexture(GL_TEXTURE_2D, made);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const bool rgb = image->GetChannels() == 3;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are packed without padding. A 3-channel row of 5 pixels is 15 bytes, and the default
    // alignment of 4 would read the next row from byte 16. The push and pop around this keep the
    // setting from reaching other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, rgb ? 3 : 4, image->GetWidth(), image->GetHeight(), rgb ? GL_RGB : GL_RGBA,
                      GL_UNSIGNED_BYTE, image->GetConstPixels());
    glPopClientAttrib();
    image->SetTexture(view, made);
    name = made;
  }
  glBindTexture(GL_TEXTURE_2D, name);
  return true;
}

bool tw2DImageMgrImpl::BindBuiltInTexture(int view, int index)
{
  return BindTexture(view, dynamic_cast<twImageImpl*>(GetBuiltInTexture(index)));
}

bool tw2DImageMgrImpl::BindImageTexture(int view, int imageId) { return BindTexture(view, Find(imageId)); }

// Goes through each store that can hold textures for the view: registered, built-in and scratch
// images and the slots' pictures and depth images. The view number is used as given, so -1 does
// not stand for the active view here.
void tw2DImageMgrImpl::ReleaseViewTextures(int view)
{
  for (const auto& [index, object] : objects_)
    if (auto* image = dynamic_cast<twImageImpl*>(object))
      image->ReleaseTexture(view);
  for (auto& [index, image] : builtIn_)
    image->ReleaseTexture(view);
  for (auto* scratch : {&scratchA_, &scratchB_})
    for (auto& [key, image] : *scratch)
      image->ReleaseTexture(view);
  for (Slot& slot : slots_) {
    // Slots are filled on demand, so picture and depth image may each be absent.
    if (slot.image)
      slot.image->ReleaseTexture(view);
    if (slot.depth)
      slot.depth->ReleaseTexture(view);
  }
}

// --- View pictures -------------------------------------------------------------------------

int tw2DImageMgrImpl::ResolveView(int view)
{
  // -1 asks for the active view. A number out of range, or no display manager to ask, comes back
  // as -1.
  if (view == -1) {
    twDisplayMgr* display = GetApp() ? GetApp()->GetDisplayMgr() : nullptr;
    view = display ? display->GetActiveView() : -1;
  }
  return view >= 0 && view < kViews ? view : -1;
}

tw2DImageMgrImpl::Slot* tw2DImageMgrImpl::SlotOf(int view, int channel)
{
  // A view of -1 from ResolveView ends here as null, so callers can resolve the view first and
  // test just the slot. Slots lie view by view in one flat array.
  if (view < 0 || view >= kViews || channel < 0 || channel >= kChannels)
    return nullptr;
  return &slots_[size_t(view) * kChannels + size_t(channel)];
}

bool tw2DImageMgrImpl::ViewSize(int view, int& width, int& height)
{
  twDisplayMgr* display = GetApp() ? GetApp()->GetDisplayMgr() : nullptr;
  twShaderDataContext* info = display ? display->GetViewInfo(view) : nullptr;
  // On false, width and height are left untouched. A view without an area counts as having no
  // size, which keeps empty pictures from being made for it.
  if (!info || info->width <= 0 || info->height <= 0)
    return false;
  width = info->width;
  height = info->height;
  return true;
}

// Records what a view picture depends on: camera state, model-view matrix and size. Without a
// camera the first two keep their default values.
tw2DImageMgrImpl::Stamp tw2DImageMgrImpl::CurrentStamp(int view, int width, int height)
{
  Stamp stamp;
  twDisplayMgr* display = GetApp() ? GetApp()->GetDisplayMgr() : nullptr;
  if (twCamera* camera = display ? display->GetCamera(view) : nullptr) {
    stamp.camera = camera->GetState();
    stamp.modelView = camera->GetModelViewMatrix();
  }
  stamp.width = width;
  stamp.height = height;
  return stamp;
}

// Returns the slot's picture at the view's present size, replacing one of another size. A
// replacement destroys the old picture, so pointers handed out earlier become invalid. If no new
// picture can be made, the old one stays and null is returned.
twImageImpl* tw2DImageMgrImpl::SizedPicture(int view, Slot& slot)
{
  int width = 0, height = 0;
  if (!ViewSize(view, width, height))
    return nullptr;
  if (!slot.image || slot.image->GetWidth() != width || slot.image->GetHeight() != height) {
    auto picture = std::make_unique<twImageImpl>(GetApp(), width, height, 4);
    if (picture->IsEmpty())
      return nullptr;
    // -1 is the mark for an empty pixel. The new picture is also not valid until a caller has
    // filled it and called MarkValid.
    picture->Fill(-1);
    slot.image = std::move(picture);
    slot.valid = false;
  }
  return slot.image.get();
}

// The slot must have a picture; callers get one from SizedPicture first. The stamp is taken now,
// so the pixels must belong to the present camera.
void tw2DImageMgrImpl::MarkValid(int view, Slot& slot)
{
  slot.valid = true;
  slot.stamp = CurrentStamp(view, slot.image->GetWidth(), slot.image->GetHeight());
}

void tw2DImageMgrImpl::Invalidate(int view, int channel)
{
  if (channel == kAllChannels) {
    // SlotOf's result is used here without a null test, so the view must already be in range.
    for (int c = 0; c < kChannels; ++c)
      SlotOf(view, c)->valid = false;
  } else if (Slot* slot = SlotOf(view, channel)) {
    slot->valid = false;
  }
}

bool tw2DImageMgrImpl::HasViewImage(int view, int channel)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  if (!slot || !slot->image || !slot->valid)
    return false;
  int width = 0, height = 0;
  if (!ViewSize(view, width, height))
    return false;
  // Comparing stamps catches a moved camera or resized view even when nobody called an invalidate
  // method.
  return slot->stamp == CurrentStamp(view, width, height);
}

twImage* tw2DImageMgrImpl::GetViewImage(int view, int channel)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  if (!slot)
    return nullptr;
  // An existing picture is handed out at its own size: its readers walk
  // the picture's size, and a resize drops it anyway.
  if (slot->image)
    return slot->image.get();
  return SizedPicture(view, *slot);
}

void tw2DImageMgrImpl::InvalidateViewImages(int channel)
{
  for (int view = 0; view < kViews; ++view)
    Invalidate(view, channel);
}

void tw2DImageMgrImpl::InvalidateActiveViewImage(int channel)
{
  const int view = ResolveView(-1);
  // This test is required: with kAllChannels, Invalidate would otherwise use a null slot for view
  // -1.
  if (view != -1)
    Invalidate(view, channel);
}

void tw2DImageMgrImpl::InvalidateViewImage(int view, int channel)
{
  view = ResolveView(view);
  if (view != -1)
    Invalidate(view, channel);
}

// Lets outside code that drew into a picture declare it current, or withdraw that.
void tw2DImageMgrImpl::SetViewImageValid(int view, int channel, bool valid)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  if (!slot)
    return;
  // The mask goes back to all bits in both cases, also when the picture is being marked invalid.
  if (slot->image)
    slot->image->SetMask(-1);
  if (!valid) {
    slot->valid = false;
    return;
  }
  // A valid mark without a picture, or on a view without a size, would
  // promise pixels that do not exist.
  if (SizedPicture(view, *slot))
    MarkValid(view, *slot);
}

// Frees the picture and the depth image together, so pointers to either from earlier calls become
// invalid.
void tw2DImageMgrImpl::DeleteViewImage(int view, int channel)
{
  view = ResolveView(view);
  if (Slot* slot = SlotOf(view, channel)) {
    slot->image.reset();
    slot->valid = false;
    slot->depth.reset();
    slot->depthMark = false;
  }
}

// A picture filled this way counts as valid for the present camera. The result is 0 whether or not
// there was a picture to fill.
int tw2DImageMgrImpl::ClearViewImage(int view, int channel, int value)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  twImageImpl* picture = slot ? SizedPicture(view, *slot) : nullptr;
  if (!picture)
    return 0;
  picture->Fill(value);
  MarkValid(view, *slot);
  return 0;
}

// Reads the frame buffer into the slot's picture and returns the mask, or 0 if there is no picture
// to read into. The old textures are dropped because the pixels have changed.
int tw2DImageMgrImpl::CaptureViewImage(int view, int channel, int mask)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  twImageImpl* picture = slot ? SizedPicture(view, *slot) : nullptr;
  if (!picture)
    return 0;
  picture->ReadFramebuffer(1);
  picture->SetMask(mask);
  picture->ReleaseTextures(-1);
  MarkValid(view, *slot);
  return mask;
}

// Second half of a two-pass capture: CaptureViewImage has stored the low 24 bits of each number,
// and this adds 8 more from a second reading. The picture must still hold that first pass, as its
// pixels and mask are combined with the new ones.
void tw2DImageMgrImpl::CaptureViewImageHigh(int view, int channel, int mask)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  twImageImpl* picture = slot ? SizedPicture(view, *slot) : nullptr;
  if (!picture)
    return;
  twImageImpl high(GetApp(), picture->GetWidth(), picture->GetHeight(), 4);
  if (high.IsEmpty())
    return;
  high.ReadFramebuffer(-1);
  high.SetMask(mask);
  const size_t count = picture->PixelCount();
  for (size_t i = 0; i < count; ++i) {
    const int d = high.GetPixelMasked(i);
    const int e = picture->GetPixelMasked(i);
    // A pixel the low pass left empty stays empty: adding a top byte to -1
    // would forge a pick number.  One the high pass left empty still drops
    // its unmasked top byte (the alpha read back), which the merged mask
    // would otherwise take for part of the number.
    if (e == -1)
      continue;
    // A low part of 0x000012 with a high part of 3 gives 0x03000012.
    const uint32_t top = d == -1 ? 0u : static_cast<uint32_t>(d) << 24;
    picture->SetWord(i, static_cast<uint32_t>(e) + top);
  }
  // The mask changes only after the loop, because the loop still reads the picture through the low
  // mask. A low mask of 0x00FFFFFF and a high mask of 0x0F combine to 0x0FFFFFFF.
  picture->SetMask(static_cast<int>(static_cast<uint32_t>(picture->GetMask()) | (static_cast<uint32_t>(mask) << 24)));
  picture->ReleaseTextures(-1);
  MarkValid(view, *slot);
}

void tw2DImageMgrImpl::DrawViewImage(int view, int channel)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  if (!slot)
    return;
  // An existing picture is drawn without a look at its valid mark; callers that need a current one
  // ask HasViewImage first.
  if (slot->image)
    slot->image->DrawToView(view);
  else
    InvalidateViewImage(view, channel);
}

twImage* tw2DImageMgrImpl::GetViewDepthImage(int view, int channel)
{
  view = ResolveView(view);
  Slot* slot = SlotOf(view, channel);
  int width = 0, height = 0;
  if (!slot || !ViewSize(view, width, height))
    return nullptr;
  // The depth image follows the view's size like the picture does, but the slot's valid mark and
  // stamp do not cover it.
  if (!slot->depth || slot->depth->GetWidth() != width || slot->depth->GetHeight() != height) {
    auto depth = std::make_unique<twImageImpl>(GetApp(), width, height, 4);
    if (depth->IsEmpty())
      return nullptr;
    depth->SetFloatMode(true);
    slot->depth = std::move(depth);
  }
  return slot->depth.get();
}

// --- Frame buffer --------------------------------------------------------------------------

int tw2DImageMgrImpl::CreateFrameBuffer(int width, int height)
{
  // The old buffer goes first, so after a failed creation there is none and the rasterizing calls
  // return -1.
  DeleteFrameBuffer();
  frameBuffer_ = FB_Buffer::Create(width, height);
  return frameBuffer_ ? 0 : -1;
}

int tw2DImageMgrImpl::AttachFrameBuffer(int width, int height, void* records)
{
  DeleteFrameBuffer();
  frameBuffer_ = FB_Buffer::Attach(width, height, records);
  return frameBuffer_ ? 0 : -1;
}

void tw2DImageMgrImpl::DeleteFrameBuffer() { frameBuffer_.reset(); }

int tw2DImageMgrImpl::RasterizeMesh(int meshIndex, int mode, bool cullSign)
{
  // Returns -1 when no frame buffer has been created or attached.
  return frameBuffer_ ? frameBuffer_->RasterizeMesh(GetApp(), meshIndex, mode, cullSign) : -1;
}

int tw2DImageMgrImpl::RasterizePointSet(int pointSetIndex)
{
  return frameBuffer_ ? frameBuffer_->RasterizePointSet(GetApp(), pointSetIndex) : -1;
}

// --- Editing -------------------------------------------------------------------------------

int tw2DImageMgrImpl::ResizeImage(int imageId, int width, int height)
{
  twImageImpl* source = Find(imageId);
  if (!source || source->IsEmpty())
    return -1;
  // CreateImage also refuses sizes below 1, which keeps the divisions and remainders below from
  // dividing by zero. The result is a new 4-channel image; the source stays as it is.
  const int index = CreateImage(4, width, height);
  twImageImpl* result = Find(index);
  if (!result)
    return -1;
  const int sw = source->GetWidth(), sh = source->GetHeight();
  // When both sides shrink by whole factors, single pixels are picked without blending: from 512
  // to 128 the step is 4, so x = 5 reads column 20. An equal size uses step 1 and is a plain copy.
  if (sw >= width && sh >= height && sw % width == 0 && sh % height == 0) {
    const int stepX = sw / width, stepY = sh / height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        result->SetPixelInt(x, y, source->GetPixelInt(x * stepX, y * stepY));
  } else {
    // Other sizes blend neighbouring pixels at a position from 0 up to, but not including, 1: with
    // width 200, x = 100 samples at 0.5.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        result->SetPixelInt(x, y,
                            source->SampleIntBilinear(static_cast<float>(x) / static_cast<float>(width),
                                                      static_cast<float>(y) / static_cast<float>(height)));
  }
  return index;
}

// Turns the image in place under its own id. The result is -1 on every path, so it does not tell
// whether the image was turned.
int tw2DImageMgrImpl::RotateImage(int imageId, double degrees)
{
  twImageImpl* image = Find(imageId);
  if (!image || image->IsEmpty())
    return -1;
  const int w = image->GetWidth(), h = image->GetHeight();
  if (degrees == 180.0 || degrees == -180.0) {
    // A half turn reverses the pixel order. The reversed words are gathered first, since writing
    // straight into the image would overwrite words still to be read.
    std::vector<uint32_t> words(image->PixelCount());
    for (size_t k = 0; k < words.size(); ++k)
      words[k] = image->Word(words.size() - 1 - k);
    for (size_t k = 0; k < words.size(); ++k)
      image->SetWord(k, words[k]);
    image->ReleaseTextures(-1);
  } else if (degrees == 90.0 || degrees == -90.0) {
    // Width and height change places. In an image 3 wide and 2 high, +90 moves (0, 0) to (1, 0)
    // and (2, 1) to (0, 2).
    twImageImpl turned(GetApp(), h, w, image->GetChannels());
    if (turned.IsEmpty())
      return -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t word = image->Word(size_t(x) + size_t(y) * size_t(w));
        const int nx = degrees > 0 ? h - 1 - y : y;
        const int ny = degrees > 0 ? x : w - 1 - x;
        // The turned image is h pixels wide, so its rows are h words apart.
        turned.SetWord(size_t(nx) + size_t(ny) * size_t(h), word);
      }
    image->TakePixels(turned);
  } else {
    twImageMagick::Initialize(GetApp());
  }
  return -1;
}

int tw2DImageMgrImpl::ApplyGamma(int imageId, float gamma)
{
  twImageImpl* image = Find(imageId);
  if (!image || image->IsFloatMode())
    return -1;
  // An image this method does not handle is returned unchanged with its own id, while a missing or
  // float image gives -1.
  if (image->GetChannels() != 4 || image->IsEmpty())
    return imageId;
  unsigned char table[256];
  twImageImpl::BuildGammaTable(gamma, table);
  for (size_t i = 0, n = image->PixelCount(); i < n; ++i) {
    const uint32_t w = image->Word(i);
    // The three low bytes go through the table and the top byte, alpha, is kept. In 0x80402010 the
    // bytes 0x10, 0x20 and 0x40 are looked up and 0x80 stays.
    image->SetWord(i, uint32_t(table[w & 0xFF]) | uint32_t(table[(w >> 8) & 0xFF]) << 8 |
                          uint32_t(table[(w >> 16) & 0xFF]) << 16 | (w & 0xFF000000u));
  }
  image->ReleaseTextures(-1);
  return imageId;
}

int tw2DImageMgrImpl::StretchGreyRange(int imageId)
{
  twImageImpl* image = Find(imageId);
  twApp* app = GetApp();
  if (!image || !app)
    return -1;
  // Remembers whether the conversion to float was done here, so that an image that was already
  // float stays float at the end.
  const bool converted = !image->IsFloatMode();
  if (converted && !image->ConvertToFloatGrey())
    return -1;
  twTaskMgr* tasks = app->GetTaskMgr();
  // The editing itself is left to a task, which finds the image in float mode either way. The
  // reference held around the run keeps the record alive.
  if (twTaskData* record = tasks ? tasks->CreateTaskData(kEditMonoImageTask) : nullptr) {
    record->AddRef();
    record->opCode = 2;
    if (auto* mono = dynamic_cast<twTaskDataEditMonoImage*>(record))
      mono->imageId = imageId;
    tasks->RunTaskDirect(kEditMonoImageTask, record);
    record->Release();
  }
  if (converted)
    image->ConvertFloatToGrey(0);
  image->ReleaseTextures(-1);
  return imageId;
}

int tw2DImageMgrImpl::Reserved40(int, int)
{
  twImageMagick::Initialize(GetApp());
  return -1;
}

// Like the three methods after it, this changes the image in place and returns its id, or -1 if
// the image is missing or empty or the operation fails. Textures are released only after success.
int tw2DImageMgrImpl::FlipImage(int imageId, bool vertical)
{
  twImageImpl* image = Find(imageId);
  if (!image || image->IsEmpty() || !twImageMagick::Flip(GetApp(), *image, vertical))
    return -1;
  image->ReleaseTextures(-1);
  return imageId;
}

int tw2DImageMgrImpl::EqualizeImage(int imageId)
{
  twImageImpl* image = Find(imageId);
  if (!image || image->IsEmpty() || !twImageMagick::Equalize(GetApp(), *image))
    return -1;
  image->ReleaseTextures(-1);
  return imageId;
}

int tw2DImageMgrImpl::LevelImage(int imageId, int black, int white)
{
  twImageImpl* image = Find(imageId);
  if (!image || image->IsEmpty() || !twImageMagick::Level(GetApp(), *image, black, white))
    return -1;
  image->ReleaseTextures(-1);
  return imageId;
}

int tw2DImageMgrImpl::ConvolveImage(int imageId, int order, const double* kernel)
{
  twImageImpl* image = Find(imageId);
  // Order and kernel are tested before the call, so Convolve does not run with a null kernel or an
  // order below 1.
  if (!image || image->IsEmpty() || order < 1 || !kernel ||
      !twImageMagick::Convolve(GetApp(), *image, order, kernel))
    return -1;
  image->ReleaseTextures(-1);
  return imageId;
}

int tw2DImageMgrImpl::UnsharpMaskImage(int imageId, float radius, float sigma, float amount, float threshold)
{
  twImageImpl* image = Find(imageId);
  if (!image || image->IsEmpty())
    return -1;
  const bool floatMode = image->IsFloatMode();
  // The filter works on the byte form, so a float image is converted before it and back after it,
  // also when the filter fails. The caller thus finds the image in its former mode.
  if (floatMode)
    image->ConvertFloatToGrey(0);
  const bool done = twImageMagick::UnsharpMask(GetApp(), *image, radius, sigma, amount, threshold);
  if (floatMode)
    image->ConvertToFloatGrey();
  image->ReleaseTextures(-1);
  return done ? imageId : -1;
}

// Copies the source into the target with its corner at (x, y), which may be negative; parts
// outside the target are cut off. A dry run writes nothing. The result is -1 on every path.
int tw2DImageMgrImpl::PasteImage(bool dryRun, int sourceId, int targetId, int x, int y)
{
  twImageImpl* source = Find(sourceId);
  twImageImpl* target = Find(targetId);
  if (!source || !target)
    return -1;
  // The quick path needs two different images, because memcpy must not be given overlapping
  // memory.
  if (!dryRun && source != target && source->GetChannels() == 4 && target->GetChannels() == 4 && source->GetPixels() &&
      target->GetPixels()) {
    // Words as they are, a row at a time.
    const int first = std::max(0, -x), last = std::min(source->GetWidth(), target->GetWidth() - x);
    const auto* from = static_cast<const unsigned char*>(source->GetPixels());
    auto* to = static_cast<unsigned char*>(target->GetPixels());
    for (int j = std::max(0, -y); j < source->GetHeight() && y + j < target->GetHeight() && first < last; ++j)
      std::memcpy(to + 4 * (size_t(y + j) * size_t(target->GetWidth()) + size_t(x + first)),
                  from + 4 * (size_t(j) * size_t(source->GetWidth()) + size_t(first)), 4 * size_t(last - first));
    target->ReleaseTextures(-1);
    return -1;
  }
  // Images with other channel counts, or one image pasted into itself, go pixel by pixel through a
  // 32-bit word, with the bounds tested for each pixel.
  for (int j = 0; j < source->GetHeight(); ++j)
    for (int i = 0; i < source->GetWidth(); ++i) {
      const int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= target->GetWidth() || ty >= target->GetHeight())
        continue;
      uint32_t word = 0;
      source->GetPixelRGBA(&word, i, j, false);
      if (!dryRun)
        target->SetPixel32(tx, ty, word);
    }
  if (!dryRun)
    target->ReleaseTextures(-1);
  return -1;
}

// --- Map baking: the constrained-point passes and fillers ------------------------------------

int tw2DImageMgrImpl::GetUVKind(int mesh) { return twMapBakePasses(GetApp()).GetUVKind(mesh); }

// The baking calls from here on each build a temporary helper and return its result. The helper is
// gone after the call, so what has to last from one pass to the next is in the arguments, such as
// the point file and the image.
bool tw2DImageMgrImpl::RasterizeVertexUVPoints(twRasterContext& context, int mesh, int imageId,
                                               twConstrainedPointFile& file, int uvAttribute, bool project)
{
  return twMapBakePasses(GetApp()).RasterizeVertexUVPoints(context, mesh, imageId, file, uvAttribute, project);
}

bool tw2DImageMgrImpl::RasterizeCornerUVPoints(twRasterContext& context, int mesh, int imageId,
                                               twConstrainedPointFile& file, int cornerAttribute, int uvAttribute,
                                               bool project)
{
  return twMapBakePasses(GetApp()).RasterizeCornerUVPoints(context, mesh, imageId, file, cornerAttribute,
                                                           uvAttribute, project);
}

bool tw2DImageMgrImpl::WriteBasePoints(twRasterContext& context, twConstrainedPointFile& base, int imageId)
{
  return twMapBakePasses(GetApp()).WriteBasePoints(context, base, imageId);
}

bool tw2DImageMgrImpl::FillNormalMapFromPoints(twConstrainedPointFile& file, int imageId)
{
  return twMapBakePasses(GetApp()).FillNormalMapFromPoints(file, imageId);
}

bool tw2DImageMgrImpl::FillColorMapFromPoints(twConstrainedPointFile& file, int imageId)
{
  return twMapBakePasses(GetApp()).FillColorMapFromPoints(file, imageId);
}

bool tw2DImageMgrImpl::FillLayerMapFromPoints(twConstrainedPointFile& file, int imageId, int layer)
{
  return twMapBakePasses(GetApp()).FillLayerMapFromPoints(file, imageId, layer);
}

// Takes two point files, base and level, and passes both on with the caller's minimum and maximum
// pointers unchecked.
bool tw2DImageMgrImpl::FillDisplacementFromPoints(twConstrainedPointFile& base, twConstrainedPointFile& level,
                                                  int imageId, float* minimum, float* maximum)
{
  return twMapBakePasses(GetApp()).FillDisplacementFromPoints(base, level, imageId, minimum, maximum);
}

// Uses a map maker that also lives for this one call; the arguments go through unchanged.
int tw2DImageMgrImpl::CreateMeshMap(int mesh, int mode, int width, int height, const std::string& folder,
                                    const std::string& prefix, bool save, bool wrap, float maxUVLength)
{
  return twMeshMapMaker(GetApp()).CreateMeshMap(mesh, mode, width, height, folder, prefix, save, wrap, maxUVLength);
}
