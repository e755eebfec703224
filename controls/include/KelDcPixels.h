/// @file
/// Reading back what a window or device context shows. Header-only.
#pragma once

#include "kelwin/kelwin.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>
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
        read(source, width, height);
        _keepPixelsOnly();
    }
    /// Copies the picture, not the bitmap kept for reading again.
    /// @param other the picture copied
    KelDcPixels(const KelDcPixels& other) { *this = other; }
    /// Copies the picture, not the bitmap kept for reading again.
    /// @param other the picture copied
    /// @return this picture, now a copy of other's.
    KelDcPixels& operator=(const KelDcPixels& other)
    {
        if (this != &other) {
            m_width = other.m_width;
            m_height = other.m_height;
            m_copy.assign(other.m_data, other.m_data + other._size());
            m_data = other.m_data != nullptr ? m_copy.data() : nullptr;
        }
        return *this;
    }
    /// Takes other's picture and bitmap.
    /// @param other the picture taken; it is left empty
    KelDcPixels(KelDcPixels&& other) noexcept { swap(other); }
    /// Exchanges the two pictures with their bitmaps.
    /// @param other the picture taken; it gets this one's
    /// @return this picture, now other's.
    KelDcPixels& operator=(KelDcPixels&& other) noexcept
    {
        swap(other);
        return *this;
    }
    ~KelDcPixels() { _freeBitmap(); }

    /// What a window shows: its presented pixels.
    /// @param window the window
    /// @param width,height the area's size, from the top left
    /// @return the picture, empty when the copy failed.
    static KelDcPixels ofWindow(HWND window, int width, int height)
    {
        KelDcPixels pixels;
        pixels.readWindow(window, width, height);
        pixels._keepPixelsOnly();
        return pixels;
    }

    /// Reads the top-left area of a device context again into this picture. A host that reads
    /// every frame keeps one KelDcPixels: the DIB section of the last read of the same size is
    /// used again, where a new picture costs fresh allocations of the frame's size (most of a
    /// read at 1920 x 1080). The picture then holds a memory DC and the DIB section until it is
    /// destroyed; one made by the constructor or ofWindow() holds only its pixels.
    /// @param source the device context
    /// @param width,height the area's size
    /// @return false, the picture then empty, when either side is below 1 or the copy fails.
    bool read(HDC source, int width, int height)
    {
        if (source == nullptr || width < 1 || height < 1) {
            clear();
            return false;
        }
        if (m_bitmap == nullptr || width != m_bitmapWidth || height != m_bitmapHeight) {
            _freeBitmap();
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = -height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            m_memory = CreateCompatibleDC(nullptr);
            m_bitmap = CreateDIBSection(m_memory, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
            if (m_bitmap == nullptr) {
                _freeBitmap();
                clear();
                return false;
            }
            m_previous = SelectObject(m_memory, m_bitmap);
            m_bitmapWidth = width;
            m_bitmapHeight = height;
        }
        if (!BitBlt(m_memory, 0, 0, width, height, source, 0, 0, SRCCOPY)) {
            clear();
            return false;
        }
        GdiFlush();
        m_data = static_cast<const uint8_t*>(m_bits);
        m_copy.clear();
        m_width = width;
        m_height = height;
        return true;
    }

    /// Reads what a window shows again into this picture (see read()).
    /// @param window the window
    /// @param width,height the area's size, from the top left
    /// @return false, the picture then empty, when the copy failed.
    bool readWindow(HWND window, int width, int height)
    {
        HDC dc = GetDC(window);
        const bool ok = read(dc, width, height);
        if (dc != nullptr)
            ReleaseDC(window, dc);
        return ok;
    }

    /// Empties the picture; the bitmap for reading again is kept.
    void clear()
    {
        m_data = nullptr;
        m_copy.clear();
        m_width = m_height = 0;
    }

    /// Exchanges two pictures with their bitmaps.
    /// @param other the other picture
    void swap(KelDcPixels& other) noexcept
    {
        std::swap(m_width, other.m_width);
        std::swap(m_height, other.m_height);
        std::swap(m_data, other.m_data);
        m_copy.swap(other.m_copy);
        std::swap(m_memory, other.m_memory);
        std::swap(m_bitmap, other.m_bitmap);
        std::swap(m_previous, other.m_previous);
        std::swap(m_bits, other.m_bits);
        std::swap(m_bitmapWidth, other.m_bitmapWidth);
        std::swap(m_bitmapHeight, other.m_bitmapHeight);
    }

    /// False when the copy failed (no such DC, no memory); the picture is then empty.
    /// @return whether the picture holds pixels.
    bool valid() const { return m_data != nullptr; }
    /// @return the width in pixels; 0 when empty.
    int width() const { return m_width; }
    /// @return the height in pixels; 0 when empty.
    int height() const { return m_height; }
    /// @return the pixels: B, G, R, A bytes, top row first, stride() bytes a row.
    const uint8_t* bgra() const { return m_data; }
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
        return KelWritePng(path, m_width, m_height, m_data, stride()) != FALSE;
    }
    /// The four bytes (B, G, R, A) of a pixel.
    /// @param x,y the pixel, (0, 0) the top-left one
    /// @return its bytes; null outside the picture.
    const uint8_t* at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return nullptr;
        return m_data + (static_cast<size_t>(y) * m_width + x) * 4;
    }

private:
    // Pixels of its own, the DIB section and its DC let go.
    void _keepPixelsOnly()
    {
        if (m_data != nullptr && m_copy.empty()) {
            m_copy.assign(m_data, m_data + _size());
            m_data = m_copy.data();
        }
        _freeBitmap();
    }
    size_t _size() const { return m_data != nullptr ? static_cast<size_t>(m_width) * m_height * 4 : 0; }
    void _freeBitmap()
    {
        if (m_memory != nullptr) {
            if (m_previous != nullptr)
                SelectObject(m_memory, m_previous);
            DeleteDC(m_memory);
        }
        if (m_bitmap != nullptr)
            DeleteObject(m_bitmap);
        m_memory = nullptr;
        m_bitmap = nullptr;
        m_previous = nullptr;
        m_bits = nullptr;
        m_bitmapWidth = m_bitmapHeight = 0;
    }

    int m_width = 0, m_height = 0;
    // The pixels: the bits of the DIB section read() copied into, or m_copy for a copied picture.
    const uint8_t* m_data = nullptr;
    std::vector<uint8_t> m_copy;
    // The DIB section read() copies into, kept for the next read of the same size.
    HDC m_memory = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    void* m_bits = nullptr;
    int m_bitmapWidth = 0, m_bitmapHeight = 0;
};
