// The layer's GDI+ bitmap: 32bppARGB pixels (B, G, R, A bytes, top row first), its own or a
// caller's, and the one lock it may have at a time.
#pragma once

#include "kelwin/gdiplus.h"

#include <cstdint>
#include <vector>

namespace kelwin {

struct GdiplusBitmap : GpBitmap {
    UINT width = 0, height = 0;
    INT stride = 0;
    BYTE* pixels = nullptr;    // row 0; rows lie `stride` bytes apart
    std::vector<BYTE> owned;   // the pixels when the bitmap owns them
    bool locked = false;
};

// A new bitmap owning `pixels` (4 x width x height bytes); registered until GdipDisposeImage.
GdiplusBitmap* adoptBitmap(UINT width, UINT height, std::vector<BYTE> pixels);
// The bitmap behind a handle, or null when the handle is not a live bitmap.
GdiplusBitmap* findBitmap(GpImage* image);

} // namespace kelwin
