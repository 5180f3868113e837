#pragma once
// What a host meets first, as the import-frame tests set it up: a scratch
// plug-in root with the real twBasic, twKernel and twImageMgr and the file
// module the test is built with (TW_FILEIO_PLUGIN, in FileIO), the kernel
// started through its C interface, no floor grid and the flat background,
// so that every pixel off the imported objects is the background colour.

#include "ApiHost.h"
#include "Picture.h"

#include <gtest/gtest.h>

class ImportFrameFixture : public ::testing::Test {
protected:
  ImportFrameFixture();
  void SetUp() override;

  ApiHost host_;
  Pixel background_{};
};
