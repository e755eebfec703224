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
    // A window back buffer's copy of the picture it last presented, of the same size, made at
    // the first present: reading a window waits until someone asks.
    EGLSurface presented = EGL_NO_SURFACE;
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

// Copies the colour buffer of the current drawable, whose size is width x height, onto target
// through the current context, and binds the drawable again. False when EGL refuses target.
bool blitCurrentOnto(EGLSurface target, int width, int height);
// Keeps what the current drawable (drawable, a window's back buffer) holds as its presented
// picture: a copy inside the GL, no read-back.
bool keepPresented(Drawable* drawable);
// Reads drawable's presented picture into pixels through the layer's own context, so that it
// works whichever context (if any) the calling thread has. False when nothing was presented.
bool readPresented(const Drawable* drawable, const PixelView& pixels);

} // namespace kelwin
