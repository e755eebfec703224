// Windows and their paint cycle, headless or with an X window behind them.
//
// A window has no non-client area: its window rectangle is its client rectangle at its position
// on the screen. It owns the image that
// SwapBuffers presents into and a BitBlt from its DC reads, an update region, and one DC of its
// own, as a window of a class with a private DC has: GetDC and BeginPaint hand out that DC,
// ReleaseDC keeps it, and DestroyWindow frees it with the back buffer and everything else.
#include "pixel_format.h"
#include "wgl_internal.h"

#include "drawable.h"
#include "egl_display.h"
#include "kelwin/kernel.h"
#include "live_counts.h"
#include "screen.h"
#include "window_internal.h"

#include <algorithm>
#include <cstdint>

namespace kelwin {

namespace {

// There is no screen to ask: the desktop is one monitor of 1920 x 1080 pixels at the origin.
constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;

Window* desktopWindow()
{
    static Window* const desktop = [] {
        auto* window = new Window(true);
        window->desktop = true;
        window->width = kDesktopWidth;
        window->height = kDesktopHeight;
        pixman_region32_clear(&window->update);
        return window;
    }();
    return desktop;
}

int clampSide(int side)
{
    return std::clamp(side, 0, kMaxPbufferSide);
}

// Positions add up in 64 bits, as deep trees of windows far out could pass the 32-bit range;
// a rectangle's edges are then held at its ends.
LONG clampToLong(int64_t value)
{
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void screenOrigin(const Window* window, int64_t& x, int64_t& y)
{
    x = window->x;
    y = window->y;
    for (const Window* parent = window->parent; parent != nullptr; parent = parent->parent) {
        x += parent->x;
        y += parent->y;
    }
}

void invalidateAll(Window* window)
{
    pixman_region32_union_rect(&window->update, &window->update, 0, 0, static_cast<unsigned>(window->width),
                               static_cast<unsigned>(window->height));
}

// WM_DESTROY reaches a window before its children, as on Windows; a procedure that destroys
// the window again meanwhile finds it going already.
void sendDestroy(Window* window)
{
    window->destroying = true;
    sendMessageTo(window, WM_DESTROY, 0, 0);
    const std::vector<Window*> children = window->children;
    for (Window* child : children)
        if (lookup<Window>(child) != nullptr)
            sendDestroy(child);
}

void destroyTree(Window* window)
{
    while (!window->children.empty())
        destroyTree(window->children.back());
    if (window->parent != nullptr) {
        auto& siblings = window->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), window));
    }
    delete window;
}

// A new window with its DC, at x, y of its parent (or the screen) and clamped to the sides EGL
// can give a back buffer.
Window* newWindow(int x, int y, int width, int height)
{
    auto* window = new Window;
    ++liveCounts().windows;
    window->x = x;
    window->y = y;
    window->width = clampSide(width);
    window->height = clampSide(height);
    window->image.assign(static_cast<size_t>(window->width) * window->height, 0);
    invalidateAll(window);
    window->dc = new DeviceContext(DcKind::Window);
    window->dc->window = window;
    return window;
}

} // namespace

Window* findWindow(HWND handle)
{
    desktopWindow();
    return lookup<Window>(handle);
}

void invalidateArea(Window* window, int x, int y, int width, int height)
{
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, window->width);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, window->height);
    if (right > left && bottom > top)
    {
        pixman_region32_union_rect(&window->update, &window->update, static_cast<int>(left), static_cast<int>(top),
                                   static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
        // An expose read on another thread brings the owner its WM_PAINT.
        wakeOwnerOf(window);
    }
}

