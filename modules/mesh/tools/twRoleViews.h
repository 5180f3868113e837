#pragma once
// twRoleViews: the side-by-side arrangement of the tools that work on one
// shape in two or three views at once (the morph anchor editor, the point
// anchors).  Entering asks the desktop for the three-view layout and shows
// views 1 to 3 in perspective, each fitted to the scene at its next draw;
// leaving asks for the single view again and gives views 1 to 3 the view
// types they had before.

class twApp;

class twRoleViews {
public:
  // Saves the view types, posts the layout and sets the views up.
  void Enter(twApp* app);
  // Posts the single-view layout.
  static void PostSingleView(twApp* app);
  // Views 1 to 3 get their saved types back (views that had no camera at
  // Enter are left as they are).
  void RestoreViewTypes(twApp* app);

private:
  static constexpr int kFirstView = 1;
  static constexpr int kViews = 3;
  int saved_[kViews] = {-1, -1, -1};
};
