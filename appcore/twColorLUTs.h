#pragma once
// Colour lookup tables (4096 RGB entries) with which shaders colour values.
// The four standard tables load once from text files in the Texture folder
// beside the kernel; a missing file leaves its table black for good.

#include "twVec3.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class twColorLUTs {
public:
  static constexpr int kEntries = 4096;

  explicit twColorLUTs(std::wstring plugin_folder) : folder_(std::move(plugin_folder)) {}

  // The table of that id, created (and loaded, for the standard ids) on
  // first use.  The pointer stays valid for the life of this object.
  const twVec3f* Get(int table_id);

  // File name of a standard table id, or empty for other ids.
  static const wchar_t* FileName(int table_id);

private:
  using Table = std::array<twVec3f, kEntries>;
  void Load(int table_id, Table& table) const;

  std::wstring folder_;
  std::mutex mutex_;
  std::map<int, std::unique_ptr<Table>> tables_;
};
