#pragma once
// The files a fuzzer keeps (its seeds and the inputs it once broke a
// reader with), listed for a parameterised test that replays each one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

// The regular files of the folders, sorted, without hidden ones (the
// .gitkeep that keeps an empty folder).  Listed while the tests register: a
// missing folder must not take the whole program down, so it adds no file
// and the test that checks the folders reports it.
inline std::vector<std::filesystem::path> twReplayInputs(std::initializer_list<const char*> folders)
{
  std::vector<std::filesystem::path> files;
  for (const char* folder : folders) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
        files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Folder and file name, so that a finding keeps its test name when others
// are added; what a test name may not hold becomes '_'.
inline std::string twReplayInputName(const testing::TestParamInfo<std::filesystem::path>& info)
{
  std::string name = info.param.parent_path().filename().string() + "_" + info.param.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}
