// The layer's own USER and GDI objects behind the Win32 handles. A handle is the address of its
// object; every call looks the handle up in the registry of its kind first, so that a stale or
// foreign handle is refused instead of followed.
#pragma once

#include "kelwin/gdi.h"
#include "kelwin/text.h"
#include "kelwin/user.h"

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace kelwin {

struct DeviceContext;
struct Drawable;
struct Context;
struct Pbuffer;
struct Printer;
struct ScreenWindow;
struct MessageQueue;

// The one lock of the layer's registries, tallies and other process-wide state. Several
// threads may each use their own windows, DCs and contexts at once, as with Win32 and WGL; the
// lock keeps the shared tables whole. It is recursive, so that code holding it may create and
// delete objects.
std::recursive_mutex& layerLock();

// The live objects of one kind. Every call looks its handle up here first, so that a stale or
// foreign handle is refused instead of followed.
template <typename T>
class Registry {
public:
    void insert(T* object)
    {
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        m_objects.insert(object);
    }
    void erase(T* object)
    {
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        m_objects.erase(object);
    }
    T* find(const void* handle)
    {
        if (handle == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        auto found = m_objects.find(static_cast<T*>(const_cast<void*>(handle)));
        return found == m_objects.end() ? nullptr : *found;
    }
    // Visits every live object with the lock held; visit must not insert or erase objects of
    // this kind.
    template <typename Visit>
    void forEach(Visit visit)
    {
        std::lock_guard<std::recursive_mutex> guard(layerLock());
        for (T* object : m_objects)
            visit(object);
    }

private:
    std::unordered_set<T*> m_objects;
};

template <typename T>
Registry<T>& registry()
{
    static Registry<T> objects;
    return objects;
}

template <typename T>
T* lookup(const void* handle)
{
    return registry<T>().find(handle);
}

// 32-bit BGRA pixels addressed top row first, whichever way the rows lie in memory.
struct PixelView {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool bottomUp = false;

    uint32_t* row(int y) const
    {
        return reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride);
    }
};

enum class GdiKind { Bitmap, Brush, Font, Count };

struct GdiObject {
    GdiObject(GdiKind kind, bool stock);
    virtual ~GdiObject();
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    const GdiKind kind;
    const bool stock; // stock objects live for the process and are never counted or deleted
};

struct Bitmap : GdiObject {
    Bitmap(int width, int height, bool bottomUp, bool stock, int bitsPerPixel = 32);

    // The 32-bit pixels that GDI and OpenGL draw in. A 24-bit bitmap's are a copy of its bits,
    // made afresh (opaque) at each call; whoever draws into them calls wrote() after.
    PixelView view() const;
    // A 24-bit bitmap's bits take what was drawn into view(); nothing for a 32-bit one.
    void wrote() const;

    int width;
    int height;
    int stride; // of the bits: rows of 32-bit pixels, or 24-bit ones padded to 4 bytes
    bool bottomUp;
    int bitsPerPixel;
    BITMAPINFOHEADER header{}; // as given to CreateDIBSection
    std::unique_ptr<BYTE[]> storage; // the bits, as the host sees them
    std::unique_ptr<uint32_t[]> wide; // a 24-bit bitmap's 32-bit copy, top row first
    DeviceContext* selectedInto = nullptr;
};

struct Brush : GdiObject {
    explicit Brush(COLORREF colour) : GdiObject(GdiKind::Brush, true), colour(colour) {}
    COLORREF colour;
};

struct Window {
    // A window belongs to the thread that makes it: its messages go to that thread's queue.
    explicit Window(bool isDesktop = false);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    PixelView view();

    bool desktop = false;
    Window* parent = nullptr;
    std::vector<Window*> children;
    int x = 0, y = 0; // relative to the parent's client area, or the screen
    int width = 0, height = 0;
    pixman_region32_t update;
    bool erase = false;
    std::vector<uint32_t> image; // the presented pixels, top row first
    bool presentedUnread = false; // the back buffer's presented copy is newer than image
    int pixelFormat = 0;
    Drawable* backBuffer = nullptr;
    Context* lastContext = nullptr; // the context SwapBuffers borrows when none is current here
    DeviceContext* dc = nullptr;
    ScreenWindow* screen = nullptr; // its X window, or null for a headless one
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    bool visible = false;
    bool destroying = false;
    const std::shared_ptr<MessageQueue> queue; // its thread's, null for the desktop
};

// A region: pixman's 32-bit region behind an HRGN.
struct Region {
    Region();
    ~Region();
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    pixman_region32_t area;
};

// A DC's path bracket and the figures recorded in it, in device coordinates.
struct DcPath {
    enum class State { none, open, closed };
    State state = State::none;
    std::vector<POINT> points;
    std::vector<int> counts;
};

enum class DcKind { Window, Memory, Printer, Pbuffer };

struct DeviceContext {
    explicit DeviceContext(DcKind kind);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // A memory or printer DC with a pixel format draws OpenGL into its selected bitmap.
    bool isBitmapTarget() const { return (kind == DcKind::Memory || kind == DcKind::Printer) && pixelFormat != 0; }
    Bitmap* bitmap() const { return static_cast<Bitmap*>(selected[static_cast<int>(GdiKind::Bitmap)]); }
    // The pixels GDI calls draw into and read from: the window's image or the selected bitmap;
    // a call that drew into them calls wrote() after.
    PixelView view() const;
    void wrote() const;

    const DcKind kind;
    Window* window = nullptr;
    Pbuffer* pbuffer = nullptr;
    GdiObject* selected[static_cast<int>(GdiKind::Count)] = {};
    int pixelFormat = 0; // a window DC keeps its window's
    Drawable* bitmapDrawable = nullptr;
    int dotsPerInch = 96;
    Bitmap* page = nullptr; // a printer DC's own page
    Printer* printer = nullptr; // a print server's destination and its document (CreateDC)
    POINT viewportOrigin{0, 0};
    DcPath path;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
};

// The pixel format of a DC: a window's belongs to the window, as on Win32.
int& dcPixelFormat(DeviceContext* dc);

Bitmap* defaultBitmap();
GdiObject* stockObject(int index);
// The font a DC has until another is selected (SYSTEM_FONT, DEFAULT_GUI_FONT).
GdiObject* systemFont();
// The stock fonts (SYSTEM_FONT, ANSI_FIXED_FONT ...); null for another index.
GdiObject* stockFont(int index);

} // namespace kelwin
