#include "twGLContext.h"
#include "twPluginMaps.h"
#include "twTask.h"
#include "twShader.h"
#include "twShaderDataContext.h"
#include "twSharedLibrary.h"
#include "twVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(BasicPlugin, ExportsTheContextPassAndTheFieldBackupTask)
{
  twSharedLibrary module;
  ASSERT_TRUE(module.Open(TW_BASIC_PLUGIN)) << module.Error();
  auto version = module.Function<twGetTWVersionFn>("GetTWVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(0), twKernelVersion);

  auto managers = module.Function<twGetObjectMgrMapFn>("GetObjectMgrMap");
  ASSERT_NE(managers, nullptr);
  EXPECT_TRUE(managers()->empty());
  for (const char* absent : {"GetCamera", "GetToolMap", "GetWidgetMap", "GetFileIOMap"})
    EXPECT_EQ(module.Symbol(absent), nullptr) << absent;

  auto tasks = module.Function<twGetTaskMapFn>("GetTaskMap");
  ASSERT_NE(tasks, nullptr);
  const twTaskMap* offered = tasks();
  EXPECT_EQ(offered->count(1), 1u);
  // Whoever asks owns what the factories made.
  for (const auto& [id, task] : *offered)
    delete task;

  auto shaders = module.Function<twGetShaderMapFn>("GetShaderMap");
  ASSERT_NE(shaders, nullptr);
  twShader* first = shaders()->at(0);
  twShaderMap* map = shaders();
  ASSERT_EQ(map->size(), 1u);
  twShader* second = map->at(0);
  EXPECT_NE(first, second) << "a fresh shader on every call";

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
  delete first;
  delete second;
  // The module stays loaded, as the kernel keeps it.
  module.Detach();
}

}  // namespace
