#include "FrameFixture.h"

#include "kelwin/kelwin.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

FrameFixture::FrameFixture(int width, int height) : m_width(width), m_height(height)
{
    m_object = m_host.createRenderer();
    if (m_object == nullptr)
        return;
    m_renderer = queryFace<IRenderer3>(m_object, IID_IRenderer3);
    if (m_renderer == nullptr)
        return;
    m_window = CreateWindowExA(0, "KelTestWindow", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height,
                               nullptr, nullptr, nullptr, nullptr);
    if (m_window == nullptr)
        return;
    m_renderer->initialize(m_window);
    m_renderer->setTargetMode(KEL_TARGET_WINDOW);
    m_contextReady = m_renderer->initializeContext() == 0;
}

FrameFixture::~FrameFixture()
{
    if (m_renderer != nullptr)
        m_renderer->Release();
    if (m_object != nullptr)
        m_object->Release();
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

bool FrameFixture::beginFrame()
{
    // Each frame paints the whole window, as after a resize or an expose.
    InvalidateRect(m_window, nullptr, FALSE);
    if (m_renderer->beginRendering(0) != 0)
        return false;
    m_renderer->setViewport(0, 0, m_width, m_height, 0, 0, m_width, m_height);
    return true;
}

void FrameFixture::endFrame()
{
    m_renderer->endRendering(false);

    // The presented image, read the way a host reads a window: BitBlt into a top-down DIB.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = -m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC windowDC = GetDC(m_window);
    HDC memoryDC = CreateCompatibleDC(windowDC);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memoryDC, bitmap);
    BitBlt(memoryDC, 0, 0, m_width, m_height, windowDC, 0, 0, SRCCOPY);
    GdiFlush();
    m_pixels.assign(static_cast<size_t>(m_width) * m_height, Rgba{0, 0, 0, 0});
    const auto* bgra = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; bgra != nullptr && i < m_pixels.size(); ++i)
        m_pixels[i] = Rgba{bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i], bgra[4 * i + 3]};
    SelectObject(memoryDC, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDC);
    ReleaseDC(m_window, windowDC);
}

void FrameFixture::frame(const std::function<void(IRenderer3*)>& draw)
{
    if (!beginFrame())
        return;
    draw(m_renderer);
    endFrame();
}

Rgba FrameFixture::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_pixels.empty())
        return Rgba{0, 0, 0, 0};
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

std::vector<std::pair<int, int>> FrameFixture::coverage(Rgba background) const
{
    std::vector<std::pair<int, int>> covered;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (pixel(x, y) != background)
                covered.emplace_back(x, y);
    return covered;
}

std::vector<std::pair<int, int>> FrameFixture::box(int x0, int y0, int x1, int y1)
{
    std::vector<std::pair<int, int>> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixels.emplace_back(x, y);
    return pixels;
}

std::vector<FeedbackPrimitive> FrameFixture::feedback(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);

    // GL_3D_COLOR vertices: x, y, z in window coordinates (y upward), then r, g, b, a.
    std::vector<FeedbackPrimitive> primitives;
    GLint i = 0;
    auto vertex = [&]() {
        FeedbackVertex v{buffer[i], static_cast<float>(m_height) - buffer[i + 1], buffer[i + 3], buffer[i + 4],
                         buffer[i + 5], buffer[i + 6]};
        i += 7;
        return v;
    };
    while (i < used) {
        const auto token = static_cast<GLint>(buffer[i++]);
        FeedbackPrimitive p{FeedbackPrimitive::Point, {}};
        if (token == GL_POINT_TOKEN) {
            p.vertices.push_back(vertex());
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            p.kind = FeedbackPrimitive::Line;
            p.vertices.push_back(vertex());
            p.vertices.push_back(vertex());
        } else if (token == GL_POLYGON_TOKEN) {
            p.kind = FeedbackPrimitive::Polygon;
            const auto n = static_cast<int>(buffer[i++]);
            for (int k = 0; k < n; ++k)
                p.vertices.push_back(vertex());
        } else if (token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            vertex();
            continue;
        } else {
            ++i; // pass-through value
            continue;
        }
        primitives.push_back(p);
    }
    return primitives;
}

std::string FrameFixture::captureLog(int mask, const std::function<void()>& action)
{
    // The module's records go to the debugger output, standard error here.
    fflush(stderr);
    FILE* sink = tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(sink), STDERR_FILENO);
    m_renderer->setLogMask(mask);
    action();
    m_renderer->setLogMask(0);
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    rewind(sink);
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, sink)) > 0)
        text.append(chunk, n);
    fclose(sink);
    return text;
}
