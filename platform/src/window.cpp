// Headless windows and their paint cycle.
//
// A window has no class (any class name is accepted) and no non-client area: its window
// rectangle is its client rectangle at its position on the screen. It owns the image that
// SwapBuffers presents into and a BitBlt from its DC reads, an update region, and one DC of its
// own, as a window of a class with a private DC has: GetDC and BeginPaint hand out that DC,
// ReleaseDC keeps it, and DestroyWindow frees it with the back buffer and everything else.
#include "pixel_format.h"
#include "wgl_internal.h"

#include "drawable.h"
#include "live_counts.h"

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
        auto* window = new Window;
        window->desktop = true;
        window->width = kDesktopWidth;
        window->height = kDesktopHeight;
        pixman_region32_clear(&window->update);
        return window;
    }();
    return desktop;
}

// A window's handle, the desktop's included.
Window* findWindow(HWND handle)
{
    desktopWindow();
    return lookup<Window>(handle);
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

} // namespace

Window::Window()
{
    pixman_region32_init(&update);
    registry<Window>().insert(this);
}

// Out of the registry first, so that no other thread's walk over the windows meets one half
// taken apart.
Window::~Window()
{
    registry<Window>().erase(this);
    delete dc;
    destroyDrawable(backBuffer);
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

HWND CreateWindowExA(DWORD, const CHAR*, const CHAR*, DWORD style, int x, int y, int width, int height,
                     HWND parentHandle, void*, void*, void*)
{
    Window* parent = findWindow(parentHandle);
    if ((parentHandle != nullptr && parent == nullptr) || ((style & WS_CHILD) != 0 && parent == nullptr))
        return nullptr;
    auto* window = new Window;
    ++liveCounts().windows;
    // A top-level window's position is on the screen; only a child's is in its parent's client area.
    if ((style & WS_CHILD) != 0 && !parent->desktop) {
        window->parent = parent;
        parent->children.push_back(window);
    }
    window->x = x;
    window->y = y;
    window->width = clampSide(width);
    window->height = clampSide(height);
    window->image.assign(static_cast<size_t>(window->width) * window->height, 0);
    invalidateAll(window);
    window->dc = new DeviceContext(DcKind::Window);
    window->dc->window = window;
    return reinterpret_cast<HWND>(window);
}

BOOL DestroyWindow(HWND handle)
{
    Window* window = findWindow(handle);
    if (window == nullptr || window->desktop)
        return FALSE;
    destroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND handle)
{
    return findWindow(handle) != nullptr;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL)
{
    Window* window = findWindow(handle);
    if (window == nullptr || window->desktop)
        return FALSE;
    window->x = x;
    window->y = y;
    width = clampSide(width);
    height = clampSide(height);
    if (width == window->width && height == window->height)
        return TRUE;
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
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
    Window* window = findWindow(handle);
    if (window == nullptr || rect == nullptr)
        return FALSE;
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
    if (rect == nullptr) {
        invalidateAll(window);
    } else {
        const int left = std::max<int>(rect->left, 0), top = std::max<int>(rect->top, 0);
        const int right = std::min<int>(rect->right, window->width), bottom = std::min<int>(rect->bottom, window->height);
        if (right > left && bottom > top)
            pixman_region32_union_rect(&window->update, &window->update, left, top, static_cast<unsigned>(right - left),
                                       static_cast<unsigned>(bottom - top));
    }
    if (erase)
        window->erase = true;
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
