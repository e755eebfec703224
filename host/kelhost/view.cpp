// `kelhost view`: the demo chart (or with --3d the 3D scene) in a window of its own, driven by
// window messages as a desktop host drives a chart. On an X server the window is on the screen;
// without one it is headless and only scripted runs make sense.
//
// The chart is drawn whole when the window needs it (first paint, resize, expose). A mouse move
// then costs only an overlay frame, the way the design intends: the saved picture is restored,
// the crosshair drawn over it, and the series under the cursor, asked of the graphics path, is
// named in a label that the path keeps off the series. In 3D, dragging turns the camera round
// the scene and the object under the cursor is named from the picked point.
//
// Keys: s writes what is shown as a PNG file, q or Escape quits, as does closing the window.
// --frames N runs N frames scripted (the cursor sweeps the chart) and prints the frame rate;
// --probe X,Y (several as 'X,Y X,Y') prints the hover answer at each position.
#include "command_line.h"
#include "demo3d_scene.h"
#include "demo_scene.h"
#include "kelhost.h"

#include "IKelGraphicsPath.h"
#include "KelDcPixels.h"
#include "IRenderer3D.h"
#include "KelModuleLoader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The ID under which open() caches the label font. drawLabel() and draw3D() activate it by this
// number.
constexpr int kLabelFont = 90;
enum : unsigned { kAlignCenter = 6, kAlignBaseline = 24 };

// An axis-aligned box with its lower corner first. objectAt() needs x0 <= x1, and the same for y
// and z, or the box matches nothing.
struct Picked {
    const char* name;
    float x0, y0, z0, x1, y1, z1;
};

// The 3D scene's objects by their boxes in scene coordinates, most specific first.
const Picked kObjects[] = {
    {"orange box", 0.75f, 0.75f, 0.0f, 2.25f, 2.25f, 1.5f},
    {"blue box", -2.5f, 2.0f, 0.0f, -1.5f, 3.0f, 1.0f},
    {"green box", -3.7f, 0.0f, 0.0f, -2.9f, 0.8f, 0.8f},
    {"bar grid", -4.8f, -4.8f, 0.0f, -1.9f, -1.9f, 2.0f},
    {"surface chart", 0.55f, -4.65f, 0.0f, 4.65f, -0.55f, 2.2f},
    {"panel arc", -4.6f, -4.6f, 0.3f, 4.6f, 4.6f, 1.7f},
    {"floor", -5.05f, -5.05f, -0.05f, 5.05f, 5.05f, 0.05f},
};

// The first box that contains the point wins, edges included, so the order of the table matters.
// The point (1, 1, 0) lies in both the orange box and the floor and is named "orange box". A point
// in no box, such as (0, 0, 3), gets the fallback name.
const char* objectAt(const Point3F& p)
{
    for (const Picked& o : kObjects)
        if (p.x >= o.x0 && p.x <= o.x1 && p.y >= o.y0 && p.y <= o.y1 && p.z >= o.z0 && p.z <= o.z1)
            return o.name;
    return "axis or label";
}

// Owns the renderer and the window and turns window messages into frames. In 2D a whole frame
// leaves a saved background, and m_whole tells whether overlay frames may restore it. In 3D each
// frame is drawn from scratch. Window messages reach the object through the window's user data, so
// it must stay at one address while the window lives.
class Viewer {
public:
    // A failed createRenderer() is kept in m_error, and open() then returns false before it
    // touches the renderer.
    Viewer(KelModuleLoader& loader, bool threeD, const std::string& out) : m_threeD(threeD), m_out(out)
    {
        m_object = loader.createRenderer();
        if (!m_object)
            m_error = loader.error();
    }

