#pragma once
// twProjectionImageLayers: what the image-layer projection tools ask of the
// image manager and of the mesh under the cursor.  A mesh carries up to 60
// UV layers (vertex attribute 352 + k, with the companion 413 + k marking
// the vertices that belong to layer k), each bound to an image of the image
// manager; the tools report and select the image of the first layer, in
// increasing order, that holds the whole face under the cursor.
//
// Image ids are the image manager's object indices.  Everything answers
// "none" without an image manager, so the tools stay inert where the
// program has no images.

class tw2DImageMgr;
class twApp;
class twTriMesh;

class twProjectionImageLayers {
public:
  explicit twProjectionImageLayers(twApp* app) : app_(app) {}

  tw2DImageMgr* Images();
  // The image of the first UV layer (1 to 60) whose companion marks all
  // three vertices of the face and whose image exists; -1 when none (also
  // for a face the mesh does not hold).
  int LayerImage(twTriMesh* mesh, int face);
  // Whether the image manager's selection list holds anything.
  bool AnySelected();
  // The active (last selected) image when it exists; -1 otherwise.
  int SelectedImage();
  // Posts {1, 12, name, description} of the image (the notice a selection
  // makes), the texts copied into the application's string pool.
  void Announce(int imageId);
  // Selects the image (with its notice).
  void Select(int imageId);
  void SelectAll();
  void ClearSelection();

private:
  twApp* app_;
};
