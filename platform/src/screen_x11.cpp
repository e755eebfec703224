// Windows on an X server. The layer keeps one Xlib connection of its own, on which the EGL
// display is made; each window gets an X window of the EGL config's visual and, at its first
// present, an EGL window surface. The window's OpenGL drawing stays in its pbuffer back buffer,
// so that both backends draw the very same pixels; presenting copies the back buffer onto the
// window surface inside the GL and swaps.
//
// X errors on this connection (a window that a toolkit destroyed under us) are counted, never
// fatal: the layer installs a handler that passes the errors of every other connection on to
// the handler that was there before.
#include "screen.h"

#include "egl_display.h"
#include "gl_scopes.h"
#include "kelwin/kernel.h"
#include "live_counts.h"
#include "window_internal.h"

#include <EGL/eglext.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace kelwin {

// Gives layer windows a counterpart on the X server and carries traffic both ways. All of it runs
// over one connection, opened on first demand and shared through s_display; while that is null,
// windows can be neither created nor presented. This record ties a layer window to its X window,
// and two maps, changed under the layer's lock, lead from X ids back to it. Pumping turns events
// into messages, repaints and resizes of the owner, while presenting sends finished frames the
// other way. Once the X window is found gone, the record stays but requests on that window stop.
struct ScreenWindow {
    // Not owned: destroyScreenWindow deletes this record and leaves the layer window alone.
    Window* owner = nullptr;
    ::Window id = 0;
    ::Window host = 0; // the toolkit window this one sits in, or 0
    // X demands a colormap of the window's own visual when that differs from the parent's, so each
    // window brings one.
    Colormap colormap = 0;
    // Made by the first presentOnScreen that gets that far; a window never presented has none to
    // destroy.
    EGLSurface surface = EGL_NO_SURFACE;
    // Set by markLost and never cleared.
    bool lost = false;
};

namespace {

std::atomic<Display*> s_display{nullptr};
// Only ever grows; answeredWithoutError compares it before and after a request.
std::atomic<unsigned long> s_errors{0};
XErrorHandler s_previousHandler = nullptr;
std::atomic<bool> s_newWindows{false};
Atom s_protocols = 0, s_deleteWindow = 0;

// Xlib has a single error handler for the whole process, so the display decides whose error this
// is. Xlib ignores the returned value.
int onXError(Display* display, XErrorEvent* error)
{
    if (display == s_display.load())
        return static_cast<int>(++s_errors);
    return s_previousHandler != nullptr ? s_previousHandler(display, error) : 0;
}

void logRecord(const std::string& text)
{
    OutputDebugStringA(("kelwin: " + text + "\n").c_str());
}

// "headless" in KELWIN_BACKEND wins over any DISPLAY. "x11" tries to connect even when DISPLAY is
// unset, so that the failure gets logged. Any other value counts as none, and DISPLAY alone
// decides.
Display* openConnection()
{
    const char* backend = getenv("KELWIN_BACKEND");
    const char* name = getenv("DISPLAY");
    if (backend != nullptr && strcmp(backend, "headless") == 0)
        return nullptr;
    const bool asked = backend != nullptr && strcmp(backend, "x11") == 0;
    if (!asked && (name == nullptr || *name == '\0'))
        return nullptr;
    // Threads that each run windows use the one connection (Xlib 1.8 does this by itself).
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        logRecord(std::string("cannot open the X display \"") + (name != nullptr ? name : "") +
                  "\"; windows are headless");
        return nullptr;
    }
    s_previousHandler = XSetErrorHandler(onXError);
    s_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    s_deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    s_display = display;
    s_newWindows = true;
    return display;
}

// Keyed by the layer's own X windows: makeWindow adds an entry, destroyScreenWindow removes it.
std::unordered_map<::Window, ScreenWindow*>& windowsById()
{
    static std::unordered_map<::Window, ScreenWindow*> windows;
    return windows;
}

// Keyed by the toolkit's windows. Kept apart because an event on a host means something else than
// one on the layer's own window: only its size and its end matter.
std::unordered_map<::Window, ScreenWindow*>& windowsByHost()
{
    static std::unordered_map<::Window, ScreenWindow*> windows;
    return windows;
}

