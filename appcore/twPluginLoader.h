#pragma once
// Finding and loading the plug-in modules.  A module is any file named
// tw*.so in a folder of the plug-in root; the kernel asks it for its version
// and then for one factory export by name.  Modules stay loaded for the rest
// of the process (their objects live in the kernel's registries).

#include <string>
#include <vector>

// Full paths of the tw*.so files of `folder`, sorted by file name.
std::vector<std::wstring> twListPlugins(const std::wstring& folder);

// Loads the module, checks its version and finds the export `name`, which
// twLoadPluginEntry then calls (the module stays loaded).  Null, with the
// module released again, when the module cannot be loaded, answers
// another version or has no version (both reported on standard output), or
// lacks the export (silently).
using twPluginEntryFn = void (*)();
twPluginEntryFn twFindPluginEntry(const std::wstring& module_path, const char* name);

// Calls the export through its own type (Result* (*)()), never through a
// look-alike signature.
template <class Result>
Result* twLoadPluginEntry(const std::wstring& module_path, const char* name)
{
  const twPluginEntryFn entry = twFindPluginEntry(module_path, name);
  return entry ? reinterpret_cast<Result* (*)()>(entry)() : nullptr;
}

// The folder that holds the kernel library itself (libtw*.so) under `root`,
// without a trailing separator; empty when there is none.
std::wstring twFindPluginRoot(const wchar_t* root);
