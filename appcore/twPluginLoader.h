#pragma once
// Finding and loading the plug-in modules.  A module is any file named
// tw*.so in a folder of the plug-in root; the kernel asks it for its version
// and then for one factory export by name.  Modules stay loaded for the rest
// of the process (their objects live in the kernel's registries).

#include <string>
#include <vector>

// Full paths of the tw*.so files of `folder`, sorted by file name.
std::vector<std::wstring> twListPlugins(const std::wstring& folder);

// Loads the module, checks its version and calls the export `name`.  Null,
// with the module released again, when the module cannot be loaded, answers
// another version or has no version (both reported on standard output), or
// lacks the export (silently).
void* twLoadPluginEntry(const std::wstring& module_path, const char* name);

// The folder that holds the kernel library itself (libtw*.so) under `root`,
// without a trailing separator; empty when there is none.
std::wstring twFindPluginRoot(const wchar_t* root);
