// The frame cycle with its video-memory and slow-frame refusals, the 2D projection and viewport
// (host coordinates: pixels, origin top-left, y downward), the scissor clip and the raster
// position helper of the pixel copies.
#define KEL_LOG_SOURCE "kelrenderogl"

#include "CRendererOgl.h"
#include "KelGlScopes.h"
#include "KelLog.h"
#include "KelVideoMemory.h"
#include "kelrenderogl_frame.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The budget is shared by all renderers' windows of the process, on every thread: the lock
// guards its changes, the statistics line reads it as it stands.
std::mutex s_vramLock;
std::atomic<uint32_t> s_vramUsed{0};
std::atomic<uint32_t> s_vramTotal{0};

// Host rectangles may hold any 32-bit values: positions and sizes derived from them are worked
// out in 64 bits and only then brought back into the range of GL's integers.
int toInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A scissor edge this far off any drawable cuts nothing more than one at the limit does, and a
// box between two such edges keeps its size and its far edges within an int (GL adds them).
int64_t clampEdge(int64_t edge)
{
    constexpr int64_t kLimit = int64_t(1) << 30;
    return std::clamp(edge, -kLimit, kLimit - 1);
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

bool kelIsBeyondDesktop(const RECT& window, const RECT& desktop, int monitors)
{
    return static_cast<long long>(window.right) > static_cast<long long>(desktop.right) * monitors ||
           window.bottom > desktop.bottom;
}

unsigned long long kelBackBufferBudget(const RECT& client)
{
    const long long width = std::max<long long>(0, static_cast<long long>(client.right) - client.left);
    const long long height = std::max<long long>(0, static_cast<long long>(client.bottom) - client.top);
    return static_cast<unsigned long long>(width * height) * 32u;
}

void CRendererOgl::_releaseVramShare()
{
    const unsigned long long share = kelBackBufferBudget(m_budgetRect);
    std::lock_guard<std::mutex> vram(s_vramLock);
    s_vramUsed = share < s_vramUsed ? static_cast<uint32_t>(s_vramUsed - share) : 0;
    m_budgetRect = RECT{0, 0, 0, 0};
}

int CRendererOgl::beginRendering(int)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    m_surfaces.leave(); // one begun outside a frame
    m_graphicsPath.Clear();
    m_clipActive = false;
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    m_frameStart = now.QuadPart;
    // The host may have drawn with the context since the last frame.
    kelgl::forgetTrackedFlags();
    m_target.view.forget();

    if (m_target.mode == KEL_TARGET_WINDOW) {
        // Without a context of its own there is no frame to open: _enter says so.
        if (m_target.context == nullptr) {
            _enter();
            return 1;
        }
        _enterAfterBarrier();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        RECT client = {0, 0, 0, 0};
        GetClientRect(m_target.window, &client);
        m_graphicsPath.SetBounds(&client);

        const HDC paintDC = BeginPaint(m_target.window, &m_paint);
        const RECT& paint = m_paint.rcPaint;
        if (paintDC == nullptr || paint.right <= paint.left || paint.bottom <= paint.top) {
            EndPaint(m_target.window, &m_paint);
            return 1;
        }

        if (m_vramBudgetCheck && !m_vramExceeded && !sameRect(client, m_budgetRect)) {
            _releaseVramShare();
            const unsigned long long need = kelBackBufferBudget(client);
            std::lock_guard<std::mutex> vram(s_vramLock);
            if (s_vramTotal == 0)
                s_vramTotal = queryVideoMemorySize();
            if (s_vramUsed + need < s_vramTotal) {
                s_vramUsed += static_cast<uint32_t>(need);
                m_budgetRect = client;
            } else {
                m_vramExceeded = true;
            }
        }

        if ((m_vramBudgetCheck && m_vramExceeded) || (m_slowFrameCheck && m_slowFrame)) {
            FillRect(paintDC, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(m_target.window, &m_paint);
            InvalidateRect(m_target.window, nullptr, FALSE);
            return 1;
        }
    }

    m_isRendering = true;
    if (m_vendor == nullptr)
        getVersion();
    return 0;
}

int CRendererOgl::endRendering(bool showStatistics)
{
    // A surface still open is left without its picture: the frame ends in the window.
    if (m_surfaces.openId() != -1)
        KEL_LOG(kellog::kError, m_rendererId, "ERROR: surface %d still open at the frame's end\n", m_surfaces.openId());
    m_surfaces.leave();
    _enterAfterBarrier();
    m_showStatistics = showStatistics;
    _update();
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    _printErrorIfInMoveTo();
    if (m_target.mode == KEL_TARGET_WINDOW)
        EndPaint(m_target.window, &m_paint);
    m_isRendering = false;
    return 0;
}

int CRendererOgl::_update()
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    _printErrorIfInMoveTo();
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    const double seconds =
        m_counterFrequency > 0 ? static_cast<double>(now.QuadPart - m_frameStart) / m_counterFrequency : 0.0;
    if (m_slowFrameCheck && seconds > 1.0)
        m_slowFrame = true;

    if (m_showStatistics && m_fonts.current() != nullptr) {
        // Grey lines in the bottom right corner, in the current font; the host's text colour
        // comes back as it was.
        float kept[4];
        memcpy(kept, m_textColor, sizeof(kept));
        setTextColor(120, 120, 120, 255);
        char line[128];
        const float x = static_cast<float>(m_viewportWidth - 4);
        snprintf(line, sizeof(line), " OGL : %6.3lf ms", seconds * 1000.0);
        text(x, static_cast<float>(m_viewportHeight - 4), line, -1, true, 10);
        snprintf(line, sizeof(line), " VRAM: %d/%dMB", static_cast<int>(s_vramUsed >> 20),
                 static_cast<int>(s_vramTotal >> 20));
        text(x, static_cast<float>(m_viewportHeight - 16), line, -1, true, 10);
        text(x, static_cast<float>(m_viewportHeight - 28),
             m_fonts.gdiRendering() ? " FONT RENDERING: GDI" : " FONT RENDERING: GDI+", -1, true, 10);
        memcpy(m_textColor, kept, sizeof(kept));
    }

    // Whatever waits in the draw queue belongs to this frame.
    m_queue.endFrame();
    m_fonts.endFrame();
    KEL_LOG(kellog::kInfo, m_rendererId, "Calling SwapBuffer\n");
    SwapBuffers(kelgl::currentDC());
    // The next frame starts with nothing of this one outstanding.
    glFinish();
    return 0;
}