    // Call once, before any drawing. The window must exist before the renderer is bound to it, and
    // the context is created after the target mode is set. On false, error() tells why.
    bool open(int width, int height, bool visible)
    {
        if (!m_error.empty())
            return false;
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = &Viewer::procedure;
        windowClass.lpszClassName = "KelhostView";
        RegisterClassA(&windowClass);
        // Stored here because the messages sent during CreateWindowExA arrive before the user data
        // is set, so a WM_SIZE among them would not reach handle().
        m_width = width;
        m_height = height;
        m_window = CreateWindowExA(0, "KelhostView", m_threeD ? "kelhost view: 3D" : "kelhost view",
                                   WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0, width, height, nullptr,
                                   nullptr, nullptr, nullptr);
        if (m_window == nullptr) {
            m_error = "cannot create a window";
            return false;
        }
        // From here on procedure() finds the viewer. Earlier messages went to DefWindowProcA.
        SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        IRenderer3* r = m_object.renderer;
        r->initialize(m_window);
        r->setTargetMode(KEL_TARGET_WINDOW);
        if (r->initializeContext() != 0) {
            m_error = "the renderer could not create its OpenGL context";
            return false;
        }
        LOGFONTA font = {};
        font.lfHeight = 14;
        font.lfWeight = 700;
        strncpy(font.lfFaceName, "Arial", sizeof(font.lfFaceName) - 1);
        r->cacheFont(kLabelFont, &font);
        return true;
    }

    // The renderer goes first, as it draws into the window. The window may already be gone, after
    // the q key or a click on its close button, hence the IsWindow test. DestroyWindow still calls
    // handle(), which is fine while the members exist.
    ~Viewer()
    {
        m_object.reset();
        if (m_window != nullptr && IsWindow(m_window))
            DestroyWindow(m_window);
    }

    const std::string& error() const { return m_error; }
    HWND window() const { return m_window; }
    bool closed() const { return m_closed; }
    int frames() const { return m_frames; }
    const std::string& hover() const { return m_hover; }

