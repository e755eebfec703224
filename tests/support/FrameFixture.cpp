/*
 * Drives frames through a render window and keeps a copy of the image last presented. Ending a
 * frame refreshes that copy, and coverage then compares its pixels with a background. Feedback and
 * log capture instead wrap a caller's drawing and return what GL or the module reported, so
 * feedback needs a current GL context.
 */
#include "FrameFixture.h"

#include <GL/gl.h>

FrameFixture::FrameFixture(int width, int height, const KelRenderWindow::Prepare& beforeContext)
    : m_window(m_host, width, height, beforeContext)
{
}

void FrameFixture::endFrame()
{
    m_window.endFrame();
    presented();
}

void FrameFixture::frame(const std::function<void(IRenderer3*)>& draw)
{
    // A refused frame skips both the drawing and the copy, so the image of the frame before stays
    // readable.
    if (!beginFrame())
        return;
    draw(renderer());
    endFrame();
}

const DcPixels& FrameFixture::presented()
{
    m_presented = DcPixels(m_window.presented());
    return m_presented;
}

std::vector<std::pair<int, int>> FrameFixture::coverage(Rgba background) const
{
    std::vector<std::pair<int, int>> covered;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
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
    // Leaving feedback mode yields the number of floats written, or a negative value if they
    // overflowed the buffer; the loop then never runs and the result is empty.
    const GLint used = glRenderMode(GL_RENDER);

    // GL_3D_COLOR vertices: x, y, z in window coordinates (y upward), then r, g, b, a.
    std::vector<FeedbackPrimitive> primitives;
    GLint i = 0;
    // Each vertex takes seven floats, of which z is skipped. The y axis is turned over: at height
    // 64, a window y of 56 becomes 8.
    auto vertex = [&]() {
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
            // The vertex is read and dropped only to move the index on to the next token.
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
    // The mask ends at 0, whatever it was before the call.
    renderer()->setLogMask(0);
    return capture.finish();
}

std::string FrameFixture::errorsInOpenBatch(int mode, const std::function<void(IRenderer3*)>& draw)
{
    // Closing the batch inside the capture includes the errors it raises itself.
    return captureLog(1, [&] {
        renderer()->moveTo(1.0f, 1.0f, mode);
        draw(renderer());
        renderer()->finalizeLineTos();
    });
}
