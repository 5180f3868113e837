// Placeholder bodies of the software frame buffer: no buffer is made until
// the rasterizer replaces this file.

#include "FB_Buffer.h"

FB_Buffer::FB_Buffer(int width, int height, Record* records, bool owned)
    : height_(static_cast<int16_t>(height)), width_(static_cast<int16_t>(width)), records_(records), owned_(owned)
{
}

FB_Buffer::~FB_Buffer()
{
  if (owned_)
    delete[] records_;
}

std::unique_ptr<FB_Buffer> FB_Buffer::Create(int, int) { return nullptr; }
std::unique_ptr<FB_Buffer> FB_Buffer::Attach(int, int, void*) { return nullptr; }
int FB_Buffer::RasterizeMesh(twApp*, int, int, bool) { return -1; }
int FB_Buffer::RasterizePointSet(twApp*, int) { return -1; }
