#pragma once
// A test of the task commands on the real kernel: libtwTaskApi.so and
// libtwAppCore.so as a host links them, over a scratch plug-in root that
// holds the modules a test names, with view 0 open offscreen.  ctest runs
// every test in a process of its own, so each starts a fresh kernel.

#include "ApiHost.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

class KernelCommandTest : public ::testing::Test {
protected:
  using Modules = std::vector<std::pair<std::string, std::string>>;

  KernelCommandTest(const Modules& modules, int width, int height) : host_(modules), width_(width), height_(height)
  {
  }

  void SetUp() override
  {
    ASSERT_TRUE(host_.started());
    ASSERT_TRUE(host_.OpenView(width_, height_));
    app_ = twApi_GetApp(999);
    ASSERT_NE(app_, nullptr);
    display_ = app_->GetDisplayMgr();
    ASSERT_NE(display_, nullptr);
    camera_ = display_->GetCamera(0);
  }

  void Redraw()
  {
    ASSERT_EQ(twApi_ActivateContext(0, nullptr), 1);
    ASSERT_EQ(twApi_OnRedraw(0), 1);
  }

  // Writes the text to a file of the name in the scratch root and imports
  // it in the caller's thread, as a host that waits for it does.
  bool ImportText(const char* name, const std::string& text)
  {
    const std::filesystem::path file = host_.root() / name;
    std::ofstream(file) << text;
    return ApiHost::Import(file, false);
  }

  // Two triangles spanning the box (5, 5, 5) - (15, 9, 7), as ASCII STL.
  bool ImportSlab()
  {
    return ImportText("slab.stl",
                      "solid slab\n"
                      "facet normal 0 0 1\nouter loop\nvertex 5 5 5\nvertex 15 5 5\nvertex 15 9 7\nendloop\nendfacet\n"
                      "facet normal 0 0 1\nouter loop\nvertex 5 5 5\nvertex 15 9 7\nvertex 5 9 7\nendloop\nendfacet\n"
                      "endsolid slab\n");
  }

  ApiHost host_;
  const int width_;
  const int height_;
  twApp* app_ = nullptr;
  twDisplayMgr* display_ = nullptr;
  twCamera* camera_ = nullptr;
};
