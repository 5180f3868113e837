// The application object inside a CAD host (application type 100).  Its
// own test program: the first application object of a process fixes the
// lock names for the whole process.

#include "twAppImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(AppImplInCadHost, FixedLockNamesTextModeAndSilentProgress)
{
  char pattern[] = "/tmp/twAppTestXXXXXX";
  const std::string root = mkdtemp(pattern);
  std::ofstream(root + "/libtwAppCore.so") << "x";
  testing::internal::CaptureStdout();
  twAppImpl app(100, fs::path(root).wstring().c_str());
  testing::internal::GetCapturedStdout();
  fs::remove_all(root);

  EXPECT_EQ(app.AppLockName(), L"twAppRhinoPlugin");
  EXPECT_EQ(app.BusyLockName(), L"twAppRhinoPluginBG");
  EXPECT_EQ(app.MessageLockName(), L"twAppRhinoPluginMsg");

  app.SetProgressRange(10);
  app.SetProgress(3);
  EXPECT_EQ(app.GetProgress(), 3) << "progress still counts";
  app.EndProgress();
  twMsg status = twMsg::Ints(0, 32, 17);
  app.SendMsg(&status);
  EXPECT_STREQ(app.GetStatusText(1), "Select Face=17") << "always text mode";
  EXPECT_EQ(app.GetNumMsg(), 0) << "no progress records, no status records";
}

}  // namespace
