// The image-file table of the frame-buffer benchmark, on its own.

#include "ImageFileBench.h"

// An argument ("png", "tif") runs that format alone, e.g. under a profiler.
int main(int argc, char** argv) { return ImageFileBench::Run(argc > 1 ? argv[1] : nullptr); }