    // The hover answer at a client position, as a mouse move there leaves it.
    void moveTo(int x, int y)
    {
        m_mouse = {x, y};
        m_haveMouse = true;
        drawOverlay();
    }
    // Reads back what the window shows, so the file has the crosshair and label of the last frame
    // too.
    bool save(const std::string& path)
    {
        const KelDcPixels shown = KelDcPixels::ofWindow(m_window, m_width, m_height);
        return shown.savePng(path.c_str());
    }

private:
    // A window procedure has no this pointer, so it is fetched from the window's user data.
    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* viewer = reinterpret_cast<Viewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (viewer == nullptr)
            return DefWindowProcA(window, message, wParam, lParam);
        return viewer->handle(message, wParam, lParam);
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_PAINT: drawWhole(); return 0;
        case WM_SIZE:
            // A minimised window reports a size of 0 x 0. The lower bound of 1 keeps the viewport
            // from being empty.
            m_width = std::max<int>(LOWORD(lParam), 1);
            m_height = std::max<int>(HIWORD(lParam), 1);
            m_object.renderer->resize(m_width, m_height);
            // The saved background has the old size, so the next frame must draw the whole chart
            // again.
            m_whole = false;
            return 0;
        case WM_MOUSEMOVE: {
            const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Both tests are needed. A button pressed outside the window never set m_dragging, and
            // one released outside leaves it set, but then MK_LBUTTON is missing from the next
            // move.
            if (m_threeD && (wParam & MK_LBUTTON) != 0 && m_dragging) {
                // Measured against the previous position, so m_mouse may only be updated
                // afterwards. Ten pixels to the right add 5 degrees of yaw, ten pixels down add 3
                // degrees of pitch. The limit of 85 degrees keeps the view from running parallel
                // to the up vector (0, 0, 1), where lookAt has no defined orientation.
                m_yaw += float(at.x - m_mouse.x) * 0.5f;
                m_pitch = std::clamp(m_pitch + float(at.y - m_mouse.y) * 0.3f, 5.0f, 85.0f);
            }
            m_mouse = at;
            m_haveMouse = true;
            drawOverlay();
            return 0;
        }
        case WM_LBUTTONDOWN: m_dragging = true; return 0;
        case WM_LBUTTONUP: m_dragging = false; return 0;
        case WM_MOUSEWHEEL:
            if (m_threeD) {
                // One wheel notch is WHEEL_DELTA, so it moves the camera by one scene unit:
                // forward takes the distance from 15.5 to 14.5.
                m_distance = std::clamp(m_distance - float(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA, 6.0f, 40.0f);
                drawOverlay();
            }
            return 0;
        case WM_KEYDOWN:
            // WM_KEYDOWN carries a virtual-key code, which for letters is the capital, with or
            // without Shift.
            if (wParam == 'S') {
                printf("kelhost view: %s %s\n", save(m_out) ? "wrote" : "cannot write", m_out.c_str());
                fflush(stdout);
            } else if (wParam == 'Q' || wParam == VK_ESCAPE) {
                DestroyWindow(m_window);
            }
            return 0;
        case WM_DESTROY:
            // Two ways to stop: the quit message ends the GetMessageA loop, while m_closed ends
            // the --frames loop, whose dispatchWaiting() swallows WM_QUIT.
            m_closed = true;
            PostQuitMessage(0);
            return 0;
        default: return DefWindowProcA(m_window, message, wParam, lParam);
        }
    }

    // A frame paints the window's update region: an overlay frame makes the window due first,
    // as a host's mouse handler invalidates what the cursor crossed.
    bool begin()
    {
        // When this returns false no frame is open, and the caller must return without calling
        // end().
        IRenderer3* r = m_object.renderer;
        InvalidateRect(m_window, nullptr, FALSE);
        if (r->beginRendering(0) != 0)
            return false;
        r->setViewport(0, 0, m_width, m_height, 0, 0, m_width, m_height);
        return true;
    }
    // Counts finished frames only. The --frames run measures its progress by this number.
    void end()
    {
        m_object.renderer->endRendering(false);
        ++m_frames;
    }

    // The whole chart, saved as the background that overlay frames restore.
    void drawWhole()
    {
        // There is no saved background in 3D, so a paint and an overlay are the same frame.
        if (m_threeD) {
            drawOverlay();
            return;
        }
        if (!begin())
            return;
        IRenderer3* r = m_object.renderer;
        drawDemoScene(r, m_width, m_height);
        // The demo leaves its own cursor over the saved picture: this one follows the mouse.
        r->restoreSavedBackground();
        drawCursorAndLabel();
        end();
        // Set only once a frame was completed. After a refused one the flag keeps its value, and a
        // later mouse move tries the whole chart again if none was drawn.
        m_whole = true;
    }

    // Leads to drawWhole() when there is no usable background. The two call each other but cannot
    // loop, since drawWhole() comes back here only in 3D, where draw3D() takes over.
    void drawOverlay()
    {
        if (m_threeD) {
            draw3D();
            return;
        }
        if (!m_whole) {
            drawWhole();
            return;
        }
        if (!begin())
            return;
        IRenderer3* r = m_object.renderer;
        r->restoreSavedBackground();
        // Puts the series into the graphics path again for this frame, ahead of the hit test and
        // AvoidRect, which ask that path.
        recordDemoSeries(r, m_width, m_height);
        drawCursorAndLabel();
        end();
    }

    // Call between begin() and end(), with the background already restored. Leaves the answer in
    // m_hover: the series name on a hit, otherwise an empty string.
    void drawCursorAndLabel()
    {
        IRenderer3* r = m_object.renderer;
        m_hover.clear();
        // Until the first mouse move there is no position to mark, so the chart is shown without a
        // crosshair.
        if (!m_haveMouse)
            return;
        IKelGraphicsPath2* path = nullptr;
        bool hit = false;
        // If no path is handed out, hit stays false and the crosshair is drawn without a label.
        if (r->getGraphicsPath(&path) == S_OK)
            path->HitTest(m_mouse.x, m_mouse.y, &hit);
        m_hover = hit ? demoRecordedSeries() : "";

        const float x = float(m_mouse.x), y = float(m_mouse.y);
        r->setPen(60, 66, 80, 255, 1, 2);
        // Both lines of the crosshair go out as one run: the second moveTo continues it with
        // RAL_INTERMEDIATE, and only the last lineTo passes true.
        r->moveTo(0.0f, y, RAL_LINES);
        r->lineTo(float(m_width), y, false);
        r->moveTo(x, 0.0f, RAL_INTERMEDIATE);
        r->lineTo(x, float(m_height), true);
        if (hit && path != nullptr)
            drawLabel(path, m_hover.c_str());
        // Gives back the reference from getGraphicsPath. It comes after drawLabel(), which still
        // uses the path.
        if (path != nullptr)
            path->Release();
    }

    // A label beside the cursor, moved off the series by the path when it would cover it.
    void drawLabel(IKelGraphicsPath2* path, const char* text)
    {
        IRenderer3* r = m_object.renderer;
        // With the mouse at (100, 200) the box spans 110 to 196 across and 170 to 190 down, up and
        // to the right of the cursor.
        RECT box = {m_mouse.x + 10, m_mouse.y - 30, m_mouse.x + 96, m_mouse.y - 10};
        bool moved = false;
        // AvoidRect changes box in place, so everything below must take its position from box and
        // not from the mouse. The moved flag is not needed.
        if (path != nullptr)
            path->AvoidRect(&box, 2, &moved);
        r->setFillColor(255, 255, 255, 235);
        r->setPen(46, 112, 204, 255, 1, 0);
        r->rectangle(float(box.left), float(box.top), float(box.right), float(box.bottom), true, 4);
        if (r->activateFont(kLabelFont, 0) == 0) {
            r->setTextColor(46, 112, 204, 255);
            // Centred in the box with the baseline 5 pixels above its lower edge: for the box 110
            // to 196 by 170 to 190 that is (153, 185).
            r->text(float(box.left + box.right) / 2, float(box.bottom - 5), text, -1, true, kAlignCenter | kAlignBaseline);
        }
    }

    // Draws a complete 3D frame, picks the object under the cursor from it, then adds the label in
    // window pixels. The order matters: the pick needs the drawn scene and its camera, the label
    // needs 3D mode to be over.
    void draw3D()
    {
        if (!begin())
            return;
        IRenderer3* r = m_object.renderer;
        IRenderer3D2* d3 = m_object.renderer3D;
        // Property 0 is line smoothing. It is on for the scene only and switched off again before
        // the label is drawn.
        r->setProperty(0, 1);
        r->setClearColor(BYTE{232}, BYTE{238}, BYTE{246}, BYTE{255});
        r->clear();
        d3->begin3D();
        const float yaw = m_yaw * 3.14159265f / 180, pitch = m_pitch * 3.14159265f / 180;
        // Spherical coordinates round the target (0, 0, 0.8). For the starting values, 15.5 *
        // cos(23.6°) is about 14.2, which gives x = 14.2 * sin(39.3°) = 9, y = -14.2 * cos(39.3°)
        // = -11 and z = 0.8 + 15.5 * sin(23.6°) = 7.
        const float eyeX = m_distance * std::cos(pitch) * std::sin(yaw);
        const float eyeY = -m_distance * std::cos(pitch) * std::cos(yaw);
        const float eyeZ = 0.8f + m_distance * std::sin(pitch);
        d3->lookAt(eyeX, eyeY, eyeZ, 0, 0, 0.8f, 0, 0, 1);
        drawDemo3DScene(r, d3);
        m_hover.clear();
        Point3F nearPoint{}, hit{};
        // The sign tests come before the casts, as -1 would turn into a huge unsigned coordinate.
        // A failed pick leaves m_hover empty, and no label is drawn.
        if (m_haveMouse && m_mouse.x >= 0 && m_mouse.y >= 0 &&
            d3->pickPoint(unsigned(m_mouse.x), unsigned(m_mouse.y), &nearPoint, &hit) == 0)
            m_hover = objectAt(hit);
        d3->end3D();
        r->setProperty(0, 0);
        if (!m_hover.empty()) {
            // Fixed beside the cursor, 120 pixels wide to hold the longer object names. Unlike the
            // 2D label it is not moved off anything.
            RECT box = {m_mouse.x + 12, m_mouse.y - 30, m_mouse.x + 132, m_mouse.y - 10};
            r->setFillColor(255, 255, 255, 235);
            r->setPen(60, 66, 80, 255, 1, 0);
            r->rectangle(float(box.left), float(box.top), float(box.right), float(box.bottom), true, 4);
            if (r->activateFont(kLabelFont, 0) == 0) {
                r->setTextColor(40, 46, 58, 255);
                r->text(float(box.left + box.right) / 2, float(box.bottom - 5), m_hover.c_str(), -1, true,
                        kAlignCenter | kAlignBaseline);
            }
        }
        end();
    }

    bool m_threeD;
    // Where the s key writes. The --out file of a scripted run is saved through save() with its
    // own path.
    std::string m_out;
    KelRendererObject m_object;
    std::string m_error;
    HWND m_window = nullptr;
    int m_width = 0, m_height = 0;
    // True while the saved background matches the window's size. WM_SIZE clears it.
    bool m_whole = false;
    bool m_closed = false;
    int m_frames = 0;
    // The last known client position. It also serves as the start of the next drag step, and means
    // nothing until m_haveMouse is set.
    POINT m_mouse = {-1, -1};
    bool m_haveMouse = false;
    bool m_dragging = false;
    // Rewritten by each frame that is drawn, so it answers for the latest one. Empty means nothing
    // is under the cursor.
    std::string m_hover;
    // The camera of `kelhost demo3d`: from (9, -11, 7) onto (0, 0, 0.8).
    float m_yaw = 39.3f, m_pitch = 23.6f, m_distance = 15.5f;
};