int CRendererOgl::resize(int width, int height)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<---> %x: resize w:%d h:%d\n",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), width, height);
    _enterAfterBarrier();
    _initializeOrthographicProjection(width, height, 0, 0);
    return 0;
}

int CRendererOgl::_initializeOrthographicProjection(int width, int height, int originX, int originY)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<--->\n");
    RECT reference = {0, 0, 0, 0};
    if (!m_target.rect(&reference))
        return 0;

    if (width == -1)
        width = toInt(int64_t(reference.right) - reference.left);
    if (height == -1)
        height = toInt(int64_t(reference.bottom) - reference.top);
    m_viewportWidth = width;
    m_viewportHeight = height;
    if (width == 0 || height == 0)
        return 0;
    _setViewport(0, 0, width, height, 0, 0, width, height, originX, originY);

    if (m_vendor == nullptr)
        getVersion();
    // The generic software renderer draws nothing of a window that reaches beyond the desktop;
    // the host asks hasWindowMoved() to rebuild the context once the window is back.
    RECT placed = reference;
    RECT desktop = {0, 0, 0, 0};
    if (m_vendor != nullptr && strstr(m_vendor, "Microsoft") != nullptr &&
        (m_target.mode != KEL_TARGET_WINDOW || m_target.offscreen || GetWindowRect(m_target.window, &placed)) &&
        GetWindowRect(GetDesktopWindow(), &desktop) &&
        kelIsBeyondDesktop(placed, desktop, GetSystemMetrics(SM_CMONITORS))) {
        m_offDesktopRect = placed;
        m_offDesktop = true;
    }
    return 0;
}

