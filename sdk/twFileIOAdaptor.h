#pragma once
// The shared base of every file-format handler: it keeps the application
// the kernel registered the handler with and the file-type id it was
// registered under.  Handlers live as long as their module.

#include "twFileIO.h"

class twFileIOAdaptor : public twFileIO {
public:
  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  void SetFileType(int fileType) override { file_type_ = fileType; }
  int GetFileType() override { return file_type_; }
  int IntQuery1() override { return 0; }

protected:
  twApp* app_ = nullptr;
  int file_type_ = -1;
};