// Splits at single spaces. "10,20 30,40" yields the pieces at 0 to 5 and 6 to 11, then at becomes
// 12 and the loop ends. Two spaces in a row make an empty piece, which is refused. On false,
// probes may already hold the positions before the bad one.
bool parseProbes(const std::string& text, std::vector<POINT>& probes)
{
    size_t at = 0;
    while (at < text.size()) {
        // For the last piece find returns npos, which min cuts down to the end of the text.
        const size_t end = std::min(text.find(' ', at), text.size());
        long x = 0, y = 0;
        char tail = 0;
        // The trailing %c detects leftovers: "10,20" converts two fields, "10,20x" three, and only
        // two are accepted.
        if (sscanf(text.substr(at, end - at).c_str(), "%ld,%ld%c", &x, &y, &tail) != 2 || x < 0 || y < 0 ||
            x > CommandLine::kMaxSize || y > CommandLine::kMaxSize)
            return false;
        probes.push_back({LONG(x), LONG(y)});
        at = end + 1;
    }
    return true;
}

// Empties the queue without waiting for new messages. WM_QUIT is removed and not passed on, so a
// caller that loops has to check closed() itself.
void dispatchWaiting()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int runView(int argc, char** argv)
{
    std::string module, out, framesText, probesText;
    int width = 960, height = 600;
    bool threeD = false;
    CommandLine cli("view", "[--3d] [--size WxH] [--frames N] [--probe 'X,Y X,Y ...'] [--out FILE.png] [--module PATH]",
                    "Shows the demo chart (or the 3D scene) in a window: the mouse moves a crosshair and names the\n"
                    "series under it, a drag turns the 3D scene; s writes a PNG file, q or Escape quits.");
    cli.flag("--3d", &threeD, "the 3D scene instead of the chart")
        .size("--size", &width, &height, "the window's client size (default 960x600)")
        .text("--frames", &framesText, "draw N frames with the cursor sweeping the chart, print the frame rate, quit")
        .text("--probe", &probesText, "print the hover answer at each client position, then quit")
        .text("--out", &out, "the PNG file that s writes (default kelhost-view.png), and a scripted run at its end")
        .module(&module);
    if (const auto status = cli.parse(argc, argv))
        return *status;
    int frames = 0;
    if (!framesText.empty()) {
        char tail = 0;
        if (sscanf(framesText.c_str(), "%d%c", &frames, &tail) != 1 || frames < 1 || frames > 1000000)
            return cli.fail("--frames needs a count between 1 and 1000000");
    }
    std::vector<POINT> probes;
    if (!probesText.empty() && !parseProbes(probesText, probes))
        return cli.fail("--probe needs positions X,Y separated by spaces");

    KelModuleLoader loader(module);
    if (!loader.loaded()) {
        fprintf(stderr, "kelhost view: %s\n", loader.error().c_str());
        return 1;
    }
    // A scripted run sends its own mouse moves and can do without a display. An interactive one
    // would wait for input that cannot come.
    const bool scripted = frames > 0 || !probes.empty();
    if (!scripted && KelGetWindowBackend() != KEL_BACKEND_X11) {
        fprintf(stderr, "kelhost view: no X display to show the window on (DISPLAY); --frames N runs headless\n");
        return 1;
    }
    // Declared after the loader, so the renderer is released before the module's loader is
    // destroyed.
    Viewer viewer(loader, threeD, out.empty() ? "kelhost-view.png" : out);
    if (!viewer.open(width, height, true)) {
        fprintf(stderr, "kelhost view: %s\n", viewer.error().c_str());
        return 1;
    }
    // Paints at once instead of through the queue, so the first whole chart is drawn before any
    // probe or timing starts.
    UpdateWindow(viewer.window());

    if (!probes.empty()) {
        for (const POINT& p : probes) {
            // Takes the same path as a real mouse move. The queue is emptied before hover() is
            // read, so the answer belongs to this position. No button is reported, so in 3D the
            // camera stays put between probes.
            PostMessageA(viewer.window(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
            dispatchWaiting();
            printf("hover at (%ld, %ld): %s\n", long(p.x), long(p.y),
                   viewer.hover().empty() ? "nothing" : viewer.hover().c_str());
        }
        if (!out.empty() && !viewer.save(out)) {
            fprintf(stderr, "kelhost view: cannot write %s\n", out.c_str());
            return 1;
        }
        return 0;
    }
    if (frames > 0) {
        const auto start = std::chrono::steady_clock::now();
        // Frames drawn before the clock started, such as the first paint, are left out of the
        // rate.
        const int first = viewer.frames();
        // Runs until enough frames are finished, not for a number of moves. One pass can produce
        // more than one frame, which is why drawn is taken from the counter afterwards.
        for (int i = 0; viewer.frames() - first < frames && !viewer.closed(); ++i) {
            // The cursor sweeps the window on a diagonal, as a hand would cross the chart.
            const int x = (i * 7) % width, y = height / 4 + (i * 3) % (height / 2);
            // In a window of 960 x 600, i = 10 gives (70, 180). x wraps at the right edge, and y
            // stays between 150 and 449.
            PostMessageA(viewer.window(), WM_MOUSEMOVE, threeD ? MK_LBUTTON : 0, MAKELPARAM(x, y));
            // SendMessageA runs the handler immediately while the move above still waits in the
            // queue, so dragging is already on when the first move is handled.
            if (i == 0 && threeD)
                SendMessageA(viewer.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            dispatchWaiting();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const int drawn = viewer.frames() - first;
        printf("kelhost view: %d frames at %dx%d in %.3f s: %.1f frames per second (%s backend)\n", drawn, width,
               height, took.count(), drawn / took.count(),
               KelGetX11Window(viewer.window()) != 0 ? "X11" : "headless");
        // A scripted run writes a picture only when --out was given. The default file name serves
        // the s key alone.
        if (!out.empty()) {
            if (!viewer.save(out)) {
                fprintf(stderr, "kelhost view: cannot write %s\n", out.c_str());
                return 1;
            }
            printf("kelhost view: wrote %s\n", out.c_str());
        }
        return 0;
    }
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT and -1 on an error, and the comparison ends the loop on
    // both.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

} // namespace

KELHOST_COMMAND(view, "show the demo chart in a window: crosshair, hover names, s saves, q quits", runView);