bool CRendererOgl::hasWindowMoved()
{
    RECT now = {0, 0, 0, 0};
    if (!m_offDesktop || m_target.window == nullptr || !GetWindowRect(m_target.window, &now) ||
        sameRect(now, m_offDesktopRect))
        return false;
    m_offDesktop = false;
    return true;
}

int CRendererOgl::setViewport(int x, int y, int width, int height, int clipX, int clipY, int clipWidth,
                              int clipHeight)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<---> x=%d,y=%d,w=%d,h=%d\n", x, y, width, height);
    m_graphicsPath.SetOrigin(x, y);
    _enterAfterBarrier();

    long long left = 0, referenceHeight = 0;
    m_target.glOrigin(&left, &referenceHeight);

    // GL rows count upward from the bottom edge of the target. A bottom row below the int range
    // leaves nothing once pulled in, one above it lies beyond the target either way.
    if (_setViewport(toInt(x - left), toInt(referenceHeight - y - height), width, height, toInt(clipX - left),
                     toInt(referenceHeight - clipY - clipHeight), clipWidth, clipHeight, 0, 0) == 1)
        return 1;
    m_viewportX = x;
    m_viewportY = y;
    m_viewportWidth = width;
    m_viewportHeight = height;
    return 0;
}

int CRendererOgl::_setViewport(int x, int y, int width, int height, int clipX, int clipY, int clipWidth,
                               int clipHeight, int originX, int originY)
{
    KEL_LOG(kellog::kTrace, m_rendererId, "<---> x=%d,y=%d,w=%d,h=%d\n", x, y, width, height);
    if (width < 1 || height < 1)
        return 1;
    // A surface's drawable starts inside the host's picture: there a viewport reaches out of it
    // on the left and bottom without moving the host's origin.
    if (!m_target.offscreen) {
        if (y < 0) {
            height += y;
            y = 0;
        }
        if (x < 0) {
            width += x;
            x = 0;
        }
        // Pulled in from the negative side, nothing of the viewport may be left; GL refuses a
        // negative size and the ratio below would divide by it.
        if (width < 1 || height < 1)
            return 1;
    }
    if (clipY < 0) {
        clipHeight = toInt(int64_t(clipHeight) + clipY);
        clipY = 0;
    }
    if (clipX < 0) {
        clipWidth = toInt(int64_t(clipWidth) + clipX);
        clipX = 0;
    }

    _setGlViewport(x, y, width, height);

    // Bottom above top in glOrtho turns y downward; the scale brings one host unit to one pixel
    // (times the view or print scale).
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double m = std::max(width, height);
    double ratio;
    if (width > height) {
        ratio = static_cast<double>(width) / height;
        glOrtho(0, m * ratio, m, 0, -100000.0, 100000.0);
    } else {
        ratio = static_cast<double>(height) / width;
        glOrtho(0, m, m * ratio, 0, -100000.0, 100000.0);
    }
    if (m_target.mode == KEL_TARGET_DC)
        glScaled(m_printScaleX * ratio, m_printScaleY * ratio, 1.0);
    else
        glScaled(m_viewScale * ratio, m_viewScale * ratio, 1.0);
    // The origin is a host point, the one that lands on the viewport's top-left corner.
    if (originX != 0 || originY != 0)
        glTranslated(-originX, -originY, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const int64_t left = clampEdge(std::max(x, clipX));
    const int64_t bottom = clampEdge(std::max(y, clipY));
    const int64_t right = clampEdge(std::min(int64_t(x) + width, int64_t(clipX) + clipWidth));
    const int64_t top = clampEdge(std::min(int64_t(y) + height, int64_t(clipY) + clipHeight));
    // A clip that misses the viewport leaves an empty box rather than an invalid one.
    _setScissor(static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(std::max<int64_t>(0, right - left)),
                static_cast<int>(std::max<int64_t>(0, top - bottom)));
    return 0;
}

void CRendererOgl::_setScissor(int left, int bottom, int width, int height)
{
    m_viewportScissor[0] = left;
    m_viewportScissor[1] = bottom;
    m_viewportScissor[2] = width;
    m_viewportScissor[3] = height;
    _setGlScissor(left, bottom, width, height);
}

void CRendererOgl::_restoreViewportScissor()
{
    if (m_viewportScissor[0] == 0 && m_viewportScissor[1] == 0 && m_viewportScissor[2] == 0 &&
        m_viewportScissor[3] == 0)
        return;
    _setGlScissor(m_viewportScissor[0], m_viewportScissor[1], m_viewportScissor[2], m_viewportScissor[3]);
}

const KelViewRecord& CRendererOgl::_view()
{
    // Inside an open line primitive (the host's fault) GL answers no query; what is asked there
    // gets the zeros a query leaves in place.
    static const KelViewRecord kUnanswered;
    if (m_lineBegun)
        return kUnanswered;
    kelgl::readView(&m_target.view);
    return m_target.view;
}

// Inside an open line primitive GL refuses every change below: the record stays as GL is.
void CRendererOgl::_setGlViewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
    // The driver bounds the box to its limits: what it holds is read back when it is needed.
    m_target.view.viewportKnown = false;
}

