/*
 * Switches to three perspective views and later brings the old view types back. Enter fills
 * saved_, which RestoreViewTypes reads, so Enter has to come first. Leaving takes two calls, since
 * PostSingleView changes only the layout and RestoreViewTypes only the cameras.
 */
#include "twRoleViews.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMsg.h"

// Named: the sources of the module share unity batches.
namespace role_views {
constexpr uint16_t kMsgViewLayout = 72;
constexpr int kLayoutThreeViews = 6;
constexpr int kLayoutSingle = 1;
constexpr int kPerspective = 0;
}  // namespace role_views

void twRoleViews::Enter(twApp* app)
{
  twDisplayMgr* display = app->GetDisplayMgr();
  // The types are read before the layout message goes out, so they describe the views as the user
  // had them.
  for (int k = 0; k < kViews; ++k) {
    twCamera* camera = display->GetCamera(kFirstView + k);
    saved_[k] = camera ? camera->GetViewType() : -1;
  }
  const twMsg layout = twMsg::Ints(twMsg::kNotice, role_views::kMsgViewLayout, role_views::kLayoutThreeViews);
  app->SendMsg(&layout);
  for (int k = 0; k < kViews; ++k) {
    twCamera* camera = display->GetCamera(kFirstView + k);
    if (!camera)
      continue;
    camera->SetViewType(role_views::kPerspective);
    camera->Update();
    camera->SetFitRequest(true);
  }
}

void twRoleViews::PostSingleView(twApp* app)
{
  const twMsg layout = twMsg::Ints(twMsg::kNotice, role_views::kMsgViewLayout, role_views::kLayoutSingle);
  app->SendMsg(&layout);
}

void twRoleViews::RestoreViewTypes(twApp* app)
{
  twDisplayMgr* display = app->GetDisplayMgr();
  for (int k = 0; k < kViews; ++k) {
    twCamera* camera = display->GetCamera(kFirstView + k);
    // The saved types start at -1, so a restore without an earlier Enter changes nothing.
    if (!camera || saved_[k] < 0)
      continue;
    camera->SetViewType(saved_[k]);
    camera->Update();
  }
}
