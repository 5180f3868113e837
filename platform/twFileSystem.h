#pragma once
// Folder listing and safe creation of scratch files.  Paths are UTF-8.

#include <cstdio>
#include <string>
#include <vector>

// Full paths of the regular files in `folder` whose names start with
// `prefix` and end with `suffix`, sorted by file name (byte order), so that
// the order in which modules register does not depend on the file system.
std::vector<std::string> twListFolder(const std::string& folder, const std::string& prefix,
                                      const std::string& suffix);

// Folder for temporary and swap files: $TMPDIR when set and not empty,
// else /tmp.  Never ends with '/'.
std::string twTempFolder();

// Creates `path` exclusively (it must not exist yet) with mode 0600 and
// opens it for reading and writing.  Null when the file exists or cannot be
// created; errno tells which.  A file someone else put there is left alone.
FILE* twCreateFileExclusive(const std::string& path);
