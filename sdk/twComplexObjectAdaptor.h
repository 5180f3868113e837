#pragma once
// The one implementation of the complex object.  Indexed sets, point clouds,
// meshes and poly-surfaces derive from it and override the geometric
// operations.  Element selection keeps the current set and the changes since
// the owner last handled them; each set exists only while it is needed.

#include "twAppearanceAdaptor.h"
#include "twBasicObjectAdaptor.h"
#include "twComplexObject.h"
#include "twMat4.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

class twComplexObjectAdaptor : public twBasicObjectAdaptor, public virtual twComplexObject {
public:
  twComplexObjectAdaptor(twApp* app, uint32_t owner_type_code, uint32_t kind);
  ~twComplexObjectAdaptor() override;

  void Clear() override;

  void ResetBoundingBox() override
  {
    MarkChanged();
    box_ = twBox3f();
  }
  void SetBoundingBox(const twBox3f& box) override
  {
    MarkChanged();
    box_ = box;
  }
  void GetBoundingBox(twBox3f& out, int) override { out = box_; }

  void ResetVectors() override;
  void SetVector(int key, const twVec3f& v) override
  {
    MarkChanged();
    vectors_[key] = v;
  }
  void GetVector(twVec3f& out, int key) override { out = vectors_[key]; }
  void ResetMatrices() override;
  void SetMatrix(int key, const float m[16]) override;
  void GetMatrix(float out[16], int key) override;
  void ResetTransforms() override;
  void SetTransform(int key, const float m[16]) override;
  void GetTransform(float out[16], int key) override;
  void ApplyTransform(int, bool) override {}
  int LoadTransformFile(int key, const wchar_t* base_path) override;

  void SaveSelection() override;
  void RestoreSelection() override;
  void ClearSavedSelection() override;
  void SetElementLocked(int, bool) override {}
  bool IsElementLocked(int) override { return false; }
  void SetElementHidden(int, bool) override {}
  bool IsElementHidden(int) override { return false; }
  int GetNumSelectedElements() override;
  twElementSet* GetSelectedElements() override;
  void ClearElementSelection() override;
  bool IsElementSelected(int i) override;
  void SelectElementList(const std::vector<int>& elements, bool skip_hidden) override;
  using twComplexObject::SelectElementSet;
  void SelectElementSet(const twElementSet& elements, bool skip_hidden) override;
  void SelectElement(int i, bool skip_hidden) override;
  void DeselectElementList(const std::vector<int>& elements) override;
  using twComplexObject::DeselectElementSet;
  void DeselectElementSet(const twElementSet& elements) override;
  void DeselectElement(int i) override;
  void InvertElementSelection() override {}
  void ClearSelectionChanges() override;
  void ValidateElementSelection() override {}

  twAppearance* GetAppearance() override { return &appearance_; }
  twAppearance* GetAppearance2() override { return &appearance_; }

  void Hook36(int) override {}
  int Hook37() override { return 0; }
  void Hook38(int, int) override {}
  double Hook39() override { return 0.0; }

  void AddLinkedId(int id) override { AddTo(linked_, id); }
  void RemoveLinkedId(int id) override { RemoveFrom(linked_, id); }
  std::set<int>* GetLinkedIds() override { return linked_.get(); }
  void AddLinkedId2(int id) override { AddTo(linked2_, id); }
  void RemoveLinkedId2(int id) override { RemoveFrom(linked2_, id); }
  std::set<int>* GetLinkedIds2() override { return linked2_.get(); }

  uint64_t GetChangeSerial() override;
  // As GetChangeSerial, but blind to changes of the element selection
  // alone: what is drawn of every element whether selected or not (a
  // cloud's points) stays valid while the user selects.
  uint64_t GetContentSerial();
  // Cheap enough for every element setter: a load, and a store only on the
  // first change after the serial was last read.
  void MarkChanged() override
  {
    Mark(serial_);
    Mark(content_);
  }

  // Texture side files of the model.  Saves the images of texture slots 0,
  // 7 and 3 (in that order) that the image manager holds as TIFF files in
  // the model's folder and answers, per saved slot, the file name (without
  // folder) that the model's texture reference records.
  struct TextureFile {
    int slot;
    std::wstring name;
  };
  std::vector<TextureFile> SaveTextureSideFiles(const wchar_t* model_path);
  // Saves one image of the image manager as a TIFF side file in the
  // model's folder, under the image's name when it is a plain file name,
  // else `fallback_base` and the id; the path written, empty when nothing
  // was.
  std::wstring SaveImageSideFile(const wchar_t* model_path, int image_id, const std::wstring& fallback_base);
  // Resolves a stored texture reference: an image already loaded from that
  // path, else the file loaded as a new image; -1 when it cannot be had.
  // The image becomes texture slot 0 unless `assign` is false.  Only a plain
  // file name inside the model's folder is ever read.
  int LoadTextureReference(const wchar_t* model_folder, const wchar_t* stored_name, bool assign = true);

  // The changes since the owner last handled them, and the saved selection
  // (null when absent).
  const twElementSet* RecentlySelected() const { return recently_selected_.get(); }
  const twElementSet* RecentlyDeselected() const { return recently_deselected_.get(); }
  const twElementSet* SavedSelection() const { return saved_.get(); }

protected:
  using IntSet = std::unique_ptr<std::set<int>>;
  using ElementSet = std::unique_ptr<twElementSet>;

  // MarkChanged without the virtual call, for the element setters.
  void NoteChange() { twComplexObjectAdaptor::MarkChanged(); }
  // A change of the element selection and nothing else.
  void NoteSelectionChange() { Mark(serial_); }

  // Records a deselection in the selection sets (not in element flags).
  void RecordDeselection(int i);
  // The same for a whole set at once, and its counterpart for selection:
  // the sets only, the element flags are the caller's.
  void RecordDeselections(const twElementSet& elements);
  void RecordSelections(const twElementSet& elements);
  // Deletes the current and recently-selected sets when they became empty.
  void DropEmptySelectionSets();
  // The current selection set, leaving it to the caller to clear.
  ElementSet TakeCurrentSelection() { return std::move(current_); }

private:
  // The serial sits above bit 0; bit 0 says that a change came after the
  // serial was last handed out.
  static constexpr uint64_t kChangedBit = 1;

  static void Mark(std::atomic<uint64_t>& serial)
  {
    if (!(serial.load(std::memory_order_relaxed) & kChangedBit))
      serial.fetch_or(kChangedBit, std::memory_order_relaxed);
  }
  static uint64_t Current(std::atomic<uint64_t>& serial);
  static void AddTo(IntSet& set, int id);
  static void RemoveFrom(IntSet& set, int id);

  ElementSet recently_deselected_;
  ElementSet recently_selected_;
  ElementSet saved_;
  ElementSet current_;
  twAppearanceAdaptor appearance_;
  std::map<int, twVec3f> vectors_;
  std::map<int, twMat4f> matrices_;
  std::map<int, twMat4f> transforms_;
  twBox3f box_;
  twBox3f second_box_;
  IntSet linked_;
  IntSet linked2_;
  std::atomic<uint64_t> serial_;
  std::atomic<uint64_t> content_;
};
