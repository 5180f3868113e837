#pragma once
// A test on the stand-in kernel: it starts clean and is left clean, whatever
// an earlier test or this one put in it.

#include "twStubKernel.h"

#include <gtest/gtest.h>

class StubKernelTest : public ::testing::Test {
protected:
  void SetUp() override { stub().Reset(); }
  void TearDown() override { stub().Reset(); }
  static twStubKernel& stub() { return twStubKernel::Get(); }
};