void resizeClient(Window* window, int width, int height, bool send)
{
    width = clampSide(width);
    height = clampSide(height);
    if (width == window->width && height == window->height)
        return;
    takePresented(window);
    std::vector<uint32_t> image(static_cast<size_t>(width) * height, 0);
    const int keepWidth = std::min(width, window->width);
    for (int row = 0; row < std::min(height, window->height); ++row)
        std::copy_n(window->image.data() + static_cast<size_t>(row) * window->width, keepWidth,
                    image.data() + static_cast<size_t>(row) * width);
    window->image.swap(image);
    window->width = width;
    window->height = height;
    // A resized window is redrawn whole, as one of a class that redraws on resizing.
    pixman_region32_clear(&window->update);
    invalidateAll(window);
    resizeBackBuffer(window);
    const LPARAM size = MAKELPARAM(width, height);
    if (send)
        sendMessageTo(window, WM_SIZE, SIZE_RESTORED, size);
    else
        postMessageTo(window, WM_SIZE, SIZE_RESTORED, size, 0, POINT{0, 0});
}

Window::Window(bool isDesktop) : queue(isDesktop ? nullptr : threadQueue())
{
    pixman_region32_init(&update);
    registry<Window>().insert(this);
}

// Out of the registry first, so that no other thread's walk over the windows meets one half
// taken apart.
Window::~Window()
{
    registry<Window>().erase(this);
    forgetMessagesOf(this);
    delete dc;
    destroyDrawable(backBuffer);
    destroyScreenWindow(screen);
    pixman_region32_fini(&update);
    if (!desktop)
        --liveCounts().windows;
}

PixelView Window::view()
{
    if (desktop)
        return {};
    takePresented(this);
    return {reinterpret_cast<BYTE*>(image.data()), width, height, width * 4, false};
}

} // namespace kelwin

using namespace kelwin;

