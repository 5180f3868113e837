/*
 * Lists plugin libraries, resolves an entry point from one, and checks whether a folder can serve
 * as plugin root. A module has to pass the version check before its entry is even looked up.
 */
#include "twPluginLoader.h"

#include "twFileSystem.h"
#include "twPluginMaps.h"
#include "twSharedLibrary.h"
#include "twStringConv.h"
#include "twVersion.h"

#include <cstdio>

std::vector<std::wstring> twListPlugins(const std::wstring& folder)
{
  std::vector<std::wstring> paths;
  for (const std::string& path : twListFolder(twWideToUtf8(folder), "tw", ".so"))
    paths.push_back(twUtf8ToWide(path));
  return paths;
}

twPluginEntryFn twFindPluginEntry(const std::wstring& module_path, const char* name)
{
  const std::string path = twWideToUtf8(module_path);
  twSharedLibrary module;
  if (!module.Open(path))
    return nullptr;

  const auto version_fn = module.Function<twGetTWVersionFn>("GetTWVersion");
  if (!version_fn) {
    // Anything without the version export is not one of our modules: never
    // run code from it.
    std::printf("%s has no version, ignore the lib\n", path.c_str());
    return nullptr;
  }
  const float version = version_fn(0);
  // The match is exact, so newer modules are refused like older ones.
  if (!(version == twKernelVersion)) {
    std::printf("%s version(%f) error, ignore the lib\n", path.c_str(), static_cast<double>(version));
    return nullptr;
  }

  const auto entry = module.Function<twPluginEntryFn>(name);
  if (!entry)
    return nullptr;
  // The entry points into the module's code, which must stay loaded after the local handle is
  // gone.
  module.Detach();
  return entry;
}

std::wstring twFindPluginRoot(const wchar_t* root)
{
  if (!root || !*root)
    return {};
  std::wstring folder = root;
  for (wchar_t& c : folder)
    if (c == L'\\')
      c = L'/';
  // Runs after the backslash conversion, so "C:\tw\" becomes "C:/tw"; a lone "/" is kept.
  while (folder.size() > 1 && folder.back() == L'/')
    folder.pop_back();
  if (twListFolder(twWideToUtf8(folder), "libtw", ".so").empty())
    return {};
  return folder;
}
