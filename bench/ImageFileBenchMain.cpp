// The image-file table of the frame-buffer benchmark, on its own.

#include "ImageFileBench.h"

int main() { return ImageFileBench::Run(); }