HWND CreateWindowExA(DWORD, const CHAR* className, const CHAR* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parentHandle, void*, void*, void* param)
{
    Window* parent = findWindow(parentHandle);
    if ((parentHandle != nullptr && parent == nullptr) || ((style & WS_CHILD) != 0 && parent == nullptr))
        return nullptr;
    Window* window = newWindow(x, y, width, height);
    // A top-level window's position is on the screen; only a child's is in its parent's client area.
    const bool child = (style & WS_CHILD) != 0 && !parent->desktop;
    if (child) {
        window->parent = parent;
        parent->children.push_back(window);
    }
    window->procedure = classProcedure(className);
    window->visible = (style & WS_VISIBLE) != 0;
    // A child lives where its parent does: an X window inside the parent's, or headless.
    const bool onScreen = child ? parent->screen != nullptr : screenForNewWindows();
    if (onScreen) {
        window->screen = createScreenWindow(window, child ? screenWindowId(parent->screen) : 0, window->visible,
                                            windowName);
        if (window->screen == nullptr) {
            destroyTree(window);
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    HWND handle = reinterpret_cast<HWND>(window);
    if (sendMessageTo(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    return handle;
}

HWND KelWrapX11Window(uint64_t x11Window)
{
    if (screenConnection() == nullptr || x11Window == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Window* window = newWindow(0, 0, 1, 1);
    window->procedure = DefWindowProcA;
    window->visible = true;
    window->screen = wrapScreenWindow(window, x11Window);
    if (window->screen == nullptr) {
        destroyTree(window);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The toolkit's size is known only now.
    window->image.assign(static_cast<size_t>(window->width) * window->height, 0);
    pixman_region32_clear(&window->update);
    invalidateAll(window);
    return reinterpret_cast<HWND>(window);
}

uint64_t KelGetX11Window(HWND handle)
{
    Window* window = findWindow(handle);
    return window != nullptr ? screenWindowId(window->screen) : 0;
}

BOOL KelSetWindowBackend(int backend)
{
    if (backend == KEL_BACKEND_X11 && screenConnection() == nullptr)
        return FALSE;
    if (backend != KEL_BACKEND_X11 && backend != KEL_BACKEND_HEADLESS)
        return FALSE;
    setScreenForNewWindows(backend == KEL_BACKEND_X11);
    return TRUE;
}

int KelGetWindowBackend()
{
    // The EGL display settles whether X can be used at all.
    eglDisplayForProcess();
    return screenForNewWindows() ? KEL_BACKEND_X11 : KEL_BACKEND_HEADLESS;
}

BOOL DestroyWindow(HWND handle)
{
    Window* window = findWindow(handle);
    if (window == nullptr || window->desktop)
        return FALSE;
    if (window->destroying)
        return TRUE;
    // Its procedure must run on its own thread, which is not waiting for this one.
    if (ownerOf(window) == Owner::otherThread) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    sendDestroy(window);
    if (lookup<Window>(window) != nullptr)
        destroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND handle)
{
    return findWindow(handle) != nullptr;
}

BOOL ShowWindow(HWND handle, int command)
{
    Window* window = findWindow(handle);
    if (window == nullptr || window->desktop)
        return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    window->visible = command != SW_HIDE;
    if (window->screen != nullptr)
        showScreenWindow(window->screen, window->visible);
    wakeOwnerOf(window);
    return wasVisible;
}

BOOL IsWindowVisible(HWND handle)
{
    Window* window = findWindow(handle);
    return window != nullptr && window->visible ? TRUE : FALSE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL)
{
    Window* window = findWindow(handle);
    if (window == nullptr || window->desktop)
        return FALSE;
    window->x = x;
    window->y = y;
    if (window->screen != nullptr)
        placeScreenWindow(window->screen, x, y, clampSide(width), clampSide(height));
    resizeClient(window, width, height, true);
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
    Window* window = findWindow(handle);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    // A toolkit may have resized the window it wraps; the answer is the size it has now.
    if (window->screen != nullptr) {
        pumpScreenEvents();
        window = findWindow(handle);
        if (window == nullptr)
            return FALSE;
    }
    *rect = {0, 0, window->width, window->height};
    return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    Window* window = findWindow(handle);
    if (window == nullptr || rect == nullptr)
        return FALSE;
    int64_t x = 0, y = 0;
    screenOrigin(window, x, y);
    *rect = {clampToLong(x), clampToLong(y), clampToLong(x + window->width), clampToLong(y + window->height)};
    return TRUE;
}

HWND GetDesktopWindow()
{
    return reinterpret_cast<HWND>(desktopWindow());
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return kDesktopWidth;
    case SM_CYSCREEN: return kDesktopHeight;
    case SM_CMONITORS: return 1;
    default: return 0;
    }
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    Window* window = findWindow(handle);
    if (window == nullptr)
        return FALSE;
    if (rect == nullptr)
        invalidateAll(window);
    else
        invalidateArea(window, rect->left, rect->top, static_cast<int>(std::clamp<int64_t>(int64_t(rect->right) - rect->left, 0, INT32_MAX)),
                       static_cast<int>(std::clamp<int64_t>(int64_t(rect->bottom) - rect->top, 0, INT32_MAX)));
    if (erase)
        window->erase = true;
    wakeOwnerOf(window);
    return TRUE;
}

BOOL GetUpdateRect(HWND handle, RECT* rect, BOOL)
{
    Window* window = findWindow(handle);
    if (window == nullptr)
        return FALSE;
    const bool empty = !pixman_region32_not_empty(&window->update);
    if (rect != nullptr) {
        const pixman_box32_t* box = pixman_region32_extents(&window->update);
        *rect = empty ? RECT{0, 0, 0, 0} : RECT{box->x1, box->y1, box->x2, box->y2};
    }
    return empty ? FALSE : TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    Window* window = findWindow(handle);
    if (window == nullptr || paint == nullptr || window->dc == nullptr)
        return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = reinterpret_cast<HDC>(window->dc);
    GetUpdateRect(handle, &paint->rcPaint, FALSE);
    paint->fErase = window->erase;
    window->erase = false;
    pixman_region32_clear(&window->update);
    return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT*)
{
    return findWindow(handle) != nullptr;
}

HDC GetDC(HWND handle)
{
    Window* window = findWindow(handle);
    return window == nullptr ? nullptr : reinterpret_cast<HDC>(window->dc);
}

int ReleaseDC(HWND handle, HDC dc)
{
    Window* window = findWindow(handle);
    return window != nullptr && dc != nullptr && reinterpret_cast<HDC>(window->dc) == dc ? 1 : 0;
}

HWND WindowFromDC(HDC handle)
{
    DeviceContext* dc = lookup<DeviceContext>(handle);
    return dc == nullptr || dc->kind != DcKind::Window ? nullptr : reinterpret_cast<HWND>(dc->window);
}
