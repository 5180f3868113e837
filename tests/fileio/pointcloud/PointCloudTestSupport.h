#pragma once
// Small helpers shared by the point-cloud tests: colours as readable text,
// files written and read whole, and the invariants every block of the
// reader keeps whatever it was fed.

#include "twAttributeTypes.h"
#include "twPointCloudTextReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string Rgba(int r, int g, int b, int a)
{
  return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a);
}

inline std::string Rgba(TData32 colour) { return Rgba(colour.rgba.r, colour.rgba.g, colour.rgba.b, colour.rgba.a); }

// A reader array as a plain vector, to compare with expected values.
template <class Array>
std::vector<typename Array::value_type> Plain(const Array& array)
{
  return {array.begin(), array.end()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void ExpectConsistent(const twPointCloudTextReader::Block& block)
{
  const size_t count = block.positions.size();
  EXPECT_TRUE(block.colours.empty() || block.colours.size() == count);
  EXPECT_TRUE(block.normals.empty() || block.normals.size() == count);
  EXPECT_TRUE(block.colourIndices.empty() || block.colourIndices.size() == count);
  for (const twVec3f& p : block.positions)
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  for (uint16_t index : block.colourIndices)
    ASSERT_LE(index, 4095);
}