// Runs request and waits for the server's answer: false when it raised an error.
template <typename Request>
bool answeredWithoutError(Display* display, Request request)
{
    // Settles the requests sent earlier, so that their errors are counted before the reading below
    // and not blamed on request.
    XSync(display, False);
    const unsigned long before = s_errors;
    request();
    XSync(display, False);
    // XSync may have moved events from the socket into Xlib's queue, where a thread waiting on the
    // descriptor would not notice them.
    if (XQLength(display) > 0)
        wakeEveryQueue();
    return s_errors == before;
}

// An EGL window surface needs an X window of the config's own visual, so the config names the
// visual and the server is asked for its depth and description. False when the server has no such
// visual.
bool configVisual(Display* display, XVisualInfo& visual)
{
    EGLint id = 0;
    if (!eglGetConfigAttrib(eglDisplayForProcess(), eglConfigForProcess(), EGL_NATIVE_VISUAL_ID, &id))
        return false;
    XVisualInfo wanted = {};
    wanted.visualid = static_cast<VisualID>(id);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (found == nullptr)
        return false;
    visual = found[0];
    // Frees only the list; the Visual that the copied entry points to belongs to the display and
    // stays valid.
    XFree(found);
    return true;
}

// The owner's width and height must be set before the call, as the X window is created with them;
// a size of 0 is raised to 1, which X requires. The window comes back unmapped, and the caller
// shows it.
ScreenWindow* makeWindow(Window* owner, ::Window parent, int x, int y, long events)
{
    Display* display = s_display;
    XVisualInfo visual;
    if (display == nullptr || !configVisual(display, visual))
        return nullptr;
    auto* screen = new ScreenWindow;
    screen->owner = owner;
    XSetWindowAttributes attributes = {};
    screen->colormap = XCreateColormap(display, DefaultRootWindow(display), visual.visual, AllocNone);
    attributes.colormap = screen->colormap;
    // Must be given: the default is to copy the parent's border pixmap, which X refuses when the
    // depths differ.
    attributes.border_pixel = 0;
    attributes.background_pixmap = None; // the frame is drawn whole; nothing to clear first
    attributes.event_mask = events;
    // Xlib hands out the id before the server has seen the request, so a nonzero id proves
    // nothing; only the synchronised error count tells whether the window exists.
    const bool made = answeredWithoutError(display, [&] {
        screen->id = XCreateWindow(display, parent, x, y, static_cast<unsigned>(std::max(owner->width, 1)),
                                   static_cast<unsigned>(std::max(owner->height, 1)), 0, visual.depth, InputOutput,
                                   visual.visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask,
                                   &attributes);
    });
    if (!made || screen->id == 0) {
        XFreeColormap(display, screen->colormap);
        delete screen;
        return nullptr;
    }
    // Entered only once the server has confirmed the window; from here on its events find the
    // owner.
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    windowsById()[screen->id] = screen;
    return screen;
}

// Windows' key state from X's modifier and button mask.
WPARAM keyState(unsigned state)
{
    WPARAM keys = 0;
    if ((state & Button1Mask) != 0)
        keys |= MK_LBUTTON;
    // X numbers the buttons left, middle, right, so the third is the right one and the second the
    // middle one.
    if ((state & Button3Mask) != 0)
        keys |= MK_RBUTTON;
    if ((state & Button2Mask) != 0)
        keys |= MK_MBUTTON;
    if ((state & ShiftMask) != 0)
        keys |= MK_SHIFT;
    if ((state & ControlMask) != 0)
        keys |= MK_CONTROL;
    return keys;
}

WPARAM buttonKey(unsigned button)
{
    switch (button) {
    case Button1: return MK_LBUTTON;
    case Button2: return MK_MBUTTON;
    case Button3: return MK_RBUTTON;
    default: return 0;
    }
}

