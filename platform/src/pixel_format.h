// The layer's fixed list of pixel formats. All of them are served by the one EGL config
// (RGBA 8888, depth 24, stencil 8); they differ in what they may draw to.
#pragma once

#include "kelwin/wgl.h"

namespace kelwin {

struct PixelFormat {
    DWORD flags; // PFD_ flags
    bool drawToPbuffer;
};

// The largest pbuffer side: OpenGL's largest viewport on Mesa.
constexpr int kMaxPbufferSide = 16384;

int pixelFormatCount();
// Format `index` counted from 1, or null.
const PixelFormat* pixelFormatAt(int index);
PIXELFORMATDESCRIPTOR describe(const PixelFormat& format);

} // namespace kelwin
