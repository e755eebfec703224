// What the renderer tests share: standard error captured (the module's log records), a real
// window with a renderer drawing into it, and pixels read back the way a host reads them.
#pragma once

#include "IRenderer.h"
#include "ModuleHost.h"
#include "StderrCapture.h"
#include "kelwin/kelwin.h"

#include <ostream>
#include <string>
#include <vector>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The pixels of a DC (a window's presented image, a bitmap or a page), copied with BitBlt into a
// top-down 32-bit DIB section.
class DcPixels {
public:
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
        const BYTE* bytes = static_cast<const BYTE*>(bits);
        m_pixels.assign(bytes, bytes + static_cast<size_t>(width) * height * 4);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    // (0, 0) is the top-left pixel.
    Rgb at(int x, int y) const
    {
        const BYTE* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
        return Rgb{p[2], p[1], p[0]};
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width, m_height;
    std::vector<BYTE> m_pixels;
};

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
        DestroyWindow(window);
    }
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;

    // Opens a frame with the whole window as viewport; the window is invalidated first, as a
    // host's paint message would find it.
    int beginFrame()
    {
        InvalidateRect(window, nullptr, FALSE);
        const int result = renderer->beginRendering(0);
        if (result == 0)
            renderer->setViewport(0, 0, width, height, 0, 0, width, height);
        return result;
    }
    DcPixels presented() { return DcPixels(GetDC(window), width, height); }

    int width, height;
    HWND window = nullptr;
    IUnknown* object = nullptr;
    IRenderer3* renderer = nullptr;
    IRenderFeatures* features = nullptr;
    IHardwareRendererErrorCodes* errors = nullptr;
    int contextResult = -1;
};
