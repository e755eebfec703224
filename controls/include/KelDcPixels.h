/// @file
/// Reading back what a window or device context shows. Header-only.
#pragma once

#include "kelwin/kelwin.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

/// The pixels of a device context, read the way a host reads a window: BitBlt into a top-down
/// 32 bpp DIB section. From a window DC that is what the last SwapBuffers presented; from a
/// memory or printer DC it is the selected bitmap. For hosts and tests alike.
///
///     KelDcPixels pixels = KelDcPixels::ofWindow(window, width, height);
///     if (!pixels.savePng("chart.png")) perror("chart.png");
class KelDcPixels {
public:
    /// An empty picture.
    KelDcPixels() = default;
    /// Copies the top-left area of a device context.
    /// @param source the device context
    /// @param width,height the area's size; the picture stays empty when either is below 1 or
    /// the copy fails
    KelDcPixels(HDC source, int width, int height)
    {
        if (source == nullptr || width < 1 || height < 1)
            return;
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
        if (bitmap != nullptr) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            if (BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY)) {
                GdiFlush();
                const auto* from = static_cast<const uint8_t*>(bits);
                m_bgra.assign(from, from + static_cast<size_t>(width) * height * 4);
                m_width = width;
                m_height = height;
            }
            SelectObject(memory, old);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
    }

    /// What a window shows: its presented pixels.
    /// @param window the window
    /// @param width,height the area's size, from the top left
    /// @return the picture, empty when the copy failed.
    static KelDcPixels ofWindow(HWND window, int width, int height)
    {
        HDC dc = GetDC(window);
        KelDcPixels pixels(dc, width, height);
        if (dc != nullptr)
            ReleaseDC(window, dc);
        return pixels;
    }

    /// False when the copy failed (no such DC, no memory); the picture is then empty.
    /// @return whether the picture holds pixels.
    bool valid() const { return !m_bgra.empty(); }
    /// @return the width in pixels; 0 when empty.
    int width() const { return m_width; }
    /// @return the height in pixels; 0 when empty.
    int height() const { return m_height; }
    /// @return the pixels: B, G, R, A bytes, top row first, stride() bytes a row.
    const uint8_t* bgra() const { return m_bgra.data(); }
    /// @return the bytes of a row.
    int stride() const { return m_width * 4; }
    /// Writes the picture as a PNG file (KelWritePng()), whole or not at all.
    /// @param path the file's path
    /// @return true; false, with errno telling why, when the picture is empty or the file cannot
    /// be written.
    bool savePng(const char* path) const
    {
        if (!valid()) {
            errno = ENODATA;
            return false;
        }
        return KelWritePng(path, m_width, m_height, m_bgra.data(), stride()) != FALSE;
    }
    /// The four bytes (B, G, R, A) of a pixel.
    /// @param x,y the pixel, (0, 0) the top-left one
    /// @return its bytes; null outside the picture.
    const uint8_t* at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return nullptr;
        return m_bgra.data() + (static_cast<size_t>(y) * m_width + x) * 4;
    }

private:
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_bgra;
};
