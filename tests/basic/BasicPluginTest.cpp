#include "twCamera.h"
#include "twGLContext.h"
#include "twPluginMaps.h"
#include "twTask.h"
#include "twTool.h"
#include "twShader.h"
#include "twShaderDataContext.h"
#include "twSharedLibrary.h"
#include "twMultiWidget.h"
#include "twVersion.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(BasicPlugin, ExportsCamerasFramePassesAndTasks)
{
  twSharedLibrary module;
  ASSERT_TRUE(module.Open(TW_BASIC_PLUGIN)) << module.Error();
  auto version = module.Function<twGetTWVersionFn>("GetTWVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(0), twKernelVersion);

  auto managers = module.Function<twGetObjectMgrMapFn>("GetObjectMgrMap");
  ASSERT_NE(managers, nullptr);
  EXPECT_TRUE(managers()->empty());
  EXPECT_EQ(module.Symbol("GetFileIOMap"), nullptr);

  // Four cameras, made once: every call hands out the same ones.
  auto cameras = module.Function<twGetCameraFn>("GetCamera");
  ASSERT_NE(cameras, nullptr);
  const twCameraList first_cameras = *cameras();
  ASSERT_EQ(first_cameras.size(), 4u);
  EXPECT_EQ(*cameras(), first_cameras);
  EXPECT_EQ(std::set<twCamera*>(first_cameras.begin(), first_cameras.end()).size(), 4u);

  auto tasks = module.Function<twGetTaskMapFn>("GetTaskMap");
  ASSERT_NE(tasks, nullptr);
  const twTaskMap* offered = tasks();
  std::vector<int> task_ids;
  for (const auto& [id, task] : *offered)
    task_ids.push_back(id);
  EXPECT_EQ(task_ids, (std::vector<int>{0, 1, 5, 0xE003, 0xE004, 0xF002}));
  // Whoever asks owns what the factories made.
  for (const auto& [id, task] : *offered)
    delete task;

  // The navigation and light tools; the scheme the tool manager pushes on
  // Alt and the one it pushes on the right button are two objects of one
  // class.
  auto tools = module.Function<twGetToolMapFn>("GetToolMap");
  ASSERT_NE(tools, nullptr);
  const twToolMap* offered_tools = tools();
  std::vector<int> tool_ids;
  for (const auto& [id, tool] : *offered_tools)
    tool_ids.push_back(id);
  EXPECT_EQ(tool_ids, (std::vector<int>{0x1001, 0x1003, 0x100F, 0x1010, 0x1011, 0x1012, 0x1013, 0x1014, 0x1015,
                                        0x1016, 0x1017, 0x1018, 0x1019, 0x101A, 0x101B, 0x101D, 0x1020, 0x1022,
                                        0x1025}));
  EXPECT_NE(offered_tools->at(0x1001), offered_tools->at(0x100F));
  for (const auto& [id, tool] : *offered_tools)
    delete tool;

  auto shaders = module.Function<twGetShaderMapFn>("GetShaderMap");
  ASSERT_NE(shaders, nullptr);
  const twShaderMap first = *shaders();
  const twShaderMap map = *shaders();
  std::vector<int> shader_ids;
  for (const auto& [id, shader] : map)
    shader_ids.push_back(id);
  // The twelve passes and the ten widget shaders.
  EXPECT_EQ(shader_ids, (std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 0x10004, 0xA0000, 0xA0001, 0xA0002,
                                          0xA0005, 0xA0006, 0xA0007, 0xA0008, 0xA0009, 0xA000A, 0xA000C}));
  twShader* second = map.at(0);
  EXPECT_NE(first.at(0), second) << "a fresh shader on every call";

  // Twelve widgets, none under 3 or 4; the three multi-plane widgets are
  // distinct objects with 2, 3 and 20 planes.
  auto widgets = module.Function<twGetWidgetMapFn>("GetWidgetMap");
  ASSERT_NE(widgets, nullptr);
  const twWidgetMap offered_widgets = *widgets();
  std::vector<int> widget_ids;
  for (const auto& [id, widget] : offered_widgets)
    widget_ids.push_back(id);
  EXPECT_EQ(widget_ids, (std::vector<int>{0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  std::set<twWidget*> distinct;
  for (const auto& [id, widget] : offered_widgets)
    distinct.insert(widget);
  EXPECT_EQ(distinct.size(), 12u);
  const int planes[3] = {2, 3, 20};
  for (int i = 0; i < 3; ++i) {
    auto* multi = dynamic_cast<twMultiWidget*>(offered_widgets.at(8 + i));
    ASSERT_NE(multi, nullptr) << 8 + i;
    EXPECT_EQ(multi->GetCount(), planes[i]);
  }
  for (const auto& [id, widget] : offered_widgets)
    delete widget;

  // The pass of the module creates an offscreen context for a record made
  // here: the record class is recognised across the module boundary.
  twShaderDataContext view;
  view.initialised = 0;
  view.contextMode = -2;
  view.width = 32;
  view.height = 24;
  testing::internal::CaptureStdout();
  second->Draw(&view, 0);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(view.renderContext, nullptr);
  EXPECT_EQ(view.width, 32);
  EXPECT_EQ(view.height, 24);
  EXPECT_EQ(view.redBits, 8);
  twGLDeleteContext(static_cast<twGLContext*>(view.renderContext));
  for (const twShaderMap* made : {&first, &map})
    for (const auto& [id, shader] : *made)
      delete shader;
  // The module stays loaded, as the kernel keeps it.
  module.Detach();
}

}  // namespace
