// Drawables: the EGL pbuffer surfaces behind window back buffers, bitmap targets and pbuffers,
// and the pixel copies between the current drawable and memory.
#pragma once

#include "objects.h"

#include <EGL/egl.h>

namespace kelwin {

struct Drawable {
    EGLSurface surface = EGL_NO_SURFACE;
    int width = 0;
    int height = 0;
};

// A drawable of at least one pixel each way; null when EGL refuses it.
Drawable* createDrawable(int width, int height);
// Unbinds the surface from the calling thread first when it is current, so that EGL frees it
// now rather than at the next unbinding.
void destroyDrawable(Drawable* drawable);

// Copies the current drawable's pixels (GL rows run bottom-up) into pixels (top row first),
// over the area both cover. The GL state touched on the way is put back.
void readDrawable(const PixelView& pixels);
// The reverse: pixels become the current drawable's content.
void writeDrawable(const PixelView& pixels);

} // namespace kelwin
