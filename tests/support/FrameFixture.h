// A renderer drawing into a window of its own, the way a host uses it: a renderer from ModuleHost
// (the loaded module, or in a program of the core alone a renderer of the linked core), a
// headless window, initialize / setTargetMode(1) / initializeContext, and frames whose viewport
// is the whole client area (host coordinates: origin top-left, y downward). The one fixture of
// the renderer tests and the benchmarks.
//
// What a frame drew is read two ways: the presented pixels, copied with BitBlt from the window
// DC into a DIB section after endRendering; and, for the vertex sequence of a drawing, GL
// feedback mode around a drawing call inside a frame.
#pragma once

#include "RendererTestSupport.h"

#include <functional>
#include <string>
#include <vector>

// One vertex of a feedback primitive in host coordinates, with its colour (0..1).
struct FeedbackVertex {
    float x, y;
    float r, g, b, a;
};

// One primitive as feedback mode reports it: a point, a line segment (strips and loops arrive
// as their segments), or a polygon (the triangles of a fan, of a quad).
struct FeedbackPrimitive {
    enum Kind { Point, Line, Polygon } kind;
    std::vector<FeedbackVertex> vertices;
};

// How often `record` stands in `log`.
inline size_t occurrences(const std::string& log, const std::string& record)
{
    size_t n = 0;
    for (size_t at = log.find(record); at != std::string::npos; at = log.find(record, at + 1))
        ++n;
    return n;
}

#if KEL_TEST_CORE
class CRendererOgl;
#endif

class FrameFixture {
public:
    // Runs on the new renderer before initializeContext, for settings that must come first.
    using Prepare = std::function<void(const KelRendererObject&)>;

    explicit FrameFixture(int width = 64, int height = 64, const Prepare& beforeContext = nullptr);
    ~FrameFixture();
    FrameFixture(const FrameFixture&) = delete;
    FrameFixture& operator=(const FrameFixture&) = delete;

    // The renderer is loaded, its context made and its window ready to paint.
    bool ready() const { return renderer() != nullptr && contextResult() == 0; }
    // What initializeContext answered (-1 when no renderer was made).
    int contextResult() const { return m_contextResult; }
    IRenderer3* renderer() const { return m_object.renderer; }
    IRenderer3D2* renderer3D() const { return m_object.renderer3D; }
    IRenderFeatures* features() const { return m_object.features; }
    IHardwareRendererErrorCodes* errors() const { return m_object.errors; }
#if KEL_TEST_CORE
    // The renderer as the core's own class, for its inner switches.
    CRendererOgl* core() const;
#endif
    HWND window() const { return m_window; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Invalidates the window, as a host's paint message would find it (after a resize or an
    // expose), calls beginRendering and, when the frame opened, sets a viewport over the whole
    // window. Answers beginRendering's status.
    int beginFrameStatus();
    // The same; false when the frame was refused.
    bool beginFrame() { return beginFrameStatus() == 0; }
    // endRendering, then the presented image into pixels().
    void endFrame();
    // A whole frame: begin, draw, end.
    void frame(const std::function<void(IRenderer3*)>& draw);
    // Moves the window to the origin with a new client size (the renderer is not told).
    void resizeWindow(int width, int height);

    // Reads what the window shows now; pixel() and pixels() answer from it afterwards.
    const DcPixels& presented();
    // The image read last (by endFrame or presented()).
    const DcPixels& image() const { return m_presented; }
    Rgba pixel(int x, int y) const { return m_presented.rgba(x, y); }
    std::vector<Rgba> pixels() const { return m_presented.all(); }
    // The pixels of the last presented image that differ from `background`, as "x,y" in row order.
    std::vector<std::pair<int, int>> coverage(Rgba background) const;
    // The pixels inside [x0, x1) x [y0, y1), in row order.
    static std::vector<std::pair<int, int>> box(int x0, int y0, int x1, int y1);

    // Runs `draw` in GL feedback mode (inside a frame) and returns what it drew.
    std::vector<FeedbackPrimitive> feedback(const std::function<void()>& draw);

    // Log records the module writes while `action` runs, with the given log mask.
    std::string captureLog(int mask, const std::function<void()>& action);
    // The error records (log mask 1) of `draw` inside the open frame, called while a moveTo batch
    // of `mode` is open; the batch is closed behind it.
    std::string errorsInOpenBatch(int mode, const std::function<void(IRenderer3*)>& draw);

    // Drops the fixture's faces and hands its reference to the renderer's identity to the
    // caller, whose Release is then the last one.
    IUnknown* takeRenderer() { return m_object.release(); }

private:
    int m_width, m_height;
    ModuleHost m_host;
    HWND m_window = nullptr;
    KelRendererObject m_object;
    int m_contextResult = -1;
    DcPixels m_presented;
};