// Letters of either case meet in one code, as Windows has one per key: XK_c and XK_C both give
// 'C'. A result of 0 means no counterpart, and handleEvent then posts nothing for the key.
UINT virtualKey(KeySym symbol)
{
    // The keysyms of a range are consecutive, so the distance from its first carries over: XK_c
    // lies 2 past XK_a, and 'A' + 2 is 'C'.
    if (symbol >= XK_a && symbol <= XK_z)
        return static_cast<UINT>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z)
        return static_cast<UINT>('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9)
        return static_cast<UINT>('0' + (symbol - XK_0));
    if (symbol >= XK_F1 && symbol <= XK_F12)
        return static_cast<UINT>(VK_F1 + (symbol - XK_F1));
    switch (symbol) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: return VK_TAB;
    case XK_Return: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Delete: return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    default: return 0;
    }
}

// Each coordinate is cut to 16 bits with its sign kept in two's complement: -5 becomes 0xfffb,
// which reads as -5 again when the word is taken as signed. Negative values occur when a drag
// leaves the window at the left or the top.
LPARAM position(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// Both a DestroyNotify and a failed check in presentOnScreen lead here; the early return keeps it
// to one log record per window.
void markLost(ScreenWindow* screen)
{
    if (screen->lost)
        return;
    screen->lost = true;
    char text[96];
    snprintf(text, sizeof(text), "X window 0x%lx was destroyed under its window; frames go unseen",
             static_cast<unsigned long>(screen->id));
    logRecord(text);
}

// The layer window an event is for, null for none.
Window* windowOfEvent(const XEvent& event)
{
    // Used to choose the thread for an event, so it must look in the same maps and the same order
    // as handleEvent.
    if (auto host = windowsByHost().find(event.xany.window); host != windowsByHost().end())
        return host->second->owner;
    auto found = windowsById().find(event.xany.window);
    return found != windowsById().end() ? found->second->owner : nullptr;
}

// Called from pumpScreenEvents with the layer's lock held, which the map lookups rely on. An event
// whose window is in neither map, such as one still queued after the window was destroyed, is
// dropped.
void handleEvent(XEvent& event)
{
    if (auto host = windowsByHost().find(event.xany.window); host != windowsByHost().end()) {
        ScreenWindow* screen = host->second;
        // xany.window is the window the event was reported on, xconfigure.window the one it is
        // about; both must be the host.
        if (event.type == ConfigureNotify && event.xconfigure.window == screen->host && !screen->lost) {
            const int width = std::max(event.xconfigure.width, 1), height = std::max(event.xconfigure.height, 1);
            // X does not resize a child along with its parent, so following the toolkit takes a
            // request of its own.
            XResizeWindow(event.xany.display, screen->id, static_cast<unsigned>(width), static_cast<unsigned>(height));
            // The next frame has the toolkit's size already, before X confirms the layer's own.
            if (width != screen->owner->width || height != screen->owner->height)
                resizeClient(screen->owner, width, height, false);
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == screen->host)
            markLost(screen);
        return;
    }
    auto found = windowsById().find(event.xany.window);
    if (found == windowsById().end())
        return;
    ScreenWindow* screen = found->second;
    Window* window = screen->owner;
    switch (event.type) {
    case Expose:
        invalidateArea(window, event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        break;
    case ConfigureNotify:
        // A mere move arrives as ConfigureNotify too, and after a resize through the host the
        // owner has the new size already; comparing sizes keeps both from resizing again.
        if (event.xconfigure.window == screen->id &&
            (event.xconfigure.width != window->width || event.xconfigure.height != window->height))
            resizeClient(window, event.xconfigure.width, event.xconfigure.height, false);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == screen->id)
            markLost(screen);
        break;
    case ClientMessage:
        // The window manager only asks for the close: the owner gets WM_CLOSE, and nothing is
        // destroyed here.
        if (event.xclient.message_type == s_protocols && static_cast<Atom>(event.xclient.data.l[0]) == s_deleteWindow)
            postMessageTo(window, WM_CLOSE, 0, 0, static_cast<DWORD>(CurrentTime), POINT{0, 0});
        break;
    case MotionNotify: {
        const XMotionEvent& m = event.xmotion;
        postMessageTo(window, WM_MOUSEMOVE, keyState(m.state), position(m.x, m.y), static_cast<DWORD>(m.time),
                      POINT{m.x_root, m.y_root});
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        const POINT screenPoint{b.x_root, b.y_root};
        const bool press = event.type == ButtonPress;
        // X reports a wheel notch as a press and a release of button 4 (up) or 5 (down). Only the
        // press posts a message, or each notch would count twice.
        if (b.button == Button4 || b.button == Button5) {
            if (press) {
                const int delta = b.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
                // The delta fills the high word and the held keys the low one. Going through WORD
                // keeps a negative delta to 16 bits: -120 becomes 0xff88, with no sign bits
                // spilling above it.
                const WPARAM w = (keyState(b.state) & 0xffff) | (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
                // The wheel message carries screen coordinates, hence the root position here,
                // where the button and move messages take the position in the window.
                postMessageTo(window, WM_MOUSEWHEEL, w, position(b.x_root, b.y_root), static_cast<DWORD>(b.time),
                              screenPoint);
            }
            break;
        }
        UINT message = 0;
        switch (b.button) {
        case Button1: message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case Button2: message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case Button3: message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        default: return;
        }
        // X gives the buttons held before the event; Windows' state is the one after it.
        WPARAM keys = keyState(b.state);
        // With nothing else held, a left press arrives with an empty state and posts MK_LBUTTON;
        // its release arrives with Button1Mask still set and posts 0.
        keys = press ? (keys | buttonKey(b.button)) : (keys & ~buttonKey(b.button));
        postMessageTo(window, message, keys, position(b.x, b.y), static_cast<DWORD>(b.time), screenPoint);
        break;
    }
    case KeyPress:
    case KeyRelease: {
        char typed[8] = {};
        KeySym symbol = 0;
        // Gives the key symbol and the typed text in one call, both with the modifiers applied.
        const int length = XLookupString(&event.xkey, typed, sizeof(typed), &symbol, nullptr);
        const UINT key = virtualKey(symbol);
        if (key == 0)
            break;
        const bool press = event.type == KeyPress;
        // The low word is a repeat count of 1, and bits 16 to 23 hold X's keycode. A release also
        // sets bit 30 (was down) and bit 31 (going up): keycode 0x26 gives 0x00260001 when pressed
        // and 0xc0260001 when released.
        LPARAM l = 1 | (static_cast<LPARAM>(event.xkey.keycode & 0xff) << 16);
        if (!press)
            l |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
        // Only a press that yields exactly one byte carries a character, and 0 stands for none.
        // The unsigned cast keeps bytes from 0x80 up from turning into huge values.
        const unsigned character = press && length == 1 ? static_cast<unsigned char>(typed[0]) : 0;
        postMessageTo(window, press ? WM_KEYDOWN : WM_KEYUP, key, l, static_cast<DWORD>(event.xkey.time),
                      POINT{event.xkey.x_root, event.xkey.y_root}, character);
        break;
    }
    default: break;
    }
}

} // namespace

void* screenConnection()
{
    // The static makes the first call open the connection, even with several threads calling, and
    // remembers a failure, so that it is not tried again. The result is read from s_display
    // because giveUpScreen may have closed the connection since, and the static would still point
    // to it.
    static Display* const display = openConnection();
    return display != nullptr ? s_display.load() : nullptr;
}

void giveUpScreen(const char* why)
{
    // The exchange lets only one of several callers close the connection, and later readers of
    // s_display find null before it closes.
    Display* display = s_display.exchange(nullptr);
    if (display == nullptr)
        return;
    s_newWindows = false;
    XCloseDisplay(display);
    logRecord(std::string(why) + "; windows are headless");
}

bool screenForNewWindows()
{
    // The connection first: opening it is what turns X11 windows on.
    return screenConnection() != nullptr && s_newWindows;
}

void setScreenForNewWindows(bool on)
{
    // screenConnection has to run first: opening the connection turns X windows on, which would
    // overwrite an "off" stored before it. Without a connection the setting stays off.
    s_newWindows = screenConnection() != nullptr && on;
}

// The caller ends the result with destroyScreenWindow. The title and the close protocol go to
// top-level windows only, since a window manager does not deal with children.
ScreenWindow* createScreenWindow(Window* window, uint64_t parentId, bool visible, const char* title)
{
    Display* display = static_cast<Display*>(screenConnection());
    if (display == nullptr)
        return nullptr;
    const long events = ExposureMask | StructureNotifyMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask |
                        KeyPressMask | KeyReleaseMask;
    const ::Window parent = parentId != 0 ? static_cast<::Window>(parentId) : DefaultRootWindow(display);
    ScreenWindow* screen = makeWindow(window, parent, window->x, window->y, events);
    if (screen == nullptr)
        return nullptr;
    if (parentId == 0) {
        // Without this protocol a window manager closes a window by cutting the client's
        // connection, which would take every window of the layer with it.
        XSetWMProtocols(display, screen->id, &s_deleteWindow, 1);
        if (title != nullptr)
            XStoreName(display, screen->id, title);
    }
    if (visible)
        XMapWindow(display, screen->id);
    // Xlib buffers requests, and nothing after this waits for an answer that would send them.
    XFlush(display);
    return screen;
}

ScreenWindow* wrapScreenWindow(Window* window, uint64_t hostId)
{
    Display* display = static_cast<Display*>(screenConnection());
    if (display == nullptr || hostId == 0)
        return nullptr;
    const ::Window host = static_cast<::Window>(hostId);
    XWindowAttributes attributes = {};
    Status status = 0;
    // The toolkit's resizes and its destroying the window reach this connection too.
    if (!answeredWithoutError(display, [&] {
            status = XGetWindowAttributes(display, host, &attributes);
            // X keeps a separate event mask for each client, so this leaves the toolkit's own
            // selection on its window untouched. An error it raises shows only at the sync that
            // follows, hence its place inside the checked request.
            XSelectInput(display, host, StructureNotifyMask);
        }) ||
        status == 0)
        return nullptr;
    // Set before makeWindow, which creates the X window in the owner's size; the two then fill the
    // host from the start.
    window->width = std::max(attributes.width, 1);
    window->height = std::max(attributes.height, 1);
    // Input goes on to the toolkit's window: the layer's own asks for none.
    ScreenWindow* screen = makeWindow(window, host, 0, 0, ExposureMask | StructureNotifyMask);
    if (screen == nullptr)
        return nullptr;
    screen->host = host;
    {
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        // Second entry for the same record, next to the one makeWindow made under the window's own
        // id; destroyScreenWindow removes both.
        windowsByHost()[host] = screen;
    }
    XMapWindow(display, screen->id);
    XFlush(display);
    return screen;
}

// Takes things down from the top: the EGL surface before the X window it draws on, the map entries
// before the record they point to. Null is accepted.
void destroyScreenWindow(ScreenWindow* screen)
{
    if (screen == nullptr)
        return;
    Display* display = s_display;
    if (screen->surface != EGL_NO_SURFACE) {
        EGLDisplay egl = eglDisplayForProcess();
        // EGL puts off destroying a surface that is still current, so it is released first. The
        // context itself stays current, without a surface.
        if (eglGetCurrentSurface(EGL_DRAW) == screen->surface)
            eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, eglGetCurrentContext());
        eglDestroySurface(egl, screen->surface);
        --liveCounts().windowSurfaces;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        windowsById().erase(screen->id);
        if (screen->host != 0)
            windowsByHost().erase(screen->host);
    }
    if (display != nullptr) {
        // A lost window's id is dead, and its host may be too, so requests on them would only
        // raise errors. The colormap is a resource of its own and is freed either way.
        if (!screen->lost) {
            XDestroyWindow(display, screen->id);
            if (screen->host != 0)
                XSelectInput(display, screen->host, NoEventMask);
        }
        XFreeColormap(display, screen->colormap);
        XFlush(display);
    }
    delete screen;
}

