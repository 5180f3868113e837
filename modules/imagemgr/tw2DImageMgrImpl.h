#pragma once
// The image manager of the image module (type code 0x1C000000, type name
// "Image") and the module's frame: the image objects by index, the per-view
// pick and depth pictures (10 views x 7 channels), the built-in textures,
// the scratch (monitor) images, texture binding, editing and the software
// frame buffer.
//
// View pictures carry the stamp they were made under: the camera and the
// view's size.  A stale stamp reads as invalid, so a camera turned without
// an invalidation (the camera task) or a resized view never hands a picking
// pass an old picture.  Pictures, depth pictures, built-in and scratch
// images are owned here and freed with the manager; views and channels
// outside the tables are refused before any index is formed.
//
// After ReplaceImage one image sits under two indices; it is destroyed once,
// when the last index naming it goes.

#include "tw2DImageMgr.h"
#include "twCameraState.h"
#include "twImageImpl.h"
#include "twMat4.h"
#include "twObjectMgrAdaptor.h"

#include <array>
#include <map>
#include <memory>
#include <string>

class FB_Buffer;
class twConstrainedPointFile;
class twRasterContext;

class tw2DImageMgrImpl : public twObjectMgrAdaptor, public virtual tw2DImageMgr {
public:
  static constexpr int kTypeCode = 0x1C000000;
  static constexpr int kViews = 10;
  static constexpr int kChannels = 7;
  static constexpr int kScratchWidth = 320;
  static constexpr int kScratchHeight = 240;
  // Built-in textures 4 and 5, under the plug-in root.
  static constexpr const wchar_t* kPatternNumberFile = L"Texture/TestPatternNumber.tif";
  static constexpr const wchar_t* kPatternAZFile = L"Texture/TestPatternAZ.tif";

  tw2DImageMgrImpl();
  ~tw2DImageMgrImpl() override;
  tw2DImageMgrImpl(const tw2DImageMgrImpl&) = delete;
  tw2DImageMgrImpl& operator=(const tw2DImageMgrImpl&) = delete;

  // --- twObjectMgr -------------------------------------------------------------
  // The first application stays: a second SetApp cannot re-home pictures
  // made under the first one's views.
  void SetApp(twApp* app) override;
  const wchar_t* GetTypeName() override { return L"Image"; }
  // Every image deleted (ObjectDeleted posted), built-in textures dropped,
  // every view picture invalid; view, depth and scratch images kept.
  void Clear() override;
  // Reads an image file at modelPath into a new image; the new index goes
  // to *word (untouched on failure).
  bool Load(const wchar_t* modelPath, twChunkReader* in, int fileType, int* word, uint32_t headerVersion,
            bool headerMagicOk, int mergeMode, int reserved) override;
  // Writes the image whose index *counter1 holds to modelPath.
  bool Save(const wchar_t* modelPath, twChunkWriter* out, int kind, int fileType, int* counter1, int* counter2,
            int* counter3, int progressFrom, int progressTo, bool selectedOnly) override;
  bool DeleteObject(int index, bool keepInTrash) override;
  void SelectObject(int index, bool notify) override;
  void ClearSelection() override;

  // --- tw2DImageMgr ------------------------------------------------------------
  bool HasViewImage(int view, int channel) override;
  bool HasImage(int imageId) override;
  int FindImageByPath(const wchar_t* path) override;
  twImage* GetViewImage(int view, int channel) override;
  twImage* GetImage(int imageId) override;
  int CreateImage(int channels, int width, int height) override;
  int CopyImage(int imageId, bool forceRgba) override;
  int ReplaceImage(int targetId, int sourceId) override;
  void AddImageUser(int imageId, int user) override;
  void RemoveImageUser(int imageId, int user) override;
  int GetNumImageUsers(int imageId) override;
  twImage* GetScratchImage(int key) override;
  twImage* GetScratchImage2(int key) override;
  twImage* GetBuiltInTexture(int index) override;
  bool BindBuiltInTexture(int view, int index) override;
  bool BindImageTexture(int view, int imageId) override;
  void ReleaseViewTextures(int view) override;
  void InvalidateViewImages(int channel) override;
  void InvalidateActiveViewImage(int channel) override;
  void InvalidateViewImage(int view, int channel) override;
  void SetViewImageValid(int view, int channel, bool valid) override;
  void DeleteViewImage(int view, int channel) override;
  int ClearViewImage(int view, int channel, int value) override;
  int CaptureViewImage(int view, int channel, int mask) override;
  void CaptureViewImageHigh(int view, int channel, int mask) override;
  void DrawViewImage(int view, int channel) override;
  twImage* GetViewDepthImage(int view, int channel) override;
  int CreateFrameBuffer(int width, int height) override;
  int AttachFrameBuffer(int width, int height, void* records) override;
  void DeleteFrameBuffer() override;
  int RasterizeMesh(int meshIndex, int mode, bool cullSign) override;
  int RasterizePointSet(int pointSetIndex) override;
  int ResizeImage(int imageId, int width, int height) override;
  int FlipImage(int imageId, bool vertical) override;
  int RotateImage(int imageId, double degrees) override;
  int EqualizeImage(int imageId) override;
  int StretchGreyRange(int imageId) override;
  int Reserved40(int, int) override;
  int ApplyGamma(int imageId, float gamma) override;
  int LevelImage(int imageId, int black, int white) override;
  int ConvolveImage(int imageId, int order, const double* kernel) override;
  int UnsharpMaskImage(int imageId, float radius, float sigma, float amount, float threshold) override;
  int PasteImage(bool dryRun, int sourceId, int targetId, int x, int y) override;

