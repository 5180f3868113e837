/*
 * Pairs each plug-in with its place under the host's root, then before each test requires a
 * started host and a background colour other than the -1 triple.
 */
#include "ImportFrameFixture.h"

#include <filesystem>

ImportFrameFixture::ImportFrameFixture()
    : host_({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
             {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
             {TW_IMAGE_PLUGIN, "Plugins/twImageMgr.so"},
             {TW_FILEIO_PLUGIN, "FileIO/" + std::filesystem::path(TW_FILEIO_PLUGIN).filename().string()}})
{
}

void ImportFrameFixture::SetUp()
{
  ASSERT_TRUE(host_.started());
  background_ = host_.FlatBackground();
  ASSERT_NE(background_, (Pixel{-1, -1, -1})) << "no app";
}
