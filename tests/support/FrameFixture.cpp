/*
 * Drives a renderer through window, context and frame, then reads back what was drawn. The
 * constructor makes the window and context; each frame then runs from beginFrameStatus through the
 * drawing to endFrame, which refreshes the stored image that pixel and coverage read. The size
 * kept here sets both the viewport and the area read back, so it has to match the window. The
 * feedback and log helpers wrap a drawing call and leave opening the frame to their caller.
 */
#include "FrameFixture.h"

#include <GL/gl.h>

#if KEL_TEST_CORE
#include "CRendererOgl.h"
#endif

FrameFixture::FrameFixture(int width, int height, const Prepare& beforeContext)
    : m_width(width), m_height(height)
{
    m_window = CreateWindowExA(0, "KelTest", "", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                               nullptr, nullptr);
    m_object = m_host.createRendererObject();
    // Returning here leaves m_contextResult at -1, so ready() is false.
    if (m_window == nullptr || !m_object)
        return;
    if (beforeContext)
        beforeContext(m_object);
    m_object.renderer->initialize(m_window);
    m_object.renderer->setTargetMode(KEL_TARGET_WINDOW);
    m_contextResult = m_object.renderer->initializeContext();
}

FrameFixture::~FrameFixture()
{
    // The renderer was initialized with this window's handle, so it is let go while the window
    // still exists.
    m_object.reset();
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

#if KEL_TEST_CORE
CRendererOgl* FrameFixture::core() const
{
    return static_cast<CRendererOgl*>(m_object.renderer);
}
#endif

int FrameFixture::beginFrameStatus()
{
    InvalidateRect(m_window, nullptr, FALSE);
    const int status = m_object.renderer->beginRendering(0);
    if (status == 0)
        m_object.renderer->setViewport(0, 0, m_width, m_height, 0, 0, m_width, m_height);
    return status;
}

void FrameFixture::endFrame()
{
    m_object.renderer->endRendering(false);
    presented();
}

void FrameFixture::resizeWindow(int width, int height)
{
    MoveWindow(m_window, 0, 0, width, height, FALSE);
    m_width = width;
    m_height = height;
}

void FrameFixture::frame(const std::function<void(IRenderer3*)>& draw)
{
    if (!beginFrame())
        return;
    draw(renderer());
    endFrame();
}

const DcPixels& FrameFixture::presented()
{
    m_presented = DcPixels(KelDcPixels::ofWindow(m_window, m_width, m_height));
    return m_presented;
}

std::vector<std::pair<int, int>> FrameFixture::coverage(Rgba background) const
{
    // The loops use the current size but pixel() reads the last image, so after resizeWindow a new
    // presented() must come first.
    std::vector<std::pair<int, int>> covered;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            if (pixel(x, y) != background)
                covered.emplace_back(x, y);
    return covered;
}

std::vector<std::pair<int, int>> FrameFixture::box(int x0, int y0, int x1, int y1)
{
    // Same row order as coverage, so the two lists compare directly: box(1, 2, 3, 4) gives (1,2),
    // (2,2), (1,3), (2,3). Empty when x1 <= x0 or y1 <= y0.
    std::vector<std::pair<int, int>> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixels.emplace_back(x, y);
    return pixels;
}

std::vector<FeedbackPrimitive> FrameFixture::feedback(const std::function<void()>& draw)
{
    // Room for 65536 floats; a triangle takes 23 (token, vertex count, three vertices of 7), so
    // 2849 fit.
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // The number of floats written, or negative when the buffer overflowed: the loop below then
    // never runs and the result is empty.
    const GLint used = glRenderMode(GL_RENDER);

    // GL_3D_COLOR vertices: x, y, z in window coordinates (y upward), then r, g, b, a.
    std::vector<FeedbackPrimitive> primitives;
    GLint i = 0;
    auto vertex = [&]() {
        // Flips y to run downward: in a window 64 high, GL's 10 becomes 54. The z at i + 2 is
        // skipped.
        FeedbackVertex v{buffer[i], static_cast<float>(height()) - buffer[i + 1], buffer[i + 3], buffer[i + 4],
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
            // These tokens carry one vertex, read only to move i past it.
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
    StderrCapture capture;
    renderer()->setLogMask(mask);
    action();
    renderer()->setLogMask(0);
    return capture.finish();
}

std::string FrameFixture::errorsInOpenBatch(int mode, const std::function<void(IRenderer3*)>& draw)
{
    return captureLog(1, [&] {
        renderer()->moveTo(1.0f, 1.0f, mode);
        draw(renderer());
        // Closing inside the capture also records errors raised by the close itself.
        renderer()->finalizeLineTos();
    });
}
