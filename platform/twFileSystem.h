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

// Folder that keeps the raw dumps of scans, shared by the scanner plug-in
// and the desktop program: $XDG_DATA_HOME/Corvane/Scans when that variable
// holds an absolute path, else $HOME/.local/share/Corvane/Scans.  Empty when
// neither gives a home.  Only names the folder; twCreateFolders makes it.
std::string twScanDumpFolder();

// Creates `folder` and any missing parents with `mode` (parents that exist
// keep theirs).  True when the folder exists afterwards.
bool twCreateFolders(const std::string& folder, unsigned mode);

// Creates `stem` + `extension` exclusively (mode 0600); when that name is
// taken, `stem`-2, `stem`-3 ... in turn, so an earlier file is never
// overwritten.  The name created goes to `created`.  Null when no name could
// be created for another reason than being taken (errno tells which).
FILE* twCreateFileNumbered(const std::string& stem, const std::string& extension, std::string& created);

// Creates `path` exclusively (it must not exist yet) with mode 0600 and
// opens it for reading and writing.  Null when the file exists or cannot be
// created; errno tells which.  A file someone else put there is left alone.
FILE* twCreateFileExclusive(const std::string& path);