void CRendererOgl::_setGlScissor(int left, int bottom, int width, int height)
{
    glScissor(left, bottom, width, height);
    // GL refuses a negative size and keeps the box it had.
    if (m_lineBegun || width < 0 || height < 0)
        return;
    KelViewRecord& view = m_target.view;
    view.scissor[0] = left;
    view.scissor[1] = bottom;
    view.scissor[2] = width;
    view.scissor[3] = height;
    view.scissorKnown = true;
}

void CRendererOgl::_setGlClearColor(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    if (m_lineBegun)
        return;
    KelViewRecord& view = m_target.view;
    view.clearColor[0] = r;
    view.clearColor[1] = g;
    view.clearColor[2] = b;
    view.clearColor[3] = a;
    view.clearColorKnown = true;
}

void CRendererOgl::setClipRect(const RECT* rect)
{
    m_queue.barrier();
    // Clips do not nest.
    if (m_clipActive || rect == nullptr)
        return;
    RECT reference = {0, 0, 0, 0};
    if (!m_target.rect(&reference))
        return;
    // Kept, so that drawing which sets a scissor box of its own can put the clip back.
    const int64_t shift = m_target.offscreen ? reference.left : 0;
    const int64_t left = clampEdge(rect->left - shift), right = clampEdge(rect->right - shift);
    const int64_t bottom = clampEdge(int64_t(reference.bottom) - rect->bottom);
    const int64_t top = clampEdge(int64_t(reference.bottom) - rect->top);
    m_clipScissor[0] = static_cast<int>(left);
    m_clipScissor[1] = static_cast<int>(bottom);
    m_clipScissor[2] = static_cast<int>(std::max<int64_t>(0, right - left));
    m_clipScissor[3] = static_cast<int>(std::max<int64_t>(0, top - bottom));
    _setGlScissor(m_clipScissor[0], m_clipScissor[1], m_clipScissor[2], m_clipScissor[3]);
    m_clipActive = true;
}

void CRendererOgl::resetClipRect()
{
    m_queue.barrier();
    if (!m_clipActive)
        return;
    _restoreViewportScissor();
    m_clipActive = false;
}

void CRendererOgl::setWindowPos()
{
    KEL_LOG_NOID(kellog::kTrace, "<--->\n");
    m_queue.barrier();
    glPushAttrib(GL_VIEWPORT_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // A viewport of two pixels around the origin puts (0, 0) of clip space on the window's
    // lower-left pixel.
    glDepthRange(0, 0);
    glViewport(-1, -1, 2, 2);
    glRasterPos4i(0, 0, 0, 1);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
