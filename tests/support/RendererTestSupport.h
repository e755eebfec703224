// What the renderer tests share: standard error captured (the module's log records), a real
// window with a renderer drawing into it, and pixels read back the way a host reads them.
#pragma once

#include "IRenderer.h"
#include "ModuleHost.h"
#include "StderrCapture.h"
#include "kelwin/kelwin.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A pixel with the alpha byte the DIB carries, for tests that tell untouched pixels (alpha 0)
// from drawn black.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};

// The pixels of a DC (a window's presented image, a bitmap or a page), copied with BitBlt into a
// top-down 32-bit DIB section. (0, 0) is the top-left pixel.
class DcPixels {
public:
    DcPixels() = default;
    DcPixels(HDC source, int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC memory = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        GdiFlush();
        m_pixels.assign(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0});
        const auto* bgra = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; bgra != nullptr && i < m_pixels.size(); ++i)
            m_pixels[i] = Rgba{bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i], bgra[4 * i + 3]};
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    Rgb at(int x, int y) const
    {
        const Rgba& p = rgba(x, y);
        return Rgb{p.r, p.g, p.b};
    }
    const Rgba& rgba(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    // Top row first.
    const std::vector<Rgba>& all() const { return m_pixels; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width = 0, m_height = 0;
    std::vector<Rgba> m_pixels;
};

// A box of GL state (the viewport, the scissor box) as x, y, width, height.
inline std::array<GLint, 4> glBox(GLenum which)
{
    std::array<GLint, 4> box{};
    glGetIntegerv(which, box.data());
    return box;
}

// Clears the back buffer to a colour through the renderer's clear().
inline void clearTo(IRenderer3* renderer, float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    renderer->clear();
}

// Fills host pixels [left, right) x [top, bottom) in an opaque colour, past the renderer.
inline void fillRect(const Rgb& colour, int left, int top, int right, int bottom)
{
    glColor4ub(static_cast<GLubyte>(colour.r), static_cast<GLubyte>(colour.g), static_cast<GLubyte>(colour.b), 255);
    glRecti(left, top, right, bottom);
}

// A window of the given client size with a renderer bound to it, context created.
class WindowRenderer {
public:
    explicit WindowRenderer(ModuleHost& host, int width = 160, int height = 120)
        : width(width), height(height)
    {
        window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                                 nullptr, nullptr);
        object = host.createRenderer();
        if (object == nullptr)
            return;
        renderer = queryFace<IRenderer3>(object, IID_IRenderer3);
        features = queryFace<IRenderFeatures>(object, IID_IRenderFeatures);
        errors = queryFace<IHardwareRendererErrorCodes>(object, IID_IHardwareRendererErrorCodes);
        if (renderer == nullptr || window == nullptr)
            return;
        renderer->initialize(window);
        renderer->setTargetMode(KEL_TARGET_WINDOW);
        contextResult = renderer->initializeContext();
    }
    ~WindowRenderer()
    {
        if (errors != nullptr)
            errors->Release();
        if (features != nullptr)
            features->Release();
        if (renderer != nullptr)
            renderer->Release();
        if (object != nullptr)
            object->Release();
        if (window != nullptr)
            DestroyWindow(window);
    }
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;

    // Opens a frame with the whole window as viewport; the window is invalidated first, as a
    // host's paint message would find it (after a resize or an expose).
    int beginFrame()
    {
        InvalidateRect(window, nullptr, FALSE);
        const int result = renderer->beginRendering(0);
        if (result == 0)
            renderer->setViewport(0, 0, width, height, 0, 0, width, height);
        return result;
    }
    // What the window shows, read the way a host reads a window.
    DcPixels presented()
    {
        HDC dc = GetDC(window);
        DcPixels pixels(dc, width, height);
        ReleaseDC(window, dc);
        return pixels;
    }

    int width, height;
    HWND window = nullptr;
    IUnknown* object = nullptr;
    IRenderer3* renderer = nullptr;
    IRenderFeatures* features = nullptr;
    IHardwareRendererErrorCodes* errors = nullptr;
    int contextResult = -1;
};
