#pragma once
// The progress range of one mesh's series of sections, ended on every way
// out of it.

#include "twApp.h"

class twSectionProgress {
public:
  explicit twSectionProgress(twApp* app) : app_(app)
  {
    if (app_)
      app_->SetProgressRange(100);
  }
  ~twSectionProgress()
  {
    if (app_)
      app_->EndProgress();
  }
  twSectionProgress(const twSectionProgress&) = delete;
  twSectionProgress& operator=(const twSectionProgress&) = delete;

  void Set(int position)
  {
    if (app_)
      app_->SetProgress(position);
  }

private:
  twApp* app_;
};