  // --- Inside the module ---------------------------------------------------------
  // The image under an index, as the module's class; null when unknown
  // (silently).
  twImageImpl* Find(int imageId) const;
  // Registers an image under a new index (posting nothing); answers the
  // index.
  int Register(std::unique_ptr<twImageImpl> image);
  // A new image of the channels and size in the given float mode; -1 as
  // CreateImage.
  int CreateImageInMode(int channels, int width, int height, bool floatMode);
  // The image reference of a stored file: a count, then the file name
  // (joined to the folder when one is given); the index of the image
  // loaded from it, -1 when it cannot be had.
  int ReadImageReference(FILE* file, const wchar_t* folder);
  void UnselectImage(int index);
  int CopyAsRgba(int imageId) { return CopyImage(imageId, true); }
  // The file's image (upright, 4 channels) under a new index, named after
  // the file, annotated with the path, not yet in the object map; null
  // when it cannot be read.
  std::unique_ptr<twImageImpl> LoadImageFile(const wchar_t* path);

  // Map baking's constrained-point passes and fillers (twMapBakePasses).
  int GetUVKind(int mesh);
  bool RasterizeVertexUVPoints(twRasterContext& context, int mesh, int imageId, twConstrainedPointFile& file,
                               int uvAttribute, bool project);
  bool RasterizeCornerUVPoints(twRasterContext& context, int mesh, int imageId, twConstrainedPointFile& file,
                               int cornerAttribute, int uvAttribute, bool project);
  bool WriteBasePoints(twRasterContext& context, twConstrainedPointFile& base, int imageId);
  bool FillNormalMapFromPoints(twConstrainedPointFile& file, int imageId);
  bool FillColorMapFromPoints(twConstrainedPointFile& file, int imageId);
  bool FillLayerMapFromPoints(twConstrainedPointFile& file, int imageId, int layer);
  bool FillDisplacementFromPoints(twConstrainedPointFile& base, twConstrainedPointFile& level, int imageId,
                                  float* minimum, float* maximum);

  // One map of a plain mesh drawn in its UV layout (twMeshMapMaker); the
  // new image's id, -1 when no map is made.
  int CreateMeshMap(int mesh, int mode, int width, int height, const std::string& folder, const std::string& prefix,
                    bool save, bool wrap, float maxUVLength);

private:
  // What a picture was made under: the camera's viewing parameters, the
  // model-view its last frame set up (it carries the drag rotation the
  // parameters leave out) and the view's size.  Nothing here is read from
  // GL, so the answer does not depend on the matrices current when asked.
  struct Stamp {
    twCameraState camera;
    twMat4d modelView;
    int width = 0;
    int height = 0;
    bool operator==(const Stamp& o) const
    {
      return camera.viewType == o.camera.viewType && camera.fieldOfView == o.camera.fieldOfView &&
             camera.nearClip == o.camera.nearClip && camera.farClip == o.camera.farClip &&
             camera.eye == o.camera.eye && camera.center == o.camera.center && camera.up == o.camera.up &&
             modelView == o.modelView && width == o.width && height == o.height;
    }
  };
  struct Slot {
    std::unique_ptr<twImageImpl> image;
    bool valid = false;
    Stamp stamp;
    std::unique_ptr<twImageImpl> depth;
    bool depthMark = false;
  };

  // View -1 becomes the active view; -1 when the view is outside the table.
  int ResolveView(int view);
  // The slot of a view (already resolved) and channel 0-6; null outside.
  Slot* SlotOf(int view, int channel);
  // The view's size from the display manager; false for a view without
  // one (no record, closed, or not yet sized).
  bool ViewSize(int view, int& width, int& height);
  Stamp CurrentStamp(int view, int width, int height);
  // The slot's picture at the view's size: kept when it has that size,
  // else made anew with every word -1 (nothing drawn).  Null when the view
  // has no size.
  twImageImpl* SizedPicture(int view, Slot& slot);
  void MarkValid(int view, Slot& slot);
  // Clears the valid marks of channel 0-6 or all of them (8) of a view.
  void Invalidate(int view, int channel);
  // Destroys an image unless another index still names it.
  void DestroyUnlessShared(int index, twBasicObject* object);
  twImageImpl* MakeBuiltIn(int index);
  bool BindTexture(int view, twImageImpl* image);
  twImage* Scratch(std::map<int, std::unique_ptr<twImageImpl>>& images, int key);
  void PostImageEvent(int code, int index);

  std::map<int, std::unique_ptr<twImageImpl>> builtIn_;
  std::map<int, std::unique_ptr<twImageImpl>> scratchA_;
  std::map<int, std::unique_ptr<twImageImpl>> scratchB_;
  std::array<Slot, kViews * kChannels> slots_;
  std::unique_ptr<FB_Buffer> frameBuffer_;
};
