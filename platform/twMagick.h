#pragma once
// The process's one start of MagickCore, shared by every caller that
// encodes or decodes pictures through it (the image module, the desktop's
// GIF writer): a shared library of its own, so that a plug-in and the
// program that loaded it meet the same once-flag.
//
// MagickCore is started without signal handlers (the host keeps its own),
// with the plug-in root as client path, and is never terminated: a module
// unloaded while a picture is in flight elsewhere must not pull the library
// from under it.  The start also installs the security policy every reader
// and writer relies on: only the coders of CoderFor may read or write, no
// delegate runs and no "@file" indirection is followed.  The system's own
// policy (resource limits) stays in force beneath it.  The start installs
// MagickCore's memory methods too: blocks of 4 MB and more (pixel caches,
// encoded blobs) get huge-page mappings of their own, moved rather than
// copied when they grow; the rest stays with malloc.
//
// File names never reach MagickCore: callers read and write bytes
// themselves (blobs) and name the coder from the allow-list, so neither a
// name ("[...]", "%d", "coder:") nor a file's content chooses what parses it.

#include <string>

class twMagick {
public:
  // Starts MagickCore once per process; later calls do nothing, whatever
  // their client path.  True when the library is usable.
  static bool Start(const std::string& clientPath);
  // True once Start has run (and succeeded).
  static bool IsStarted();
  // The MagickCore coder that reads and writes files with the path's
  // extension (case-insensitive): TIF/TIFF, PNG, JPG/JPEG, TGA, BMP, GIF,
  // PNM, PPM, PGM.  Empty for every other extension, or none.
  static std::string CoderFor(const std::string& path);
};
