// What the WGL calls share: rendering contexts, the calling thread's current DC and context, and
// the hooks that USER and GDI call when a DC or its drawable changes under OpenGL.
#pragma once

#include "drawable.h"
#include "objects.h"

#include <EGL/egl.h>

#include <atomic>
#include <thread>

namespace kelwin {

struct Context {
    EGLContext egl = EGL_NO_CONTEXT;
    int pixelFormat = 0;
    bool used = false;       // has been current: it may hold lists and textures of its own
    bool sharedFrom = false; // another context joined its share group
    std::atomic<std::thread::id> owner{}; // the thread it is current on, if any
};

DeviceContext* currentDc();
Context* currentContext();

// Before a DC goes away or stops drawing where it did: its drawing reaches its bitmap, and the
// context stays current without a surface.
void detachDc(DeviceContext* dc);
// The same, for a DC that stays: its buffer regions keep working once it is bound again.
void unbindDc(DeviceContext* dc);
// A window's back buffer follows its client size; if it is current it stays current.
void resizeBackBuffer(Window* window);
// Brings a window's image up to the picture last presented, if that was not read yet.
void takePresented(Window* window);
// Copies a part of the picture the window last presented straight into another surface's
// pixels, its own image left unread: a host reading the window every frame pays one copy, not
// two. False when there is nothing newer than the window's image.
bool readPresentedInto(Window* window, const PixelView& to, const PresentedRect& rect);
// Copies the drawing of the current bitmap target, if there is one, into its bitmap.
void syncCurrentBitmap();
// Binds context to a DC's drawable, creating or fitting the drawable; false when EGL refuses.
bool bindContext(DeviceContext* dc, Context* context);

} // namespace kelwin
