// Drawables: the EGL pbuffer surfaces behind window back buffers, bitmap targets and pbuffers,
// and the pixel copies between the current drawable and memory.
#pragma once

#include <climits>

#include "objects.h"

#include <EGL/egl.h>

namespace kelwin {

// A window back buffer's copy of the picture it last presented: a pixel buffer of the context
// that presented it, filled by the GL as it goes (GL's rows, bottom-up), so that presenting
// waits for nothing and the rows reach memory only when someone asks for the window's pixels.
struct PresentedCopy {
    EGLContext context = EGL_NO_CONTEXT;
    unsigned buffer = 0;
    int width = 0;
    int height = 0;
};

struct Drawable {
    EGLSurface surface = EGL_NO_SURFACE;
    int width = 0;
    int height = 0;
    PresentedCopy presented;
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
// picture: a copy inside the current context, no read-back.
bool keepPresented(Drawable* drawable);
// A rectangle of the presented picture, top-left origin, and where it lands in the pixels.
struct PresentedRect {
    int sourceX = 0, sourceY = 0, x = 0, y = 0;
    int width = INT_MAX, height = INT_MAX;
};
// Reads drawable's presented picture (the whole, or the part rect names, clipped to both sides)
// into pixels, through the context that holds it (bound without a surface for the read when the
// calling thread has another). False when nothing was presented or that context is current on
// another thread.
bool readPresented(const Drawable* drawable, const PixelView& pixels, const PresentedRect& rect = {});
// Frees the presented copy with the GL names it holds.
void freePresented(Drawable* drawable);

} // namespace kelwin