uint64_t screenWindowId(const ScreenWindow* screen)
{
    return screen != nullptr ? screen->id : 0;
}

void showScreenWindow(ScreenWindow* screen, bool shown)
{
    Display* display = s_display;
    if (display == nullptr || screen->lost)
        return;
    if (shown)
        XMapWindow(display, screen->id);
    else
        XUnmapWindow(display, screen->id);
    XFlush(display);
}

void placeScreenWindow(ScreenWindow* screen, int x, int y, int width, int height)
{
    Display* display = s_display;
    if (display == nullptr || screen->lost)
        return;
    // Inside a host the window stays at 0, 0 and only its size follows, so x and y are ignored.
    if (screen->host != 0)
        XResizeWindow(display, screen->id, static_cast<unsigned>(std::max(width, 1)),
                      static_cast<unsigned>(std::max(height, 1)));
    else
        XMoveResizeWindow(display, screen->id, x, y, static_cast<unsigned>(std::max(width, 1)),
                          static_cast<unsigned>(std::max(height, 1)));
    XFlush(display);
}

bool screenWindowLost(const ScreenWindow* screen)
{
    return screen != nullptr && screen->lost;
}

// Needs a current context whose draw surface is the back buffer holding the finished frame; once
// it has switched surfaces, it makes that pair current again before returning.
bool presentOnScreen(ScreenWindow* screen, int width, int height)
{
    Display* display = s_display;
    if (display == nullptr || screen->lost)
        return false;
    // A toolkit may destroy its window at any moment; asking the server costs one round trip
    // a frame, and spares EGL a drawable that is gone.
    if (screen->host != 0) {
        XWindowAttributes attributes = {};
        Status status = 0;
        if (!answeredWithoutError(display, [&] { status = XGetWindowAttributes(display, screen->id, &attributes); }) ||
            status == 0) {
            markLost(screen);
            return false;
        }
    }
    EGLDisplay egl = eglDisplayForProcess();
    if (screen->surface == EGL_NO_SURFACE) {
        ::Window native = screen->id;
        // The platform variant of this call takes the address of the X id, not the id itself. The
        // surface is kept for later frames.
        screen->surface = eglCreatePlatformWindowSurface(egl, eglConfigForProcess(), &native, nullptr);
        if (screen->surface == EGL_NO_SURFACE)
            return false;
        ++liveCounts().windowSurfaces;
    }
    EGLContext context = eglGetCurrentContext();
    EGLSurface back = eglGetCurrentSurface(EGL_DRAW);
    if (context == EGL_NO_CONTEXT || back == EGL_NO_SURFACE || !glFunctions().complete)
        return false;
    // Drawing goes to the window and reading comes from the back buffer, which is what lets the
    // blit below copy between two surfaces. The swap interval applies to the current draw surface,
    // so it can be set only after this.
    if (!eglMakeCurrent(egl, screen->surface, back, context))
        return false;
    // A chart redraws when asked; waiting for the vertical blank would only slow hosts down.
    eglSwapInterval(egl, 0);
    {
        FramebufferScope framebuffer;
        // Source and target rectangles are equal, so pixels map one to one and the filter never
        // has to blend.
        glFunctions().blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Kept rather than returned at once, because the back buffer must become current again even
    // when the swap fails.
    const bool swapped = eglSwapBuffers(egl, screen->surface) == EGL_TRUE;
    eglMakeCurrent(egl, back, back, context);
    XFlush(display);
    return swapped;
}

void pumpScreenEvents()
{
    Display* display = s_display;
    if (display == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(layerLock());
    // XNextEvent blocks on an empty queue; asking XPending first is what keeps the pump from
    // waiting.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Whoever reads the connection, a window's event is handled on the window's thread.
        const Window* window = windowOfEvent(event);
        // An event that keepScreenEvent does not take is handled here after all, on the reading
        // thread.
        if (window != nullptr && ownerOf(window) == Owner::otherThread && keepScreenEvent(window, &event, sizeof(event)))
            continue;
        handleEvent(event);
    }
    // Once the connection is drained, the events that were set aside earlier are taken up.
    XEvent kept;
    while (takeKeptScreenEvent(&kept, sizeof(kept)))
        handleEvent(kept);
}

// The descriptor signals only bytes that Xlib has not read yet. Events already in Xlib's queue do
// not show on it, so pump before waiting.
int screenEventDescriptor()
{
    Display* display = s_display;
    return display != nullptr ? ConnectionNumber(display) : -1;
}

void syncScreen()
{
    Display* display = s_display;
    if (display != nullptr) {
        XSync(display, False);
        // As in answeredWithoutError, the sync may have queued events that no longer show on the
        // descriptor.
        if (XQLength(display) > 0)
            wakeEveryQueue();
    }
}

} // namespace kelwin
