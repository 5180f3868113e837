#pragma once
// Part (b) of the frame-buffer benchmark's run: loading and saving a
// 4096 x 4096 picture as PNG and as TIFF through the image module's file
// layer (twImageMagick: bytes mapped and decoded from memory by the
// allow-listed coder, rows flipped to the image's bottom-up order, alpha
// made opaque; encoded in memory and written through a temporary file
// renamed into place) against MagickCore alone on the same file
// (ReadImage and ExportImagePixels; ConstituteImage and WriteImage).
// Our save syncs the temporary file before renaming it; WriteImage does not,
// so saves are also timed against WriteImage followed by an fsync.
// Prints milliseconds, the ratios (goal: at most 1.2) and whether the
// pixels read are equal, row for flipped row; asserts nothing about time.

class ImageFileBench {
public:
  // Runs the table; 0, or 1 when the two read different pixels.
  static int Run();
};
