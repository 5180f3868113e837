#pragma once
// Part (b) of the frame-buffer benchmark's run: loading and saving a
// 4096 x 4096 picture as PNG and as TIFF through the image module's file
// layer (twImageMagick: bytes mapped and decoded from memory by the
// allow-listed coder, rows flipped to the image's bottom-up order, alpha
// made opaque; encoded in memory and written through a temporary file
// renamed into place) against MagickCore alone on the same file
// (ReadImage and ExportImagePixels into a new image like ours;
// ConstituteImage and WriteImage).  Both run in this process, so MagickCore
// alone uses the memory methods our start installs, as ours does.
// Our save syncs the temporary file before renaming it; WriteImage does not,
// so saves are also timed against WriteImage followed by an fsync.
// Prints milliseconds, the ratios (goal: at most 1.2) and whether the
// pixels read are equal, row for flipped row; asserts nothing about time.

class ImageFileBench {
public:
  // Runs the table, for every format or only the one whose extension is
  // named ("png", "tif"); 0, or 1 when the two read different pixels.
  static int Run(const char* only = nullptr);
};
